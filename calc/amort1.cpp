// Placeholder until the module lands.
#include "app/modules.h"

namespace kestora {

void Amort1(Runtime&) {}

}  // namespace kestora
