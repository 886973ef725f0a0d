// KESTORA on the real terminal: the printer device named by KESTORA_PRINTER (the file or device
// "LPT1" in the current directory by default), the whole program run at call level 0, and its
// exit status; or, with --pdf first, the printer stream turned into a PDF instead.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "app/modules.h"
#include "pdf/pdf_command.h"
#include "platform/curses_terminal.h"
#include "runtime/exit_line.h"
#include "runtime/printer_device.h"
#include "runtime/runtime.h"

int main(int argc, char** argv)
{
    if (argc > 1 && std::string_view(argv[1]) == kestora::PdfOption)
        return kestora::runPdfCommand(std::span<char* const>(argv + 2, static_cast<std::size_t>(argc - 2)));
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
