/*
 * Checks the runtime's value type: arithmetic, comparison, text conversion, the adjustment made
 * when a value is stored, and the width and decimals that travel with a number. The arithmetic
 * tables go through expectNumbers, which looks at width, decimals and the sign of zero as well as
 * the number, so a changed width rule fails here even when the result is right. Numbers are
 * compared without a tolerance, which is why many expected values are written as the calculation
 * itself, such as 268 * 0.01. The later tests push width and decimals to the one-byte limit and
 * follow them into the templated and plain text forms.
 */
#include "runtime/value.h"

#include <gtest/gtest.h>

#include "runtime/templates.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>

namespace kestora {
namespace {

// A computed number with the width and decimals it should carry.
struct NumberCase {
    const char* label;
    Value result;
    // The expected number is compared with ==, so it has to be the same double as the result and
    // not just a close decimal.
    double number;
    int width;
    int decimals;
};

// The ASSERT leaves only this helper when a result is not a number: the remaining rows are
// skipped, but the calling test goes on.
void expectNumbers(std::initializer_list<NumberCase> cases)
{
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(c.result.isNumber());
        EXPECT_EQ(c.result.num(), c.number);
        // 0.0 == -0.0 holds, so the line above cannot tell the two zeros apart; the sign bit is
        // compared on its own.
        EXPECT_EQ(std::signbit(c.result.num()), std::signbit(c.number));
        EXPECT_EQ(c.result.width(), c.width);
        EXPECT_EQ(c.result.decimals(), c.decimals);
    }
}

const Value year = number(1990, 4, 0);  // a year read through "9999"
const Value rate = number(9.5, 6, 3);   // a rate read through "99.999"
const Value twelve = number(12, 5, 2);  // 12 written with 2 decimals
const Value amount = number(1234.56, 10, 2);
const Value factor = number(1.5, 14, 3);

// The rows fit these sums. A product adds the decimals and the integer digits, then one place for
// a sign and one for the point: amount * factor is 7 + 10 + 5 + 2 = 24. A quotient takes the
// dividend's integer digits, the divisor's decimals, its own decimals and 2: rate / twelve is 2 +
// 2 + 3 + 2 = 9. A sum takes the larger integer part and the larger decimals, with the same two
// places: 3 + 2 + 2 = 7.
TEST(ValueArithmetic, WidthAndDecimalsFollowTheOperands)
{
    expectNumbers({
        {"year + 1", year + Value(1), 1991, 5, 0},
        {"rate / 12", rate / twelve, 9.5 / 12, 9, 3},
        {"amount * factor", amount * factor, 1234.56 * 1.5, 24, 5},
        {"sum takes the larger decimals", number(100.25, 6, 2) + number(0.5, 3, 1), 100.75, 7, 2},
        {"difference", number(100.25, 6, 2) - number(0.5, 3, 1), 99.75, 7, 2},
        {"quotient has at least the setting's decimals", Value(7) / Value(2), 3.5, 5, 2},
        {"quotient counts the divisor's decimals again", Value(1) / number(4, 6, 4), 0.25, 11, 4},
        {"10 ** 2", power(Value(10), Value(2)), 100, 13, 2},
        {"power keeps more decimals of the base", power(number(1.5, 5, 3), Value(2)), 2.25, 10, 3},
        {"power with a negative exponent", power(Value(10), Value(-2)), 0.01, 13, 2},
        {"odd power of a negative base", power(Value(-2), Value(3)), -8, 13, 2},
        {"even power of a negative base", power(Value(-2), Value(2)), 4, 13, 2},
        {"ROUND keeps the decimals of x", ROUND(number(2.675, 5, 3), Value(2)), 268 * 0.01, 6, 3},
    });
}

// Each row is the algorithm's own outcome: the whole part i of |x| * 10^n, plus 1 for a
// fraction of a half or more, times 10^-n, with the sign of x.
TEST(ValueArithmetic, RoundJudgesHalvesOnTheBinaryProduct)
{
    // ROUND is expected to widen by one and leave the decimals alone whatever the number of
    // places, so w + 1 and d serve for the whole table.
    const int w = 8;
    const int d = 3;
    // The places argument is cut to a whole number before use: 2.9 acts as 2, and -0.9 acts as 0,
    // so 2.5 becomes 3. With -2 places 1250 scales to 12.5, goes up to 13 and comes back as 1300.
    // The row just below 2^52 matters because doubles of that size still hold halves, while from
    // 2^52 on there is no fraction left to judge.
    expectNumbers({
        {"2.675 scales to exactly 267.5", ROUND(number(2.675, w, d), Value(2)), 268 * 0.01, w + 1, d},
        {"1.005 scales to just below 100.5", ROUND(number(1.005, w, d), Value(2)), 1, w + 1, d},
        {"0.285 scales to just below 28.5", ROUND(number(0.285, w, d), Value(2)), 28 * 0.01, w + 1, d},
        {"-2.5 rounds away from zero", ROUND(number(-2.5, w, d), Value(0)), -3, w + 1, d},
        {"-0.005 rounds away from zero", ROUND(number(-0.005, w, d), Value(2)), -(1 * 0.01), w + 1, d},
        {"below the half", ROUND(number(2.4999, w, d), Value(0)), 2, w + 1, d},
        {"places are truncated toward zero", ROUND(number(2.675, w, d), number(2.9, 4, 1)), 268 * 0.01, w + 1, d},
        {"negative places", ROUND(number(1250, w, d), Value(-2)), 13 * 100.0, w + 1, d},
        {"places beyond 16 bits count as none", ROUND(number(2.5, w, d), Value(40000)), 3, w + 1, d},
        {"negative places are truncated toward zero", ROUND(number(2.5, w, d), number(-0.9, 4, 1)), 3, w + 1, d},
        {"a half just below 2^52", ROUND(number(2251799813685248.5, w, d), Value(0)), 2251799813685249.0, w + 1, d},
        {"a whole number from 2^52 on", ROUND(number(9007199254740994.0, w, d), Value(0)), 9007199254740994.0, w + 1,
         d},
    });
}

// The down-scale is a product with pow(10, -n) at every count of places, the common ones and
// those up to where 10^n stops being held exactly, and just beyond.
TEST(ValueArithmetic, RoundScalesDownByItsPowerOfTenAtEveryPlace)
{
    // 10^22 is the last power of ten a double holds exactly, so running to 24 covers both sides of
    // that edge.
    for (int n = 0; n <= 24; ++n) {
        for (double x : {2.675, 1234.56789, 0.000123456789, 98765.4321}) {
            double whole = std::floor(x * std::pow(10.0, n));
            // The fraction is taken from the product after floor, as in the rule above; adding 0.5
            // before floor could itself round and give another whole part.
            if (x * std::pow(10.0, n) - whole >= 0.5) whole += 1;
            Value r = ROUND(number(x, 12, 6), Value(n));
            // Dividing by 10^n instead of multiplying by 10^-n can differ in the last bit, and
            // this exact comparison would show it.
            EXPECT_EQ(r.num(), whole * std::pow(10.0, -n)) << x << " at " << n << " places";
        }
    }
}

// A failed operation still carries the width and decimals its operands call for: -1 / 0 is 6 wide
// because -1 is 2 wide, against 5 for 1 / 0. A denormal counts as a failure both as operand and as
// result, so denormal + 1 gives 0 and not 1. The zero is positive, except that ROUND keeps the
// sign of x and gives -0.0 for a negative one.
TEST(ValueArithmetic, FailedOperationsGiveZero)
{
    const double denormal = std::numeric_limits<double>::denorm_min();
    expectNumbers({
        {"1 / 0", Value(1) / Value(0), 0, 5, 2},
        {"-1 / 0", Value(-1) / Value(0), 0, 6, 2},
        {"0 / 0", Value(0) / Value(0), 0, 5, 2},
        {"overflowing power", power(Value(10), Value(400)), 0, 13, 2},
        {"overflowing sum", number(1e308, 10, 0) + number(1e308, 10, 0), 0, 11, 0},
        {"product underflowing to zero", number(1e-200, 10, 0) * number(1e-200, 10, 0), 0, 21, 0},
        {"negative product underflowing to zero", number(-1e-200, 10, 0) * number(1e-200, 10, 0), 0, 21, 0},
        {"quotient underflowing to zero", number(-1e-200, 10, 0) / number(1e200, 10, 0), 0, 14, 2},
        {"overflowing odd power of a negative base", power(Value(-10), Value(401)), 0, 13, 2},
        {"underflowing odd power of a negative base", power(Value(-10), Value(-401)), 0, 13, 2},
        {"product underflowing to a denormal", number(1e-160, 10, 0) * number(1e-160, 10, 0), 0, 21, 0},
        {"denormal operand", number(denormal, 10, 0) + Value(1), 0, 11, 0},
        {"overflowing inner step of ROUND", ROUND(number(1e300, 10, 0), Value(100)), 0, 11, 0},
        {"overflowing inner step of ROUND at few places", ROUND(number(-1e300, 10, 0), Value(20)), -0.0, 11, 0},
        {"ROUND of a denormal", ROUND(number(-denormal, 10, 0), Value(2)), -0.0, 11, 0},
        {"infinite operand", number(std::numeric_limits<double>::infinity(), 10, 0) - Value(1), 0, 11, 0},
        {"operand not a number", number(std::nan(""), 10, 0) + Value(1), 0, 11, 0},
        {"sum that is not a number", number(1e308, 10, 0) - number(-1e308, 10, 0), 0, 11, 0},
    });
}

// The counterpart of the failures above: results at the very edge of the normal range must come
// through unchanged. The sum of two negative zeros stays -0.0, so a zero that was really computed
// is not replaced by the positive zero of a failure.
TEST(ValueArithmetic, TheLargestAndSmallestNormalNumbersAreUsable)
{
    const double max = std::numeric_limits<double>::max();
    // For a double, min() is the smallest positive normal number, not the most negative one; that
    // is -max.
    const double min = std::numeric_limits<double>::min();
    expectNumbers({
        {"largest", number(max, 10, 0) + Value(0), max, 11, 0},
        {"largest, negative", Value(0) - number(max, 10, 0), -max, 11, 0},
        {"smallest normal", number(min, 10, 0) + Value(0), min, 11, 0},
        {"smallest normal, negative", number(-min, 10, 0) - Value(0), -min, 11, 0},
        {"difference of the smallest normals", number(min * 3, 10, 0) - number(min, 10, 0), min * 2, 11, 0},
        {"negative zero", number(-0.0, 10, 0) + number(-0.0, 10, 0), -0.0, 11, 0},
    });
}

// The tolerance only absorbs differences far below ordinary rounding error: about 1e-101 still
// counts as a difference, about 1e-102 does not. So 0.1 + 0.2, which lies some 5.6e-17 above 0.3,
// compares greater.
TEST(ValueCompare, NumbersCompareExactlyUpToATinyTolerance)
{
    const Value zero(0);
    struct Case {
        const char* label;
        Value left;
        Value right;
        Outcome outcome;
    };
    const Case cases[] = {
        {"half an ulp of 1 above 0", number(5.551115123125783e-17, 10, 0), zero, Outcome::Greater},
        {"the tolerance itself", number(9.999999999999999e-102, 10, 0), zero, Outcome::Greater},
        {"below the tolerance", number(9.99999999999999e-103, 10, 0), zero, Outcome::Equal},
        {"below the tolerance, negative", number(-9.99999999999999e-103, 10, 0), zero, Outcome::Equal},
        {"less", number(-5.551115123125783e-17, 10, 0), zero, Outcome::Less},
        {"0.1 + 0.2 against 0.3", number(0.1, 3, 1) + number(0.2, 3, 1), number(0.3, 3, 1), Outcome::Greater},
        {"width and decimals do not count", number(2, 10, 2), Value(2), Outcome::Equal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(compare(c.left, c.right), c.outcome);
    }
    // The operator has to agree with compare, without a wider tolerance of its own.
    EXPECT_FALSE(number(0.1, 3, 1) + number(0.2, 3, 1) == number(0.3, 3, 1));
}

// Without fullCompare the right operand sets the length: the left is equal as soon as it begins
// with the right, and less if it runs out first. Equality is therefore not symmetric: "ABC" equals
// "AB", but "AB" is less than "ABC", so swapping operands changes the answer. With fullCompare the
// shorter side acts as if filled with blanks, so trailing blanks do not count.
TEST(ValueCompare, CharacterStrings)
{
    struct Case {
        const char* left;
        const char* right;
        bool fullCompare;
        Outcome outcome;
    };
    // clang-format off
    const Case cases[] = {
        {"ABC", "AB", false, Outcome::Equal},  // the left begins with the right
        {"AB", "ABC", false, Outcome::Less},
        {"", "", false, Outcome::Equal},
        {"X", "", false, Outcome::Equal},
        {"", "X", false, Outcome::Less},
        {"B", "ABC", false, Outcome::Greater},
        {"ABD", "ABC", false, Outcome::Greater},
        {"\xE9", "z", false, Outcome::Greater},  // bytes compare unsigned
        {"ABC", "AB", true, Outcome::Greater},
        {"AB  ", "AB", true, Outcome::Equal},
        {"AB", "AB  ", true, Outcome::Equal},
        {"AB C", "AB", true, Outcome::Greater},
        {"AB", "AB C", true, Outcome::Less},
        {"X", "", true, Outcome::Greater},
        {"  ", "", true, Outcome::Equal},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.left + "\" vs \"" + c.right + "\"" + (c.fullCompare ? " full" : ""));
        const Value left(c.left);
        const Value right(c.right);
        EXPECT_EQ(compare(left, right, c.fullCompare), c.outcome);
        // The operators take no such flag and follow the begins-with comparison, so rows with
        // fullCompare have nothing to say about them.
        if (c.fullCompare) continue;
        EXPECT_EQ(left == right, c.outcome == Outcome::Equal);
        EXPECT_EQ(left != right, c.outcome != Outcome::Equal);
        EXPECT_EQ(left < right, c.outcome == Outcome::Less);
        EXPECT_EQ(left > right, c.outcome == Outcome::Greater);
    }
}

// The needle must appear as one unbroken run in the same case. An empty needle occurs nowhere, not
// even in an empty haystack, unlike std::string::find, which finds it at 0.
TEST(ValueText, OccursIn)
{
    struct Case {
        const char* needle;
        const char* haystack;
        bool contained;
    };
    // clang-format off
    const Case cases[] = {
        {"M", "MB", true},  {"B", "MB", true},     {"MB", "MB", true}, {" ", "MB", false},
        {"", "MB", false},  {"", "", false},       {"b", "MB", false}, {"MBX", "MB", false},
        {"YN", "NYN", true}, {"NN", "NYN", false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.needle + "\" in \"" + c.haystack + "\"");
        EXPECT_EQ(occursIn(Value(c.needle), Value(c.haystack)), c.contained);
    }
}

// Leading blanks are skipped, but a blank after the sign ends the number, so " - 5" gives 0. An
// exponent counts only if digits follow it: "1e+" is 1.
TEST(ValueText, TextToNumberTakesTheLongestLeadingNumber)
{
    struct Case {
        const char* text;
        double number;
    };
    // clang-format off
    const Case cases[] = {
        {"  12", 12},      {"+3.25", 3.25},  {"-7", -7},       {"1.5E3", 1500},  {"2e-2", 0.02},
        {"4e+1", 40},      {"1e", 1},        {"1e+", 1},       {"0.1", 0.1},     {"5.", 5},
        {"1.2.3", 1.2},    {"12abc", 12},    {"1,5", 1},       {"  -.5", -0.5},  {"007", 7},
        {"", 0},           {"   ", 0},       {"abc", 0},       {".", 0},         {"-", 0},
        {" - 5", 0},       {"-0", 0},        {"-0.000", 0},    {"-0e5", 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        const double x = textToNumber(c.text);
        EXPECT_EQ(x, c.number);
        // The table's zeros are positive, so this makes "-0" and "-0e5" fail if they come back as
        // negative zero.
        EXPECT_EQ(std::signbit(x), std::signbit(c.number));
    }
}

// Converting a double outside the range of int is undefined in C++, so the limits have to be
// tested before the conversion. 2147483647.9 reaches INT_MAX by truncation, 2147483648.0 by the
// limit.
TEST(ValueText, ToIntegerTruncatesTowardZero)
{
    const double infinity = std::numeric_limits<double>::infinity();
    // Beyond what an int holds, the nearest end; not a number, 0.
    const std::pair<double, int> cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {-0.5, 0},
        {0.99, 0},
        {7, 7},
        {-24, -24},
        {2147483647.9, INT_MAX},
        {2147483648.0, INT_MAX},
        {1e300, INT_MAX},
        {infinity, INT_MAX},
        {-2147483648.9, INT_MIN},
        {-2147483649.0, INT_MIN},
        {-infinity, INT_MIN},
        {std::nan(""), 0},
    };
    for (auto [x, whole] : cases) {
        SCOPED_TRACE(x);
        EXPECT_EQ(toInteger(x), whole);
        // The overload for a Value must give the same answer, and the decimals it carries play no
        // part.
        EXPECT_EQ(toInteger(number(x, 10, 2)), whole);
    }
}

// Numbers strictly between minus one billion and ten billion get ten integer places, plus a point
// and the decimals if there are any: 3 decimals give 10 + 1 + 3 = 14. Outside that range the width
// already carried is the base, at least 10, and the decimals are added on top: 14 + 1 + 2 = 17.
// The result stops at 110.
TEST(ValueStore, StoringAdjustsWidthAndDecimalsOnly)
{
    const Value product = number(12.34, 5, 2) * number(1.005, 5, 3);
    struct Case {
        const char* label;
        Value stored;
        int width;
        int decimals;
    };
    const Case cases[] = {
        {"0", Value(0), 10, 0},
        {"0 written with 3 decimals", number(0, 5, 3), 14, 3},
        {"0 written with 2 decimals", number(0, 4, 2), 13, 2},
        {"year + 1", year + Value(1), 10, 0},
        {"ROUND of a product keeps its decimals", ROUND(product, Value(2)), 16, 5},
        {"just below ten billion", number(9999999999.0, 10, 0), 10, 0},
        {"just above minus one billion", number(-999999999.0, 10, 0), 10, 0},
        {"ten billion", number(10000000000.0, 11, 0), 11, 0},
        {"minus one billion", number(-1000000000.0, 11, 0), 11, 0},
        {"ten billion with decimals takes their room twice", number(10000000000.0, 14, 2), 17, 2},
        {"own digits of ten or fewer", number(10000000000.0, 5, 0), 10, 0},
        {"wide", number(1e100, 101, 0), 101, 0},
        {"capped", number(1e100, 120, 4), 110, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Value v = adjustedForStore(c.stored);
        // Storing never rounds the number to its decimals; only the two counts change.
        EXPECT_EQ(v.num(), c.stored.num());
        EXPECT_EQ(v.width(), c.width);
        EXPECT_EQ(v.decimals(), c.decimals);
    }

    // With the flag set, the same zero keeps 2 of its 3 decimals and takes 10 + 1 + 2 = 13 places,
    // against 14 and 3 in the table.
    const Value global = adjustedForStore(number(0, 5, 3), true);
    EXPECT_EQ(global.width(), 13);
    EXPECT_EQ(global.decimals(), 2);
    EXPECT_EQ(adjustedForStore(Value("ABC")).chars(), "ABC");
}

// A minus sign counts as a character. INT_MIN needs care, since its absolute value does not fit an
// int; its 10 digits and sign make 11.
TEST(ValueLiteral, IntegerWidthIsItsCountOfCharacters)
{
    const std::pair<int, int> cases[] = {
        {0, 1}, {7, 1}, {12, 2}, {1990, 4}, {-1, 2}, {-250, 4}, {INT_MAX, 10}, {INT_MIN, 11},
    };
    for (auto [literal, width] : cases) {
        SCOPED_TRACE(literal);
        const Value v(literal);
        ASSERT_TRUE(v.isNumber());
        EXPECT_EQ(v.num(), literal);
        EXPECT_EQ(v.width(), width);
        EXPECT_EQ(v.decimals(), 0);
    }
}

// Counts that a rule would take past one byte stop at 255; up to 255 they are what the rules
// make them.
TEST(ValueCounts, CountsPastOneByteStopAt255)
{
    // Only the counts saturate; the number is the same as it would be with small ones. Pairs such
    // as 254 + 1 and 255 + 1 both show 255, one by the rule and one by the stop, which would catch
    // a count wrapping round to 0.
    expectNumbers({
        {"product whose decimals pass 255", number(1.5, 200, 150) * number(2, 200, 150), 3, 255, 255},
        {"product whose width alone passes 255", number(1.5, 200, 2) * number(2, 100, 2), 3, 255, 4},
        {"sum one past 255", number(1, 255, 0) + Value(1), 2, 255, 0},
        {"sum that makes exactly 255", number(1, 254, 0) + Value(1), 2, 255, 0},
        {"ROUND of a full width", ROUND(number(2.675, 255, 3), Value(2)), 268 * 0.01, 255, 3},
        {"ROUND up to exactly 255", ROUND(number(2.675, 254, 3), Value(2)), 268 * 0.01, 255, 3},
        {"quotient by a divisor of many decimals", Value(1) / number(4, 250, 200), 0.25, 255, 200},
        {"literal written wider than a byte", number(7, 300, 280), 7, 255, 255},
    });
    // Storing 255 decimals would give them their room on top of ten integer digits.
    const Value stored = adjustedForStore(number(1.5, 255, 255));
    // Ten digits, a point and 255 decimals would come to 266.
    EXPECT_EQ(stored.width(), 255);
    EXPECT_EQ(stored.decimals(), 255);
    EXPECT_EQ(adjustedForStore(number(1.5, 16, 5)).width(), 16) << "within a byte nothing changes";
}

// The schedule's pattern: each period multiplies the balance by a factor of 3 decimals and
// rounds it to the cent, so every period adds 3 decimals and 6 characters of width. Expected
// balances are integer cents, each product rounded half up; the start is chosen so that no
// product lands on a half, where the binary and the decimal judgement could differ.
TEST(ValueCounts, ProductsAndRoundsShowTrueFiguresPastTheByte)
{
    const Value growth = number(1.01, 5, 3);
    Value balance = number(2500, 7, 2);
    long long cents = 250000;
    struct Milestone {
        int period;
        int width;
        int decimals;
    };
    // The milestones sit on both sides of each limit. The width is 7 + 6 * 41 = 253 at period 41
    // and would be 259 at 42; the decimals are 2 + 3 * 84 = 254 at period 84 and would be 257 at
    // 85.
    const Milestone milestones[] = {{41, 253, 125}, {42, 255, 128}, {84, 255, 254}, {85, 255, 255}, {120, 255, 255}};
    int period = 0;
    for (const Milestone& m : milestones) {
        // The period is not reset between milestones, so the balance carries on from the one
        // before and the milestones must stay in ascending order.
        for (; period < m.period; ++period) {
            balance = ROUND(balance * growth, Value(2));
            long long hundredths = cents * 101;
            ASSERT_NE(hundredths % 100, 50) << "period " << period + 1 << " meets a half";
            // Cents times 101 are hundredths of a cent, and adding 50 before the integer division
            // rounds half up: 250000 becomes 25250000 and then 252500.
            cents = (hundredths + 50) / 100;
        }
        SCOPED_TRACE("period " + std::to_string(m.period));
        EXPECT_EQ(balance.width(), m.width);
        EXPECT_EQ(balance.decimals(), m.decimals);
        EXPECT_EQ(std::llround(balance.num() * 100), cents);
        char expected[32];
        // Nine places, a point and two digits match the template below, position for position.
        std::snprintf(expected, sizeof expected, "%9lld.%02lld", cents / 100, cents % 100);
        EXPECT_EQ(templatedNumber(balance.num(), balance.width(), balance.decimals(), "999999999.99").view(),
                  std::string(expected));
    }
    EXPECT_EQ(cents, 825099) << "2,500.00 grown by 1 % a period for 120 periods, cent by cent";
    EXPECT_EQ(templatedNumber(balance.num(), balance.width(), balance.decimals(), "99,999.99").view(), " 8,250.99");
}

// The padded text is 40 characters long in each row although the width says 255, and 255 decimals
// show as 16: 19 blanks and 21 characters in the first row. With no decimals 1234.5 is shown
// rounded, as 1235.
TEST(ValueCounts, PlainFormOfSaturatedCountsShowsSixteenDecimals)
{
    struct Case {
        double x;
        int width;
        int decimals;
        std::string shown;
    };
    const Case cases[] = {
        {1234.5, 255, 255, std::string(19, ' ') + "1234.5000000000000000"},
        {-0.25, 255, 255, std::string(21, ' ') + "-0.2500000000000000"},
        {1234.5, 255, 3, std::string(32, ' ') + "1234.500"},
        {1234.5, 255, 0, std::string(36, ' ') + "1235"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(plain(c.x, c.width, c.decimals).view(), c.shown);
    }
    EXPECT_EQ(templatedNumber(1234.5, 255, 255, "99,999,999.99").view(), "     1,234.50");
}

}  // namespace
}  // namespace kestora
