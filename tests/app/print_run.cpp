// One whole KESTORA run on the virtual terminal that prints into a real printer path, for the
// tests that need separate programs printing at once, a reader on another process, a system
// call count or a resource limit. Usage: print_run PATH loan|schedule
// The exit status is the program's; after an error the program's own standard error line.
#include <cstdio>
#include <cstring>

#include "runtime/exit_line.h"
#include "runtime/printer_device.h"
#include "tests/support/session.h"

namespace {

using kestora::KeyCode;
using kestora::test::VirtualTerminal;

// The loan payment of 100,000.00 at 9.5 % over 360 months, printed; then the program ends.
void loanReport(VirtualTerminal& t)
{
    kestora::test::toMenu(t).type("2100000\n9.5\n360").key(KeyCode::Enter).type("MY");
    t.keys({KeyCode::Enter, KeyCode::Space});
}

// The monthly amortization of the same loan, 360 payments of 840.85 from January 1988,
// printed without pauses; then the program ends.
void scheduleReport(VirtualTerminal& t)
{
    kestora::test::toMenu(t).type("3100000\n9.5\n840.85\n1\n1988MYN");
    t.keys({KeyCode::Space, KeyCode::Enter, KeyCode::Space});
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[2], "loan") != 0 && std::strcmp(argv[2], "schedule") != 0)) {
        std::fprintf(stderr, "usage: print_run PATH loan|schedule\n");
        return 64;
    }
    kestora::test::VirtualTerminal terminal;
    if (std::strcmp(argv[2], "loan") == 0) loanReport(terminal);
    else scheduleReport(terminal);
    kestora::FilePrinterDevice printer(argv[1]);
    kestora::Runtime runtime{terminal, printer};
    const int status = runtime.run(kestora::kestoraProgram());
    if (runtime.lastError().number() != 0)
        std::fprintf(stderr, "%s\n", kestora::exitLine(runtime.lastError(), printer.failure()).c_str());
    return status;
}
