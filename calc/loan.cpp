// Placeholder until the module lands.
#include "app/modules.h"

namespace kestora {

void Loan(Runtime&) {}

}  // namespace kestora
