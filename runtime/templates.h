#pragma once
// The texts that numbers and character values show as: the plain form of a number, built
// from its own width and decimals, and the forms shaped by a display template such as
// "99,999,999.99", "9999" or "!". Every number on a screen or a printed page passes through
// here, so each step is exact: the decimal digits come from the binary value itself, never
// from a library's rounding.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kestora {

// A text built in a fixed buffer, so that formatting never allocates.
class FormattedText {
public:
    static constexpr std::size_t Capacity = 256;

    std::string_view view() const { return {buf_, len_}; }
    std::size_t size() const { return len_; }
    bool empty() const { return len_ == 0; }
    char operator[](std::size_t i) const { return buf_[i]; }

    void clear() { len_ = 0; }
    void push_back(char c)
    {
        if (len_ < Capacity) buf_[len_++] = c;
    }
    void append(std::string_view text)
    {
        for (char c : text) push_back(c);
    }
    void appendRepeated(char c, std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i) push_back(c);
    }
    char& at(std::size_t i) { return buf_[i]; }

private:
    char buf_[Capacity];
    std::size_t len_ = 0;
};

// The longest plain form; wider numbers are padded only up to here, and an overflow shows
// at most this many asterisks.
constexpr int PlainRoom = 40;
// The most decimals a plain form shows.
constexpr int PlainMaxDecimals = 16;
// Templates are character values and so at most this long; a longer one is cut.
constexpr std::size_t MaxTemplateLength = 255;

// The plain form of x with width `width` and `decimals` decimals.
FormattedText plain(double x, int width, int decimals);

// x of the given width and decimals shown through a numeric display template: first in its
// own plain form, then read back and shown again with the template's width and decimals,
// then laid into the template. The result has the template's length.
// The second rounding is mostly worked out in whole-number digits, which gives the same text.
FormattedText templatedNumber(double x, int width, int decimals, std::string_view tmpl);
// The same text built as defined, through the text of the first plain form: what
// templatedNumber is checked against.
FormattedText templatedNumberByDefinition(double x, int width, int decimals, std::string_view tmpl);

// A character value shown through a character template: at most as long as the shorter of
// the two.
FormattedText templatedText(std::string_view value, std::string_view tmpl);

// The first text of a numeric input field: like templatedNumber, but the number starts from
// the plain form with the template's length and the template's decimals.
FormattedText fieldNumberText(double x, std::string_view tmpl);

// The count of template characters after the first "." (0 without one): the decimals of a
// number entered through the template.
int templateDecimals(std::string_view tmpl);

// The width and decimals a numeric template gives the number it shows: its digit positions
// (plus one for the point when digit positions follow it) and the digit positions after the
// first ".".
struct TemplateDigits {
    int width = 0;
    int decimals = 0;
};
TemplateDigits templateDigits(std::string_view tmpl);

}  // namespace kestora
