#include "pdf/pdf_command.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/conversion_command.h"
#include "pdf/paper_size.h"
#include "pdf/pdf_writer.h"
#include "pdf/printer_paper.h"
#include "runtime/visible_text.h"

namespace kestora {

namespace {

bool takePaper(std::string_view name, std::optional<PaperSize>& paper)
{
    paper = paperNamed(name);
    if (paper) return true;
    return refuseUsage("unknown paper " + quotedText(name, '\'') + " (known: " + knownPaperNames() + ")");
}

// What the stream held that is not on the pages, once they are made: a run that fails says
// only why it failed.
void warnOfWhatWasNotDrawn(const PrinterPaper& paper, Conversion& conversion, bool now)
{
    std::vector<std::string> lines;
    if (paper.ignoredBytes() > 0)
        lines.push_back(std::to_string(paper.ignoredBytes()) + " bytes in " + conversion.inName() +
                        " are not text, blank, CR, LF, BS or FF and were ignored");
    if (paper.beyondRightEdge() > 0)
        lines.push_back(std::to_string(paper.beyondRightEdge()) + " characters in " + conversion.inName() +
                        " lie right of column 80 and were not drawn");
    for (std::string& line : lines) {
        if (now) Conversion::say(line);
        else conversion.warnAfterwards(std::move(line));
    }
}

// givenPaper: the system's when not given.
Produced makePdf(Conversion& conversion, const std::optional<PaperSize>& givenPaper)
{
    std::string unknownPaper;
    const PaperSize sheet = givenPaper ? *givenPaper : systemPaper(unknownPaper);
    if (!unknownPaper.empty())
        Conversion::say("the system's paper '" + visibleText(unknownPaper) + "' is not known; " + sheet.name +
                        " is used");

    PdfDocument document(sheet, [&](std::string_view bytes) { return conversion.out().write(bytes); });
    PrinterPaper paper(FormLines, FormColumns, [&](const PrintedSheet& printed) { document.addSheet(printed); });
    // A document that has failed takes no more: the rest of the stream is not read.
    const bool read = conversion.readInput([&](std::string_view piece) {
        paper.feed(piece);
        return !document.failed();
    });
    if (!read) return Produced::AlreadyTold;
    if (!document.failed()) paper.finish();
    if (paper.sheetsPrinted() == 0 && !document.failed()) {
        warnOfWhatWasNotDrawn(paper, conversion, true);
        Conversion::say("no printed pages in " + conversion.inName());
        return Produced::AlreadyTold;
    }
    if (!document.failed()) document.finish();
    if (document.noMemory()) return Produced::NoMemory;
    if (document.failed()) return Produced::OutputFailed;
    warnOfWhatWasNotDrawn(paper, conversion, false);
    return Produced::Complete;
}

}  // namespace

int runPdfCommand(std::span<char* const> args)
{
    std::optional<PaperSize> paper;
    const ConverterOption options[] = {
        {"--paper", "a paper name", [&](std::string_view name) { return takePaper(name, paper); }}};
    const Converter pdf{PdfOption, options, OutputKind{"a PDF", false}, false};
    return runConversion(args, pdf, [&](Conversion& conversion) { return makePdf(conversion, paper); });
}

}  // namespace kestora
