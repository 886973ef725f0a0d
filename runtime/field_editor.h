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

// What a changed field stores: a numeric field its number, with the width of its text without
// separators and the field's decimals, exactly so; a character field its whole text, literals
// included.
Value fieldValue(const InputField& field);

}  // namespace kestora
