// KESTORA on the real terminal: the printer device named by KESTORA_PRINTER (the file or device
// "LPT1" in the current directory by default), the whole program run at call level 0, and its
// exit status; or, with --pdf, the printer stream turned into a PDF instead. The arguments are
// read before anything is opened, so that asking for help or mistyping an option never takes
// over the terminal or creates the printer file.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>

#include <unistd.h>

#include "app/modules.h"
#include "export/export_command.h"
#include "pdf/pdf_command.h"
#include "platform/page_memory.h"
#include "platform/terminal_signals.h"
#include "platform/terminfo_terminal.h"
#include "runtime/exit_line.h"
#include "runtime/exit_status.h"
#include "runtime/printer_device.h"
#include "runtime/runtime.h"
#include "runtime/visible_text.h"

namespace {

constexpr const char* VersionText = KESTORA_VERSION;

// What the program is asked to do. Running the calculator is what no argument means; an
// argument that is not understood refuses the whole command line.
enum class Command { Run, Help, Version, Pdf, Csv, Xlsx, Refused };

struct Option {
    std::string_view longName;
    std::string_view shortName;
    Command command;
    // The arguments after it are the command's own (its operands and options), not the program's.
    bool takesTheRest;
};

// Every argument the program understands is one row; the first command given is the one done.
constexpr Option Options[] = {
    {"--help", "-h", Command::Help, false},         {"--version", "-V", Command::Version, false},
    {kestora::PdfOption, "", Command::Pdf, true},   {kestora::CsvOption, "", Command::Csv, true},
    {kestora::XlsxOption, "", Command::Xlsx, true},
};

constexpr const char* UsageFirstLine = "Usage: kestora [--help | --version]\n";
// After the commands' own usage lines.
constexpr const char* Usage =
    "\n"
    "KESTORA is a menu-driven financial calculator for an 80 x 25 text screen:\n"
    "a savings projection, a loan payment and a loan amortization schedule, shown\n"
    "on the screen and, on request, printed.\n"
    "\n"
    "Options:\n"
    "  -h, --help       show this help and exit\n"
    "  -V, --version    show the version and exit\n"
    "  --pdf IN OUT     turn a printer file IN into a PDF OUT (- for standard input\n"
    "                   or output), without the screen; see PDF below\n"
    "  --csv IN [OUT]   the figures of the reports printed into IN as CSV tables\n"
    "  --xlsx IN OUT    ... or as a workbook with charts; see CSV AND XLSX below\n"
    "\n"
    "Keys: the digit of a menu choice (0, Enter or Esc leaves); in a form, Enter or\n"
    "Down to the next field, Up to the previous one, Esc or Ctrl-Q to abandon it;\n"
    "Ctrl-P while a screen is drawn echoes the prompts to the printer. The terminal\n"
    "needs 80 columns and 25 rows (an xterm-compatible one is asked for them); while\n"
    "it is smaller, Ctrl-C quits.\n"
    "\n"
    "Environment:\n"
    "  KESTORA_PRINTER  the printer: a file, device or named pipe (default: LPT1 in\n"
    "                   the current directory)\n"
    "  KESTORA_SCREEN   comma-separated words: corner keeps the screen at the top\n"
    "                   left of a larger terminal (default: its middle); noresize\n"
    "                   never asks a smaller terminal to grow to 25 rows; bright\n"
    "                   draws blue and the other dark colours as their bright ones\n"
    "  ESCDELAY         milliseconds after which Esc alone counts (default 25)\n"
    "  NO_COLOR         when set and not empty, no colours\n"
    "\n"
    "Exit status: 0 normal end; 1 after an error, or when the terminal cannot be\n"
    "used; 2 not enough memory; 64 a bad argument; 128+N after signal N.\n";

// Whether a command's own arguments from `first` ask for help: anywhere before a "--", after
// which every argument is an operand.
bool asksForHelp(int argc, char** argv, int first)
{
    for (int i = first; i < argc && std::string_view(argv[i]) != "--"; ++i)
        if (std::string_view(argv[i]) == Options[0].longName || std::string_view(argv[i]) == Options[0].shortName)
            return true;
    return false;
}

// The command the arguments ask for; `refused` names the first argument that is not understood,
// `rest` is where a command's own arguments begin.
Command readArguments(int argc, char** argv, std::string_view& refused, int& rest)
{
    Command chosen = Command::Run;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        const Option* found = nullptr;
        for (const Option& option : Options)
            if (argument == option.longName || (!option.shortName.empty() && argument == option.shortName))
                found = &option;
        if (found == nullptr) {
            refused = argument;
            return Command::Refused;
        }
        if (chosen == Command::Run) {
            chosen = found->command;
            rest = i + 1;
        }
        if (found->takesTheRest) return asksForHelp(argc, argv, i + 1) ? Command::Help : chosen;
    }
    return chosen;
}

