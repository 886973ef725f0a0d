/*
 * Exports the reports of a printout as CSV tables or as one workbook. The command's options choose
 * the format and perhaps a single report; Export::run then feeds the input through a ReportReader
 * to the listener for that format, CsvTables filling HeldTables or XlsxWorkbook. The tables are
 * kept until the whole input is read, so that a printout without reports, or without the one asked
 * for, is refused before a table is written. Only then are they copied to the output, and the
 * Produced value returned tells the caller how that ended.
 */
#include "export/export_command.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "export/csv_tables.h"
#include "export/held_tables.h"
#include "export/report_reader.h"
#include "export/xlsx_workbook.h"
#include "output/conversion_command.h"
#include "runtime/visible_text.h"

namespace kestora {

namespace {

constexpr std::size_t ReadPiece = 65536;

void say(const std::string& line) { Conversion::say(line); }

// --report N: the one report kept, its number from 1 (0 for every report).
bool takeReport(std::string_view number, std::size_t& only)
{
    std::size_t n = 0;
    // from_chars takes neither a sign nor a leading blank, and the test of end refuses a number
    // with something after it, such as 12a. Zero is refused because it already has a meaning of
    // its own.
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), n);
    if (error == std::errc() && end == number.data() + number.size() && n > 0) {
        only = n;
        return true;
    }
    return refuseUsage("--report takes a report's number from 1, not '" + visibleText(number) + "'");
}

// The name of the Nth of several tables: OUT with "-N" before its extension.
std::string numbered(const std::string& out, std::size_t n)
{
    const std::string::size_type slash = out.rfind('/');
    const std::string::size_type nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string::size_type dot = out.rfind('.');
    // A dot counts only inside the file name and not as its first character. For report 2,
    // out/jan.csv has its name at 4 and its dot at 7 and gives out/jan-2.csv; a.b/jan has its dot
    // in the directory and gives a.b/jan-2; .csv gives .csv-2.
    if (dot == std::string::npos || dot <= nameStart) dot = out.size();
    return out.substr(0, dot) + "-" + std::to_string(n) + out.substr(dot);
}

class Export {
public:
    Export(ExportFormat format, std::size_t only, Conversion& conversion)
        : format_(format), only_(only), conversion_(conversion)
    {}
    Produced run();

private:
    const std::string& shownIn() const { return conversion_.inName(); }
    Produced writeTables(HeldTables& held);
    Produced writeTable(HeldTables& held, const HeldTables::Held& table, ByteSink& out);
    Produced writeWorkbook(XlsxWorkbook& book);
    void warn(const ReportReader& reader);

    ExportFormat format_;
    std::size_t only_;
    Conversion& conversion_;
};

Produced Export::run()
{
    HeldTables held(only_);
    CsvTables csv(held);
    XlsxWorkbook book(only_);
    // Both stores exist in either format, but only the chosen listener gets events, so the checks
    // while reading can ask both.
    ReportListener& listener = format_ == ExportFormat::Csv ? static_cast<ReportListener&>(csv) : book;
    ReportReader reader(listener);
    const bool read = conversion_.readInput([&](std::string_view piece) {
        reader.feed(piece);
        return !held.failed() && !book.failed();
    });
    if (!read) return Produced::AlreadyTold;
    reader.finish();
    if (reader.reports() == 0) {
        say("no report in " + shownIn() +
            (reader.unrecognisedLines() > 0
                 ? " (" + std::to_string(reader.unrecognisedLines()) + " printed lines, none of them a report's)"
                 : std::string(" (nothing printed)")));
        return Produced::AlreadyTold;
    }
    // A printout without reports has returned above, and only_ is 0 when no number was given, so
    // this stops only a number past the last, such as 5 in a printout of 3.
    if (only_ > reader.reports()) {
        say(shownIn() + " holds " + std::to_string(reader.reports()) +
            (reader.reports() == 1 ? " report" : " reports") + ": there is no report " + std::to_string(only_));
        return Produced::AlreadyTold;
    }
    warn(reader);
    return format_ == ExportFormat::Csv ? writeTables(held) : writeWorkbook(book);
}

Produced Export::writeTable(HeldTables& held, const HeldTables::Held& table, ByteSink& out)
{
    const bool copied = held.copy(table, [&](std::string_view bytes) { return out.write(bytes); });
    // copy can come back false because the held tables could not be read or because the output
    // refused the bytes. Asking held first tells the two apart: a read failure is told here, an
    // output failure is left to the caller.
    if (held.failed()) {
        say("cannot read back the tables: " + held.error());
        return Produced::AlreadyTold;
    }
    return copied ? Produced::Complete : Produced::OutputFailed;
}

