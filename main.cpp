// KESTORA on the real terminal: the printer device named by KESTORA_PRINTER (the file or device
// "LPT1" in the current directory by default), the whole program run at call level 0, and its
// exit status.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/modules.h"
#include "platform/curses_terminal.h"
#include "runtime/exit_line.h"
#include "runtime/printer_device.h"
#include "runtime/runtime.h"

int main()
{
    std::string error;
    std::unique_ptr<kestora::CursesTerminal> terminal = kestora::CursesTerminal::open(error);
    if (!terminal) {
        std::fprintf(stderr, "kestora: %s\n", error.c_str());
        return kestora::ExitAfterError;
    }
    const char* printerPath = std::getenv("KESTORA_PRINTER");
    kestora::FilePrinterDevice printer(printerPath != nullptr && *printerPath != '\0' ? printerPath : "LPT1");
    printer.refuse(terminal->identity());
    auto runtime = std::make_unique<kestora::Runtime>(*terminal, printer);
    int status = runtime->run(kestora::kestoraProgram());
    terminal->restore();
    const kestora::RuntimeError& last = runtime->lastError();
    if (status == kestora::ExitAfterError && last.number() != 0) {
        std::fprintf(stderr, "%s\n", kestora::exitLine(last, printer.failure()).c_str());
    } else if (status == kestora::ExitAfterError) {
        std::fprintf(stderr, "kestora: the terminal went away\n");
    } else if (status == kestora::ExitNoMemory) {
        std::fprintf(stderr, "kestora: not enough memory\n");
    }
    return status;
}
