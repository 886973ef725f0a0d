#pragma once
// A second computation of a number's plain form, for the templates fuzz target to hold the
// runtime's against. It follows the same rule by another road: the double's exact binary
// value is written out in full as decimal digits with big-integer arithmetic (m * 2^e as
// m * 5^-e over 10^-e), and the digits are cut, rounded and laid out as text, where the
// runtime streams digits from a fixed-point fraction. Slow, allocating, and plain on purpose.
//
// The rule, for x with width W (0 to 255) and D decimals (0 to 16), in a room of min(W, 40):
//   - x is moved away from zero by the rounding nudge for D decimals, in binary64;
//   - of its exact decimal digits the first 20 significant ones count, the rest are 0;
//   - it is cut to D decimals and rounded half up on the first digit cut off;
//   - the text is a sign, the integer digits (a "0" in front of the point when there are
//     none and the room has a place for it) and the decimals, right-aligned in the room;
//   - a text wider than W is made again with as many decimals as fit, x being moved first by
//     the carry that makes a "5" in the first place cut off round up; a sign and integer part
//     wider than W, or a number that is not finite, shows as asterisks filling the room;
//   - from 10^19 on the number is written in exponent form (sign, leading digit, point, as
//     many further significant digits as the room leaves, rounded half up and without
//     trailing zeros, "E+" and two exponent digits), and from 99 integer digits on, or when
//     the sign and integer digits are wider than W, as asterisks.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace kestora::fuzz::exact {

// The rule's constants: the nudge per count of decimals and the carries for a text cut to
// fewer decimals, exactly these binary64 values.
// clang-format off
inline constexpr double Nudge[17] = {
    1e-07, 9.999999999999999e-09, 9.999999999999999e-10, 9.999999999999999e-11,
    1e-11, 1e-12, 9.999999999999999e-14, 9.999999999999998e-15,
    9.999999999999999e-16, 1e-16, 9.999999999999999e-18, 9.999999999999999e-19,
    1e-19, 1e-20, 1e-21, 9.999999999999999e-23,
    1e-23,
};
inline constexpr double IntegerCarry = 0.39999999999999997;
inline constexpr double DecimalCarry[16] = {
    4e-1, 4e-2, 4e-3, 4e-4, 4e-5, 4e-6, 4e-7, 4e-8,
    4e-9, 4e-10, 4e-11, 4e-12, 4e-13, 4e-14, 4e-15, 4e-16,
};
// clang-format on
inline constexpr int Room = 40;
inline constexpr int MaxDecimals = 16;
inline constexpr int Significant = 20;

// A non-negative integer in limbs of nine decimal digits, least significant first.
class BigDecimal {
public:
    explicit BigDecimal(std::uint64_t value)
    {
        do {
            limbs_.push_back(static_cast<std::uint32_t>(value % Base));
            value /= Base;
        } while (value != 0);
    }

    // Multiplies by k, k below 2^32.
    void multiply(std::uint64_t k)
    {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs_) {
            const std::uint64_t product = limb * k + carry;
            limb = static_cast<std::uint32_t>(product % Base);
            carry = product / Base;
        }
        while (carry != 0) {
            limbs_.push_back(static_cast<std::uint32_t>(carry % Base));
            carry /= Base;
        }
    }

    std::string digits() const
    {
        std::string out = std::to_string(limbs_.back());
        for (std::size_t i = limbs_.size() - 1; i-- > 0;) {
            const std::string limb = std::to_string(limbs_[i]);
            out.append(9 - limb.size(), '0');
            out += limb;
        }
        return out;
    }

private:
    static constexpr std::uint64_t Base = 1000000000;
    std::vector<std::uint32_t> limbs_;
};

// The exact decimal expansion of a finite v >= 0: integer digits without leading zeros
// (empty below 1) and every fractional digit (a binary fraction always ends).
struct Expansion {
    std::string integer;
    std::string fraction;
};

inline Expansion expand(double v)
{
    Expansion out;
    if (v == 0.0) return out;
    int exponent = 0;
    const double mantissa = std::frexp(v, &exponent);
    auto m = static_cast<std::uint64_t>(std::ldexp(mantissa, 53));
    int e = exponent - 53;  // v = m * 2^e exactly
    BigDecimal n(m);
    std::string all;
    std::size_t fractionDigits = 0;
    if (e >= 0) {
        for (; e >= 16; e -= 16) n.multiply(std::uint64_t{1} << 16);
        n.multiply(std::uint64_t{1} << e);
        all = n.digits();
    } else {
        // m * 2^e = m * 5^-e / 10^-e
        int left = -e;
        for (; left >= 13; left -= 13) n.multiply(1220703125u);  // 5^13
        std::uint64_t rest = 1;
        for (int i = 0; i < left; ++i) rest *= 5;
        n.multiply(rest);
        all = n.digits();
        fractionDigits = static_cast<std::size_t>(-e);
    }
    if (all.size() <= fractionDigits) all.insert(0, fractionDigits - all.size() + 1, '0');
    out.integer = all.substr(0, all.size() - fractionDigits);
    out.fraction = all.substr(all.size() - fractionDigits);
    out.integer.erase(0, std::min(out.integer.find_first_not_of('0'), out.integer.size()));
    return out;
}

