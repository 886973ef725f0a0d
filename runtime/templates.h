#pragma once
// The texts that numbers and character values show as through a display template such as
// "99,999,999.99", "9999" or "!". A number is shown through a numeric template as defined in
// two passes, from its plain form (plain_form.h); the texts are built in fixed buffers, so
// formatting never allocates.
#include <string_view>

#include "runtime/fixed_text.h"
#include "runtime/plain_form.h"
#include "runtime/template_shapes.h"

namespace kestora {

// The definition: x of the given width and decimals written in its own plain form, read
// back, written again with the template's width and decimals, then laid into the template.
// The result has the template's length.
ValueText templatedNumberByDefinition(double x, int width, int decimals, std::string_view tmpl);

// The same text, the way every shown number takes: rounded once and written straight into
// the template wherever that gives the definition's text, by the definition elsewhere.
// `shape` is the template's (templateShape, or a table's of TemplateShapes); the text is
// written into `out`, with no copy on its way to the screen.
void templatedNumber(double x, int width, int decimals, std::string_view tmpl, const TemplateShape& shape,
                     ValueText& out);
// The same with the template's shape worked out afresh.
ValueText templatedNumber(double x, int width, int decimals, std::string_view tmpl);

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
