#pragma once
// The error report with which every runtime error ends the program.
#include <string_view>

#include "runtime/console.h"
#include "runtime/errors.h"
#include "runtime/modules.h"
#include "runtime/variables.h"

namespace kestora {

// Shows the error on the console text stream, and, when the message file is present, the
// call chain down from `mainModule` and the variables; waits for a key.
void showErrorReport(Console& console, const RuntimeError& error, const CallStack& calls,
                     const VariableStore& variables, std::string_view mainModule);

}  // namespace kestora
