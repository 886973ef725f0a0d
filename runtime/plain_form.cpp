#include "runtime/plain_form.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "runtime/number_chars.h"

namespace kestora {

namespace {

// When a text is cut to fewer decimals because it is too wide, a "5" in the first place cut
// off must still round up: the number is moved towards the next step before it is converted
// again. To no decimals it moves by this value, to D' decimals by 4 * 10^-(D'+1).
constexpr double IntegerCarry = 0.39999999999999997;
// clang-format off
constexpr double DecimalCarry[PlainMaxDecimals] = {
    4e-1, 4e-2, 4e-3, 4e-4, 4e-5, 4e-6, 4e-7, 4e-8,
    4e-9, 4e-10, 4e-11, 4e-12, 4e-13, 4e-14, 4e-15, 4e-16,
};
// clang-format on

// Only the first 20 significant digits of the binary value take part in rounding.
constexpr int SignificantDigits = 20;
// From 10^19 on a number has 20 integer digits or more and is written in exponent form;
// from 99 integer digits on it shows as asterisks.
constexpr double ExponentFormFrom = 1e19;
constexpr int AsteriskDigits = 99;

ValueText asterisks(int room)
{
    ValueText out;
    out.appendRepeated('*', static_cast<std::size_t>(room));
    return out;
}

// Rounding up: one added in the last of `count` decimal digits, carried to the left. True
// when the carry passes the first digit; the digits are then all "0" and the caller puts the
// leading "1" where its text wants it.
bool addOneInLastPlace(char* digits, int count)
{
    int i = count - 1;
    for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
    if (i < 0) return true;
    ++digits[i];
    return false;
}

// A number's decimal digits, cut to a count of decimals: `intDigits` integer digits (none
// when the magnitude is below 1) followed by the decimals.
struct Digits {
    char d[40];
    int intDigits = 0;
    int count = 0;
};

__extension__ typedef unsigned __int128 Wide;

// The first `count` decimals (at most 17) of the fraction f (0 <= f < 1), exactly, as one
// whole number: f is r / 2^shift with r below 2^53, so floor(f * 10^count) is r * 10^count
// (below 2^110) shifted right, and it is below 10^17, within 64 bits.
std::uint64_t fractionDigits(double f, int count)
{
    constexpr int MantissaBits = 52;
    constexpr int ExponentBias = 1075;  // 1023 and the 52 bits of the mantissa
    // Below 2^-67 (a shift past 120) every digit the plain form can look at is 0.
    constexpr int LongestShift = 120;
    // clang-format off
    static constexpr std::uint64_t Powers[18] = {
        1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull, 10000000ull, 100000000ull,
        1000000000ull, 10000000000ull, 100000000000ull, 1000000000000ull, 10000000000000ull,
        100000000000000ull, 1000000000000000ull, 10000000000000000ull, 100000000000000000ull,
    };
    // clang-format on
    auto bits = number_chars::bitCast<std::uint64_t>(f);
    auto exponent = static_cast<int>(bits >> MantissaBits);
    if (f == 0.0 || exponent == 0) return 0;  // zero, or a denormal far below 2^-67
    std::uint64_t r = (bits & ((std::uint64_t{1} << MantissaBits) - 1)) | (std::uint64_t{1} << MantissaBits);
    int shift = ExponentBias - exponent;
    if (shift > LongestShift) return 0;
    return static_cast<std::uint64_t>((static_cast<Wide>(r) * Powers[count]) >> shift);
}

// The digits of `magnitude` (below 10^19) with `decimals` decimals, rounded half up on the
// first digit cut off. Digits past the 20th significant one count as 0.
Digits toDecimals(double magnitude, int decimals)
{
    Digits out;
    auto whole = static_cast<std::uint64_t>(magnitude);
    // Exact: taking the whole part off a binary64 number loses no bit.
    double fraction = magnitude - static_cast<double>(whole);

    char reversed[20];
    int n = 0;
    for (std::uint64_t w = whole; w != 0; w /= 10) reversed[n++] = static_cast<char>('0' + w % 10);
    for (int i = 0; i < n; ++i) out.d[i] = reversed[n - 1 - i];

    // With no integer digits the first significant digit lies among the decimals, and the
    // 17 decimals looked at never reach 20 significant ones.
    int lastSignificantDecimal = n > 0 ? SignificantDigits - n : decimals + 1;
    // The decimals and the first digit cut off, right to left.
    std::uint64_t fractional = fractionDigits(fraction, decimals + 1);
    int firstCut = static_cast<int>(fractional % 10);
    if (decimals + 1 > lastSignificantDecimal) firstCut = 0;
    for (int j = decimals; j >= 1; --j) {
        fractional /= 10;
        int digit = static_cast<int>(fractional % 10);
        out.d[n + j - 1] = static_cast<char>('0' + (j <= lastSignificantDecimal ? digit : 0));
    }

    out.intDigits = n;
    out.count = n + decimals;
    if (firstCut >= 5 && addOneInLastPlace(out.d, out.count)) {
        // Carried past the leftmost digit, every digit now "0": one integer digit more.
        out.d[out.count++] = '0';
        out.d[0] = '1';
        ++out.intDigits;
    }
    return out;
}

// The text of a plain form before padding: the sign, the integer digits, the point and the
// decimals. Its length; `text` holds PlainRoom characters.
int unpadded(bool negative, const Digits& digits, int decimals, char* text)
{
    int len = 0;
    if (negative) text[len++] = '-';
    std::copy_n(digits.d, digits.intDigits, text + len);
    len += digits.intDigits;
    if (decimals > 0) {
        text[len++] = '.';
        std::copy_n(digits.d + digits.intDigits, decimals, text + len);
        len += decimals;
    }
    return len;
}

// A text that fits its width, padded on the left to `room` characters.
ValueText padded(const char* text, int len, bool negative, int intDigits, int room)
{
    ValueText out;
    int pad = room - len;
    int sign = negative ? 1 : 0;
    if (intDigits == 0 && pad > 0) {
        // The last blank of the padding becomes the "0" before the point.
        out.appendRepeated(' ', static_cast<std::size_t>(pad - 1));
        if (negative) out.push_back('-');
        out.push_back('0');
        out.append({text + sign, static_cast<std::size_t>(len - sign)});
    } else {
        out.appendRepeated(' ', static_cast<std::size_t>(std::max(pad, 0)));
        out.append({text, static_cast<std::size_t>(len)});
    }
    return out;
}

// Numbers with 20 to 98 integer digits never reach a screen of the program. They are shown
// in exponent form, "-1.2345678901234567891E+25": the leading digit, a point and as many of
// the following significant digits as the room leaves (rounded half up, trailing zeros
// dropped), "E+" and a two-digit exponent, padded on the left to the room.
ValueText exponentForm(bool negative, const char* digits, int intDigits, int room)
{
    char mantissa[SignificantDigits + 1];
    int available = std::min(intDigits, SignificantDigits);
    std::copy_n(digits, available, mantissa);
    int exponent = intDigits - 1;
    int keep = std::min(available, room - (negative ? 1 : 0) - 5);  // 5: the point and "E+nn"
    if (keep < available && mantissa[keep] >= '5' && addOneInLastPlace(mantissa, keep)) {
        mantissa[0] = '1';
        ++exponent;
    }
    while (keep > 1 && mantissa[keep - 1] == '0') --keep;

    char text[PlainRoom];
    int len = 0;
    if (negative) text[len++] = '-';
    text[len++] = mantissa[0];
    if (keep > 1) {
        text[len++] = '.';
        for (int i = 1; i < keep; ++i) text[len++] = mantissa[i];
    }
    text[len++] = 'E';
    text[len++] = '+';
    text[len++] = static_cast<char>('0' + exponent / 10);
    text[len++] = static_cast<char>('0' + exponent % 10);

    ValueText out;
    out.appendRepeated(' ', static_cast<std::size_t>(std::max(room - len, 0)));
    out.append({text, static_cast<std::size_t>(len)});
    return out;
}

// The plain form of a number of 10^19 or more: asterisks from 99 integer digits on or when
// the sign and integer digits alone are wider than `width`, otherwise the exponent form.
// Such a number is a whole number, so its decimals are all 0 and cutting decimals to make
// it fit never rounds.
ValueText widePlain(bool negative, double magnitude, int width, int room)
{
    char digits[320];
    auto [end, ec] = number_chars::fixedChars(digits, digits + sizeof digits, magnitude, 0);
    if (ec != std::errc()) return asterisks(room);
    auto intDigits = static_cast<int>(end - digits);
    if (intDigits >= AsteriskDigits || (negative ? 1 : 0) + intDigits > width) return asterisks(room);
    return exponentForm(negative, digits, intDigits, room);
}

}  // namespace

ValueText plain(double x, int width, int decimals)
{
    int w = std::clamp(width, 0, 255);
    int d = std::clamp(decimals, 0, PlainMaxDecimals);
    int room = std::min(w, PlainRoom);

    // A text too wide for its width is converted again with fewer decimals; each round either
    // fits, shows asterisks or has fewer decimals than the one before.
    for (;;) {
        bool negative = x < 0;  // -0 counts as positive
        double nudged = negative ? x - PlainNudge[d] : x + PlainNudge[d];
        double magnitude = std::fabs(nudged);
        if (!std::isfinite(magnitude)) return asterisks(room);
        if (magnitude >= ExponentFormFrom) return widePlain(negative, magnitude, w, room);

        // Below 10^19 the integer part has at most 19 digits, and a carry can only reach a
        // 20th from a fraction, which numbers from 2^53 on do not have.
        Digits digits = toDecimals(magnitude, d);
        char text[PlainRoom];
        int len = unpadded(negative, digits, d, text);

        if (len <= w) return padded(text, len, negative, digits.intDigits, room);

        int k = (negative ? 1 : 0) + digits.intDigits;
        if (k > w) return asterisks(room);
        if (k == w) {
            // Only the integer fits: round it the way the first decimal already rounded.
            if (text[k + 1] == '5') x = negative ? x - IntegerCarry : x + IntegerCarry;
            d = 0;
        } else {
            int fewer = w - k - 1;
            if (text[w] == '5') x = negative ? x - DecimalCarry[fewer] : x + DecimalCarry[fewer];
            d = fewer;
        }
    }
}

}  // namespace kestora