int written(std::FILE* stream)
{
    if (std::fflush(stream) == 0 && !std::ferror(stream)) return kestora::ExitNormal;
    std::fputs("kestora: cannot write the output\n", stderr);
    return kestora::ExitAfterError;
}

// With memory this short, the C++ runtime cannot even make the exception that reports it and
// ends the program through here, with no exception in flight: the terminal is given back and
// the end is told as any other shortage of memory.
[[noreturn]] void noRoomForAnException()
{
    if (std::current_exception() != nullptr) std::abort();  // a fault of the program itself
    kestora::terminal_signals::restoreAtOnce();
    constexpr std::string_view line = "kestora: not enough memory\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line.data(), line.size());
    ::_exit(kestora::ExitNoMemory);
}

int runCalculator()
{
    std::set_terminate(noRoomForAnException);
    std::unique_ptr<kestora::TerminfoTerminal> terminal;
    try {
        std::string error;
        terminal = kestora::TerminfoTerminal::open(error);
        if (!terminal) {
            std::fprintf(stderr, "kestora: %s\n", error.c_str());
            return kestora::ExitAfterError;
        }
        const char* printerPath = std::getenv("KESTORA_PRINTER");
        kestora::FilePrinterDevice printer(printerPath != nullptr && *printerPath != '\0' ? printerPath : "LPT1");
        printer.refuse(terminal->identity());
        kestora::PageWorkingMemory memory;
        auto runtime = std::make_unique<kestora::Runtime>(*terminal, printer, &memory);
        int status = runtime->run(kestora::kestoraProgram());
        terminal->restore();
        const kestora::RuntimeError& last = runtime->lastError();
        if (status == kestora::ExitAfterError && last.number() != 0) {
            std::fprintf(stderr, "%s\n", kestora::exitLine(last, printer.failure()).c_str());
        } else if (status == kestora::ExitAfterError) {
            std::fprintf(stderr, "kestora: %s\n", terminal->endReason().c_str());
        } else if (status == kestora::ExitNoMemory) {
            std::fputs("kestora: not enough memory\n", stderr);
        } else if (status == kestora::ExitNormal && printer.bytesTaken() > 0) {
            // The printout is the run's result: the user is told where it went.
            std::fprintf(stderr, "kestora: %s\n", printer.printedAccount().c_str());
        }
        return status;
    } catch (const std::bad_alloc&) {
        // Memory ran out before the program's fixed areas were all in place (the terminal's
        // description, the locale, the screen): the same end as without working memory. An
        // open() cut short returns no terminal: the half-opened one gave it back as it went.
        if (terminal) terminal->restore();
        std::fputs("kestora: not enough memory\n", stderr);
        return kestora::ExitNoMemory;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::string_view refused;
    int rest = argc;
    const Command chosen = readArguments(argc, argv, refused, rest);
    switch (chosen) {
    case Command::Help:
        std::fputs(UsageFirstLine, stdout);
        std::printf("       %s\n", kestora::PdfUsage);
        std::printf("       %s\n", kestora::CsvUsage);
        std::printf("       %s\n", kestora::XlsxUsage);
        std::fputs(Usage, stdout);
        std::fputs(kestora::PdfHelp, stdout);
        std::fputs(kestora::ExportHelp, stdout);
        return written(stdout);
    case Command::Version: std::printf("kestora %s\n", VersionText); return written(stdout);
    case Command::Pdf:
        return kestora::runPdfCommand(std::span<char* const>(argv + rest, static_cast<std::size_t>(argc - rest)));
    case Command::Csv:
    case Command::Xlsx:
        return kestora::runExportCommand(chosen == Command::Csv ? kestora::ExportFormat::Csv
                                                                : kestora::ExportFormat::Xlsx,
                                         std::span<char* const>(argv + rest, static_cast<std::size_t>(argc - rest)));
    case Command::Refused:
        std::fprintf(stderr, "kestora: unknown argument %s; see 'kestora --help'\n",
                     kestora::quotedText(refused, '\'').c_str());
        return kestora::ExitBadUsage;
    case Command::Run: break;
    }
    return runCalculator();
}
