// Placeholder until the module lands.
#include "app/modules.h"

namespace kestora {

void Amortprt(Runtime&) {}

}  // namespace kestora
