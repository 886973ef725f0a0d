// One whole KESTORA run on the virtual terminal that prints into a real printer path, for the
// tests that need separate programs printing at once, a reader on another process, a system
// call count or a resource limit. Usage: print_run PATH loan|schedule
// The exit status is the program's; after an error the program's own standard error line.
#include <cstdio>
#include <cstring>

#include "runtime/exit_line.h"
#include "runtime/printer_device.h"
#include "tests/support/printed_runs.h"
#include "tests/support/session.h"

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[2], "loan") != 0 && std::strcmp(argv[2], "schedule") != 0)) {
        std::fprintf(stderr, "usage: print_run PATH loan|schedule\n");
        return 64;
    }
    kestora::test::VirtualTerminal terminal;
    terminal.type(std::strcmp(argv[2], "loan") == 0 ? kestora::test::LoanReportKeys
                                                    : kestora::test::ScheduleReportKeys);
    kestora::FilePrinterDevice printer(argv[1]);
    kestora::Runtime runtime{terminal, printer};
    const int status = runtime.run(kestora::kestoraProgram());
    if (runtime.lastError().number() != 0)
        std::fprintf(stderr, "%s\n", kestora::exitLine(runtime.lastError(), printer.failure()).c_str());
    return status;
}
