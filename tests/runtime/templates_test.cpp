// Texts of numbers and character values, blank for blank. Failures print texts between [ ].
#include "runtime/templates.h"

#include <gtest/gtest.h>

#include <string>

namespace kestora {
namespace {

// Both the result and the expected text go through here, so the brackets never change whether they
// are equal. They only make leading and trailing blanks visible.
std::string bracketed(std::string_view text) { return "[" + std::string(text) + "]"; }

// One row for plain(): the number, the width and decimals it is asked for, and the exact text with
// its padding. Rows are filled by position, so the order of the fields matters.
struct PlainCase {
    double x;
    int width;
    int decimals;
    const char* expected;
};

// Here the template comes first. The width and decimals belong to the value, not to the template,
// and the template alone sets the length of the expected text.
struct TemplatedCase {
    const char* tmpl;
    double x;
    int width;
    int decimals;
    const char* expected;
};

// EXPECT_EQ lets the remaining rows run after a mismatch. A failure is reported at the line in
// this helper, so the streamed inputs are what identifies the row.
void expectPlain(std::initializer_list<PlainCase> cases)
{
    for (const PlainCase& c : cases) {
        EXPECT_EQ(bracketed(plain(c.x, c.width, c.decimals).view()), bracketed(c.expected))
            << c.x << " width " << c.width << " decimals " << c.decimals;
    }
}

void expectTemplated(std::initializer_list<TemplatedCase> cases)
{
    for (const TemplatedCase& c : cases) {
        EXPECT_EQ(bracketed(templatedNumber(c.x, c.width, c.decimals, c.tmpl).view()), bracketed(c.expected))
            << c.x << " (" << c.width << ", " << c.decimals << ") through \"" << c.tmpl << "\"";
    }
}

// The zero before the point is given up when it alone does not fit: 0.5 with two decimals is
// "0.50" in width 4 but ".50" in width 3. A minus sign takes a place of its own, so -0.5 needs
// width 5 to keep its zero. Width 0 gives an empty text.
TEST(Plain, PadsToTheWidthWithALeadingZeroBeforeThePoint)
{
    expectPlain({
        {0, 13, 2, "         0.00"},
        {0.5, 4, 2, "0.50"},
        {0.5, 3, 2, ".50"},
        {-0.5, 5, 2, "-0.50"},
        {-0.5, 4, 2, "-.50"},
        {0, 10, 0, "         0"},
        {1234.5, 13, 2, "      1234.50"},
        {-123, 13, 2, "      -123.00"},
        {0, 0, 0, ""},
    });
}

TEST(Plain, YearsInTheirOwnWidth)
{
    expectPlain({
        {1988, 4, 0, "1988"},
        {1989, 10, 0, "      1989"},
        {1989, 5, 0, " 1989"},
    });
}

// The double nearest 2.675 lies just below it, yet the result must be 2.68; 1.005 and 0.285 are
// the same kind of case. Halves go away from zero, so -2.5 becomes -3. Rounding 99999.995 carries
// into a sixth integer digit.
TEST(Plain, RoundsHalfUpOnTheBinaryValue)
{
    expectPlain({
        {2.675, 4, 2, "2.68"},
        {0.125, 4, 2, "0.13"},
        {1.005, 5, 3, "1.005"},
        {1.005, 4, 2, "1.01"},
        {0.285, 4, 2, "0.29"},
        {2.5, 1, 0, "3"},
        {-2.5, 2, 0, "-3"},
        {99999.995, 13, 2, "    100000.00"},
        {0.1 + 0.2, 19, 17, " 0.3000000000000000"},  // 16 decimals at most
        {12345678901.23, 25, 5, "        12345678901.23000"},
    });
}

// A negative number keeps its minus even when all its shown digits are zero, but negative zero has
// none. A test of the sign bit would therefore break the -0.0 rows.
TEST(Plain, SignOfNegativesThatRoundToZero)
{
    expectPlain({
        {-0.001, 5, 2, "-0.00"},
        {-0.001, 13, 2, "        -0.00"},
        {-0.001, 4, 2, "-.00"},
        {-0.0, 5, 2, " 0.00"},
        {-0.0, 3, 0, "  0"},
        {-0.4, 3, 0, " -0"},
    });
}

// Only 20 significant digits of the binary value count: 0.1 is 0.1000000000000000055511...,
// whose 5 stands in the 18th decimal, beyond the 17 decimals ever looked at.
TEST(Plain, OnlyTwentySignificantDigitsTakePart)
{
    // These inputs are exact doubles: the spacing is 1/64 near 1e14 and 1/8 near 1e15. The digits
    // seen here are thus those of the literals, without binary error.
    expectPlain({
        // 15 integer digits leave 5 decimals of significance: the "5" in the 6th does not count.
        {100000000000000.015625, 21, 5, "100000000000000.01562"},
        {100000000000000.015625, 20, 4, "100000000000000.0156"},
        // Ties of the binary value itself, where the nudge is too small to matter, round up.
        {1000000000000000.5, 16, 0, "1000000000000001"},
        {1000000000000000.375, 19, 2, "1000000000000000.38"},
    });
}

// Decimals are cut from the already rounded text, so rounding can happen twice: 12.4496 becomes
// 12.450 and then 12.5, though rounding once would give 12.4. For 99.96 in width 4 the carry makes
// 100.0, which is too long as well, so the point goes too and a blank pads the result. Integer
// digits and the sign are never cut; if they do not fit, asterisks fill the width, up to 40.
TEST(Plain, TooWideTextsLoseDecimalsThenShowAsterisks)
{
    expectPlain({
        {12.45, 4, 2, "12.5"},
        {12.44, 4, 2, "12.4"},
        {12.449, 4, 3, "12.4"},
        {12.4496, 4, 3, "12.5"},  // shown as 12.450 first: the cut keeps that rounding
        {12.5, 2, 2, "13"},
        {12.496, 2, 2, "13"},  // shown as 12.50 first
        {12.4, 2, 2, "12"},
        {-12.5, 3, 2, "-13"},
        {99.96, 4, 2, " 100"},
        {123, 2, 0, "**"},
        {-12, 2, 0, "**"},
        {123456, 8, 2, "123456.0"},
        {99999.995, 8, 2, "100000.0"},
        {1e12, 50, 2, "                        1000000000000.00"},  // padded to 40 at most
        {1e12, 10, 0, "**********"},
        {1e60, 45, 0, "****************************************"},
    });
}

// No screen of the program meets 20 integer digits or more; they are written in exponent
// form, and from 99 integer digits on as asterisks.
TEST(Plain, HugeNumbers)
{
    // Whether the number fits is judged by its integer digits, not by the shorter exponent form:
    // 1e19 has 20 digits, so width 19 gives asterisks although "1E+19" would fit.
    expectPlain({
        {1e19, 20, 0, "               1E+19"},
        {-1.5e22, 30, 2, "                      -1.5E+22"},
        {1e19, 19, 2, "*******************"},
        {1e99, 120, 0, "****************************************"},
    });
}

// When the digits do not fit between the commas, the number appears without commas, cut to the
// template's width less its commas. "99,999.99" leaves 8 places, so 123456.00 loses a decimal and
// a blank brings " 123456.0" to the template's 9 characters.
TEST(TemplatedNumber, ApplicationTemplates)
{
    expectTemplated({
        {"99,999.99", 1234.5, 13, 2, " 1,234.50"},
        {"99,999.99", 0, 13, 2, "     0.00"},
        {"99,999.99", -5, 13, 2, "    -5.00"},
        {"99,999.99", -123, 13, 2, "  -123.00"},
        {"99,999.99", 123456, 13, 2, " 123456.0"},
        {"99,999.99", 99999.995, 13, 2, " 100000.0"},
        {"99,999.99", -12345, 13, 2, " -12345.0"},
        {"99,999,999.99", 150000, 10, 2, "   150,000.00"},
        {"99,999,999.99", 123456789.5, 13, 2, "  123456789.5"},
        {"9,999,999,999.99", 25000, 13, 2, "       25,000.00"},
        {"99,999,999,999.99", 12345678901.23, 25, 5, "12,345,678,901.23"},
        {"999,999,999.99", 24567.5, 13, 2, "     24,567.50"},
        {"9,999,999.99", 5000, 9, 2, "    5,000.00"},
        {"999,999.99", 999999.99, 9, 2, "999,999.99"},
        {"99,999.999", 1234.56, 9, 2, " 1,234.560"},
        {"9,999.99", 937.5, 16, 5, "  937.50"},
        {"9,999.99", -0.004, 16, 5, "   -0.00"},
        {"99.999", 8.25, 6, 3, " 8.250"},
        {"99", 1, 10, 0, " 1"},
        {"99", 123, 10, 0, "**"},
        {"9999", 1988, 4, 0, "1988"},
        {"9999", 0, 10, 0, "   0"},
        {"999", 1000, 10, 0, "***"},
    });
}

// The number is first written with its own width and decimals, and that text is what the template
// rounds. 12.45 in width 4 is already "12.5", hence "12.50". With two decimals -0.004 becomes zero
// and loses its sign here, while five decimals keep it as "-0.00" in the test above.
TEST(TemplatedNumber, RoundsFirstInTheValuesOwnForm)
{
    expectTemplated({
        {"99,999.99", 12.45, 4, 2, "    12.50"},
        {"99,999.99", 1.005, 5, 3, "     1.01"},
        {"99,999.99", 1.0, 5, 3, "     1.00"},  // ROUND(1.005, 2)
        {"99,999.99", -0.001, 5, 2, "     0.00"},
        {"99,999.99", -0.004, 13, 2, "     0.00"},
        {"99,999.999", 1234.5678, 9, 2, " 1,234.570"},
    });
}

// The minus uses up a digit position and stands directly before the first digit. If a comma would
// come between them, the minus takes the comma's place, as in "  -123,456.50". -9999.5 needs five
// positions where "9,999.99" has four, so it falls back to the form without commas.
TEST(TemplatedNumber, MinusSignsAndCommas)
{
    expectTemplated({
        {"99,999,999.99", -1234567.5, 13, 2, "-1,234,567.50"},
        {"99,999,999.99", -1234.5, 13, 2, "    -1,234.50"},
        {"99,999,999.99", -12345.5, 13, 2, "   -12,345.50"},
        {"99,999,999.99", -123456.5, 13, 2, "  -123,456.50"},
        {"9,999.99", -999.5, 13, 2, " -999.50"},
        {"9,999.99", -9999.5, 13, 2, " -9999.5"},
        {"9,999.99", -99999, 13, 2, "  -99999"},
    });
}

// Unused positions take the fill character, the comma's place included: 5 gives "$$$$$5.00". An
// overflow in "9,999" puts asterisks in all five places, while "9,999.99" gets seven behind a
// blank.
TEST(TemplatedNumber, FillCharactersAndLiterals)
{
    expectTemplated({
        {"$$,$$$.99", 5, 13, 2, "$$$$$5.00"},
        {"$$,$$$.99", 1234.5, 13, 2, "$1,234.50"},
        {"**,***.99", -12, 13, 2, "***-12.00"},
        {"$$,$$$.99", -123, 13, 2, "$$-123.00"},
        {"9,999", 12345, 10, 0, "*****"},
        {"Total 999.99 DM", 12.5, 10, 2, "Total  12.50 DM"},
        {"999.", 12, 10, 0, " 12."},
        {"9,999.99", 1e12, 16, 2, " *******"},
    });
}

TEST(TemplatedNumber, AlwaysTheTemplatesLength)
{
    for (const char* tmpl : {"99,999,999,999.99", "9,999,999,999.99", "999,999,999.99", "99,999,999.99", "9,999,999.99",
                             "999,999.99", "99,999.999", "99,999.99", "9,999.99", "99.999", "9999", "999", "99"}) {
        // 1e15 has more integer digits than any of these templates can hold, so the overflow forms
        // are held to the same length as the ordinary ones.
        for (double x : {0.0, -0.001, 1.0, -1.0, 12.5, -99999.995, 1e9, -1e11, 1e15}) {
            EXPECT_EQ(templatedNumber(x, 13, 2, tmpl).size(), std::string_view(tmpl).size()) << x << " " << tmpl;
        }
    }
}

// The width counts digit and fill positions, plus one for a point that has decimals after it, but
// no commas: "99,999.99" is 5 + 1 + 2 = 8. The bare point of "999." adds nothing.
TEST(TemplateArithmetic, WidthAndDecimalsOfTheAppsTemplates)
{
    struct Row {
        const char* tmpl;
        int width;
        int decimals;
        // What templateDecimals() returns. It differs from decimals only for "$$9.9X", where the
        // literal after the point is counted too.
        int inputDecimals;
    };
    for (const Row& r : {
             Row{"99,999,999,999.99", 14, 2, 2},
             Row{"9,999,999,999.99", 13, 2, 2},
             Row{"999,999,999.99", 12, 2, 2},
             Row{"99,999,999.99", 11, 2, 2},
             Row{"9,999,999.99", 10, 2, 2},
             Row{"999,999.99", 9, 2, 2},
             Row{"99,999.999", 9, 3, 3},
             Row{"99,999.99", 8, 2, 2},
             Row{"9,999.99", 7, 2, 2},
             Row{"99.999", 6, 3, 3},
             Row{"9999", 4, 0, 0},
             Row{"999", 3, 0, 0},
             Row{"99", 2, 0, 0},
             Row{"999.", 3, 0, 0},
             Row{"$$9.9X", 5, 1, 2},
         }) {
        TemplateDigits t = templateDigits(r.tmpl);
        EXPECT_EQ(t.width, r.width) << r.tmpl;
        EXPECT_EQ(t.decimals, r.decimals) << r.tmpl;
        EXPECT_EQ(templateDecimals(r.tmpl), r.inputDecimals) << r.tmpl;
    }
}

// The caller passes no width or decimals, so both come from the template: 1.005 through
// "99,999.99" is rounded to two decimals at once. Zero is shown as a number, not as blanks.
TEST(FieldNumberText, StartsFromTheTemplatesLengthAndDecimals)
{
    struct Row {
        const char* tmpl;
        double x;
        const char* expected;
    };
    for (const Row& r : {
             Row{"9,999,999.99", 0, "        0.00"},
             Row{"9,999,999.99", 1500, "    1,500.00"},
             Row{"9,999,999.99", 1234567.89, "1,234,567.89"},
             Row{"99.999", 9.5, " 9.500"},
             Row{"9999", 1988, "1988"},
             Row{"999", 360, "360"},
             Row{"9", 0, "0"},
             Row{"99,999.99", 1.005, "     1.01"},
         }) {
        EXPECT_EQ(bracketed(fieldNumberText(r.x, r.tmpl).view()), bracketed(r.expected)) << r.x << " " << r.tmpl;
    }
}

// A literal in the template replaces the value's character at that place instead of being
// inserted: "12345" through "99-99" loses its 3. The result ends with the shorter of the two and,
// unlike a templated number, is not padded to the template's length. "!" turns letters into
// capitals.
TEST(TemplatedText, WalksTemplateAndValueTogether)
{
    struct Row {
        const char* value;
        const char* tmpl;
        const char* expected;
    };
    for (const Row& r : {
             Row{"M", "X", "M"},
             Row{"AB", "XXXX", "AB"},
             Row{"m", "!", "M"},
             Row{"yes", "!!!", "YES"},
             Row{"Monthly", "XX", "Mo"},
             Row{"12345", "99-99", "12-45"},
             Row{"a1b", "ANX", "a1b"},
             Row{"", "XXX", ""},
             Row{"abc", "", ""},
         }) {
        EXPECT_EQ(bracketed(templatedText(r.value, r.tmpl).view()), bracketed(r.expected))
            << "\"" << r.value << "\" through \"" << r.tmpl << "\"";
    }
}

}  // namespace
}  // namespace kestora
