// Placeholder until the field editor lands: ends the editing at once.
#include "runtime/runtime.h"

namespace kestora {

void Runtime::editFields()
{
    console_.selectStandard();
    console_.placeCursor(23, 0);
    fields_.clear();
}

}  // namespace kestora
