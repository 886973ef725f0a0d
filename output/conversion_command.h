#pragma once
// The command line and the run that the converters share (`kestora --pdf [--paper NAME] [--]
// IN OUT` and its siblings): IN ("-" for standard input) read as a printer stream, OUT ("-" for
// standard output) written as the user means it (output/output_file.h). A converter gives its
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

// What a producer is handed: IN to read, OUT to write, and the command's lines.
class Conversion {
public:
    // IN read in pieces as they come, each handed to `take`, which returns false to stop
    // reading (its output has failed). False, after its line, when IN cannot be read.
    bool readInput(const std::function<bool(std::string_view piece)>& take);
    // OUT: bytes written here land where the user means them once the producer is done.
    ByteSink& out() { return out_; }
    // IN as given on the command line ("-" for standard input).
    const std::string& inPath() const { return inPath_; }
    // IN and OUT as the command's lines name them ("standard input", "standard output").
    const std::string& inName() const { return inName_; }
    const std::string& outName() const { return outName_; }
    // A line on standard error now ("kestora: " before it).
    static void say(const std::string& line);
    // A line said only once OUT is written: what the output leaves out, which a run that
    // fails does not mention.
    void warnAfterwards(std::string line) { warnings_.push_back(std::move(line)); }

    Conversion(int in, OutputFile& out, std::string inPath, std::string inName, std::string outName)
        : in_(in), out_(out), inPath_(std::move(inPath)), inName_(std::move(inName)), outName_(std::move(outName))
    {}
    const std::vector<std::string>& warnings() const { return warnings_; }

private:
    int in_;
    OutputFile& out_;
    std::string inPath_;
    std::string inName_;
    std::string outName_;
    std::vector<std::string> warnings_;
};

// How a producer's work ended.
enum class Produced {
    Complete,      // all is written: OUT is put in place (or its write failure told)
    OutputFailed,  // OUT did not take the bytes: its reason is told
    NoMemory,      // "not enough memory", status 2
    AlreadyTold,   // the producer said its own line (IN unreadable, nothing to convert): status 1
};

using Producer = std::function<Produced(Conversion&)>;

// The line of a command line that is not taken, with the pointer to the help; always false.
bool refuseUsage(const std::string& line);

// args: what follows the converter's option on the command line. The exit status.
int runConversion(std::span<char* const> args, const Converter& converter, const Producer& produce);

// The same for IN and OUT already known (OUT "-" for standard output).
int convert(const std::string& in, const std::string& out, const Converter& converter, const Producer& produce);

}  // namespace kestora
