#include "runtime/printer_device.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/errors.h"
#include "runtime/grouped_count.h"
#include "runtime/visible_text.h"

namespace kestora {

namespace {

constexpr const char* PrinterFile = "PRINTER FILE";

// A printer file created because none was there: readable and writable by everyone the
// umask allows, like any file the user's programs make.
constexpr mode_t CreatedFileMode = 0666;

// Write-only, so that a FIFO is opened once and as a writer alone: a reader that stops at the
// end of its input (as spoolers' pipe readers do) sees no other writer come and go. Appending,
// so that every byte lands at the end of the file in the one write that carries it, however
// many programs print into the file at once; never truncating, so that earlier printouts stay.
// Opening never waits: a device that would make us wait (a serial line without carrier, a FIFO
// nobody reads) is a printer that is not there.
constexpr int OpenFlags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

constexpr const char* WritableAdvice = " (set KESTORA_PRINTER to a writable path)";
constexpr const char* NoReaderAdvice = " (start the spooler first)";
constexpr const char* OwnTerminal = "the printer file is this program's terminal";

// As many symbolic links as the system itself follows before it gives up on a path.
constexpr int MaxLinksFollowed = 40;

int openRetrying(const char* path, int flags)
{
    for (;;) {
        int fd = ::open(path, flags, CreatedFileMode);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}

// A printer that stops taking bytes must end the run with a write error, not with the signal
// the system sends for it: SIGPIPE when a pipe's reader has gone, SIGXFSZ when a file reaches
// the size limit. Only the default action is replaced: a handler that someone else has
// installed stays.
void ignoreWriteSignals()
{
    for (int signal : {SIGPIPE, SIGXFSZ}) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0) continue;
        if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            ::sigaction(signal, &ignore, nullptr);
        }
    }
}

// The writes themselves block: a printer that is busy or a spooler that reads slowly makes
// the program wait for it, as a printer does; only a byte the system refuses is an error.
bool makeBlocking(int fd)
{
    int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

std::string fromRoot(const std::string& path)
{
    if (!path.empty() && path.front() == '/') return path;
    char here[4096];
    if (::getcwd(here, sizeof here) == nullptr) return path;
    std::string whole = here;
    if (whole.back() != '/') whole += '/';
    return whole + path;
}

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

// The folder that holds the last part of a path: "." for a bare name.
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The folder in which opening the path with O_CREAT makes the file: the path's own folder, or,
// when the path is a symbolic link to nothing, the folder that the link's target names.
std::string creationFolder(std::string path)
{
    for (int links = 0; links < MaxLinksFollowed; ++links) {
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
        if (n <= 0 || n == static_cast<ssize_t>(sizeof target)) break;  // not a link: made here
        const std::string to(target, static_cast<std::size_t>(n));
        path = to.front() == '/' ? to : folderOf(path) + "/" + to;
    }
    return folderOf(path);
}

// The path as a shell takes it as one word: as it is when it holds nothing the shell would
// read otherwise, else in single quotes, a quote in it as "'" (no backslash, which the line's
// escapes would double).
std::string shellWord(std::string_view path)
{
    constexpr std::string_view Plain = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+,:@%=";
    if (!path.empty() && path.find_first_not_of(Plain) == std::string_view::npos) return std::string(path);
    std::string word = "'";
    for (char c : path) word += c == '\'' ? std::string("'\"'\"'") : std::string(1, c);
    return word + "'";
}

}  // namespace

FilePrinterDevice::FilePrinterDevice(std::string path) : path_(std::move(path)), shownPath_(path_) {}

FilePrinterDevice::~FilePrinterDevice() { close(); }

int FilePrinterDevice::openPath(bool create) const
{
    int fd = openRetrying(path_.c_str(), OpenFlags | (create ? O_CREAT : 0));
    if (fd < 0) return -1;
    if (!makeBlocking(fd)) {
        const int why = errno;
        ::close(fd);
        errno = why;
        return -1;
    }
    return fd;
}

bool FilePrinterDevice::isTerminal(int fd) const { return identityOf(fd).sameFileAs(terminal_); }

std::string FilePrinterDevice::named() const { return quoted(visibleText(shownPath_)); }

void FilePrinterDevice::failOpen(std::string why)
{
    failure_ = std::move(why);
    throw RuntimeError(error::PrinterOpen, PrinterFile);
}

std::string FilePrinterDevice::openFailure(const std::string& cannot, int why) const
{
    struct stat now {};
    if (why == ENXIO && ::stat(path_.c_str(), &now) == 0 && S_ISFIFO(now.st_mode))
        return "the named pipe " + named() + " has no reader" + NoReaderAdvice;
    return cannot + std::strerror(why) + WritableAdvice;
}

