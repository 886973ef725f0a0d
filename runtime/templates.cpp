#include "runtime/templates.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "runtime/template_chars.h"
#include "runtime/value.h"

// A number through a numeric template is defined in two passes: written in its own plain form,
// read back, written again with the template's width and decimals, then laid into the
// template. templatedNumberByDefinition follows those steps as they read; templatedNumber,
// the way every shown number takes, rounds once and writes the digits straight into the
// template, and follows the definition wherever that one rounding might not give its text.
// The tests and fuzz targets hold the two to the same text.

namespace kestora {

namespace {

std::string_view cutTemplate(std::string_view tmpl) { return tmpl.substr(0, std::min(tmpl.size(), MaxTemplateLength)); }

// ---- The definition -------------------------------------------------------------------------

// Whether a second plain form holds exactly the template's decimals: a point followed by that
// many characters, or no point at all without decimals (and no exponent form).
bool holdsDecimals(std::string_view s, int decimals)
{
    if (s.find('E') != std::string_view::npos) return false;
    if (decimals == 0) return s.find('.') == std::string_view::npos;
    auto d = static_cast<std::size_t>(decimals);
    return s.size() > d && s[s.size() - 1 - d] == '.';
}

// The digit pattern filled from the second form `s`, left to right: each digit position takes
// the next character of the form (a "$" or "*" position keeps its own character in place of a
// blank), the pattern's point passes the form's point, a comma takes nothing. A plain form is
// never wider than PlainRoom, so a pattern with more digit positions gets blanks in front.
void fillPattern(std::string_view s, const TemplateShape& shape, char* filled)
{
    auto width = static_cast<std::size_t>(shape.digits.width);
    std::size_t lead = width > s.size() ? width - s.size() : 0;
    std::size_t next = 0;  // counts the positions consumed, leading blanks included
    for (std::size_t j = 0; j < shape.length; ++j) {
        char p = shape.pattern[j];
        if (p == ',') {
            filled[j] = ',';
        } else if (p == '.') {
            filled[j] = '.';
            if (next >= lead && next - lead < s.size() && s[next - lead] == '.') ++next;
        } else {
            char c = next < lead ? ' ' : s[next - lead];
            ++next;
            filled[j] = (c == ' ' && (p == '$' || p == '*')) ? p : c;
        }
    }
}

// In front of the first digit: a minus sign whose nearest comma or minus to the left of that
// digit is a comma changes places with that comma, so that it stands next to the digits; then
// every comma there takes the character to its left (a blank for the first position), so that
// leading commas vanish into the blanks or the fill. Without any digit (asterisks) every
// comma is in front.
void tidyFront(char* filled, std::size_t length)
{
    std::size_t firstDigit = 0;
    while (firstDigit < length && !isDigit(static_cast<std::uint8_t>(filled[firstDigit]))) ++firstDigit;
    if (firstDigit < length) {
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
}

// The second plain form `s` laid into the (cut) template.
void layOut(std::string_view s, const TemplateShape& shape, std::string_view tmpl, ValueText& out)
{
    if (!holdsDecimals(s, shape.digits.decimals)) {
        // The number did not fit: the form right-aligned in the template's length, without
        // commas.
        out.clear();
        out.appendRepeated(' ', tmpl.size() > s.size() ? tmpl.size() - s.size() : 0);
        out.append(s.substr(s.size() > tmpl.size() ? s.size() - tmpl.size() : 0));
        return;
    }
    char filled[MaxTemplateLength];
    fillPattern(s, shape, filled);
    tidyFront(filled, shape.length);
    // The template, each of its digit positions, its commas in front of the point and its
    // first point replaced by the pattern's next character; all else stays. A comma after
    // the point is an ordinary character.
    out.assign(tmpl);
    for (std::size_t j = 0; j < shape.length; ++j) out[shape.positions[j]] = filled[j];
}

// The two passes, the template's shape known: the number in its own plain form, that text
// read back as a number, written again with the template's width and decimals (so rounded a
// second time, to the template's decimals), then laid into the template.
void byDefinition(double x, int width, int decimals, std::string_view tmpl, const TemplateShape& shape, ValueText& out)
{
    ValueText first = plain(x, width, decimals);
    ValueText second = plain(textToNumber(first.view()), shape.digits.width, shape.digits.decimals);
    layOut(second.view(), shape, tmpl, out);
}

}  // namespace

ValueText templatedNumberByDefinition(double x, int width, int decimals, std::string_view tmpl)
{
    tmpl = cutTemplate(tmpl);
    ValueText out;
    byDefinition(x, width, decimals, tmpl, templateShape(tmpl), out);
    return out;
}

// ---- The fast way ---------------------------------------------------------------------------

namespace {

// Why one rounding gives the definition's second form. The definition rounds x (its own d
// decimals) twice: x nudged by PlainNudge[d] to d decimals, the digits past the 20th
// significant one counted as 0; that text read back, nudged by PlainNudge[td] and rounded to
// the template's td decimals. The fast way rounds x half up once, at the deciding place
// p = min(d, td): when d > td the first rounding moves x by less than one unit of its last
// place, when d <= td the second only pads the first with zeros. Every rounding of the
// definition then lands on the side of the half that the single rounding sees, unless x,
// counted in units of p, lies within the sum of what can move it:
//   - its own nudge, PlainNudge[d];
//   - the digits the first form does not see, below UnseenDigitsError of the magnitude m;
//   - a decimal text read back and nudged, ReadBackError of m;
//   - with d > td, the first rounding's unit, NearestTenthPower[d], and both halves of the
//     second nudge, 2 PlainNudge[td];
//   - x times 10^p worked out in binary64 (its rounding, ReadBackError of the product), and
//     its fraction taken and compared with the half, WorkingOutError.
// Within that bound of a half, when a form does not fit its width, for a negative number
// that shows as zero (whose sign depends on the first form) and for numbers from
// DirectRoundingBelow on, the fast way gives up and the definition is followed. The bound is
// kept for every pair of decimals as base + m * slope, each enlarged by BoundMargin so that
// the rounding of the sum itself never makes it smaller than the terms worked out one by one.
//
// Twice the relative half-unit of binary64 (2^-52 is 2.2e-16): a generous bound on how far
// the number read back from a decimal text, and that number nudged, lie from the decimal.
constexpr double ReadBackError = 4.5e-16;
// The plain form keeps 20 significant digits, so what it does not see is below 10^-19 of the
// magnitude; twice that.
constexpr double UnseenDigitsError = 2e-19;
// The scaled number's fraction and its distance from the half, worked out in binary64, in
// units of the deciding place.
constexpr double WorkingOutError = 1e-14;
constexpr double BoundMargin = 1 + 1e-9;
// Below this magnitude, and with the number in units of the template's last place below
// 10^15, that scaled number's fraction is exact but for the product's rounding, a form read
// back lies within a small part of the template's last place, and the digits stay within the
// 20 significant ones that take part in rounding.
constexpr double DirectRoundingBelow = 1e15;
constexpr double DirectScaledBelow = 1e15;
// The powers of ten of the bound are looked up for every count of decimals a plain form shows.
static_assert(PlainMaxDecimals < ExactPowers);

// How far the roundings of the definition can move a number of magnitude m with d decimals of
// its own, shown with td.
constexpr double moved(double m, int d, int td)
{
    return PlainNudge[d] + m * (ReadBackError + UnseenDigitsError) +
           (d > td ? NearestTenthPower[d] + 2 * PlainNudge[td] : 0);
}

// That movement in units of the deciding place, with the product's rounding and the working
// out, as a line in the magnitude: base + m * slope.
struct Bound {
    double base;
    double slope;
};
constexpr auto RoundingBound = [] {
    struct Table {
        Bound at[PlainMaxDecimals + 1][PlainMaxDecimals + 1];
        constexpr const Bound* operator[](int d) const { return at[d]; }
    } table{};
    for (int d = 0; d <= PlainMaxDecimals; ++d) {
        for (int td = 0; td <= PlainMaxDecimals; ++td) {
            double power = ExactPowerOfTen[std::min(d, td)];
            table.at[d][td].base = (moved(0, d, td) * power + WorkingOutError) * BoundMargin;
            table.at[d][td].slope = ((ReadBackError + UnseenDigitsError) * power + power * ReadBackError) * BoundMargin;
        }
    }
    return table;
}();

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

// A number rounded once to a template's decimals, as a whole number of units of the
// template's last place: the digits the second plain form shows.
struct RoundedOnce {
    bool negative = false;
    std::uint64_t units = 0;
    int intDigits = 0;  // the integer digits shown, the "0" before the point included
    int decimals = 0;
    int room = 0;  // the length of the second plain form
};

// The second plain form straight from the double, rounded once (see above); false where it
// gives up. The target's width is at most 255 (a template's length) and its decimals at most
// PlainMaxDecimals. The number's own decimals are cut to what a plain form shows (a worked-out
// amount carries more); a width beyond 255 or below 0 fits the same numbers as the plain
// form's clamped one, but for a zero of width below 0, which is left to the definition.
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

// Two digits at a time, the pairs read from one table: digits are written on every shown
// number.
constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The `count` lowest digits of n written in front of `end`, two at a time.
template <class Whole>
[[gnu::always_inline]] inline void writeDigits(char* end, Whole n, int count)
{
    for (; count >= 2; count -= 2, n /= 100) {
        end -= 2;
        std::memcpy(end, DigitPairs + 2 * (n % 100), 2);
    }
    if (count > 0) end[-1] = static_cast<char>('0' + n % 10);
}

// The second plain form of a number rounded once, padded on the left to its room.
void writeSecondPlain(const RoundedOnce& r, ValueText& out)
{
    char text[PlainRoom];
    char* at = text + r.room;
    writeDigits(at, r.units, r.decimals);
    at -= r.decimals;
    if (r.decimals > 0) *--at = '.';
    writeDigits(at, r.units / WholePowerOfTen[r.decimals], r.intDigits);
    at -= r.intDigits;
    if (r.negative) *--at = '-';
    std::fill(text, at, ' ');
    out.assign({text, static_cast<std::size_t>(r.room)});
}

// Every group of three digits behind its comma, ",000" to ",999": a group between commas is
// written as one word.
constexpr auto CommaGroups = [] {
    struct Table {
        char text[1000][4];
    } table{};
    for (int n = 0; n < 1000; ++n) {
        table.text[n][0] = ',';
        table.text[n][1] = static_cast<char>('0' + n / 100);
        table.text[n][2] = static_cast<char>('0' + n / 10 % 10);
        table.text[n][3] = static_cast<char>('0' + n % 10);
    }
    return table;
}();

// A number rounded once written into a plain template whose digit positions lie in runs
// (`out` already holds the blanks, the sign and the template's commas and point): the
// decimals in the run after the point, the integer digits in the run or the groups of
// three in front of it, each full group with the comma in front of it, the leading group
// only as many digits as are left.
template <class Whole>
[[gnu::always_inline]] inline void writeRunsOf(Whole units, const RoundedOnce& r, const TemplateShape& shape, char* out)
{
    std::size_t end = shape.integerEnd;
    Whole whole = units;
    if (r.decimals == 2) {
        // The most common: one pair, after a division by a constant.
        whole = units / 100;
        writeDigits(out + end + 3, units - whole * 100, 2);
    } else if (r.decimals > 0) {
        auto power = static_cast<Whole>(WholePowerOfTen[r.decimals]);
        whole = units / power;
        writeDigits(out + end + 1 + r.decimals, units - whole * power, r.decimals);
    }
    int left = r.intDigits;
    if (shape.digitRuns == TemplateShape::DigitRuns::OneRun) {
        writeDigits(out + end, whole, left);
        return;
    }
    char* group = out + end - 3;
    for (; left > 3; left -= 3, whole /= 1000, group -= 4) std::memcpy(group - 1, CommaGroups.text[whole % 1000], 4);
    const char* digits = CommaGroups.text[whole] + 1;  // below 1000: at most three digits are left
    if (left == 3) std::memcpy(group, digits, 3);
    else if (left == 2) std::memcpy(group + 1, digits + 1, 2);
    else if (left == 1) group[2] = digits[2];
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
// position, takes the minus sign and every place further left a blank. This is what the
// definition's layout makes of the second plain form, without writing that text first.
[[gnu::always_inline]] inline void layOutRounded(const RoundedOnce& r, const TemplateShape& shape, char* out)
{
    const std::uint8_t* place = shape.digitPlaces;
    int count = r.decimals + r.intDigits;
    // The sign and the number's digits fit the digit positions in front of the point (the
    // second form fits the template's width), so a negative number has a place for its sign.
    std::size_t front = r.intDigits > 0 ? place[count - 1] : shape.integerEnd;
    if (r.negative) --front;

    // Blanks up to the front, the template from there on. A short template takes two copies
    // of one fixed length, which the compiler makes a few moves (see ShortTemplateLength).
    static_assert(2 * ShortTemplateLength <= ValueText::capacity());
    static constexpr auto Blanks = [] {
        std::array<char, ShortTemplateLength> blanks{};
        blanks.fill(' ');
        return blanks;
    }();
    if (shape.length <= ShortTemplateLength) {
        std::memcpy(out, Blanks.data(), ShortTemplateLength);
        std::memcpy(out + front, shape.pattern + front, ShortTemplateLength);
    } else {
        std::fill(out, out + front, ' ');
        std::memcpy(out + front, shape.pattern + front, shape.length - front);
    }
    if (r.negative) out[front] = '-';

    if (shape.digitRuns != TemplateShape::DigitRuns::Scattered) {
        writeRuns(r, shape, out);
        return;
    }
    // Digit positions anywhere: the digits written as one run, then each to its place.
    char digits[PlainRoom];
    writeDigits(digits + count, r.units, count);
    for (int k = 0; k < count; ++k) out[place[k]] = digits[count - 1 - k];
}

// Every way but the one most numbers take: kept out of line, so that the common way needs none
// of the room and registers these take. A template with fills or other characters takes the
// number rounded once through the definition's layout; where rounding once gives up, the
// definition is followed.
[[gnu::noinline]] void templatedNumberOtherwise(double x, int width, int decimals, std::string_view tmpl,
                                                const TemplateShape& shape, ValueText& out)
{
    tmpl = cutTemplate(tmpl);
    // A second form shows at most PlainMaxDecimals decimals.
    TemplateDigits target{shape.digits.width, std::min(shape.digits.decimals, PlainMaxDecimals)};
    RoundedOnce rounded;
    if (!roundOnce(x, width, decimals, target, rounded)) {
        byDefinition(x, width, decimals, tmpl, shape, out);
        return;
    }
    ValueText second;
    writeSecondPlain(rounded, second);
    layOut(second.view(), shape, tmpl, out);
}

}  // namespace

void templatedNumber(double x, int width, int decimals, std::string_view tmpl, const TemplateShape& shape,
                     ValueText& out)
{
    // Most numbers a program shows are rounded once and go through a template of digits,
    // commas and a point: they are laid straight into the template.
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
    ValueText out;
    templatedNumber(x, width, decimals, tmpl, templateShape(tmpl), out);
    return out;
}

// ---- Fields and character values ------------------------------------------------------------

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
