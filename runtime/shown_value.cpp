/*
 * Picks by a value's kind how its text is made: numbers and character values go through the
 * display template when one is given, while logical and undefined values ignore it.
 */
#include "runtime/shown_value.h"

#include "runtime/templates.h"

namespace kestora {

void formatShown(const Value& shown, const Value* showTemplate, bool globalDecimals, ValueText& out,
                 TemplateShapes* shapes)
{
    switch (shown.kind()) {
    case Value::Kind::Number: {
        // Worked out before the branches, so globalDecimals governs plain and templated numbers
        // alike.
        auto [width, decimals] = shownDigits(shown, globalDecimals);
        if (showTemplate == nullptr) out = plain(shown.num(), width, decimals);
        else if (shapes != nullptr)
            templatedNumber(shown.num(), width, decimals, showTemplate->chars(), shapes->of(showTemplate->chars()),
                            out);
        else out = templatedNumber(shown.num(), width, decimals, showTemplate->chars());
        return;
    }
    case Value::Kind::Character:
        if (showTemplate != nullptr) out = templatedText(shown.chars(), showTemplate->chars());
        else out.assign(shown.chars());
        return;
    case Value::Kind::Logical: out.assign(shown.truth() ? "T" : "F"); return;
    // Emptied explicitly, so that text out held from an earlier value does not show.
    case Value::Kind::Undefined: out.clear(); return;
    }
}

}  // namespace kestora
