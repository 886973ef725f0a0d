// The line on standard error after a runtime error.
#include "runtime/exit_line.h"

#include <gtest/gtest.h>

namespace kestora {
namespace {

// The number is padded to three digits, so 5 reads 005. For 22 and 26 the printer's own failure
// text replaces the detail, and when that text is empty the detail stands. Error 5 keeps its
// detail although a printer failure is given as well. With an empty detail the line ends after the
// number, without a colon.
TEST(ExitLine, PrinterErrorsSayWhatItReportedOthersTheirDetail)
{
    struct Case {
        int number;
        const char* detail;
        const char* printerFailure;
        const char* line;
    };
    const Case cases[] = {
        {22, "PRINTER FILE", "the named pipe \"/tmp/p\" has no reader (start the spooler first)",
         "kestora: error 022: the named pipe \"/tmp/p\" has no reader (start the spooler first)"},
        {26, "PRINTER FILE", "the printer \"/tmp/p\" stopped taking output after 1,234 bytes: Broken pipe",
         "kestora: error 026: the printer \"/tmp/p\" stopped taking output after 1,234 bytes: Broken pipe"},
        {26, "PRINTER FILE", "", "kestora: error 026: PRINTER FILE"},
        {5, "AMORT1", "the printer \"/tmp/p\" stopped taking output after 1 byte: Broken pipe",
         "kestora: error 005: AMORT1"},
        {63, "", "", "kestora: error 063"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(exitLine(RuntimeError(c.number, c.detail), c.printerFailure), c.line) << c.number;
}

}  // namespace
}  // namespace kestora
