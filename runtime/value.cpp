#include "runtime/value.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

namespace kestora {

namespace {

using arithmetic::checked;
using arithmetic::safeAdd;
using arithmetic::safeMul;
using arithmetic::unusable;
using arithmetic::usable;

// a ** b as one correctly rounded operation, so that 10 ** 2 is exactly 100.
double safePow(double a, double b)
{
    if (unusable(a) || unusable(b)) return 0.0;
    if (a > 0) return checked(std::pow(a, b));
    if (a == 0) return 0.0;              // b > 0 gives 0; base 0 with b <= 0 is ours to choose: 0 too
    if (std::trunc(b) != b) return 0.0;  // a negative base with a fractional exponent: 0
    double magnitude = checked(std::pow(-a, b));
    // An overflowed or underflowed magnitude is a failure and stays 0 whatever the exponent.
    return magnitude != 0.0 && std::fmod(b, 2.0) != 0.0 ? -magnitude : magnitude;
}

// A scaled number from 2^52 on has no fraction.
constexpr double NoFractionFrom = 0x1p52;

// x rounded at places whose power of ten is exact, its magnitude's product with that power
// worked out and usable. Then the whole part, its carry and the result are usable too (the
// product of a usable x and a power of at least 1 cannot underflow, and the result is at
// most the magnitude), so none of them needs the checks every operation makes: ROUND runs
// on nearly every computed figure.
Value roundUsable(const Value& x, int places, double product)
{
    double whole = product < NoFractionFrom ? static_cast<double>(static_cast<std::int64_t>(product)) : product;
    if (product - whole >= 0.5) whole += 1.0;
    double result = whole * NearestTenthPower[places];
    if (std::signbit(x.num())) result = -result;
    return Value::number(result, x.width() + 1, x.decimals());
}

}  // namespace

Value Value::logical(bool truth)
{
    Value v;
    v.kind_ = Kind::Logical;
    v.truth_ = truth;
    return v;
}

Value operator+(const Value& a, const Value& b)
{
    int d = std::max(a.decimals(), b.decimals());
    return Value::number(arithmetic::safeAdd(a.num(), b.num()),
                         std::max(a.integerDigits(), b.integerDigits()) + 1 + decimalRoom(d), d);
}

Value operator-(const Value& a, const Value& b)
{
    int d = std::max(a.decimals(), b.decimals());
    return Value::number(arithmetic::safeSub(a.num(), b.num()),
                         std::max(a.integerDigits(), b.integerDigits()) + 1 + decimalRoom(d), d);
}

Value operator*(const Value& a, const Value& b)
{
    int d = a.decimals() + b.decimals();
    return Value::number(arithmetic::safeMul(a.num(), b.num()),
                         a.integerDigits() + b.integerDigits() + 1 + decimalRoom(d), d);
}

// The quotient's width counts the divisor's decimals once more.
Value operator/(const Value& a, const Value& b)
{
    int d = std::max({DecimalsSetting, a.decimals(), b.decimals()});
    int width = std::max(a.integerDigits(), b.integerDigits()) + 1 + b.decimals() + decimalRoom(d);
    return Value::number(arithmetic::safeDiv(a.num(), b.num()), width, d);
}

Value power(const Value& a, const Value& b)
{
    int d = std::max(a.decimals(), DecimalsSetting);
    return Value::number(safePow(a.num(), b.num()), 10 - decimalRoom(a.decimals()) + decimalRoom(d), d);
}

// Halves round away from zero, judged on the binary product x * 10^n with no tolerance, and
// the result is a multiplication by 10^-n: ROUND(2.675, 2) is 2.68, ROUND(1.005, 2) is 1.
Value ROUND(const Value& x, const Value& n)
{
    // The places, truncated toward zero, count when they lie within 16 bits.
    double places = n.num();
    auto n16 = places > -32769.0 && places < 32768.0 ? static_cast<std::int16_t>(places) : std::int16_t{0};
    double magnitude = std::fabs(x.num());
    if (n16 >= 0 && n16 < ExactPowers && usable(magnitude)) {
        double product = magnitude * ExactPowerOfTen[n16];
        if (usable(product)) return roundUsable(x, n16, product);
    }
    // pow gives the exactly held powers exactly too, and the nearest doubles for their
    // reciprocals: ROUND scales by them both ways without calling it.
    double product = safeMul(magnitude, n16 >= 0 && n16 < ExactPowers ? ExactPowerOfTen[n16] : safePow(10.0, n16));
    double whole = product < NoFractionFrom ? static_cast<double>(static_cast<std::int64_t>(product)) : product;
    double fraction = product - whole;
    if (fraction >= 0.5) whole = safeAdd(whole, 1.0);
    double result = safeMul(whole, n16 >= 0 && n16 < ExactPowers ? NearestTenthPower[n16] : safePow(10.0, -n16));
    if (std::signbit(x.num())) result = -result;
    return Value::number(result, x.width() + 1, x.decimals());
}

Outcome compareOther(const Value& a, const Value& b, bool fullCompare)
{
    if (a.kind() == Value::Kind::Logical || b.kind() == Value::Kind::Logical) {
        return a.truth() == b.truth() ? Outcome::Equal : (a.truth() ? Outcome::Greater : Outcome::Less);
    }
    std::string_view left = a.chars();
    std::string_view right = b.chars();
    if (fullCompare) {
        // Trailing blanks of the longer string beyond the shorter one do not count.
        std::string_view& longer = left.size() > right.size() ? left : right;
        std::size_t shorter = std::min(left.size(), right.size());
        if (longer.find_first_not_of(' ', shorter) == std::string_view::npos) longer = longer.substr(0, shorter);
    }
    std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i) {
        auto l = static_cast<unsigned char>(left[i]);
        auto r = static_cast<unsigned char>(right[i]);
        if (l != r) return l > r ? Outcome::Greater : Outcome::Less;
    }
    if (left.size() == right.size()) return Outcome::Equal;
    // A left string that begins with the right one counts as equal to it.
    if (!fullCompare && left.size() > right.size()) return Outcome::Equal;
    return left.size() > right.size() ? Outcome::Greater : Outcome::Less;
}

bool occursIn(const Value& needle, const Value& haystack)
{
    return !needle.chars().empty() && haystack.chars().find(needle.chars()) != std::string_view::npos;
}

double textToNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::size_t start = i;
    bool point = false;
    bool digits = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') digits = true;
        else if (c == '.' && !point) point = true;
        else break;
    }
    if (!digits) return 0.0;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        std::size_t e = i + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        if (e < text.size() && text[e] >= '0' && text[e] <= '9') {
            while (e < text.size() && text[e] >= '0' && text[e] <= '9') ++e;
            i = e;
        }
    }
    double x = 0;
    number_chars::parseNumber(text.data() + start, text.data() + i, x);
    if (x == 0.0) return 0.0;  // never a negative zero
    return negative ? -x : x;
}

}  // namespace kestora
