#pragma once
// Where a converter's output (the PDF of --pdf, the tables of the exports) goes, as the user
// means OUT:
//   - "-": standard output, unless it is a terminal and the output is not plain text;
//   - a regular file, new or existing, with no other hard link: a temporary file beside it
//     (nameless until then, where the file system allows), renamed over it once complete, so a failure leaves the old file as it was; an existing
//     file keeps its permission bits and, where the program may, its owner and group;
//   - a regular file with other hard links: written in place, so every link sees the new output,
//     once the whole output is ready in a file without a name and its room on the disk is
//     reserved, so that only a failure of the disk itself can leave it part written, and under
//     a lock on the file, so that of two writers at once the last one's output is the file's;
//     so too a file the user may write in a folder the user may not, or another user's file
//     in a sticky folder (such as /tmp), where the rename would be refused;
//   - a symbolic link: whatever it leads to, as above; the link stays, and a link to nothing
//     makes the file it names;
//   - a character or block device or a named pipe: written straight into, opened write-only
//     without being made or cut short, as standard output is (a terminal is refused as there,
//     once open, before anything is written); a socket: connected to and written into;
//     nothing is renamed over any of them;
//   - a directory, or the very file the printer stream is read from (by any path or link):
//     refused before anything is written.
#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kestora {

// What is written, as far as where it may go depends on it.
struct OutputKind {
    std::string_view shown = "a PDF";  // as a refusal names it
    bool terminalShowsIt = false;      // plain text, which a terminal shows as it is
};

struct OutputPlan {
    enum class Way { StandardOutput, Replace, InPlace, Straight, Socket };
    Way way = Way::StandardOutput;
    std::string target;  // the file written, past any symbolic links
    bool existed = false;
    struct stat was {};  // the target as it was, when it existed
    OutputKind kind;
};

// Where OUT (as given, "-" for standard output) goes; nullopt with `error` set to the reason
// (after "cannot write OUT: ") when it cannot be written, empty when OUT is the printer
// stream's own file `input`.
std::optional<OutputPlan> planOutput(const std::string& out, const OutputKind& kind, const struct stat& input,
                                     std::string& error);

// What a converter writes its output's bytes into, as they come.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    // False when the bytes cannot be taken; the sink's owner says why. A sink that has failed
    // takes nothing more.
    virtual bool write(std::string_view bytes) = 0;
};

// The output's bytes to where the plan says, as they come: the file, device or socket is
// opened (the temporary file made) at the first bytes, so a run that writes nothing touches
// nothing.
class OutputFile final : public ByteSink {
public:
    explicit OutputFile(OutputPlan plan) : plan_(std::move(plan)) {}
    ~OutputFile() override;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool write(std::string_view bytes) override;
    // All is written: the temporary file becomes OUT, or is copied into it.
    bool commit();
    // Whether a write has failed, and why.
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

private:
    bool open();
    bool fail(int error);
    bool fail(std::string why);
    bool copyInPlace();

    OutputPlan plan_;
    int fd_ = -1;
    bool opened_ = false;
    bool temporary_ = false;
    std::string error_;
};

}  // namespace kestora
