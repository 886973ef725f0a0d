/*
 * Lets a test's std::function run as a module: runAsMain points currentBody at it, and testMain,
 * the entry listed for "KST", calls it.
 */
#include "tests/support/module_harness.h"

#include <algorithm>
#include <vector>

namespace kestora::test {

namespace {

std::function<void(Runtime&)>* currentBody = nullptr;

void testMain(Runtime& runtime) { (*currentBody)(runtime); }

}  // namespace

int runAsMain(Runtime& runtime, std::function<void(Runtime&)> body, std::span<const ModuleInfo> others)
{
    std::vector<ModuleInfo> modules(others.begin(), others.end());
    modules.push_back({"KST", testMain});
    // "KST" was appended last, so the names are put back in order.
    std::sort(modules.begin(), modules.end(), [](const ModuleInfo& a, const ModuleInfo& b) { return a.name < b.name; });
    Program program{ModuleTable(modules), {}, "KST"};
    currentBody = &body;
    int status = runtime.run(program);
    currentBody = nullptr;
    return status;
}

}  // namespace kestora::test
