#include "export/export_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "export/csv_tables.h"
#include "export/held_tables.h"
#include "export/report_reader.h"
#include "export/xlsx_workbook.h"
#include "output/conversion_command.h"
#include "output/output_file.h"
#include "output/temporary_file.h"
#include "runtime/exit_status.h"
#include "runtime/visible_text.h"

namespace kestora {

namespace {

constexpr std::string_view StandardStream = "-";
constexpr std::string_view ReportOption = "--report";
constexpr std::string_view EndOfOptions = "--";
constexpr std::size_t ReadPiece = 65536;

struct Request {
    ExportFormat format = ExportFormat::Csv;
    std::string in;
    std::string out = std::string(StandardStream);
    std::size_t only = 0;  // --report N, or 0 for every report
};

std::string_view optionOf(ExportFormat format) { return format == ExportFormat::Csv ? CsvOption : XlsxOption; }

void say(const std::string& line) { Conversion::say(line); }

std::string shown(const std::string& path, std::string_view standardName)
{
    return path == StandardStream ? std::string(standardName) : visibleText(path);
}

bool misuse(const std::string& line) { return refuseUsage(line); }

bool takeReport(std::string_view number, Request& request)
{
    std::size_t n = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), n);
    if (error == std::errc() && end == number.data() + number.size() && n > 0) {
        request.only = n;
        return true;
    }
    return misuse("--report takes a report's number from 1, not '" + visibleText(number) + "'");
}

bool parse(std::span<char* const> args, Request& request)
{
    const std::string option(optionOf(request.format));
    int operands = 0;
    bool options = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (options && arg == EndOfOptions) {
            options = false;
        } else if (options && arg == ReportOption) {
            if (i + 1 == args.size()) return misuse("--report needs a report's number");
            if (!takeReport(args[++i], request)) return false;
        } else if (options && arg.starts_with(std::string(ReportOption) + "=")) {
            if (!takeReport(arg.substr(ReportOption.size() + 1), request)) return false;
        } else if (options && arg.starts_with("-") && arg != StandardStream) {
            return misuse("unknown option '" + visibleText(arg) + "' for " + option);
        } else if (operands == 2) {
            return misuse(option + (request.format == ExportFormat::Csv ? " takes one input and at most one output"
                                                                        : " takes one input and one output"));
        } else {
            (operands++ == 0 ? request.in : request.out) = arg;
        }
    }
    if (operands == 0) return misuse(option + " needs an input");
    if (operands == 1 && request.format == ExportFormat::Xlsx) return misuse(option + " needs an input and an output");
    return true;
}

// The name of the Nth of several tables: OUT with "-N" before its extension.
std::string numbered(const std::string& out, std::size_t n)
{
    const std::string::size_type slash = out.rfind('/');
    const std::string::size_type nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string::size_type dot = out.rfind('.');
    if (dot == std::string::npos || dot <= nameStart) dot = out.size();
    return out.substr(0, dot) + "-" + std::to_string(n) + out.substr(dot);
}

[[noreturn]] void noRoomForAnException()
{
    if (std::current_exception() != nullptr) std::abort();
    temporary_file::remove();
    constexpr std::string_view line = "kestora: not enough memory\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line.data(), line.size());
    ::_exit(ExitNoMemory);
}

struct Input {
    int fd;
    ~Input()
    {
        if (fd > STDIN_FILENO) ::close(fd);
    }
};

// What OUT is, as a refusal names it and as a terminal may show it.
OutputKind kindOf(ExportFormat format)
{
    return format == ExportFormat::Csv ? OutputKind{"a CSV file", true} : OutputKind{"a workbook", false};
}

class Export {
public:
    explicit Export(const Request& request) : request_(request) {}
    int run();

private:
    std::string shownIn() const { return shown(request_.in, "standard input"); }
    std::string shownOut(const std::string& out) const { return shown(out, "standard output"); }
    bool planned(const std::string& out, std::optional<OutputPlan>& plan);
    int writeTables(HeldTables& held);
    int writeWorkbook(XlsxWorkbook& book);
    void warn(const ReportReader& reader) const;

    const Request& request_;
    struct stat input_ {};
};

bool Export::planned(const std::string& out, std::optional<OutputPlan>& plan)
{
    std::string why;
    plan = planOutput(out, kindOf(request_.format), input_, why);
    if (plan) return true;
    if (why.empty()) why = "it is the same file as the input " + shownIn();
    say("cannot write " + shownOut(out) + ": " + why);
    return false;
}

