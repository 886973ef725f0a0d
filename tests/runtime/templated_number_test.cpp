// A templated number worked out in whole-number digits against the same number built as
// defined, through the text of its first plain form: every display and input template of the
// application, numbers of every size and sign, decimal halves and their neighbours, and
// widths and decimals up to the saturated 255.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/short_text.h"
#include "runtime/template_shapes.h"
#include "runtime/templates.h"

namespace kestora {
namespace {

// clang-format off
constexpr std::array<std::string_view, 16> Templates = {
    "99,999,999,999.99", "9,999,999,999.99", "999,999,999.99", "99,999,999.99", "9,999,999.99", "999,999.99",
    "99,999.999",        "99,999.99",        "9,999.99",       "99.999",        "9999",         "999",
    "99",                "9,999,999",        "9",              "$$$,$$9.99*",
};

// The (width, decimals) pairs a value carries in the program, and the extremes.
constexpr std::array<std::array<int, 2>, 14> Shapes = {{
    {13, 2}, {10, 2}, {9, 2}, {16, 5}, {6, 3}, {4, 0}, {10, 0}, {25, 5}, {4, 2}, {5, 3}, {12, 2}, {0, 0},
    {255, 255}, {40, 16},
}};
// clang-format on

// Templates at the edges of the one-pass layout: "#" positions, a point with nothing after
// it or nothing in front, commas at either end and side by side, more digit positions than
// a plain form holds, 16 and 17 decimals, none at all, and the fills and literals that take
// the general way.
constexpr std::array<std::string_view, 23> EdgeTemplates = {
    "#,###.##",
    "999.",
    ".99",
    ",999.99",
    "9,9,9,9",
    "99,,999",
    "9,",
    ",9,",
    "#,,",
    "9,999,999,999,999,999,999,999,999,999,999,999.99",
    "99999999999999999999999999999999999999999999.9",
    "9.9999999999999999",
    "9.99999999999999999",
    "",
    ",",
    ".",
    "9",
    "$$$,$$$.99",
    "***,***.**",
    "99,999.99-",
    "99.9,9",
    "X99,999.99",
    "9.9.9",
};

int failures = 0;

void report(double x, int width, int decimals, std::string_view tmpl, std::string_view fast, std::string_view defined,
            const char* way)
{
    if (++failures <= 20) {
        ADD_FAILURE() << way << ": x=" << std::hexfloat << x << std::defaultfloat << " (" << x << ") width=" << width
                      << " decimals=" << decimals << " template=[" << tmpl << "]: [" << fast << "] against [" << defined
                      << "]";
    }
}

// Both ways the runtime builds a templated number, the shape worked out afresh and taken
// from a table written into a reused text, against the definition.
void expectSame(double x, int width, int decimals, std::string_view tmpl)
{
    static TemplateShapes shapes;
    static ValueText reused;
    auto defined = templatedNumberByDefinition(x, width, decimals, tmpl);
    auto fast = templatedNumber(x, width, decimals, tmpl);
    if (fast.view() != defined.view()) report(x, width, decimals, tmpl, fast.view(), defined.view(), "afresh");
    templatedNumber(x, width, decimals, tmpl, shapes.of(tmpl), reused);
    if (reused.view() != defined.view())
        report(x, width, decimals, tmpl, reused.view(), defined.view(), "from the table");
}

TEST(TemplatedNumber, WorkedExamplesComeOutAsDefined)
{
    struct Case {
        std::string_view tmpl;
        double x;
        int width;
        int decimals;
        std::string_view shown;
    };
    // clang-format off
    const Case cases[] = {
        {"99,999.99", 1234.5, 13, 2, " 1,234.50"},       {"99,999.99", -123, 13, 2, "  -123.00"},
        {"99,999.99", 99999.995, 13, 2, " 100000.0"},    {"99,999,999,999.99", 12345678901.23, 25, 5, "12,345,678,901.23"},
        {"9,999.99", 937.5, 16, 5, "  937.50"},          {"9,999.99", -0.004, 16, 5, "   -0.00"},
        {"99,999.99", -0.001, 5, 2, "     0.00"},        {"99,999.99", 1.005, 6, 3, "     1.01"},
        {"99,999.999", 1234.56, 9, 2, " 1,234.560"},     {"99", 123, 10, 0, "**"},
        {"99,999.99", 12.45, 4, 2, "    12.50"},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(templatedNumber(c.x, c.width, c.decimals, c.tmpl).view(), c.shown) << c.tmpl << " " << c.x;
        EXPECT_EQ(templatedNumberByDefinition(c.x, c.width, c.decimals, c.tmpl).view(), c.shown)
            << c.tmpl << " " << c.x;
    }
}

TEST(TemplatedNumber, HalvesAndTheirNeighboursComeOutAsDefined)
{
    failures = 0;
    for (std::string_view tmpl : Templates) {
        for (auto [width, decimals] : Shapes) {
            for (int places = 0; places <= 6; ++places) {
                for (long long k : {0LL, 1LL, 4LL, 12LL, 99LL, 2675LL, 1005LL, 99999LL, 123456789LL, 99999999999LL}) {
                    // k + 1/2 units of the place, and the doubles on either side of it.
                    double half = (static_cast<double>(k) + 0.5) / std::pow(10.0, places);
                    for (double x : {half, std::nextafter(half, 0.0), std::nextafter(half, 1e300)}) {
                        expectSame(x, width, decimals, tmpl);
                        expectSame(-x, width, decimals, tmpl);
                    }
                }
            }
        }
    }
}

TEST(TemplatedNumber, EdgeTemplatesComeOutAsDefined)
{
    failures = 0;
    for (std::string_view tmpl : EdgeTemplates) {
        for (auto [width, decimals] : Shapes) {
            for (int places = 0; places <= 4; ++places) {
                for (long long k : {0LL, 1LL, 9LL, 99LL, 999LL, 1005LL, 99999LL, 123456789LL, 99999999999LL}) {
                    double half = (static_cast<double>(k) + 0.5) / std::pow(10.0, places);
                    double whole = static_cast<double>(k) / std::pow(10.0, places);
                    for (double x : {half, std::nextafter(half, 0.0), std::nextafter(half, 1e300), whole}) {
                        expectSame(x, width, decimals, tmpl);
                        expectSame(-x, width, decimals, tmpl);
                    }
                }
            }
        }
    }
}

// Templates drawn from digit positions, commas, points, fills and a literal, short and up to
// the longest a value holds, with numbers of every kind and every width and count of
// decimals a value can carry.
TEST(TemplatedNumber, RandomTemplatesComeOutAsDefined)
{
    failures = 0;
    std::mt19937_64 random(20260418);
    constexpr std::string_view Alphabet = "9999999#,,,.$*X-";
    std::uniform_int_distribution<std::size_t> symbol(0, Alphabet.size() - 1);
    std::uniform_int_distribution<int> shortLength(0, 24);
    std::uniform_int_distribution<int> anyLength(0, 300);
    std::uniform_int_distribution<int> anyCount(0, 255);
    std::uniform_int_distribution<int> smallCount(0, 20);
    std::uniform_int_distribution<int> exponent(-8, 18);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<std::uint64_t> bits;
    for (int i = 0; i < 100000; ++i) {
        std::string tmpl;
        int length = i % 50 == 0 ? anyLength(random) : shortLength(random);
        for (int c = 0; c < length; ++c) tmpl += Alphabet[symbol(random)];
        // Most templates of the program are digits and commas with one point.
        if (i % 2 == 0) {
            tmpl.erase(std::remove_if(tmpl.begin(), tmpl.end(), [](char c) { return c != '9' && c != ','; }),
                       tmpl.end());
            if (i % 4 == 0 && !tmpl.empty()) tmpl.insert(tmpl.size() - std::min<std::size_t>(tmpl.size(), i % 5), ".");
        }
        double x = 0;
        int places = smallCount(random) % 6;
        switch (i % 5) {
        case 0: x = mantissa(random) * std::pow(10.0, exponent(random)); break;
        case 1: x = std::round(mantissa(random) * std::pow(10.0, smallCount(random) % 12)) / 100; break;
        case 2: x = std::bit_cast<double>(bits(random)); break;
        case 3: x = (static_cast<double>(bits(random) % 100000000) + 0.5) / std::pow(10.0, places); break;
        default: x = std::nextafter((static_cast<double>(bits(random) % 1000000) + 0.5) / 100, i % 2 ? 0.0 : 1e300);
        }
        if (i % 3 == 0) x = -x;
        int width = i % 3 == 0 ? anyCount(random) : smallCount(random);
        int decimals = i % 5 == 0 ? anyCount(random) : smallCount(random) % 8;
        expectSame(x, width, decimals, tmpl);
    }
}

TEST(TemplatedNumber, RandomNumbersComeOutAsDefined)
{
    failures = 0;
    std::mt19937_64 random(20260417);
    std::uniform_int_distribution<int> exponent(-12, 21);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> anyCount(0, 255);
    std::uniform_int_distribution<int> smallCount(0, 20);
    std::uniform_int_distribution<std::uint64_t> bits;
    for (int i = 0; i < 400000; ++i) {
        double x = 0;
        switch (i % 4) {
        case 0: x = mantissa(random) * std::pow(10.0, exponent(random)); break;
        // Whole cents, as the calculators round amounts, with their binary error.
        case 1: x = std::round(mantissa(random) * std::pow(10.0, smallCount(random) % 12)) / 100; break;
        case 2: x = std::bit_cast<double>(bits(random)); break;
        default: x = static_cast<double>(static_cast<long long>(bits(random) % 2000001) - 1000000) / 1000; break;
        }
        int width = i % 3 == 0 ? anyCount(random) : smallCount(random);
        int decimals = i % 5 == 0 ? anyCount(random) : smallCount(random) % 8;
        expectSame(x, width, decimals, Templates[static_cast<std::size_t>(i) % Templates.size()]);
    }
}

// Templates whose digit positions lie in runs, as most of the program's do: groups of three
// between commas behind a leading group of one to three, or one run without commas, with or
// without a point and up to 16 decimals, "#" positions among the "9"s, from a few characters
// to just past the length up to which they are written in runs.
TEST(TemplatedNumber, TemplatesOfDigitRunsComeOutAsDefined)
{
    failures = 0;
    std::mt19937_64 random(20261218);
    std::uniform_int_distribution<int> leading(1, 3);
    std::uniform_int_distribution<int> groups(0, 7);
    std::uniform_int_distribution<int> run(0, 20);
    std::uniform_int_distribution<int> decimalCount(0, 17);
    std::uniform_int_distribution<int> exponent(-10, 17);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> anyCount(0, 255);
    std::uniform_int_distribution<int> smallCount(0, 20);
    std::uniform_int_distribution<std::uint64_t> bits;
    auto position = [&] { return bits(random) % 8 == 0 ? '#' : '9'; };
    for (int i = 0; i < 200000; ++i) {
        std::string tmpl;
        if (i % 3 == 0) {
            for (int k = run(random); k > 0; --k) tmpl += position();
        } else {
            for (int k = leading(random); k > 0; --k) tmpl += position();
            for (int g = groups(random); g > 0; --g) {
                tmpl += ',';
                for (int k = 0; k < 3; ++k) tmpl += position();
            }
        }
        int places = decimalCount(random);
        if (places > 0 || i % 7 == 0) tmpl += '.';
        for (int k = 0; k < places; ++k) tmpl += position();

        double x = 0;
        switch (i % 5) {
        case 0: x = mantissa(random) * std::pow(10.0, exponent(random)); break;
        case 1: x = std::round(mantissa(random) * std::pow(10.0, smallCount(random) % 14)) / 100; break;
        case 2: x = static_cast<double>(bits(random) % 100000) / std::pow(10.0, smallCount(random) % 17); break;
        case 3:
            x = (static_cast<double>(bits(random) % 100000000) + 0.5) / std::pow(10.0, smallCount(random) % 6);
            break;
        default: x = static_cast<double>(bits(random) % 10000000000000000ULL) / 100; break;
        }
        if (i % 2 == 0) x = -x;
        int width = i % 4 == 0 ? anyCount(random) : smallCount(random) + 4;
        int decimals = i % 6 == 0 ? anyCount(random) : smallCount(random) % 17;
        expectSame(x, width, decimals, tmpl);
    }
}

}  // namespace
}  // namespace kestora

