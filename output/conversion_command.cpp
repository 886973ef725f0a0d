/*
 * Runs one conversion from command line to exit status. An argument list is first parsed into two
 * paths, with values handed to the converter's options as they are met; paths already known skip
 * that step. The input is opened and the output planned against it before the producer runs, and
 * the output is committed only after the producer reports completion. Every run goes through one
 * guard, which sets up temporary file cleanup and a process-wide terminate handler before anything
 * is opened, so that running out of memory still ends in an exit status.
 */
#include "output/conversion_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <optional>

#include "output/temporary_file.h"
#include "runtime/exit_status.h"
#include "runtime/visible_text.h"

namespace kestora {

namespace {

constexpr std::string_view StandardStream = "-";
constexpr std::string_view EndOfOptions = "--";
constexpr std::string_view SeeHelp = "; see 'kestora --help'";
// Also passed to fputs through data(), so it must stay a view of a whole literal, whose
// terminating zero ends the text.
constexpr std::string_view NoMemoryLine = "kestora: not enough memory\n";
// IN is read in pieces of this size and handed on as it comes.
constexpr std::size_t ReadPiece = 65536;

std::string shown(const std::string& path, std::string_view standardName)
{
    return path == StandardStream ? std::string(standardName) : visibleText(path);
}

struct Paths {
    std::string in;
    std::string out;
};

bool takeOption(const ConverterOption& option, std::string_view value) { return option.take(value); }

// The misuse line, from its parts.
template <typename... Parts>
bool refuseWith(const Parts&... parts)
{
    std::string line;
    (line.append(std::string_view(parts)), ...);
    return refuseUsage(line);
}

// Options and operands may be mixed in any order. False means a line has already been said, so the
// caller only returns the status.
bool parse(std::span<char* const> args, const Converter& converter, Paths& paths)
{
    int operands = 0;
    bool options = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Only the first "--" is dropped; a second one is an operand, as is any later argument
        // that begins with a dash.
        if (options && arg == EndOfOptions) {
            options = false;
            continue;
        }
        if (options && arg.starts_with("-") && arg != StandardStream) {
            bool known = false;
            for (const ConverterOption& option : converter.options) {
                if (arg == option.name) {
                    // The next argument is the value whatever it looks like, even "--" or another
                    // option; the increment below keeps the loop from reading it again.
                    if (i + 1 == args.size()) return refuseWith(option.name, " needs ", option.valueName);
                    if (!takeOption(option, args[++i])) return false;
                    known = true;
                } else if (arg.starts_with(option.name) && arg.size() > option.name.size() &&
                           arg[option.name.size()] == '=') {
                    // For "--paper=A4" the name is 7 characters long, '=' is at index 7 and the
                    // value starts at 8. "--paper=" hands on an empty value, and "--paperA4" does
                    // not match at all.
                    if (!takeOption(option, arg.substr(option.name.size() + 1))) return false;
                    known = true;
                }
                if (known) break;
            }
            if (!known) return refuseWith("unknown option '", visibleText(arg), "' for ", converter.option);
            continue;
        }
        if (operands == 2)
            return refuseWith(converter.option, converter.outMayBeLeftOut ? " takes one input and at most one output"
                                                                          : " takes one input and one output");
        (operands++ == 0 ? paths.in : paths.out) = arg;
    }
    // Operands are counted rather than the paths tested for emptiness, so an empty argument still
    // counts as one.
    if (operands == 0 || (operands == 1 && !converter.outMayBeLeftOut))
        return refuseWith(converter.option,
                          converter.outMayBeLeftOut ? " needs an input" : " needs an input and an output");
    // Moved in whole: GCC 12 at -O3 warns falsely about a copy of a short text into a string.
    if (operands == 1) paths.out = std::string(StandardStream);
    return true;
}

// IN, open; -1 after its line when it cannot be opened.
int openInput(const std::string& in, const std::string& inName)
{
    if (in == StandardStream) return STDIN_FILENO;
    int fd = ::open(in.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) Conversion::say("cannot read " + inName + ": " + std::strerror(errno));
    return fd;
}

// IN's descriptor, closed however the command ends.
struct Input {
    int fd;
    ~Input()
    {
        // Leaves alone both standard input and the -1 of a failed open.
        if (fd > STDIN_FILENO) ::close(fd);
    }
};

// Where an output named `out` goes, planned against IN; nullopt after its line when it cannot
// be written. Every output is planned before its first byte, so a directory or IN itself is
// refused before anything is done.
std::optional<OutputPlan> planned(const std::string& out, const std::string& outName, const OutputKind& kind,
                                  const struct stat& input, const std::string& inName)
{
    std::string why;
    std::optional<OutputPlan> plan = planOutput(out, kind, input, why);
    if (plan) return plan;
    // planOutput gives no plan and an empty reason only when the output is the input itself.
    if (why.empty()) why = "it is the same file as the input " + inName;
    Conversion::say("cannot write " + outName + ": " + why);
    return std::nullopt;
}

int convertGuarded(const Paths& paths, const Converter& converter, const Producer& produce)
{
    const std::string inName = shown(paths.in, "standard input");
    const std::string outName = shown(paths.out, "standard output");
    const Input input{openInput(paths.in, inName)};
    if (input.fd < 0) return ExitAfterError;
    struct stat inputFile {};
    ::fstat(input.fd, &inputFile);
    std::optional<OutputPlan> plan = planned(paths.out, outName, converter.kind, inputFile, inName);
    if (!plan) return ExitAfterError;
    OutputFile output(std::move(*plan));
    // Conversion keeps references to inputFile and output, so both must be declared before it and
    // outlive it.
    Conversion conversion(input.fd, inputFile, output, converter.kind, paths.in, paths.out, inName, outName);
    switch (produce(conversion)) {
    case Produced::AlreadyTold: return ExitAfterError;
    case Produced::NoMemory: Conversion::say("not enough memory"); return ExitNoMemory;
    case Produced::OutputFailed: break;
    case Produced::Complete:
        // A producer that wrote its own outputs never opened this one, and commit() returns false
        // for an unopened file, so the check is skipped for it.
        if (!conversion.wroteElsewhere() && (output.failed() || !output.commit())) break;
        for (const std::string& line : conversion.warnings()) Conversion::say(line);
        return ExitNormal;
    }
    Conversion::say("cannot write " + outName + ": " + output.error());
    return ExitAfterError;
}

// A shortage of memory so deep that not even the exception that reports it can be made ends
// the command here; anything else that ends it unexpectedly is a fault of the program itself.
[[noreturn]] void noRoomForAnException()
{
    if (std::current_exception() != nullptr) std::abort();
    // _exit runs no destructors, so the temporary file has to be removed by hand here.
    temporary_file::remove();
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, NoMemoryLine.data(), NoMemoryLine.size());
    ::_exit(ExitNoMemory);
}

