#pragma once
// Value: a character string, a number carrying its display width and decimals, a logical
// value, or the undefined value of a missing variable. Width and decimals are display
// metadata: operators derive them, stores adjust them, and only arithmetic and ROUND change
// the number itself.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "runtime/number_chars.h"

namespace kestora {

// The runtime-wide count of decimals: the minimum decimals of a quotient or a power.
constexpr int DecimalsSetting = 2;
// The longest character value.
constexpr int MaxTextLength = 255;
// The largest width or count of decimals a number carries.
constexpr int MaxCount = 255;

// The room that d decimals take in a number's text together with their point.
constexpr int decimalRoom(int d) { return d + (d > 0 ? 1 : 0); }

class Value {
public:
    enum class Kind : std::uint8_t { Undefined, Character, Number, Logical };

    // Undefined; the members below carry their own starting values, the characters none.
    Value() noexcept {}
    // A value is made and copied on every statement: only its kind, metadata and the
    // characters it holds are written, never the whole room for 255 characters.
    Value(const Value& other) noexcept { copyFrom(other); }
    Value& operator=(const Value& other) noexcept
    {
        if (this != &other) copyFrom(other);
        return *this;
    }
    // A literal written in the source: an integer's width is its count of characters. Rows
    // and columns are such literals in nearly every statement.
    Value(int literal) noexcept : kind_(Kind::Number), width_(literalWidth(literal)), number_(literal) {}
    Value(const char* literal) : Value(text(literal)) {}

    // Made on nearly every statement, and so in line: a text literal's length and copy are
    // then worked out where it is written.
    static Value number(double x, int width, int decimals) noexcept
    {
        Value v;
        v.kind_ = Kind::Number;
        v.number_ = x;
        v.width_ = countByte(width);
        v.decimals_ = countByte(decimals);
        return v;
    }
    static Value text(std::string_view chars) noexcept
    {
        Value v;
        v.kind_ = Kind::Character;
        v.length_ = static_cast<std::uint8_t>(chars.size() > MaxTextLength ? MaxTextLength : chars.size());
        // An empty text may have no data at all, and memcpy must never be given a null pointer.
        if (v.length_ > 0) std::memcpy(v.chars_, chars.data(), v.length_);
        return v;
    }
    static Value logical(bool truth);

    // Width and decimals are held in one byte each. A count that a long chain of products and
    // ROUNDs drives past what a byte holds stops at 255: a wrapped count would make the plain
    // form cut the number to a few characters, while a saturated one still shows every digit
    // (the plain form never shows more than 16 decimals anyway).
    static constexpr std::uint8_t countByte(int n)
    {
        return static_cast<std::uint8_t>(n > MaxCount ? MaxCount : n & 0xFF);
    }

    Kind kind() const { return kind_; }
    bool isNumber() const { return kind_ == Kind::Number; }
    bool isText() const { return kind_ == Kind::Character; }
    double num() const { return number_; }
    int width() const { return width_; }
    int decimals() const { return decimals_; }
    // The integer digits of the plain display: width less the decimals and their point.
    int integerDigits() const { return width_ - decimals_ - (decimals_ > 0 ? 1 : 0); }
    std::string_view chars() const { return {chars_, length_}; }
    bool truth() const { return truth_; }

private:
    static constexpr std::uint8_t literalWidth(int literal)
    {
        long long n = literal < 0 ? -static_cast<long long>(literal) : literal;
        std::uint8_t digits = 1;
        for (long long limit = 10; n >= limit && digits < 10; limit *= 10) ++digits;
        return static_cast<std::uint8_t>(digits + (literal < 0 ? 1 : 0));
    }

    void copyFrom(const Value& other) noexcept
    {
        kind_ = other.kind_;
        width_ = other.width_;
        decimals_ = other.decimals_;
        length_ = other.length_;
        truth_ = other.truth_;
        number_ = other.number_;
        if (length_ > 0) std::memcpy(chars_, other.chars_, length_);
    }

    Kind kind_ = Kind::Undefined;
    std::uint8_t width_ = 0;
    std::uint8_t decimals_ = 0;
    std::uint8_t length_ = 0;
    bool truth_ = false;
    double number_ = 0;
    // Only the first length_ characters are ever written or read.
    char chars_[MaxTextLength];
};

// The powers of ten that binary64 holds exactly.
constexpr int ExactPowers = 23;
// clang-format off
inline constexpr double ExactPowerOfTen[ExactPowers] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22,
};
// Their reciprocals as the nearest doubles, what 1 / 10^n and pow(10, -n) give for them.
inline constexpr double NearestTenthPower[ExactPowers] = {
    1e-0,  1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,  1e-8,  1e-9,  1e-10, 1e-11,
    1e-12, 1e-13, 1e-14, 1e-15, 1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22,
};
// clang-format on
constexpr bool reciprocalsAreNearest()
{
    for (int n = 0; n < ExactPowers; ++n)
        if (1 / ExactPowerOfTen[n] != NearestTenthPower[n]) return false;
    return true;
}
static_assert(reciprocalsAreNearest());

