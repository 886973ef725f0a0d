// Placeholder until the module lands.
#include "app/modules.h"

namespace kestora {

void Printyr(Runtime&) {}

}  // namespace kestora
