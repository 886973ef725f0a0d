#include "runtime/shown_value.h"

#include "runtime/templates.h"

namespace kestora {

void formatShown(const Value& shown, const Value* showTemplate, bool globalDecimals, FixedText<255>& out)
{
    switch (shown.kind()) {
    case Value::Kind::Number: {
        int width = shown.width();
        int decimals = shown.decimals();
        if (globalDecimals) {
            width = shown.integerDigits() + decimalRoom(DecimalsSetting);
            decimals = DecimalsSetting;
        }
        if (showTemplate != nullptr) out.assign(templatedNumber(shown.num(), width, decimals, showTemplate->chars()).view());
        else out.assign(plain(shown.num(), width, decimals).view());
        return;
    }
    case Value::Kind::Character:
        if (showTemplate != nullptr) out.assign(templatedText(shown.chars(), showTemplate->chars()).view());
        else out.assign(shown.chars());
        return;
    case Value::Kind::Logical:
        out.assign(shown.truth() ? "T" : "F");
        return;
    case Value::Kind::Undefined:
        out.clear();
        return;
    }
}

}  // namespace kestora