// Literals that carry a width and decimals other than their digits: number(0, 5, 3).
inline Value number(double x, int width, int decimals) { return Value::number(x, width, decimals); }
inline Value text(std::string_view chars) { return Value::text(chars); }

namespace arithmetic {

// A floating-point operation that signals invalid operation, division by zero, overflow or
// underflow, or that meets a denormal operand, gives 0 and the computation goes on. Every
// operand and result is checked, so the test reads the exponent field: a usable number is
// zero, or normal and finite (the field neither all zeros nor all ones).
inline bool usable(double x)
{
    constexpr std::uint64_t ExponentOnes = 0x7FF;
    std::uint64_t magnitudeBits = number_chars::bitCast<std::uint64_t>(x) << 1;  // the sign shifted out
    return magnitudeBits == 0 || (magnitudeBits >> 53) - 1 < ExponentOnes - 1;
}
inline bool unusable(double x) { return !usable(x); }
inline double checked(double result) { return usable(result) ? result : 0.0; }

// Each operation is worked out first and then kept only if its operands and its result are
// all usable: a binary64 operation on any operand is harmless, and one test decides.
inline double safeAdd(double a, double b)
{
    double sum = a + b;
    return usable(a) & usable(b) & usable(sum) ? sum : 0.0;
}
inline double safeSub(double a, double b)
{
    double difference = a - b;
    return usable(a) & usable(b) & usable(difference) ? difference : 0.0;
}
// A zero that comes from nonzero operands is an underflow: it gives 0, never a signed -0.
inline double safeMul(double a, double b)
{
    if (unusable(a) || unusable(b)) return 0.0;
    double product = a * b;
    return product == 0.0 && a != 0.0 && b != 0.0 ? 0.0 : checked(product);
}
inline double safeDiv(double a, double b)
{
    if (unusable(a) || unusable(b) || b == 0.0) return 0.0;
    double quotient = a / b;
    return quotient == 0.0 && a != 0.0 ? 0.0 : checked(quotient);
}

}  // namespace arithmetic

// Arithmetic: one binary64 operation each; a failed operation gives 0 without a message.
Value operator+(const Value& a, const Value& b);
Value operator-(const Value& a, const Value& b);
Value operator*(const Value& a, const Value& b);
Value operator/(const Value& a, const Value& b);
Value power(const Value& a, const Value& b);  // a ** b
Value ROUND(const Value& x, const Value& n);

// Relational operators. Character values compare with the prefix rule unless fullCompare.
enum class Outcome { Less, Equal, Greater };
// Character and logical values against each other.
Outcome compareOther(const Value& a, const Value& b, bool fullCompare);
// A number on either side makes it a comparison of numbers, what nearly every condition of
// the program is: in line.
inline Outcome compare(const Value& a, const Value& b, bool fullCompare = false)
{
    if (a.isNumber() || b.isNumber()) {
        // Just below 1e-101: for every value the program meets, comparison is exact.
        constexpr double tolerance = 9.999999999999999e-102;
        double d = arithmetic::safeSub(a.num(), b.num());
        if (d >= tolerance) return Outcome::Greater;
        if (d <= -tolerance) return Outcome::Less;
        return Outcome::Equal;
    }
    return compareOther(a, b, fullCompare);
}
inline bool operator==(const Value& a, const Value& b) { return compare(a, b) == Outcome::Equal; }
inline bool operator!=(const Value& a, const Value& b) { return compare(a, b) != Outcome::Equal; }
inline bool operator<(const Value& a, const Value& b) { return compare(a, b) == Outcome::Less; }
inline bool operator>(const Value& a, const Value& b) { return compare(a, b) == Outcome::Greater; }

// .AND. and .OR.: both operands are evaluated before the operator runs.
inline bool both(bool a, bool b) { return a && b; }
inline bool either(bool a, bool b) { return a || b; }

// The substring test `needle $ haystack`: an empty needle is never contained.
bool occursIn(const Value& needle, const Value& haystack);

// Text to number: leading blanks, one sign, the longest decimal number that follows.
double textToNumber(std::string_view text);
// Number to integer, truncating toward zero; used for rows, columns and counts. Every
// positioned statement converts its row and column, so this stays in line.
inline int toInteger(double x)
{
    // Within these bounds the conversion truncates to an int; outside them the nearest end,
    // and a value that is not a number gives 0.
    if (x > INT_MIN - 1.0 && x < INT_MAX + 1.0) return static_cast<int>(x);
    return x > 0 ? INT_MAX : (x < 0 ? INT_MIN : 0);
}
inline int toInteger(const Value& v) { return toInteger(v.num()); }

// The width and decimals a number gets when an application module stores it: every store.
inline Value adjustedForStore(const Value& v, bool globalDecimals = false)
{
    if (!v.isNumber()) return v;
    double x = v.num();
    int i = (x > -1000000000.0 && x < 10000000000.0) ? 10 : v.integerDigits();
    int d = globalDecimals ? DecimalsSetting : v.decimals();
    int width = i <= 10 ? 10 + decimalRoom(d) : std::min(i + 2 * decimalRoom(d), 110);
    return Value::number(x, width, d);
}

}  // namespace kestora
