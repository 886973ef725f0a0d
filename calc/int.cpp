// Placeholder until the module lands.
#include "app/modules.h"

namespace kestora {

void Int(Runtime&) {}

}  // namespace kestora
