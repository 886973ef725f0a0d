#pragma once
// `kestora --pdf [--paper NAME] [--] IN OUT`: a printer stream (IN, "-" for standard input)
// turned into a PDF (OUT, "-" for standard output), without the full-screen program.
#include <span>

namespace kestora {

// The option that selects the command, as the program's first argument.
inline constexpr const char* PdfOption = "--pdf";
// The command's line in the program's usage text.
inline constexpr const char* PdfUsage = "kestora --pdf [--paper NAME] [--] IN OUT";

// The command's paragraph at the end of the program's help.
inline constexpr const char* PdfHelp =
    "\n"
    "PDF: each printed sheet is a page of the system's paper (PAPERSIZE, then\n"
    "/etc/papersize, else letter) or of --paper NAME: letter, legal, a4, a5,\n"
    "executive, tabloid, ledger or another name libpaper knows, in any case. OUT\n"
    "is replaced whole once the PDF is complete, keeping its permissions; through\n"
    "a symbolic link the file it names is written; a device, named pipe or socket\n"
    "is written straight into; a file with other hard links, or in a folder you\n"
    "may not write, is written in place once the PDF is complete. OUT may not be\n"
    "IN, nor a terminal. -- ends the options, for a file name that begins with -.\n";

// args: what follows --pdf on the command line. Returns the exit status: 0 when the PDF is
// written, 1 when it cannot be (one line on standard error says why), 2 when memory runs out,
// 64 for a command line it does not take.
int runPdfCommand(std::span<char* const> args);

}  // namespace kestora
