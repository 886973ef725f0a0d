// Placeholder until the module lands.
#include "app/modules.h"

namespace kestora {

void Loadmo(Runtime&) {}

}  // namespace kestora
