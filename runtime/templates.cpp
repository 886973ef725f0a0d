#include "runtime/templates.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "runtime/template_chars.h"
#include "runtime/value.h"

namespace kestora {

namespace {

// Added to a number (away from zero) before it is cut to D decimals, indexed by D: about
// 10^-(D+7), so that a decimal half that binary64 holds just below the half still rounds up.
// The values are the runtime's own powers of ten, several a unit or two below the double
// nearest to the power, and must stay exactly these doubles.
// clang-format off
constexpr double Nudge[PlainMaxDecimals + 1] = {
    1e-07, 9.999999999999999e-09, 9.999999999999999e-10, 9.999999999999999e-11,
    1e-11, 1e-12, 9.999999999999999e-14, 9.999999999999998e-15,
    9.999999999999999e-16, 1e-16, 9.999999999999999e-18, 9.999999999999999e-19,
    1e-19, 1e-20, 1e-21, 9.999999999999999e-23,
    1e-23,
};

// When a text is cut to fewer decimals because it is too wide, a "5" in the first place cut
// off must still round up: the number is moved towards the next step before it is converted
// again. To no decimals it moves by this value, to D' decimals by 4 * 10^-(D'+1).
constexpr double IntegerCarry = 0.39999999999999997;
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
    auto bits = std::bit_cast<std::uint64_t>(f);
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
    if (firstCut >= 5) {
        int i = out.count - 1;
        for (; i >= 0 && out.d[i] == '9'; --i) out.d[i] = '0';
        if (i >= 0) {
            ++out.d[i];
        } else {
            // Carried past the leftmost digit: one integer digit more.
            std::copy_backward(out.d, out.d + out.count, out.d + out.count + 1);
            out.d[0] = '1';
            ++out.intDigits;
            ++out.count;
        }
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
    if (keep < available && mantissa[keep] >= '5') {
        int i = keep - 1;
        for (; i >= 0 && mantissa[i] == '9'; --i) mantissa[i] = '0';
        if (i >= 0) {
            ++mantissa[i];
        } else {
            mantissa[0] = '1';
            ++exponent;
        }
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
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, magnitude, std::chars_format::fixed, 0);
    if (ec != std::errc()) return asterisks(room);
    auto intDigits = static_cast<int>(end - digits);
    if (intDigits >= AsteriskDigits || (negative ? 1 : 0) + intDigits > width) return asterisks(room);
    return exponentForm(negative, digits, intDigits, room);
}

std::string_view cutTemplate(std::string_view tmpl) { return tmpl.substr(0, std::min(tmpl.size(), MaxTemplateLength)); }

// A number known to fit, laid into a template of digit positions, commas and a point only,
// from the right: each digit position takes the text's next character, the point takes the
// point, and a comma stays between digits; in front of the number it takes the minus sign
// when that comes next (the sign stands next to the digits) and is a blank otherwise. This
// is what the general way below gives such a template, in one pass.
void layOutPlainDigits(std::string_view s, const TemplateShape& shape, ValueText& out)
{
    out.resize(shape.length);
    std::size_t k = s.size();
    for (std::size_t j = shape.length; j-- > 0;) {
        char p = shape.pattern[j];
        if (p == '.') {
            out[j] = '.';
            if (k > 0 && s[k - 1] == '.') --k;
        } else if (p == ',') {
            char left = k > 0 ? s[k - 1] : ' ';
            if (isDigit(static_cast<std::uint8_t>(left))) {
                out[j] = ',';
            } else if (left == '-') {
                out[j] = '-';
                --k;
            } else {
                out[j] = ' ';
            }
        } else {
            out[j] = k > 0 ? s[--k] : ' ';
        }
    }
}

// Lays the number out in the (cut) template, from the digit pattern on. `s` is the number's
// second plain form, with the template's width and decimals; `fitting` says that it is known
// to hold all of them, as a form worked out in digits does.
void layOut(std::string_view s, const TemplateShape& shape, std::string_view tmpl, ValueText& out, bool fitting = false)
{
    // A form of a sign alone (a negative number that rounds to nothing in a width of one)
    // has no digit for the commas to stand between: it takes the general way, where every
    // comma in front of the number repeats the character to its left.
    bool signAlone = !s.empty() && s.back() == '-';
    if (fitting && shape.plainDigits && !signAlone) {
        layOutPlainDigits(s, shape, out);
        return;
    }
    const char* pattern = shape.pattern;
    std::size_t patternLength = shape.length;
    int width = shape.digits.width;
    int decimals = shape.digits.decimals;

    out.clear();
    bool fits = fitting || (s.find('E') == std::string_view::npos &&
                            (decimals > 0 ? s.size() > static_cast<std::size_t>(decimals) &&
                                                s[s.size() - 1 - static_cast<std::size_t>(decimals)] == '.'
                                          : s.find('.') == std::string_view::npos));
    if (!fits) {
        // Shown with fewer decimals or as asterisks: right-aligned, without commas.
        out.appendRepeated(' ', tmpl.size() > s.size() ? tmpl.size() - s.size() : 0);
        out.append(s.substr(s.size() > tmpl.size() ? s.size() - tmpl.size() : 0));
        return;
    }

    // Fill the pattern from the text, right-aligned: a plain form is never wider than
    // PlainRoom, so a template with more digit positions gets blanks in front.
    char filled[MaxTemplateLength];
    std::size_t lead = static_cast<std::size_t>(width) > s.size() ? static_cast<std::size_t>(width) - s.size() : 0;
    std::size_t next = 0;  // counts the positions consumed, leading blanks included
    auto take = [&]() -> char {
        char c = next < lead ? ' ' : s[next - lead];
        ++next;
        return c;
    };
    for (std::size_t j = 0; j < patternLength; ++j) {
        char p = pattern[j];
        if (p == ',') {
            filled[j] = ',';
        } else if (p == '.') {
            filled[j] = '.';
            if (next >= lead && next - lead < s.size() && s[next - lead] == '.') ++next;
        } else {
            char c = take();
            filled[j] = (c == ' ' && (p == '$' || p == '*')) ? p : c;
        }
    }

    // A minus sign behind a comma moves next to the digits; then the commas in front of the
    // number take the character to their left, so they vanish into the blanks or the fill.
    // Without any digit (asterisks) every comma is in front.
    std::size_t firstDigit = 0;
    while (firstDigit < patternLength && !isDigit(static_cast<std::uint8_t>(filled[firstDigit]))) ++firstDigit;
    if (firstDigit < patternLength) {
        std::size_t minus = 0;
        while (minus < firstDigit && filled[minus] != '-') ++minus;
        if (minus < firstDigit) {
            std::size_t nearest = firstDigit;
            while (nearest > 0 && filled[nearest - 1] != ',' && filled[nearest - 1] != '-') --nearest;
            if (nearest > 0 && filled[nearest - 1] == ',') std::swap(filled[nearest - 1], filled[minus]);
        }
    }
    for (std::size_t j = 0; j < firstDigit; ++j) {
        if (filled[j] == ',') filled[j] = j == 0 ? ' ' : filled[j - 1];
    }

    // Lay the pattern over the template: its digit positions, its commas in front of the
    // point and its first point take the pattern's characters; all else stays. A comma after
    // the point is an ordinary character.
    out.assign(tmpl);
    for (std::size_t j = 0; j < patternLength; ++j) out[shape.positions[j]] = filled[j];
}

// The powers of ten below are looked up for every count of decimals a plain form shows.
static_assert(PlainMaxDecimals < ExactPowers);
// Twice the relative half-unit of binary64 (2^-52 is 2.2e-16): a generous bound on how far
// the number read back from a decimal text, and that number nudged, lie from the decimal.
constexpr double ReadBackError = 4.5e-16;
// A bound on the error of the cut digits' value worked out in binary64, at most 16 digits.
constexpr double CutValueError = 1e-14;
// Integer digits up to which the second rounding stays within the significant digits that
// take part in it, and below the exponent form even after a carry.
constexpr int ByDigitsIntegerDigits = 17;

// Below this magnitude, and with the number in units of the template's last place below
// 10^15, that scaled number's fraction is exact but for the product's rounding, a form read
// back lies within a small part of the template's last place, and the digits stay within the
// 20 significant ones that take part in rounding.
constexpr double DirectRoundingBelow = 1e15;
constexpr double DirectScaledBelow = 1e15;

// The whole powers of ten up to 10^19, the largest below 2^64.
// clang-format off
constexpr std::uint64_t WholePowerOfTen[20] = {
    1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL, 10000000ULL, 100000000ULL,
    1000000000ULL, 10000000000ULL, 100000000000ULL, 1000000000000ULL, 10000000000000ULL,
    100000000000000ULL, 1000000000000000ULL, 10000000000000000ULL, 100000000000000000ULL,
    1000000000000000000ULL, 10000000000000000000ULL,
};
// clang-format on
// The count of digits of a whole number, 0 for 0. The bits of n give it to within one
// (1233 / 4096 is just above log10 of 2), and one comparison with a power of ten settles which.
int digitCount(std::uint64_t n)
{
    int estimate = (std::bit_width(n) * 1233) >> 12;
    return estimate + (estimate < 20 && n >= WholePowerOfTen[estimate] ? 1 : 0);
}

// Two digits at a time, the pairs read from one table: a plain form's digits are written on
// every shown number.
constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
// Writes the `count` lowest digits of n in front of `at`, returning the new front.
int writeDigits(char* text, int at, std::uint64_t n, int count)
{
    for (; count >= 2; count -= 2, n /= 100) {
        const char* pair = DigitPairs + 2 * (n % 100);
        text[--at] = pair[1];
        text[--at] = pair[0];
    }
    if (count > 0) text[--at] = static_cast<char>('0' + n % 10);
    return at;
}

// A number rounded once to a template's decimals, as a whole number of units of the
// template's last place: the digits the second plain form shows.
struct RoundedOnce {
    bool negative = false;
    std::uint64_t units = 0;
    int intDigits = 0;  // the integer digits shown, the "0" before the point included
    int decimals = 0;
    int room = 0;  // the length of the second plain form
};

// How far the rounded-once way lets the roundings move a number of magnitude m with d decimals
// of its own, shown with td: its nudge, the read-back error of the forms and, when the number
// has more decimals than the template, its first rounding and the second nudge.
constexpr double moved(double m, int d, int td)
{
    return Nudge[d] + m * (ReadBackError + 2e-19) + (d > td ? NearestTenthPower[d] + 2 * Nudge[td] : 0);
}

// That movement in units of the deciding place (the fewer decimals of the two), with the
// scaled number's own read-back error and the error of working it out, as a line in the
// magnitude: base + m * slope, for every pair of decimals. Both are made a little larger
// than the terms they add, so that their own rounding never makes the bound smaller than the
// terms worked out one by one.
struct Bound {
    double base;
    double slope;
};
constexpr auto RoundingBound = [] {
    constexpr double Margin = 1 + 1e-9;
    struct Table {
        Bound at[PlainMaxDecimals + 1][PlainMaxDecimals + 1];
        constexpr const Bound* operator[](int d) const { return at[d]; }
    } table{};
    for (int d = 0; d <= PlainMaxDecimals; ++d) {
        for (int td = 0; td <= PlainMaxDecimals; ++td) {
            double power = ExactPowerOfTen[std::min(d, td)];
            table.at[d][td].base = (moved(0, d, td) * power + CutValueError) * Margin;
            table.at[d][td].slope = ((ReadBackError + 2e-19) * power + power * ReadBackError) * Margin;
        }
    }
    return table;
}();

// The second plain form of the two-pass definition straight from the double. One rounding
// decides it: to the template's decimals when the number has more decimals of its own (the
// first rounding then moves it by less than a unit of its own last place, its nudge and the
// digits past the 20th significant one included, and reading it back and nudging it again by
// a few units of the double's last bit), else to the number's own decimals, which the second
// form only pads with zeros. Unless the number, in units of the deciding place, lies within
// that movement of a half, every rounding lands on the same side of it, and the second form
// is the number rounded half up once. Near a half, when a form does not fit its width, for a
// negative number that shows as zero (whose sign depends on the first form) and for large or
// non-finite numbers, it gives up (false).
// The target's width is at most 255 (a template's length) and its decimals at most
// PlainMaxDecimals. The number's own decimals are cut to what a plain form shows (a worked-out
// amount carries more); a width beyond 255 or below 0 fits the same numbers as the plain
// form's clamped one, but for a zero of width below 0, which is left to the other ways.
[[gnu::always_inline]] inline bool roundOnce(double x, int width, int decimals, const TemplateDigits& target,
                                             RoundedOnce& out)
{
    int w = width;
    int d = std::clamp(decimals, 0, PlainMaxDecimals);
    int tw = target.width;
    int td = target.decimals;
    bool negative = x < 0;
    double magnitude = std::fabs(x);
    // The magnitude scaled by a power of ten of 1 or more is at least the magnitude, so this
    // also keeps it below DirectRoundingBelow (and a NaN fails it).
    static_assert(DirectScaledBelow <= DirectRoundingBelow);
    if (!(magnitude * ExactPowerOfTen[td] < DirectScaledBelow)) return false;

    int place = std::min(d, td);
    double scaled = magnitude * ExactPowerOfTen[place];
    // Below 2^53 and not negative: the whole part by conversion, which is the floor (a signed
    // conversion, one instruction, as the number is far below 2^63).
    std::int64_t wholeUnits = static_cast<std::int64_t>(scaled);
    double fraction = scaled - static_cast<double>(wholeUnits);
    double bound = RoundingBound[d][td].base + magnitude * RoundingBound[d][td].slope;
    if (!(std::fabs(fraction - 0.5) > bound)) return false;

    auto units = static_cast<std::uint64_t>(wholeUnits) + (fraction > 0.5 ? 1 : 0);
    if (negative && units == 0) return false;
    std::uint64_t shown = units * WholePowerOfTen[td - place];
    int intDigits = std::max(digitCount(shown) - td, 0);
    // The first form at the number's own decimals, with its carry into one more integer digit:
    // when it decides, it is the rounded number itself.
    int firstIntDigits = intDigits;
    if (d > td)
        firstIntDigits =
            digitCount(static_cast<std::uint64_t>(static_cast<std::int64_t>(magnitude + moved(magnitude, d, td))));
    if ((negative ? 1 : 0) + firstIntDigits + decimalRoom(d) > w) return false;

    int len = (negative ? 1 : 0) + intDigits + decimalRoom(td);
    if (len > tw) return false;
    // Padded as a plain form is: with room to spare, a number below 1 gets its "0" before the
    // point.
    int room = std::min(tw, PlainRoom);
    if (intDigits == 0 && room > len) intDigits = 1;
    out.negative = negative;
    out.units = shown;
    out.intDigits = intDigits;
    out.decimals = td;
    out.room = room;
    return true;
}

// The second plain form of a number rounded once, written right to left and padded on the
// left to its room.
void writeSecondPlain(const RoundedOnce& r, ValueText& out)
{
    char text[PlainRoom];
    int at = r.room;
    at = writeDigits(text, at, r.units, r.decimals);
    if (r.decimals > 0) text[--at] = '.';
    at = writeDigits(text, at, r.units / WholePowerOfTen[r.decimals], r.intDigits);
    if (r.negative) text[--at] = '-';
    std::fill(text, text + at, ' ');
    out.assign({text, static_cast<std::size_t>(r.room)});
}

// The `count` lowest digits of n into the places given from right to left, two at a time.
template <class Whole>
void placeDigits(Whole n, int count, const std::uint8_t* place, char* out)
{
    int k = 0;
    for (; k + 2 <= count; k += 2, n /= 100) {
        const char* pair = DigitPairs + 2 * (n % 100);
        out[place[k]] = pair[1];
        out[place[k + 1]] = pair[0];
    }
    if (k < count) out[place[k]] = static_cast<char>('0' + n % 10);
}

// The `count` lowest digits of n written in front of `end`, two at a time.
template <class Whole>
[[gnu::always_inline]] inline void writeRun(char* end, Whole n, int count)
{
    for (; count >= 2; count -= 2, n /= 100) {
        end -= 2;
        std::memcpy(end, DigitPairs + 2 * (n % 100), 2);
    }
    if (count > 0) end[-1] = static_cast<char>('0' + n % 10);
}

// Every group of three digits followed by a comma, "000," to "999,": a group between commas
// is written as one word.
constexpr auto CommaGroups = [] {
    struct Table {
        char text[1000][4];
    } table{};
    for (int n = 0; n < 1000; ++n) {
        table.text[n][0] = static_cast<char>('0' + n / 100);
        table.text[n][1] = static_cast<char>('0' + n / 10 % 10);
        table.text[n][2] = static_cast<char>('0' + n % 10);
        table.text[n][3] = ',';
    }
    return table;
}();

// A number rounded once written into a plain template whose digit positions lie in runs
// (`out` already holds the blanks, the sign and the template's commas and point): the
// decimals in the run after the point, the integer digits in the run or the groups of
// three in front of it, the leading group only as many digits as are left.
template <class Whole>
[[gnu::always_inline]] inline void writeRunsOf(Whole units, const RoundedOnce& r, const TemplateShape& shape, char* out)
{
    std::size_t end = shape.integerEnd;
    Whole whole = units;
    if (r.decimals == 2) {
        // The most common: one pair, after a division by a constant.
        whole = units / 100;
        std::memcpy(out + end + 1, DigitPairs + 2 * (units - whole * 100), 2);
    } else if (r.decimals > 0) {
        auto power = static_cast<Whole>(WholePowerOfTen[r.decimals]);
        whole = units / power;
        writeRun(out + end + 1 + r.decimals, units - whole * power, r.decimals);
    }
    int left = r.intDigits;
    if (shape.digitRuns == TemplateShape::DigitRuns::OneRun) {
        writeRun(out + end, whole, left);
        return;
    }
    // Each full group is written with the comma behind it; the group nearest the point puts
    // a comma on the point (or just past the template), which is put back.
    std::ptrdiff_t at = static_cast<std::ptrdiff_t>(end) - 3;
    for (; left > 3; left -= 3, whole /= 1000, at -= 4) std::memcpy(out + at, CommaGroups.text[whole % 1000], 4);
    const char* group = CommaGroups.text[whole];  // below 1000: at most three digits are left
    if (left == 3) std::memcpy(out + at, group, 4);
    else if (left == 2) std::memcpy(out + at + 1, group + 1, 2);
    else if (left == 1) out[at + 2] = group[2];
    out[end] = shape.pattern[end];
}

[[gnu::always_inline]] inline void writeRuns(const RoundedOnce& r, const TemplateShape& shape, char* out)
{
    // The power of ten of the decimals must fit the 32 bits too.
    if (r.units <= UINT32_MAX && r.decimals <= 9) writeRunsOf(static_cast<std::uint32_t>(r.units), r, shape, out);
    else writeRunsOf(r.units, r, shape, out);
}

// A number rounded once laid straight into a template of digit positions, commas and a point
// only (`out` holds the template's length): the template's commas and point stay where they
// stand and its digit positions take the number's digits from the right, decimals and
// integer digits alike; in front of the leading integer digit the next place, comma or digit
// position, takes the minus sign and every place further left a blank. This is what
// layOutPlainDigits makes of the number's second plain form, without writing that text first.
[[gnu::always_inline]] inline void layOutRounded(const RoundedOnce& r, const TemplateShape& shape, char* out)
{
    const std::uint8_t* place = shape.digitPlaces;
    int count = r.decimals + r.intDigits;
    // The sign and the number's digits fit the digit positions in front of the point (the
    // second form fits the template's width), so a negative number has a place for its sign.
    std::size_t front = r.intDigits > 0 ? place[count - 1] : shape.integerEnd;
    if (r.negative) --front;

    // Blanks up to the front, the template from there on. A short template takes two copies
    // of one fixed length, which the compiler makes a few moves: both buffers have room for
    // the longest template, and nothing past the template's length is ever read.
    constexpr std::size_t ShortTemplate = 32;
    static_assert(2 * ShortTemplate <= MaxTemplateLength && 2 * ShortTemplate <= ValueText::capacity());
    static constexpr char Blanks[ShortTemplate + 1] = "                                ";
    if (shape.length <= ShortTemplate) {
        std::memcpy(out, Blanks, ShortTemplate);
        std::memcpy(out + front, shape.pattern + front, ShortTemplate);
    } else {
        std::fill(out, out + front, ' ');
        std::memcpy(out + front, shape.pattern + front, shape.length - front);
    }
    if (r.negative) out[front] = '-';

    if (shape.digitRuns != TemplateShape::DigitRuns::Scattered) {
        writeRuns(r, shape, out);
        return;
    }
    // Most numbers shown are below 2^32 units, whose pairs come from 32-bit divisions.
    if (r.units <= UINT32_MAX) placeDigits(static_cast<std::uint32_t>(r.units), count, place, out);
    else placeDigits(r.units, count, place, out);
}

// The second plain form of the two-pass definition, worked out on the decimal digits of the
// first instead of its text. The first plain form is the decimal m (its digits at the
// number's own decimals); text to number reads it back as y, the double nearest to m; the
// second form rounds y, nudged, half up to the template's decimals. y and its nudge lie
// within a small bound of m, so the second rounding is m's digits cut to the template's
// decimals, one more in the last place when the digits cut off stand for more than a half,
// unless they lie within that bound of the half: then, and when either form does not fit
// its width, this gives up (false) and the definition is followed.
bool secondPlainByDigits(double x, int width, int decimals, const TemplateDigits& target, ValueText& out)
{
    int w = std::clamp(width, 0, 255);
    int d = std::clamp(decimals, 0, PlainMaxDecimals);
    bool negative = x < 0;
    double magnitude = std::fabs(negative ? x - Nudge[d] : x + Nudge[d]);
    if (!(magnitude < ExponentFormFrom)) return false;
    Digits first = toDecimals(magnitude, d);
    if ((negative ? 1 : 0) + first.intDigits + (d > 0 ? 1 + d : 0) > w) return false;
    int tw = std::clamp(target.width, 0, 255);
    int td = std::clamp(target.decimals, 0, PlainMaxDecimals);
    if (first.intDigits > ByDigitsIntegerDigits) return false;

    // The digits cut off, as a fraction of the template's last place.
    double cut = 0;
    for (int i = first.count - 1; i >= first.intDigits + td; --i) cut = (cut + (first.d[i] - '0')) / 10;
    double bound = ((magnitude + 1e-16) * ReadBackError + 2 * Nudge[td]) * ExactPowerOfTen[td] + CutValueError;
    if (!(std::fabs(cut - 0.5) > bound)) return false;

    Digits second;
    second.intDigits = first.intDigits;
    second.count = first.intDigits + td;
    for (int i = 0; i < second.count; ++i) second.d[i] = i < first.count ? first.d[i] : '0';
    if (cut > 0.5) {
        int i = second.count - 1;
        for (; i >= 0 && second.d[i] == '9'; --i) second.d[i] = '0';
        if (i >= 0) {
            ++second.d[i];
        } else {
            std::copy_backward(second.d, second.d + second.count, second.d + second.count + 1);
            second.d[0] = '1';
            ++second.intDigits;
            ++second.count;
        }
    }
    // Text to number gives 0 for every zero, so a negative number that rounded to 0 at its
    // own decimals reads back without its sign; one that rounds to 0 only now keeps it.
    bool anyDigit = std::any_of(first.d, first.d + first.count, [](char c) { return c != '0'; });
    bool yNegative = negative && anyDigit;
    if ((yNegative ? 1 : 0) + second.intDigits + (td > 0 ? 1 + td : 0) > tw) return false;
    char text[PlainRoom];
    int len = unpadded(yNegative, second, td, text);
    out = padded(text, len, yNegative, second.intDigits, std::min(tw, PlainRoom));
    return true;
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
        double nudged = negative ? x - Nudge[d] : x + Nudge[d];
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

ValueText templatedNumberByDefinition(double x, int width, int decimals, std::string_view tmpl)
{
    tmpl = cutTemplate(tmpl);
    TemplateShape shape = templateShape(tmpl);
    // The number is written in its own plain form, read back, and rounded a second time, to
    // the template's decimals.
    ValueText first = plain(x, width, decimals);
    ValueText second = plain(textToNumber(first.view()), shape.digits.width, shape.digits.decimals);
    ValueText out;
    layOut(second.view(), shape, tmpl, out);
    return out;
}

// Most numbers a program shows are rounded once and go through a template of digits, commas
// and a point: they are laid straight into the template. Both second forms worked out in
// digits hold the template's decimals, unless the template has more than a plain form shows.
namespace {

// Every way but the one most numbers take: kept out of line, so that the common way needs none
// of the room and registers these take.
[[gnu::noinline]] void templatedNumberOtherwise(double x, int width, int decimals, std::string_view tmpl,
                                                const TemplateShape& shape, ValueText& out)
{
    bool fitting = shape.digits.decimals <= PlainMaxDecimals;
    ValueText second;
    RoundedOnce rounded;
    // A second form shows at most PlainMaxDecimals decimals.
    TemplateDigits target{shape.digits.width, std::min(shape.digits.decimals, PlainMaxDecimals)};
    if (roundOnce(x, width, decimals, target, rounded)) {
        if (fitting && shape.plainDigits) {
            layOutRounded(rounded, shape, out.overwrite(shape.length));
            return;
        }
        writeSecondPlain(rounded, second);
    } else if (!secondPlainByDigits(x, width, decimals, target, second)) {
        ValueText first = plain(x, width, decimals);
        second = plain(textToNumber(first.view()), shape.digits.width, shape.digits.decimals);
        fitting = false;
    }
    layOut(second.view(), shape, tmpl, out, fitting);
}

}  // namespace

void templatedNumber(double x, int width, int decimals, std::string_view tmpl, const TemplateShape& shape,
                     ValueText& out)
{
    if (shape.plainDigits && shape.digits.decimals <= PlainMaxDecimals) {
        RoundedOnce rounded;
        if (roundOnce(x, width, decimals, shape.digits, rounded)) {
            layOutRounded(rounded, shape, out.overwrite(shape.length));
            return;
        }
    }
    templatedNumberOtherwise(x, width, decimals, tmpl, shape, out);
}

ValueText templatedNumber(double x, int width, int decimals, std::string_view tmpl)
{
    tmpl = cutTemplate(tmpl);
    TemplateShape shape = templateShape(tmpl);
    ValueText out;
    templatedNumber(x, width, decimals, tmpl, shape, out);
    return out;
}

ValueText templatedNumber(double x, int width, int decimals, std::string_view tmpl, TemplateShapes& shapes)
{
    ValueText out;
    templatedNumber(x, width, decimals, tmpl, shapes, out);
    return out;
}

void templatedNumber(double x, int width, int decimals, std::string_view tmpl, TemplateShapes& shapes, ValueText& out)
{
    tmpl = cutTemplate(tmpl);
    templatedNumber(x, width, decimals, tmpl, shapes.of(tmpl), out);
}

ValueText fieldNumberText(double x, std::string_view tmpl)
{
    int length = static_cast<int>(cutTemplate(tmpl).size());
    return templatedNumber(x, length, templateDecimals(tmpl), tmpl);
}

ValueText templatedText(std::string_view value, std::string_view tmpl)
{
    ValueText out;
    std::size_t n = std::min({value.size(), tmpl.size(), MaxTemplateLength});
    for (std::size_t i = 0; i < n; ++i) {
        char t = tmpl[i];
        const TemplateChar& symbol = templateChar(t);
        if (!symbol.textSymbol) out.push_back(t);
        else if (symbol.upperCases) out.push_back(static_cast<char>(upperCased(static_cast<std::uint8_t>(value[i]))));
        else out.push_back(value[i]);
    }
    return out;
}

int templateDecimals(std::string_view tmpl)
{
    tmpl = cutTemplate(tmpl);
    std::size_t point = tmpl.find('.');
    return point == std::string_view::npos ? 0 : static_cast<int>(tmpl.size() - point - 1);
}

TemplateDigits templateDigits(std::string_view tmpl) { return templateShape(cutTemplate(tmpl)).digits; }

}  // namespace kestora
