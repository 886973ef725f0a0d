#pragma once
// A whole KESTORA run on the virtual terminal with the printer captured in memory: script
// the keys, run, then look at the screens shown at key waits, the printer bytes and the exit
// status.
#include <string>

#include "app/modules.h"
#include "runtime/runtime.h"
#include "tests/support/memory_printer.h"
#include "tests/support/screen_text.h"
#include "tests/support/virtual_terminal.h"

namespace kestora::test {

struct Session {
    VirtualTerminal terminal;
    MemoryPrinterDevice printer;
    Runtime runtime{terminal, printer};
    int status = -1;

    int run() { return status = runtime.run(kestoraProgram()); }
    const ScreenModel& screen() const { return terminal.lastWait(); }
    std::string at(int row, int col, int length) const { return cellsAt(terminal.lastWait(), row, col, length); }
};

// The keys that pass the title and introduction screens and reach the menu.
inline VirtualTerminal& toMenu(VirtualTerminal& terminal) { return terminal.keys({KeyCode::Space, KeyCode::Space}); }

}  // namespace kestora::test
