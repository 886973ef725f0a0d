// A templated number worked out in whole-number digits against the same number built as
// defined, through the text of its first plain form: every display and input template of the
// application, numbers of every size and sign, decimal halves and their neighbours, and
// widths and decimals up to the saturated 255.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include "runtime/short_text.h"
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

int failures = 0;

void expectSame(double x, int width, int decimals, std::string_view tmpl)
{
    auto fast = templatedNumber(x, width, decimals, tmpl);
    auto defined = templatedNumberByDefinition(x, width, decimals, tmpl);
    if (fast.view() != defined.view() && ++failures <= 20) {
        ADD_FAILURE() << "x=" << std::hexfloat << x << std::defaultfloat << " (" << x << ") width=" << width
                      << " decimals=" << decimals << " template=[" << tmpl << "]: [" << fast.view() << "] against ["
                      << defined.view() << "]";
    }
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

TEST(TemplatedNumber, DecimalHalvesAndTheirNeighboursComeOutAsDefined)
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

}  // namespace
}  // namespace kestora

namespace kestora {
namespace {

TEST(TemplatedNumber, ATemplateInAReusedBufferIsLaidOutAsItReadsNow)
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
