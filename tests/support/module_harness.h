#pragma once
// Runs a few statements as the main module of a one-module program, so that a test can drive
// the runtime's mechanisms exactly as an application module would.
#include <functional>

#include "runtime/runtime.h"

namespace kestora::test {

// Runs `body` as the main module "KST" at call level 0 and returns the exit status. Further
// modules the body calls by name can be given in `others` (sorted by upper-case name).
int runAsMain(Runtime& runtime, std::function<void(Runtime&)> body, std::span<const ModuleInfo> others = {});

}  // namespace kestora::test
