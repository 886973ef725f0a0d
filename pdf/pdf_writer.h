#pragma once
// Printed sheets drawn as a PDF: Courier 12 pt at 10 characters an inch and 6 lines an inch,
// the printer's 80 columns centred on the sheet, each struck character drawn where it was
// struck, so an overprinted place carries both characters as the paper did.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/printer_paper.h"

namespace kestora {

struct PaperSize {
    std::string_view name;
    float width;   // points
    float height;  // points
};

// The sheet sizes by the names --paper takes; nullopt for a name it does not know.
std::optional<PaperSize> paperNamed(std::string_view name);
const PaperSize& defaultPaper();
// The lines at 6 an inch that fit on a sheet: a longer page goes on over the next one.
std::size_t linesPerSheet(const PaperSize& paper);

struct PdfResult {
    bool ok = false;
    std::string bytes;                // the PDF file
    std::string error;                // why not, when !ok
    std::size_t beyondRightEdge = 0;  // characters struck right of the last column, not drawn
};

PdfResult writePdf(const std::vector<PrintedSheet>& sheets, const PaperSize& paper);

}  // namespace kestora
