#include "app/modules.h"

namespace kestora {

namespace {

// Sorted by name: modules are found by bisection, and the build checks the order.
// clang-format off
constexpr ModuleInfo Modules[] = {
    {"AMORT", Amort},
    {"AMORT1", Amort1},
    {"AMORTPRT", Amortprt},
    {"INT", Int},
    {"INT1", Int1},
    {"KST", KST},
    {"LOADMO", Loadmo},
    {"LOAN", Loan},
    {"LOGO", Logo},
    {"MSG1", Msg1},
    {"MSG2", Msg2},
    {"PRINTYR", Printyr},
    {"PROC", Proc},
};
// clang-format on

static_assert(sortedByName(Modules), "the module table must be sorted by name");

constexpr ModuleInfo ProcProcedures[] = {
    {"FORM1", Form1},
};

constexpr ProcedureLibrary Libraries[] = {
    {"PROC", ProcProcedures},
};

constexpr Program Kestora{ModuleTable(Modules), Libraries, "KST"};

}  // namespace

const Program& kestoraProgram() { return Kestora; }

// The module that holds the procedure library of the same name; its own body only returns.
void Proc(Runtime&) {}

}  // namespace kestora