// Adds one unit in the last place of a digit string; true when it carried past the front.
inline bool increment(std::string& digits)
{
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
    return true;
}

inline std::string rightAligned(const std::string& text, int room)
{
    return std::string(static_cast<std::size_t>(std::max(room - static_cast<int>(text.size()), 0)), ' ') + text;
}

inline std::string exponentForm(bool negative, const std::string& integer, int room)
{
    std::string mantissa = integer.substr(0, Significant);
    int exponent = static_cast<int>(integer.size()) - 1;
    const int available = static_cast<int>(mantissa.size());
    int keep = std::min(available, room - (negative ? 1 : 0) - 5);
    if (keep < available && mantissa[static_cast<std::size_t>(keep)] >= '5') {
        std::string kept = mantissa.substr(0, static_cast<std::size_t>(keep));
        if (increment(kept)) {
            kept.pop_back();  // 99.. became 100..: one more in the exponent
            ++exponent;
        }
        mantissa.replace(0, static_cast<std::size_t>(keep), kept);
    }
    while (keep > 1 && mantissa[static_cast<std::size_t>(keep - 1)] == '0') --keep;
    std::string text = negative ? "-" : "";
    text += mantissa[0];
    if (keep > 1) text += "." + mantissa.substr(1, static_cast<std::size_t>(keep - 1));
    text += "E+";
    text += static_cast<char>('0' + exponent / 10);
    text += static_cast<char>('0' + exponent % 10);
    return rightAligned(text, room);
}

inline std::string plain(double x, int width, int decimals)
{
    const int w = std::clamp(width, 0, 255);
    int d = std::clamp(decimals, 0, MaxDecimals);
    const int room = std::min(w, Room);
    const std::string asterisks(static_cast<std::size_t>(room), '*');
    for (;;) {
        const bool negative = x < 0;
        const double magnitude = std::fabs(negative ? x - Nudge[d] : x + Nudge[d]);
        if (!std::isfinite(magnitude)) return asterisks;
        const Expansion e = expand(magnitude);
        const int sign = negative ? 1 : 0;
        if (magnitude >= 1e19) {
            const int n = static_cast<int>(e.integer.size());
            if (n >= 99 || sign + n > w) return asterisks;
            return exponentForm(negative, e.integer, room);
        }

        // The digits that count: the first 20 significant ones, then zeros.
        std::string all = e.integer + e.fraction;
        const std::size_t first = e.integer.empty() ? std::min(all.find_first_not_of('0'), all.size()) : 0;
        for (std::size_t i = first + Significant; i < all.size(); ++i) all[i] = '0';
        const std::size_t intLength = e.integer.size();
        auto fractionDigit = [&](int j) {  // j from 1
            const std::size_t at = intLength + static_cast<std::size_t>(j - 1);
            return at < all.size() ? all[at] : '0';
        };

        std::string number = all.substr(0, intLength);
        for (int j = 1; j <= d; ++j) number += fractionDigit(j);
        std::size_t integerDigits = intLength;
        if (fractionDigit(d + 1) >= '5' && increment(number)) ++integerDigits;

        std::string text = negative ? "-" : "";
        text += number.substr(0, integerDigits);
        if (d > 0) text += "." + number.substr(integerDigits);
        const int length = static_cast<int>(text.size());

        if (length <= w) {
            const int pad = room - length;
            if (integerDigits == 0 && pad > 0)
                return std::string(static_cast<std::size_t>(pad - 1), ' ') + (negative ? "-0" : "0") +
                       text.substr(static_cast<std::size_t>(sign));
            return rightAligned(text, room);
        }
        const int k = sign + static_cast<int>(integerDigits);
        if (k > w) return asterisks;
        if (k == w) {
            if (text[static_cast<std::size_t>(k + 1)] == '5') x = negative ? x - IntegerCarry : x + IntegerCarry;
            d = 0;
        } else {
            const int fewer = w - k - 1;
            if (text[static_cast<std::size_t>(w)] == '5')
                x = negative ? x - DecimalCarry[fewer] : x + DecimalCarry[fewer];
            d = fewer;
        }
    }
}

}  // namespace kestora::fuzz::exact
