#pragma once
// The application's modules: each is the statement list of one module, a plain function over
// the runtime, found by name through the program's module table.
#include "runtime/modules.h"
#include "runtime/runtime.h"

namespace kestora {

// The application shell.
void KST(Runtime& rt);
void Form1(Runtime& rt);
void Proc(Runtime& rt);
void Logo(Runtime& rt);
void Msg1(Runtime& rt);
void Msg2(Runtime& rt);

// The calculators.
void Loan(Runtime& rt);
void Amort(Runtime& rt);
void Amort1(Runtime& rt);
void Amortprt(Runtime& rt);
void Int(Runtime& rt);
void Int1(Runtime& rt);
void Loadmo(Runtime& rt);
void Printyr(Runtime& rt);

// KESTORA: its modules, its procedure library and its main module.
const Program& kestoraProgram();

}  // namespace kestora