int FilePrinterDevice::whyNotCreatable() const
{
    if (path_.empty()) return ENOENT;
    // Opening "NAME/" with O_CREAT is refused as a directory would be.
    if (path_.back() == '/') return EISDIR;
    const std::string folder = creationFolder(path_);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    // The program's real user is the one that makes the file: it is never installed set-user-ID.
    // The system answers for a read-only file system and an unchangeable folder too.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return errno;
    return 0;
}

void FilePrinterDevice::open()
{
    close();
    taken_ = 0;
    failure_.clear();
    kind_ = Kind::File;
    shownPath_ = fromRoot(path_);
    ignoreWriteSignals();

    const std::string cannotOpen = "cannot open the printer file " + named() + ": ";
    // What the path is decides how it is opened and what a failure means, and finding out
    // must not open it: a reader on a FIFO sees every open.
    struct stat st {};
    const bool exists = ::stat(path_.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) failOpen(cannotOpen + std::strerror(errno) + WritableAdvice);
    if (exists && S_ISDIR(st.st_mode)) failOpen(cannotOpen + std::strerror(EISDIR) + WritableAdvice);
    // A printer file that is not there is made by the first printed byte. Whether it can be made
    // is asked now, so that a path where no file can be made is refused at start as ever; only
    // a folder changed while the program runs can still refuse the first byte.
    if (!exists) {
        if (const int why = whyNotCreatable(); why != 0) failOpen(cannotOpen + std::strerror(why) + WritableAdvice);
        createAtFirstByte_ = true;
        return;
    }

    int fd = openPath(false);
    if (fd < 0) failOpen(openFailure(cannotOpen, errno));
    if (isTerminal(fd)) {
        ::close(fd);
        failOpen(OwnTerminal);
    }
    take(fd);
}

void FilePrinterDevice::take(int fd)
{
    struct stat st {};
    kind_ = ::fstat(fd, &st) != 0 || S_ISREG(st.st_mode) ? Kind::File
            : S_ISFIFO(st.st_mode)                       ? Kind::Pipe
                                                         : Kind::Device;
    fd_ = fd;
}

void FilePrinterDevice::create()
{
    createAtFirstByte_ = false;
    // Whatever has come to the path since the start is opened as the path is at start: a file
    // that another run has made meanwhile is appended to, never truncated.
    int fd = openPath(true);
    const int why = errno;
    if (fd >= 0 && isTerminal(fd)) {
        ::close(fd);
        failure_ = OwnTerminal;
    } else if (fd >= 0) {
        take(fd);
        return;
    } else {
        failure_ = openFailure("cannot create the printer file " + named() + " for the first printed byte: ", why);
    }
    throw RuntimeError(error::PrinterWrite, PrinterFile);
}

std::string FilePrinterDevice::printedAccount() const
{
    if (taken_ == 0) return {};
    std::string account = "printed " + grouped(taken_) + (taken_ == 1 ? " byte to " : " bytes to ");
    switch (kind_) {
    case Kind::File:
        return account + named() + "; for a PDF of its pages: kestora --pdf " + visibleText(shellWord(shownPath_)) +
               " out.pdf; for its figures: kestora --csv " + visibleText(shellWord(shownPath_)) + " out.csv";
    case Kind::Pipe: return account + "the named pipe " + named();
    case Kind::Device: return account + "the printer device " + named();
    }
    return account + named();
}

void FilePrinterDevice::reopen()
{
    close();
    int fd = openPath(false);
    if (fd < 0) return;
    if (isTerminal(fd)) {
        ::close(fd);
        return;
    }
    fd_ = fd;
}

void FilePrinterDevice::writeByte(std::uint8_t b)
{
    if (createAtFirstByte_) create();
    ssize_t written = -1;
    int why = EBADF;
    if (fd_ >= 0) {
        do {
            written = ::write(fd_, &b, 1);
        } while (written < 0 && errno == EINTR);
        why = errno;
    }
    if (written == 1) {
        ++taken_;
        return;
    }
    // The first failure is the one the user is told about: later bytes refused by a device
    // that could not be opened again say nothing new.
    if (failure_.empty()) {
        failure_ = "the printer " + named() + " stopped taking output after " + grouped(taken_) +
                   (taken_ == 1 ? " byte: " : " bytes: ") +
                   (written < 0 ? std::strerror(why) : "the device took no byte");
    }
    reopen();
    throw RuntimeError(error::PrinterWrite, PrinterFile);
}

void FilePrinterDevice::close()
{
    createAtFirstByte_ = false;
    if (fd_ >= 0) {
        // Not retried on EINTR: the descriptor is released either way.
        ::close(fd_);
    }
    fd_ = -1;
}

}  // namespace kestora
