#pragma once
// The command line and the run that the converters share (`kestora --pdf [--paper NAME] [--]
// IN OUT` and its siblings): IN ("-" for standard input) read as a printer stream, OUT ("-" for
// standard output) written as the user means it (output/output_file.h), or in its place files
// of the converter's naming, by the same rules. A converter gives its
// own options and a producer that turns the stream into bytes; everything about where and how
// the bytes land is done here, and so are the exit statuses: 0 when OUT is written, 1 when it
// cannot be (one line on standard error says why), 2 when memory runs out, 64 for a command
// line that is not taken (nothing opened or made then). `--help` is the program's own, found
// among the arguments before they reach the converter.
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "output/output_file.h"

namespace kestora {

// An option of one converter that takes a value: "--paper NAME" or "--paper=NAME".
struct ConverterOption {
    std::string_view name;       // "--paper"
    std::string_view valueName;  // "a paper name", for "--paper needs a paper name"
    // Takes the value; false after its line (by `refuseUsage`) when the value is not one.
    std::function<bool(std::string_view value)> take;
};

struct Converter {
    std::string_view option;  // "--pdf", as the command's messages name it
    std::span<const ConverterOption> options;
    OutputKind kind;
    bool outMayBeLeftOut = false;  // OUT absent is standard output
};

// How a producer's work ended.
enum class Produced {
    Complete,      // all is written: OUT is put in place (or its write failure told)
    OutputFailed,  // OUT did not take the bytes: its reason is told
    NoMemory,      // "not enough memory", status 2
    AlreadyTold,   // the producer said its own line (IN unreadable, nothing to convert): status 1
};

// What a producer is handed: IN to read, OUT to write, and the command's lines.
class Conversion {
public:
    // IN read in pieces as they come, each handed to `take`, which returns false to stop
    // reading (its output has failed). False, after its line, when IN cannot be read.
    bool readInput(const std::function<bool(std::string_view piece)>& take);
    // OUT: bytes written here land where the user means them once the producer is done.
    ByteSink& out() { return out_; }
    // IN and OUT as given on the command line ("-" for standard input and output).
    const std::string& inPath() const { return inPath_; }
    const std::string& outPath() const { return outPath_; }
    // IN and OUT as the command's lines name them ("standard input", "standard output").
    const std::string& inName() const { return inName_; }
    const std::string& outName() const { return outName_; }
    // A line on standard error now ("kestora: " before it).
    static void say(const std::string& line);
    // A line said only once OUT is written: what the output leaves out, which a run that
    // fails does not mention.
    void warnAfterwards(std::string line) { warnings_.push_back(std::move(line)); }
    // An output written in place of OUT, to a file named `path` (schedule-2.csv beside
    // schedule.csv, one table of several): planned by OUT's rules against IN, its bytes written
    // by `produce` into the sink it is handed, and put in place as soon as that returns
    // Complete, before the next one is begun (one temporary file at a time). A producer that
    // writes outputs of its own leaves OUT unwritten, and the run then leaves OUT as it was.
    // Complete once in place; AlreadyTold after the line "cannot write PATH: why" when it cannot
    // be; otherwise what `produce` returned, with nothing put in place.
    Produced writeElsewhere(const std::string& path, const std::function<Produced(ByteSink&)>& produce);

    Conversion(int in, const struct stat& inFile, OutputFile& out, const OutputKind& kind, std::string inPath,
               std::string outPath, std::string inName, std::string outName)
        : in_(in), inFile_(inFile), out_(out), kind_(kind), inPath_(std::move(inPath)), outPath_(std::move(outPath)),
          inName_(std::move(inName)), outName_(std::move(outName))
    {}
    const std::vector<std::string>& warnings() const { return warnings_; }
    // Whether the producer wrote outputs of its own in place of OUT.
    bool wroteElsewhere() const { return wroteElsewhere_; }

private:
    int in_;
    const struct stat& inFile_;
    OutputFile& out_;
    OutputKind kind_;
    std::string inPath_;
    std::string outPath_;
    std::string inName_;
    std::string outName_;
    std::vector<std::string> warnings_;
    bool wroteElsewhere_ = false;
};

using Producer = std::function<Produced(Conversion&)>;

// The line of a command line that is not taken, with the pointer to the help; always false.
bool refuseUsage(const std::string& line);

// args: what follows the converter's option on the command line. The exit status.
int runConversion(std::span<char* const> args, const Converter& converter, const Producer& produce);

// The same for IN and OUT already known (OUT "-" for standard output).
int convert(const std::string& in, const std::string& out, const Converter& converter, const Producer& produce);

}  // namespace kestora
