/*
 * Runs the PDF command from its arguments to an exit status. The input is opened and the output
 * planned before anything is read; then pieces of the stream go to PrinterPaper, which hands each
 * sheet to PdfDocument, which hands its bytes to PdfOutput. Only a document that has finished
 * without failure is committed. Failures are reported in one line on standard error, and warnings
 * about undrawn characters wait until the outcome is known.
 */
#include "pdf/pdf_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "pdf/paper_size.h"
#include "pdf/pdf_output.h"
#include "pdf/pdf_writer.h"
#include "pdf/printer_paper.h"
#include "pdf/temporary_file.h"
#include "runtime/exit_status.h"
#include "runtime/visible_text.h"

namespace kestora {

namespace {

constexpr std::string_view StandardStream = "-";
constexpr std::string_view PaperOption = "--paper";
constexpr std::string_view EndOfOptions = "--";
constexpr std::string_view SeeHelp = "; see 'kestora --help'";
// The printer stream is read in pieces of this size and laid on paper as it comes.
constexpr std::size_t ReadPiece = 65536;

struct Request {
    std::string in;
    std::string out;
    std::optional<PaperSize> paper;  // the system's when not given
};

void say(const std::string& line) { std::fprintf(stderr, "kestora: %s\n", line.c_str()); }

std::string shown(const std::string& path, std::string_view standardName)
{
    return path == StandardStream ? std::string(standardName) : visibleText(path);
}

std::string shownIn(const Request& request) { return shown(request.in, "standard input"); }
std::string shownOut(const Request& request) { return shown(request.out, "standard output"); }

// Returns false so that a parser can report and give up in one return statement.
bool misuse(const std::string& line)
{
    say(line + std::string(SeeHelp));
    return false;
}

// A repeated --paper replaces the earlier one, so the last one given counts.
bool takePaper(std::string_view name, Request& request)
{
    request.paper = paperNamed(name);
    if (request.paper) return true;
    return misuse("unknown paper '" + visibleText(name) + "' (known: " + knownPaperNames() + ")");
}

// Options and operands may be mixed until "--", after which every argument is an operand. For "--
// -a out", the first argument clears options, so "-a" becomes the input and "out" the output. A
// lone "-" is an operand even before "--".
bool parse(std::span<char* const> args, Request& request)
{
    int operands = 0;
    bool options = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (options && arg == EndOfOptions) {
            options = false;
        } else if (options && arg == PaperOption) {
            if (i + 1 == args.size()) return misuse("--paper needs a paper name");
            // The name is taken whatever it looks like, and ++i keeps the loop from reading it
            // again as an operand.
            if (!takePaper(args[++i], request)) return false;
        } else if (options && arg.starts_with(std::string(PaperOption) + "=")) {
            // For "--paper=a4" the name starts at 7 + 1 = 8, just past the equals sign, which
            // leaves "a4".
            if (!takePaper(arg.substr(PaperOption.size() + 1), request)) return false;
        } else if (options && arg.starts_with("-") && arg != StandardStream) {
            return misuse("unknown option '" + visibleText(arg) + "' for --pdf");
        } else if (operands == 2) {
            return misuse("--pdf takes one input and one output");
        } else {
            (operands++ == 0 ? request.in : request.out) = arg;
        }
    }
    if (operands < 2) return misuse("--pdf needs an input and an output");
    return true;
}

// The printer stream, open; -1 after its line when it cannot be opened.
int openInput(const Request& request)
{
    if (request.in == StandardStream) return STDIN_FILENO;
    int fd = ::open(request.in.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) say("cannot read " + shownIn(request) + ": " + std::strerror(errno));
    return fd;
}

// A shortage of memory so deep that not even the exception that reports it can be made ends
// the command here; anything else that ends it unexpectedly is a fault of the program itself.
[[noreturn]] void noRoomForAnException()
{
    // A current exception means that one was made but not caught, which is no shortage of memory.
    // Without one, terminate was reached because the exception itself found no room.
    if (std::current_exception() != nullptr) std::abort();
    // _exit runs no destructors, so the temporary file has to be removed by hand. The message goes
    // out by write from a constant, which needs no memory.
    temporary_file::remove();
    constexpr std::string_view line = "kestora: not enough memory\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line.data(), line.size());
    ::_exit(ExitNoMemory);
}

// What the stream held that is not on the pages, once they are made: a run that fails says
// only why it failed.
void warnOfWhatWasNotDrawn(const PrinterPaper& paper, const Request& request)
{
    if (paper.ignoredBytes() > 0)
        say(std::to_string(paper.ignoredBytes()) + " bytes in " + shownIn(request) +
            " are not text, blank, CR, LF, BS or FF and were ignored");
    if (paper.beyondRightEdge() > 0)
        say(std::to_string(paper.beyondRightEdge()) + " characters in " + shownIn(request) +
            " lie right of column 80 and were not drawn");
}

// The printer stream's descriptor, closed however the command ends.
struct Input {
    int fd;
    ~Input()
    {
        // Leaves standard input open, and skips the -1 of a failed open.
        if (fd > STDIN_FILENO) ::close(fd);
    }
};

int convert(const Request& request)
{
    const Input input{openInput(request)};
    const int in = input.fd;
    if (in < 0) return ExitAfterError;
    struct stat inputFile {};
    ::fstat(in, &inputFile);
    std::string why;
    // Planned before the first read, so an output that cannot be written is refused without
    // consuming the stream. An empty reason means the output is the input's own file, which
    // planOutput tells by comparing with inputFile.
    std::optional<OutputPlan> plan = planOutput(request.out, inputFile, why);
    if (!plan) {
        if (why.empty()) why = "it is the same file as the input " + shownIn(request);
        say("cannot write " + shownOut(request) + ": " + why);
        return ExitAfterError;
    }

    std::string unknownPaper;
    const PaperSize sheet = request.paper ? *request.paper : systemPaper(unknownPaper);
    if (!unknownPaper.empty())
        say("the system's paper '" + visibleText(unknownPaper) + "' is not known; " + sheet.name + " is used");

    // The lambdas below hold references to output and document, so the three must be declared in
    // this order: each is then destroyed before the one it writes to.
    PdfOutput output(std::move(*plan));
    PdfDocument document(sheet, [&](std::string_view bytes) { return output.write(bytes); });
    PrinterPaper paper(FormLines, FormColumns, [&](const PrintedSheet& printed) { document.addSheet(printed); });
    std::string piece(ReadPiece, '\0');
    int readFailure = 0;
    for (;;) {
        ssize_t n = ::read(in, piece.data(), piece.size());
        if (n == 0) break;
        if (n < 0) {
            // A signal interrupted the read before any byte came, so it is simply tried again.
            if (errno == EINTR) continue;
            readFailure = errno;
            break;
        }
        // Only the n bytes just read are passed on, and the view lasts only until the next read
        // overwrites piece.
        paper.feed(std::string_view(piece.data(), static_cast<std::size_t>(n)));
        // A document that has failed takes no more: the rest of the stream is not read.
        if (document.failed()) break;
    }
    // Returning without commit leaves the cleanup to output's destructor, which removes a
    // temporary file, so a file due to be replaced keeps its old contents.
    if (readFailure != 0) {
        say("cannot read " + shownIn(request) + ": " + std::strerror(readFailure));
        return ExitAfterError;
    }
    // Comes before the sheets are counted and before the document is finished, since any sheet
    // handed over here must still be added. The document can fail in this step too, so its state
    // is asked again below.
    if (!document.failed()) paper.finish();
    // With no sheet the document has sent no bytes, so the output was never opened and an existing
    // file is untouched. The warnings come first here because they may explain the empty result.
    if (paper.sheetsPrinted() == 0 && !document.failed()) {
        warnOfWhatWasNotDrawn(paper, request);
        say("no printed pages in " + shownIn(request));
        return ExitAfterError;
    }
    if (!document.failed()) document.finish();
    // Asked before the general failure: a shortage of memory also sets failed(), but it has its
    // own exit status and leaves no reason in output.error().
    if (document.noMemory()) {
        say("not enough memory");
        return ExitNoMemory;
    }
    // The order matters: commit is not reached for a failed document, so a partial PDF never
    // replaces the target.
    if (document.failed() || !output.commit()) {
        say("cannot write " + shownOut(request) + ": " + output.error());
        return ExitAfterError;
    }
    warnOfWhatWasNotDrawn(paper, request);
    return ExitNormal;
}

}  // namespace

int runPdfCommand(std::span<char* const> args)
{
    temporary_file::guardAgainstSignals();
    // Set before any work, as a failure to make an exception goes straight to terminate and not to
    // the catch below.
    std::set_terminate(noRoomForAnException);
    try {
        Request request;
        if (!parse(args, request)) return ExitBadUsage;
        return convert(request);
    } catch (const std::bad_alloc&) {
        temporary_file::remove();
        // Written as a constant and not through say, whose std::string could need memory again.
        std::fputs("kestora: not enough memory\n", stderr);
        return ExitNoMemory;
    }
}

}  // namespace kestora
