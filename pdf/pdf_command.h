#pragma once
// `kestora --pdf [--paper NAME] [--] IN OUT`: a printer stream (IN, "-" for standard input)
// turned into a PDF (OUT, "-" for standard output), without the full-screen program.
#include <span>

namespace kestora {

// The option that selects the command, as the program's first argument.
inline constexpr const char* PdfOption = "--pdf";
// The command's line in the program's usage text.
inline constexpr const char* PdfUsage = "kestora --pdf [--paper NAME] [--] IN OUT";

// args: what follows --pdf on the command line. Returns the exit status: 0 when the PDF is
// written, 1 when it cannot be (one line on standard error says why), 2 when memory runs out,
// 64 for a command line it does not take.
int runPdfCommand(std::span<char* const> args);

}  // namespace kestora
