#pragma once
// The one line written to standard error after a runtime error, once the terminal is given
// back: the error number, and what the user needs to act on it.
#include <string>
#include <string_view>

#include "runtime/errors.h"

namespace kestora {

// "kestora: error 022: " followed by the printer's own account of what went wrong when there
// is one (it names the path and the system's reason), else by the error's detail.
std::string exitLine(const RuntimeError& error, std::string_view printerFailure);

}  // namespace kestora
