#include "runtime/value.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

namespace kestora {

namespace {

// A floating-point operation that signals invalid operation, division by zero, overflow or
// underflow, or that meets a denormal operand, gives 0 and the computation goes on.
// Met on every operand: one test of the magnitude, which is zero or normal and finite for
// every usable number, and fails every comparison when it is not a number.
bool unusable(double x)
{
    double magnitude = std::fabs(x);
    return !(magnitude == 0.0 || (magnitude >= DBL_MIN && magnitude <= DBL_MAX));
}
double checked(double result) { return unusable(result) ? 0.0 : result; }

double safeAdd(double a, double b) { return unusable(a) || unusable(b) ? 0.0 : checked(a + b); }
double safeSub(double a, double b) { return unusable(a) || unusable(b) ? 0.0 : checked(a - b); }
// A zero that comes from nonzero operands is an underflow: it gives 0, never a signed -0.
double safeMul(double a, double b)
{
    if (unusable(a) || unusable(b)) return 0.0;
    double product = a * b;
    return product == 0.0 && a != 0.0 && b != 0.0 ? 0.0 : checked(product);
}
double safeDiv(double a, double b)
{
    if (unusable(a) || unusable(b) || b == 0.0) return 0.0;
    double quotient = a / b;
    return quotient == 0.0 && a != 0.0 ? 0.0 : checked(quotient);
}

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

Value numeric(double x, int width, int decimals) { return Value::number(x, width, decimals); }

// 10^-n for the places whose up-scale is exact: the nearest doubles, which is what pow gives
// for them, so ROUND's down-scale reads them instead of calling it.
// clang-format off
constexpr double TenthPowers[ExactPowers] = {
    1e-0,  1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,  1e-8,  1e-9,  1e-10, 1e-11,
    1e-12, 1e-13, 1e-14, 1e-15, 1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22,
};
// clang-format on

}  // namespace

Value Value::logical(bool truth)
{
    Value v;
    v.kind_ = Kind::Logical;
    v.truth_ = truth;
    return v;
}

int Value::integerDigits() const { return width_ - decimals_ - (decimals_ > 0 ? 1 : 0); }

Value operator+(const Value& a, const Value& b)
{
    int d = std::max(a.decimals(), b.decimals());
    return numeric(safeAdd(a.num(), b.num()), std::max(a.integerDigits(), b.integerDigits()) + 1 + decimalRoom(d), d);
}

Value operator-(const Value& a, const Value& b)
{
    int d = std::max(a.decimals(), b.decimals());
    return numeric(safeSub(a.num(), b.num()), std::max(a.integerDigits(), b.integerDigits()) + 1 + decimalRoom(d), d);
}

Value operator*(const Value& a, const Value& b)
{
    int d = a.decimals() + b.decimals();
    return numeric(safeMul(a.num(), b.num()), a.integerDigits() + b.integerDigits() + 1 + decimalRoom(d), d);
}

// The quotient's width counts the divisor's decimals once more.
Value operator/(const Value& a, const Value& b)
{
    int d = std::max({DecimalsSetting, a.decimals(), b.decimals()});
    int width = std::max(a.integerDigits(), b.integerDigits()) + 1 + b.decimals() + decimalRoom(d);
    return numeric(safeDiv(a.num(), b.num()), width, d);
}

Value power(const Value& a, const Value& b)
{
    int d = std::max(a.decimals(), DecimalsSetting);
    return numeric(safePow(a.num(), b.num()), 10 - decimalRoom(a.decimals()) + decimalRoom(d), d);
}

// Halves round away from zero, judged on the binary product x * 10^n with no tolerance, and
// the result is a multiplication by 10^-n: ROUND(2.675, 2) is 2.68, ROUND(1.005, 2) is 1.
Value ROUND(const Value& x, const Value& n)
{
    double places = std::trunc(n.num());
    if (!(places >= -32768 && places <= 32767)) places = 0;
    auto n16 = static_cast<std::int16_t>(places);
    double magnitude = std::fabs(x.num());
    // pow gives the exactly held powers exactly too, and the nearest doubles for their
    // reciprocals: ROUND scales by them both ways without calling it.
    double product = safeMul(magnitude, n16 >= 0 && n16 < ExactPowers ? ExactPowerOfTen[n16] : safePow(10.0, n16));
    double whole = 0;
    double fraction = std::modf(product, &whole);
    if (fraction >= 0.5) whole = safeAdd(whole, 1.0);
    double result = safeMul(whole, n16 >= 0 && n16 < ExactPowers ? TenthPowers[n16] : safePow(10.0, -n16));
    if (std::signbit(x.num())) result = -result;
    return numeric(result, x.width() + 1, x.decimals());
}

Outcome compare(const Value& a, const Value& b, bool fullCompare)
{
    if (a.isNumber() || b.isNumber()) {
        // Just below 1e-101: for every value the program meets, comparison is exact.
        constexpr double tolerance = 9.999999999999999e-102;
        double d = safeSub(a.num(), b.num());
        if (d >= tolerance) return Outcome::Greater;
        if (d <= -tolerance) return Outcome::Less;
        return Outcome::Equal;
    }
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
    std::from_chars(text.data() + start, text.data() + i, x, std::chars_format::general);
    if (x == 0.0) return 0.0;  // never a negative zero
    return negative ? -x : x;
}

Value adjustedForStore(const Value& v, bool globalDecimals)
{
    if (!v.isNumber()) return v;
    double x = v.num();
    int i = (x > -1000000000.0 && x < 10000000000.0) ? 10 : v.integerDigits();
    int d = globalDecimals ? DecimalsSetting : v.decimals();
    int width = i <= 10 ? 10 + decimalRoom(d) : std::min(i + 2 * decimalRoom(d), 110);
    return Value::number(x, width, d);
}

}  // namespace kestora
