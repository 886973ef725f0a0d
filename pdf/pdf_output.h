#pragma once
// Where the PDF goes, as the user means OUT:
//   - "-": standard output, unless it is a terminal;
//   - a regular file, new or existing, with no other hard link: a temporary file beside it,
//     renamed over it once complete, so a failure leaves the old file as it was; an existing
//     file keeps its permission bits and, where the program may, its owner and group;
//   - a regular file with other hard links: written in place, so every link sees the new PDF,
//     once the whole PDF is ready in a file without a name and its room on the disk is
//     reserved, so that only a failure of the disk itself can leave it part written; so too a
//     file the user may write in a folder the user may not;
//   - a symbolic link: whatever it leads to, as above; the link stays, and a link to nothing
//     makes the file it names;
//   - a character or block device or a named pipe: written straight into, opened write-only
//     without being made or cut short, as standard output is; a socket: connected to and
//     written into; nothing is renamed over any of them;
//   - a directory, or the very file the printer stream is read from (by any path or link):
//     refused before anything is written.
#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

namespace kestora {

struct OutputPlan {
    enum class Way { StandardOutput, Replace, InPlace, Straight, Socket };
    Way way = Way::StandardOutput;
    std::string target;  // the file written, past any symbolic links
    bool existed = false;
    struct stat was {};  // the target as it was, when it existed
};

// Where OUT (as given, "-" for standard output) goes; nullopt with `error` set to the reason
// (after "cannot write OUT: ") when it cannot be written, empty when OUT is the printer
// stream's own file `input`.
std::optional<OutputPlan> planOutput(const std::string& out, const struct stat& input, std::string& error);

// The PDF's bytes to where the plan says, as they come: the file, device or socket is opened
// (the temporary file made) at the first bytes, so a run that writes nothing touches nothing.
class PdfOutput {
public:
    explicit PdfOutput(OutputPlan plan) : plan_(std::move(plan)) {}
    ~PdfOutput();
    PdfOutput(const PdfOutput&) = delete;
    PdfOutput& operator=(const PdfOutput&) = delete;

    bool write(std::string_view bytes);
    // All is written: the temporary file becomes OUT, or is copied into it.
    bool commit();
    // The reason of the last failure.
    const std::string& error() const { return error_; }

private:
    bool open();
    bool fail(int error);
    bool copyInPlace();

    OutputPlan plan_;
    int fd_ = -1;
    bool opened_ = false;
    bool temporary_ = false;
    std::string error_;
};

}  // namespace kestora