Produced Export::writeTables(HeldTables& held)
{
    if (held.failed()) {
        say("cannot hold the tables: " + held.error());
        return Produced::AlreadyTold;
    }
    const std::vector<HeldTables::Held>& tables = held.tables();
    // A single table keeps the output name exactly as given; numbers are added only when there are
    // several.
    if (tables.size() == 1) return writeTable(held, tables.front(), conversion_.out());
    if (conversion_.outPath() == "-") {
        say("standard output takes one table, and " + shownIn() + " holds " + std::to_string(tables.size()) +
            " reports: name a file, or take one with --report N");
        return Produced::AlreadyTold;
    }
    std::string written;
    for (const HeldTables::Held& table : tables) {
        const std::string out = numbered(conversion_.outPath(), table.number);
        const Produced produced =
            conversion_.writeElsewhere(out, [&](ByteSink& sink) { return writeTable(held, table, sink); });
        // The first table that fails ends the loop: the ones after it are not attempted, and the
        // closing list of files is not said.
        if (produced != Produced::Complete) return produced;
        written += (written.empty() ? "" : ", ") + visibleText(out) + " (" + std::string(kindName(table.kind)) + ")";
    }
    say(std::to_string(tables.size()) + " reports in " + shownIn() + ": " + written);
    return Produced::Complete;
}

Produced Export::writeWorkbook(XlsxWorkbook& book)
{
    const int fd = book.finish();
    // Lack of memory has a result of its own, so it must be asked about before the general failure
    // below, which would tell it as an ordinary error.
    if (fd < 0 && book.noMemory()) return Produced::NoMemory;
    if (fd < 0) {
        say("cannot make the workbook: " + book.error());
        return Produced::AlreadyTold;
    }
    char piece[ReadPiece];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(fd, piece, sizeof piece);
        // A read interrupted by a signal has delivered nothing, so it is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            say("cannot read back the workbook: " + std::string(std::strerror(errno)));
            ::close(fd);
            return Produced::AlreadyTold;
        }
        if (n == 0) break;
        // The assignment is intended: ok turns false only when the output refuses a piece, while
        // the end of the workbook leaves it true. Both ways out of the loop reach the close below;
        // a new return inside it would have to close fd itself, as the read error does.
        if (!(ok = conversion_.out().write(std::string_view(piece, static_cast<std::size_t>(n))))) break;
    }
    ::close(fd);
    return ok ? Produced::Complete : Produced::OutputFailed;
}

// What the tables leave out, said once they are written.
void Export::warn(const ReportReader& reader)
{
    // The three warnings have separate counts, so one input can give none, one or several of them.
    const std::size_t lines = reader.unrecognisedLines();
    if (lines > 0)
        conversion_.warnAfterwards(
            std::to_string(lines) + (lines == 1 ? " printed line in " : " printed lines in ") + shownIn() +
            (lines == 1 ? " belongs to no report and was left out, the first on sheet "
                        : " belong to no report and were left out, the first on sheet ") +
            std::to_string(reader.firstUnrecognisedSheet()) + ", line " +
            std::to_string(reader.firstUnrecognisedLine()) + ": \"" + visibleText(reader.firstUnrecognised()) + "\"");
    if (reader.paper().ignoredBytes() > 0)
        conversion_.warnAfterwards(std::to_string(reader.paper().ignoredBytes()) + " bytes in " + shownIn() +
                                   " are not text, blank, CR, LF, BS or FF and were ignored");
    if (reader.paper().beyondRightEdge() > 0)
        conversion_.warnAfterwards(std::to_string(reader.paper().beyondRightEdge()) + " characters in " + shownIn() +
                                   " lie right of column 80 and were not read");
}

}  // namespace

int runExportCommand(ExportFormat format, std::span<char* const> args)
{
    // The option's callback writes this number and the later one passes it to Export. Both capture
    // it by reference, so it has to live here until runConversion returns; a copy taken by the
    // second would still be 0.
    std::size_t only = 0;
    const std::array<ConverterOption, 1> options{
        ConverterOption{"--report", "a report's number", [&](std::string_view n) { return takeReport(n, only); }}};
    const Converter converter = format == ExportFormat::Csv
                                    ? Converter{CsvOption, options, OutputKind{"a CSV file", true}, true}
                                    : Converter{XlsxOption, options, OutputKind{"a workbook", false}, false};
    return runConversion(args, converter,
                         [&](Conversion& conversion) { return Export(format, only, conversion).run(); });
}

}  // namespace kestora