int Export::run()
{
    const Input input{request_.in == StandardStream ? STDIN_FILENO
                                                    : ::open(request_.in.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY)};
    if (input.fd < 0) {
        say("cannot read " + shownIn() + ": " + std::strerror(errno));
        return ExitAfterError;
    }
    ::fstat(input.fd, &input_);
    // OUT is checked before the stream is read, so that a directory or IN itself is refused
    // before anything is done.
    std::optional<OutputPlan> plan;
    if (!planned(request_.out, plan)) return ExitAfterError;

    HeldTables held(request_.only);
    CsvTables csv(held);
    XlsxWorkbook book(request_.only);
    ReportListener& listener = request_.format == ExportFormat::Csv ? static_cast<ReportListener&>(csv) : book;
    ReportReader reader(listener);
    std::string piece(ReadPiece, '\0');
    for (;;) {
        ssize_t n = ::read(input.fd, piece.data(), piece.size());
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            say("cannot read " + shownIn() + ": " + std::strerror(errno));
            return ExitAfterError;
        }
        reader.feed(std::string_view(piece.data(), static_cast<std::size_t>(n)));
        if (held.failed() || book.failed()) break;
    }
    reader.finish();
    if (reader.reports() == 0) {
        say("no report in " + shownIn() +
            (reader.unrecognisedLines() > 0
                 ? " (" + std::to_string(reader.unrecognisedLines()) + " printed lines, none of them a report's)"
                 : std::string(" (nothing printed)")));
        return ExitAfterError;
    }
    if (request_.only > reader.reports()) {
        say(shownIn() + " holds " + std::to_string(reader.reports()) +
            (reader.reports() == 1 ? " report" : " reports") + ": there is no report " + std::to_string(request_.only));
        return ExitAfterError;
    }
    int status = request_.format == ExportFormat::Csv ? writeTables(held) : writeWorkbook(book);
    if (status == ExitNormal) warn(reader);
    return status;
}

int Export::writeTables(HeldTables& held)
{
    if (held.failed()) {
        say("cannot hold the tables: " + held.error());
        return ExitAfterError;
    }
    const std::vector<HeldTables::Held>& tables = held.tables();
    const bool several = tables.size() > 1;
    if (several && request_.out == StandardStream) {
        say("standard output takes one table, and " + shownIn() + " holds " + std::to_string(tables.size()) +
            " reports: name a file, or take one with --report N");
        return ExitAfterError;
    }
    std::string written;
    for (const HeldTables::Held& table : tables) {
        const std::string out = several ? numbered(request_.out, table.number) : request_.out;
        std::optional<OutputPlan> plan;
        if (!planned(out, plan)) return ExitAfterError;
        OutputFile output(std::move(*plan));
        const bool copied = held.copy(table, [&](std::string_view bytes) { return output.write(bytes); });
        if (held.failed()) {
            say("cannot read back the tables: " + held.error());
            return ExitAfterError;
        }
        if (!copied || !output.commit()) {
            say("cannot write " + shownOut(out) + ": " + output.error());
            return ExitAfterError;
        }
        if (several)
            written +=
                (written.empty() ? "" : ", ") + visibleText(out) + " (" + std::string(kindName(table.kind)) + ")";
    }
    if (several) say(std::to_string(tables.size()) + " reports in " + shownIn() + ": " + written);
    return ExitNormal;
}

int Export::writeWorkbook(XlsxWorkbook& book)
{
    std::optional<OutputPlan> plan;
    if (!planned(request_.out, plan)) return ExitAfterError;
    OutputFile output(std::move(*plan));
    const int fd = book.finish();
    if (fd < 0 && book.noMemory()) {
        say("not enough memory");
        return ExitNoMemory;
    }
    if (fd < 0) {
        say("cannot make the workbook: " + book.error());
        return ExitAfterError;
    }
    char piece[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(fd, piece, sizeof piece);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            say("cannot read back the workbook: " + std::string(std::strerror(errno)));
            ::close(fd);
            return ExitAfterError;
        }
        if (n == 0) break;
        if (!(ok = output.write(std::string_view(piece, static_cast<std::size_t>(n))))) break;
    }
    ::close(fd);
    if (!ok || !output.commit()) {
        say("cannot write " + shownOut(request_.out) + ": " + output.error());
        return ExitAfterError;
    }
    return ExitNormal;
}

void Export::warn(const ReportReader& reader) const
{
    const std::size_t lines = reader.unrecognisedLines();
    if (lines > 0)
        say(std::to_string(lines) + (lines == 1 ? " printed line in " : " printed lines in ") + shownIn() +
            (lines == 1 ? " belongs to no report and was left out, the first on sheet "
                        : " belong to no report and were left out, the first on sheet ") +
            std::to_string(reader.firstUnrecognisedSheet()) + ", line " +
            std::to_string(reader.firstUnrecognisedLine()) + ": \"" + visibleText(reader.firstUnrecognised()) + "\"");
    if (reader.paper().ignoredBytes() > 0)
        say(std::to_string(reader.paper().ignoredBytes()) + " bytes in " + shownIn() +
            " are not text, blank, CR, LF, BS or FF and were ignored");
    if (reader.paper().beyondRightEdge() > 0)
        say(std::to_string(reader.paper().beyondRightEdge()) + " characters in " + shownIn() +
            " lie right of column 80 and were not read");
}

}  // namespace

int runExportCommand(ExportFormat format, std::span<char* const> args)
{
    temporary_file::guardAgainstSignals();
    std::set_terminate(noRoomForAnException);
    try {
        Request request;
        request.format = format;
        if (!parse(args, request)) return ExitBadUsage;
        return Export(request).run();
    } catch (const std::bad_alloc&) {
        temporary_file::remove();
        std::fputs("kestora: not enough memory\n", stderr);
        return ExitNoMemory;
    }
}

}  // namespace kestora