template <typename Run>
int guarded(const Run& run)
{
    temporary_file::guardAgainstSignals();
    std::set_terminate(noRoomForAnException);
    try {
        return run();
    } catch (const std::bad_alloc&) {
        // Unwinding has already run ~OutputFile, but that removes the file only once its
        // temporary_ flag is set; this call does not depend on the flag.
        temporary_file::remove();
        std::fputs(NoMemoryLine.data(), stderr);
        return ExitNoMemory;
    }
}

}  // namespace

void Conversion::say(const std::string& line) { std::fprintf(stderr, "kestora: %s\n", line.c_str()); }

// True also when `take` stopped the reading, so a producer must learn of a failed output from the
// output, not from this result.
bool Conversion::readInput(const std::function<bool(std::string_view piece)>& take)
{
    std::string piece(ReadPiece, '\0');
    for (;;) {
        // A read may return fewer bytes than asked for, and the next one overwrites the buffer: a
        // piece is valid only during its call to `take`.
        ssize_t n = ::read(in_, piece.data(), piece.size());
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            say("cannot read " + inName_ + ": " + std::strerror(errno));
            return false;
        }
        if (!take(std::string_view(piece.data(), static_cast<std::size_t>(n)))) return true;
    }
}

Produced Conversion::writeElsewhere(const std::string& path, const std::function<Produced(ByteSink&)>& produce)
{
    // Set before planning, so even a refused path marks the run as one that leaves OUT alone.
    wroteElsewhere_ = true;
    const std::string name = shown(path, "standard output");
    std::optional<OutputPlan> plan = planned(path, name, kind_, inFile_, inName_);
    if (!plan) return Produced::AlreadyTold;
    OutputFile output(std::move(*plan));
    const Produced produced = produce(output);
    // AlreadyTold and NoMemory go back unchanged; the local OutputFile is destroyed uncommitted,
    // which removes its temporary file.
    if (produced != Produced::Complete && produced != Produced::OutputFailed) return produced;
    if (produced == Produced::Complete && !output.failed() && output.commit()) return Produced::Complete;
    say("cannot write " + name + ": " + output.error());
    return Produced::AlreadyTold;
}

bool refuseUsage(const std::string& line)
{
    Conversion::say(line + std::string(SeeHelp));
    return false;
}

int runConversion(std::span<char* const> args, const Converter& converter, const Producer& produce)
{
    // Parsing is inside the guard too, since it builds strings and can run out of memory.
    return guarded([&] {
        Paths paths;
        if (!parse(args, converter, paths)) return ExitBadUsage;
        return convertGuarded(paths, converter, produce);
    });
}

int convert(const std::string& in, const std::string& out, const Converter& converter, const Producer& produce)
{
    return guarded([&] { return convertGuarded(Paths{in, out}, converter, produce); });
}

}  // namespace kestora
