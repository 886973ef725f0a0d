// Placeholder until the module lands.
#include "app/modules.h"

namespace kestora {

void Amort(Runtime&) {}

}  // namespace kestora
