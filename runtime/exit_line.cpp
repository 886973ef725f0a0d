/*
 * Formats the error number, then picks one explanation, so that printer text never accompanies an
 * error that is not the printer's.
 */
#include "runtime/exit_line.h"

#include <cstdio>

namespace kestora {

namespace {

bool isPrinterError(int number)
{
    return number == error::PrinterOpen || number == error::PrinterWrite || number == error::PrinterSeek;
}

}  // namespace

std::string exitLine(const RuntimeError& error, std::string_view printerFailure)
{
    char number[16];
    std::snprintf(number, sizeof number, "%03d", error.number());
    std::string line = "kestora: error ";
    line += number;
    std::string_view said = isPrinterError(error.number()) && !printerFailure.empty() ? printerFailure : error.detail();
    // With neither text present the line ends at the number, as in "kestora: error 007", without a
    // colon.
    if (!said.empty()) {
        line += ": ";
        line += said;
    }
    return line;
}

}  // namespace kestora
