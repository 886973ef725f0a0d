#pragma once
// The text a value shows as on the screen or a printed page: through a display template, or
// in its plain form.
#include "runtime/fixed_text.h"
#include "runtime/template_shapes.h"
#include "runtime/templates.h"
#include "runtime/value.h"

namespace kestora {

// With globalDecimals a number shows the runtime-wide decimals instead of its own. A numeric
// template's shape comes from `shapes` when given, else it is worked out afresh.
void formatShown(const Value& shown, const Value* showTemplate, bool globalDecimals, ValueText& out,
                 TemplateShapes* shapes = nullptr);
// A number shown through a template already cut to MaxTemplateLength, whose shape is known:
// with its own width and decimals, or with globalDecimals the runtime-wide decimals. In line,
// as every templated number a statement shows passes here.
inline void formatShownNumber(const Value& shown, std::string_view tmpl, const TemplateShape& shape,
                              bool globalDecimals, ValueText& out)
{
    if (globalDecimals) {
        templatedNumber(shown.num(), shown.integerDigits() + decimalRoom(DecimalsSetting), DecimalsSetting, tmpl, shape,
                        out);
    } else {
        templatedNumber(shown.num(), shown.width(), shown.decimals(), tmpl, shape, out);
    }
}

}  // namespace kestora
