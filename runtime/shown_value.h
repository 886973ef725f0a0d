#pragma once
// The text a value shows as on the screen or a printed page: through a display template, or
// in its plain form.
#include <string_view>

#include "runtime/fixed_text.h"
#include "runtime/template_shapes.h"
#include "runtime/templates.h"
#include "runtime/value.h"

namespace kestora {

// The width and decimals a number is shown with: its own, or with globalDecimals the
// runtime-wide decimals.
struct ShownDigits {
    int width;
    int decimals;
};
inline ShownDigits shownDigits(const Value& shown, bool globalDecimals)
{
    if (globalDecimals) return {shown.integerDigits() + decimalRoom(DecimalsSetting), DecimalsSetting};
    return {shown.width(), shown.decimals()};
}

// With globalDecimals a number shows the runtime-wide decimals instead of its own. A numeric
// template's shape comes from `shapes` when given, else it is worked out afresh.
void formatShown(const Value& shown, const Value* showTemplate, bool globalDecimals, ValueText& out,
                 TemplateShapes* shapes = nullptr);
// A number shown through a template whose shape is known. In line, as every templated number
// a statement shows passes here.
inline void formatShownNumber(const Value& shown, std::string_view tmpl, const TemplateShape& shape,
                              bool globalDecimals, ValueText& out)
{
    auto [width, decimals] = shownDigits(shown, globalDecimals);
    templatedNumber(shown.num(), width, decimals, tmpl, shape, out);
}

}  // namespace kestora
