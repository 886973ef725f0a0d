// The hand-made double conversions of runtime/number_chars.h (the browser build's, where its
// C++ library has no std::bit_cast, std::to_chars or std::from_chars for doubles) against the
// standard library's, which the native build uses: the same bits, characters and values.
#include "runtime/number_chars.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace kestora {
namespace {

namespace by_hand = number_chars::by_hand;

// Doubles of every kind the program meets: money, rates, whole numbers up to the largest
// double, tiny ones and the halves where rounding to a whole number decides.
std::vector<double> sampleDoubles()
{
    std::vector<double> xs = {0.0,
                              0.5,
                              1.5,
                              2.5,
                              0.01,
                              99.995,
                              1e19,
                              1.5e19,
                              123456789012345678901.0,
                              1e22,
                              1e300,
                              1.7976931348623157e308,
                              4.9e-324,
                              2.2250738585072014e-308};
    std::mt19937_64 random(20260104);
    for (int i = 0; i < 20000; ++i) {
        std::uint64_t bits = random();
        bits &= ~(std::uint64_t{1} << 63);  // positive, as the program converts magnitudes
        const double x = std::bit_cast<double>(bits);
        if (std::isfinite(x)) xs.push_back(x);
    }
    for (int i = 0; i < 5000; ++i) xs.push_back(static_cast<double>(random() % 100000000000ull) / 100.0);
    return xs;
}

TEST(NumberChars, BitCastByHandGivesTheStandardBits)
{
    for (double x : sampleDoubles()) {
        ASSERT_EQ(by_hand::bitCast<std::uint64_t>(x), std::bit_cast<std::uint64_t>(x)) << x;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(by_hand::bitCast<double>(std::bit_cast<std::uint64_t>(x))),
                  std::bit_cast<std::uint64_t>(x));
    }
}

TEST(NumberChars, FixedCharsByHandGiveTheStandardText)
{
    for (int precision : {0, 2, 6}) {
        for (double x : sampleDoubles()) {
            char mine[400];
            char theirs[400];
            const auto a = by_hand::fixedChars(mine, mine + sizeof mine, x, precision);
            const auto b = std::to_chars(theirs, theirs + sizeof theirs, x, std::chars_format::fixed, precision);
            ASSERT_EQ(a.ec, b.ec) << x;
            ASSERT_EQ(std::string_view(mine, a.ptr), std::string_view(theirs, b.ptr)) << x;
        }
    }
}

TEST(NumberChars, FixedCharsByHandReportTooLittleRoom)
{
    char room[3];
    EXPECT_EQ(by_hand::fixedChars(room, room + sizeof room, 12345.0, 0).ec, std::errc::value_too_large);
}

TEST(NumberChars, ParseNumberByHandGivesTheStandardValue)
{
    std::vector<std::string> texts = {"0",   "1",    "0.01",   "12.",   ".5",       "99.995",
                                      "1E5", "1e+5", "2.5e-3", "1e400", "4.9e-324", "123456789012345678901234567890",
                                      "7e",  "3.14x"};
    std::mt19937_64 random(7);
    for (int i = 0; i < 5000; ++i) {
        char text[40];
        const auto end = std::to_chars(text, text + sizeof text, std::bit_cast<double>(random() >> 1)).ptr;
        const std::string shown(text, end);
        if (shown.find_first_not_of("0123456789.e+-") == std::string::npos && shown[0] != '-') texts.push_back(shown);
    }
    texts.push_back(std::string(280, '9') + ".5");  // longer than the hand-made way's own room
    for (const std::string& text : texts) {
        double mine = -1;
        double theirs = -1;
        const auto a = by_hand::parseNumber(text.data(), text.data() + text.size(), mine);
        const auto b = std::from_chars(text.data(), text.data() + text.size(), theirs, std::chars_format::general);
        ASSERT_EQ(a.ptr, b.ptr) << text;
        // Out of range, the standard's leaves the value alone; the program never hands it such a text.
        if (b.ec == std::errc()) {
            ASSERT_EQ(std::bit_cast<std::uint64_t>(mine), std::bit_cast<std::uint64_t>(theirs)) << text;
        }
    }
}

}  // namespace
}  // namespace kestora
