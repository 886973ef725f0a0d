#pragma once
// The field editor: the only way a person enters anything. It walks the pending input fields
// in registration order on the console and leaves each changed field marked, with its text.
#include "runtime/console.h"
#include "runtime/fields.h"
#include "runtime/value.h"

namespace kestora {

// Lets the keys edit the pending fields, then rests the cursor below them. The fields stay
// registered: the caller stores the changed ones and forgets them.
void editPendingFields(Console& console, PendingFields& fields);

// The range message of a numeric field whose number lies outside its bounds, on row 0 until the
// space bar, then row 0 as it was with the insert indicator; a beep only, without row 0
// messages. The field editor shows it as a field is left; a module shows it for a value that
// was never typed, as it registers the field again.
void refuseRange(Console& console, const InputField& field, bool insertMode = false);

// What a changed field stores: a numeric field its number, with the width of its text without
// separators and the field's decimals, exactly so; a character field its whole text, literals
// included.
Value fieldValue(const InputField& field);

}  // namespace kestora
