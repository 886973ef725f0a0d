#include "pdf/pdf_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "pdf/pdf_writer.h"
#include "pdf/printer_paper.h"

namespace kestora {

namespace {

constexpr int Converted = 0;
constexpr int Failed = 1;
constexpr int BadCommandLine = 64;  // the status of any command line the program does not take
constexpr std::string_view StandardStream = "-";

struct Request {
    std::string in;
    std::string out;
    PaperSize paper = defaultPaper();
};

void say(const std::string& line) { std::fprintf(stderr, "kestora: %s\n", line.c_str()); }

std::string describe(const std::string& path, std::string_view standardName)
{
    return path == StandardStream ? std::string(standardName) : path;
}

std::optional<Request> parse(std::span<char* const> args)
{
    Request request;
    int positional = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::string_view paperName;
        if (arg == "--paper") {
            if (i + 1 == args.size()) {
                say("--paper needs letter or a4");
                return std::nullopt;
            }
            paperName = args[++i];
        } else if (arg.starts_with("--paper=")) {
            paperName = arg.substr(8);
        } else if (positional < 2 && (arg == StandardStream || !arg.starts_with("-"))) {
            (positional++ == 0 ? request.in : request.out) = arg;
            continue;
        } else {
            say(positional < 2 ? "unknown option " + std::string(arg) : "one input and one output only");
            return std::nullopt;
        }
        std::optional<PaperSize> paper = paperNamed(paperName);
        if (!paper) {
            say("unknown paper " + std::string(paperName) + " (letter or a4)");
            return std::nullopt;
        }
        request.paper = *paper;
    }
    if (positional < 2) {
        say("--pdf needs an input and an output");
        return std::nullopt;
    }
    return request;
}

// The whole of a file descriptor; false with errno set when reading fails.
bool readAll(int fd, std::string& into)
{
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        into.append(buffer, static_cast<std::size_t>(n));
    }
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool readInput(const std::string& path, std::string& stream)
{
    if (path == StandardStream) {
        if (readAll(STDIN_FILENO, stream)) return true;
    } else {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            bool ok = readAll(fd, stream);
            int readErrno = errno;
            ::close(fd);
            errno = readErrno;
            if (ok) return true;
        }
    }
    say("cannot read " + describe(path, "standard input") + ": " + std::strerror(errno));
    return false;
}

// The PDF goes to a temporary file beside OUT that is renamed to OUT once it is complete, so a
// failure part way leaves OUT as it was and nothing half written.
bool writeOutput(const std::string& path, std::string_view pdf)
{
    if (path == StandardStream) {
        if (writeAll(STDOUT_FILENO, pdf)) return true;
        say(std::string("cannot write standard output: ") + std::strerror(errno));
        return false;
    }
    std::string::size_type slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temporary = folder + "." + name + ".XXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        say("cannot write " + path + ": " + std::strerror(errno));
        return false;
    }
    // A new file gets the mode any new file of the user's gets, not mkstemp's private one.
    mode_t mask = ::umask(0);
    ::umask(mask);
    bool ok = ::fchmod(fd, 0666 & ~mask) == 0 && writeAll(fd, pdf);
    int failure = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        say("cannot write " + path + ": " + std::strerror(failure));
    }
    return ok;
}

}  // namespace

int runPdfCommand(std::span<char* const> args)
{
    std::optional<Request> request = parse(args);
    if (!request) {
        std::fprintf(stderr, "usage: %s\n", PdfUsage);
        return BadCommandLine;
    }

    std::string stream;
    if (!readInput(request->in, stream)) return Failed;
    PrinterPaper paper(linesPerSheet(request->paper));
    paper.feed(stream);
    const std::string inName = describe(request->in, "standard input");
    if (paper.ignoredBytes() > 0)
        say(std::to_string(paper.ignoredBytes()) + " bytes in " + inName +
            " are not text, blank, CR, LF, BS or FF and were ignored");
    if (paper.sheets().empty()) {
        say("no printed pages in " + inName);
        return Failed;
    }

    PdfResult pdf = writePdf(paper.sheets(), request->paper);
    if (!pdf.ok) {
        say("cannot write " + describe(request->out, "standard output") + ": " + pdf.error);
        return Failed;
    }
    if (pdf.beyondRightEdge > 0)
        say(std::to_string(pdf.beyondRightEdge) + " characters in " + inName +
            " lie right of column 80 and were not drawn");
    return writeOutput(request->out, pdf.bytes) ? Converted : Failed;
}

}  // namespace kestora