namespace kestora {
namespace {

TEST(TemplatedNumber, ATemplateInAReusedBufferIsReadAnew)
{
    char buffer[] = "99,999.99";
    std::string_view tmpl(buffer, 9);
    EXPECT_EQ(templatedNumber(1234.5, 13, 2, tmpl).view(), " 1,234.50");
    std::memcpy(buffer, "9999999.9", 9);
    EXPECT_EQ(templatedNumber(1234.5, 13, 2, tmpl).view(), "   1234.5");
}

TEST(ShortText, AnyDifferingCharacterMakesTwoTextsUnequal)
{
    const std::string text = "M_PAYTOTAL_AND_MORE_";
    for (std::size_t length = 0; length <= text.size(); ++length) {
        std::string other = text;
        EXPECT_TRUE(sameShortText(text.data(), other.data(), length)) << length;
        for (std::size_t at = 0; at < length; ++at) {
            other = text;
            other[at] = '#';
            EXPECT_FALSE(sameShortText(text.data(), other.data(), length)) << length << " at " << at;
        }
    }
}

}  // namespace
}  // namespace kestora

namespace kestora {
namespace {

// Templates held as a program's literals are: at fixed addresses, several with the same text.
// clang-format off
constexpr char LiteralA[] = "99,999,999.99";
constexpr char LiteralB[] = "99,999,999.99";
constexpr char LiteralYear[] = "9999";
constexpr char LiteralFill[] = "$$$,$$9.99*";
constexpr char LiteralLong[] = "9,999,999,999,999,999,999,999,999,999,999,999.99";
constexpr char LiteralEmpty[] = "";
constexpr char LiteralCut[] = "99,999.99\0 9";
// clang-format on

// The shape kept beside a literal's address is that literal's, however the literals take
// turns in the table: copies of one text at two addresses, more literals than the table has
// places for (so that they share places), and the texts that fill an entry by their text
// between them.
TEST(TemplatedNumber, ATemplateLiteralTakesItsOwnShape)
{
    failures = 0;
    std::vector<std::string_view> literals = {
        {LiteralA, sizeof LiteralA - 1},
        {LiteralB, sizeof LiteralB - 1},
        {LiteralYear, sizeof LiteralYear - 1},
        {LiteralFill, sizeof LiteralFill - 1},
        {LiteralLong, sizeof LiteralLong - 1},
        {LiteralEmpty, 0},
        {LiteralCut, 9},
        {LiteralCut, sizeof LiteralCut - 1},
    };
    for (std::string_view tmpl : Templates) literals.push_back(tmpl);
    for (std::string_view tmpl : EdgeTemplates) literals.push_back(tmpl);
    // Many literals of distinct texts, to share the table's places.
    static std::vector<std::string> many;
    for (int i = 0; i < 300; ++i)
        many.push_back(std::string(static_cast<std::size_t>(i % 7 + 1), '9') + "," +
                       std::string(static_cast<std::size_t>(i / 7 % 3 + 1), '9') + "." +
                       std::string(static_cast<std::size_t>(i / 21 % 4), '9'));
    for (const std::string& text : many) literals.emplace_back(text);

    TemplateShapes shapes;
    ValueText out;
    std::mt19937_64 random(20260419);
    std::uniform_int_distribution<std::size_t> pick(0, literals.size() - 1);
    const double numbers[] = {0, 0.5, -0.5, 1234.565, -98765432.1, 1e9, 0.004999, 99999999.995, 7};
    for (int i = 0; i < 200000; ++i) {
        std::string_view tmpl = literals[i % 3 == 0 ? static_cast<std::size_t>(i / 3) % literals.size() : pick(random)];
        double x = numbers[static_cast<std::size_t>(i) % std::size(numbers)];
        int width = 5 + i % 11;
        int decimals = i % 4;
        // Now and then the same text through the table by its text, as a character value's
        // copy reaches it.
        if (i % 5 == 0) {
            std::string copy(tmpl);
            templatedNumber(x, width, decimals, copy, shapes.of(copy), out);
        }
        templatedNumber(x, width, decimals, tmpl, shapes.ofLiteral(tmpl.data(), tmpl.size()), out);
        auto defined = templatedNumberByDefinition(x, width, decimals, tmpl);
        if (out.view() != defined.view())
            report(x, width, decimals, tmpl, out.view(), defined.view(), "by the literal");
    }
}

}  // namespace
}  // namespace kestora
