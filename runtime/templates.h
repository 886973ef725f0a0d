#pragma once
// The texts that numbers and character values show as: the plain form of a number, built
// from its own width and decimals, and the forms shaped by a display template such as
// "99,999,999.99", "9999" or "!". Every number on a screen or a printed page passes through
// here, so each step is exact: the decimal digits come from the binary value itself, never
// from a library's rounding. The texts are built in fixed buffers, so formatting never
// allocates.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/fixed_text.h"
#include "runtime/template_shapes.h"

namespace kestora {

// The longest plain form; wider numbers are padded only up to here, and an overflow shows
// at most this many asterisks.
constexpr int PlainRoom = 40;
// The most decimals a plain form shows.
constexpr int PlainMaxDecimals = 16;

// The plain form of x with width `width` and `decimals` decimals.
ValueText plain(double x, int width, int decimals);

// x of the given width and decimals shown through a numeric display template: first in its
// own plain form, then read back and shown again with the template's width and decimals,
// then laid into the template. The result has the template's length.
// The second rounding is mostly worked out in whole-number digits, which gives the same text.
ValueText templatedNumber(double x, int width, int decimals, std::string_view tmpl);
// The same, with the template's shape taken from the runtime's table.
ValueText templatedNumber(double x, int width, int decimals, std::string_view tmpl, TemplateShapes& shapes);
// The same, written into `out`: as every shown number is built, with no copy of the text on
// its way to the screen.
void templatedNumber(double x, int width, int decimals, std::string_view tmpl, TemplateShapes& shapes, ValueText& out);
// The same, the template already cut to MaxTemplateLength and `shape` its shape.
void templatedNumber(double x, int width, int decimals, std::string_view tmpl, const TemplateShape& shape,
                     ValueText& out);
// The same text built as defined, through the text of the first plain form: what
// templatedNumber is checked against.
ValueText templatedNumberByDefinition(double x, int width, int decimals, std::string_view tmpl);

// A character value shown through a character template: at most as long as the shorter of
// the two.
ValueText templatedText(std::string_view value, std::string_view tmpl);

// The first text of a numeric input field: like templatedNumber, but the number starts from
// the plain form with the template's length and the template's decimals.
ValueText fieldNumberText(double x, std::string_view tmpl);

// The count of template characters after the first "." (0 without one): the decimals of a
// number entered through the template.
int templateDecimals(std::string_view tmpl);

TemplateDigits templateDigits(std::string_view tmpl);

}  // namespace kestora
