#include "pdf/pdf_command.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "output/conversion_command.h"
#include "pdf/paper_size.h"
#include "pdf/pdf_writer.h"
#include "pdf/printer_paper.h"
#include "runtime/grouped_count.h"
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
    const std::uint64_t ignored = paper.ignoredBytes();
    if (ignored > 0)
        lines.push_back(grouped(ignored) + (ignored == 1 ? " byte in " : " bytes in ") + conversion.inName() +
                        (ignored == 1 ? " is not text, blank, CR, LF, BS or FF and was ignored"
                                      : " are not text, blank, CR, LF, BS or FF and were ignored"));
    const std::uint64_t beyond = paper.beyondRightEdge();
    if (beyond > 0)
        lines.push_back(grouped(beyond) + (beyond == 1 ? " character in " : " characters in ") + conversion.inName() +
                        (beyond == 1 ? " lies right of column 80 and was not drawn"
                                     : " lie right of column 80 and were not drawn"));
    for (std::string& line : lines) {
        if (now) Conversion::say(line);
        else conversion.warnAfterwards(std::move(line));
    }
}

// The moment the PDF is made, as a PDF date in UTC: now, or the moment SOURCE_DATE_EPOCH gives
// in seconds, so that two runs over one stream make the same bytes (as reproducible builds of
// documents need). A value that is not a count of seconds up to the year 9999 is refused, as
// that convention asks, rather than silently replaced by now.
std::optional<std::string> creationDate()
{
    constexpr const char* Variable = "SOURCE_DATE_EPOCH";
    constexpr std::int64_t LastSecondOf9999 = 253402300799;
    std::int64_t seconds = static_cast<std::int64_t>(std::time(nullptr));
    const char* given = std::getenv(Variable);
    if (given != nullptr && *given != '\0') {
        const std::string_view text = given;
        const std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), seconds);
        if (read.ec != std::errc() || read.ptr != text.data() + text.size() || seconds < 0 ||
            seconds > LastSecondOf9999) {
            Conversion::say(std::string(Variable) + " is not a count of seconds since 1970: '" + visibleText(text) +
                            "'");
            return std::nullopt;
        }
    }
    const std::time_t moment = static_cast<std::time_t>(seconds);
    std::tm utc{};
    ::gmtime_r(&moment, &utc);
    char date[32];
    std::strftime(date, sizeof date, "D:%Y%m%d%H%M%SZ", &utc);
    return date;
}

// The title: IN's own name, without the folders it is in (which say more than the document
// should about where it was made).
std::string titleOf(const std::string& in)
{
    if (in == "-") return "standard input";
    std::string name = in;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    const std::string::size_type slash = name.rfind('/');
    return slash == std::string::npos || name.size() == 1 ? name : name.substr(slash + 1);
}

// givenPaper: the system's when not given.
Produced makePdf(Conversion& conversion, const std::optional<PaperSize>& givenPaper)
{
    std::optional<std::string> made = creationDate();
    if (!made) return Produced::AlreadyTold;

    std::string unknownPaper;
    const PaperSize sheet = givenPaper ? *givenPaper : systemPaper(unknownPaper);
    if (!unknownPaper.empty())
        Conversion::say("the system's paper '" + visibleText(unknownPaper) + "' is not known; " + sheet.name +
                        " is used");

    DocumentInfo info{titleOf(conversion.inPath()), std::string("KESTORA ") + KESTORA_VERSION, *made};
    PdfDocument document(
        sheet, [&](std::string_view bytes) { return conversion.out().write(bytes); }, std::move(info));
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
