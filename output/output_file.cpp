#include "output/output_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "output/temporary_file.h"

namespace kestora {

namespace {

constexpr std::string_view StandardStream = "-";
// As the system's own limit on links followed in one path.
constexpr int MostLinks = 40;

std::string folderOf(const std::string& path)
{
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string reason(int error) { return std::strerror(error); }

// A PDF's compressed bytes on a terminal show nothing, and some of them would be taken for the
// terminal's commands.
std::string terminalRefusal(const OutputKind& kind)
{
    return "it is a terminal, which cannot show " + std::string(kind.shown);
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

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

int connectTo(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        int failure = errno;
        ::close(fd);
        errno = failure;
        return -1;
    }
    return fd;
}

// In a sticky folder (/tmp, a shared folder of mode 1777) only the file's owner, the folder's
// owner and the superuser may rename over a file: for anyone else the rename at the end would
// fail after the whole conversion, so the file is written in place from the start.
bool renameIsRefusedInSticky(const char* folder, const struct stat& file)
{
    struct stat there {};
    if (::stat(folder, &there) != 0 || (there.st_mode & S_ISVTX) == 0) return false;
    const uid_t user = ::geteuid();
    return user != 0 && file.st_uid != user && there.st_uid != user;
}

}  // namespace

std::optional<OutputPlan> planOutput(const std::string& out, const OutputKind& kind, const struct stat& input,
                                     std::string& error)
{
    OutputPlan plan;
    plan.kind = kind;
    if (out == StandardStream) {
        if (!kind.terminalShowsIt && ::isatty(STDOUT_FILENO)) {
            error = terminalRefusal(kind);
            return std::nullopt;
        }
        // `--pdf in - >> in` would read the output it is writing.
        if (::fstat(STDOUT_FILENO, &plan.was) == 0 && S_ISREG(plan.was.st_mode) && sameFile(plan.was, input)) {
            error.clear();
            return std::nullopt;
        }
        return plan;
    }
    plan.target = out;
    for (int links = 0;; ++links) {
        if (::lstat(plan.target.c_str(), &plan.was) != 0) {
            if (errno != ENOENT) {
                error = reason(errno);
                return std::nullopt;
            }
            break;
        }
        if (!S_ISLNK(plan.was.st_mode)) {
            plan.existed = true;
            break;
        }
        if (links == MostLinks) {
            error = reason(ELOOP);
            return std::nullopt;
        }
        std::string leadsTo(static_cast<std::size_t>(plan.was.st_size > 0 ? plan.was.st_size : PATH_MAX) + 1, '\0');
        ssize_t n = ::readlink(plan.target.c_str(), leadsTo.data(), leadsTo.size());
        if (n < 0) {
            error = reason(errno);
            return std::nullopt;
        }
        leadsTo.resize(static_cast<std::size_t>(n));
        plan.target = leadsTo.starts_with('/') ? leadsTo : folderOf(plan.target) + leadsTo;
    }
    if (plan.existed && sameFile(plan.was, input)) {
        error.clear();
        return std::nullopt;
    }
    const mode_t type = plan.was.st_mode & S_IFMT;
    if (!plan.existed || type == S_IFREG) {
        if (plan.existed && plan.was.st_nlink > 1) {
            plan.way = OutputPlan::Way::InPlace;
            return plan;
        }
        // The temporary file is made in the target's folder: one that is not there, or cannot
        // be written, is found before the stream is read. An existing file the user may write
        // in a folder the user may not is written in place, as any program that writes a file
        // would.
        std::string folder = folderOf(plan.target);
        const char* folderPath = folder.empty() ? "." : folder.c_str();
        int refusal = ::access(folderPath, W_OK | X_OK) == 0 ? 0 : errno;
        if (refusal == 0 && plan.existed && renameIsRefusedInSticky(folderPath, plan.was)) refusal = EPERM;
        if (refusal == 0) {
            plan.way = OutputPlan::Way::Replace;
            return plan;
        }
        if (plan.existed && (refusal == EACCES || refusal == EPERM) && ::access(plan.target.c_str(), W_OK) == 0) {
            plan.way = OutputPlan::Way::InPlace;
            return plan;
        }
        error = reason(refusal);
        return std::nullopt;
    }
    switch (type) {
    case S_IFDIR: error = reason(EISDIR); return std::nullopt;
    case S_IFSOCK: plan.way = OutputPlan::Way::Socket; return plan;
    default: plan.way = OutputPlan::Way::Straight; return plan;
    }
}

OutputFile::~OutputFile()
{
    if (fd_ >= 0 && fd_ != STDOUT_FILENO) ::close(fd_);
    if (temporary_) temporary_file::remove();
}

bool OutputFile::fail(int error) { return fail(reason(error)); }

bool OutputFile::fail(std::string why)
{
    error_ = std::move(why);
    if (fd_ >= 0 && fd_ != STDOUT_FILENO) ::close(fd_);
    fd_ = -1;
    if (temporary_) temporary_file::remove();
    temporary_ = false;
    return false;
}

bool OutputFile::open()
{
    opened_ = true;
    switch (plan_.way) {
    case OutputPlan::Way::StandardOutput: fd_ = STDOUT_FILENO; return true;
    case OutputPlan::Way::Straight:
        fd_ = ::open(plan_.target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) return fail(errno);
        // Which device is a terminal only the device itself can say, once open.
        if (!plan_.kind.terminalShowsIt && ::isatty(fd_)) return fail(terminalRefusal(plan_.kind));
        return true;
    case OutputPlan::Way::Socket: fd_ = connectTo(plan_.target); return fd_ >= 0 || fail(errno);
    case OutputPlan::Way::Replace:
    case OutputPlan::Way::InPlace: break;
    }
    if (plan_.way == OutputPlan::Way::InPlace) {
        // The output is held until it is complete in a file with no name, which nothing can
        // leave behind: on the target's file system where it can be, so that the room it takes
        // is the room the target needs.
        fd_ = temporary_file::createNamelessIn(folderOf(plan_.target));
        return fd_ >= 0 || fail(errno);
    }
    fd_ = temporary_file::createFor(plan_.target);
    if (fd_ < 0) return fail(errno);
    temporary_ = true;
    if (plan_.existed) {
        // The owner first: a change of owner clears the set-user and set-group bits. Only the
        // superuser gives a file away, and a user keeps a group only if in it: otherwise the
        // new file is the user's, as any file the user writes anew.
        if (::fchown(fd_, plan_.was.st_uid, plan_.was.st_gid) != 0 &&
            ::fchown(fd_, static_cast<uid_t>(-1), plan_.was.st_gid) != 0) {
        }
        return ::fchmod(fd_, plan_.was.st_mode & 07777) == 0 || fail(errno);
    }
    // A new file gets the mode any new file of the user's gets, not mkstemp's private one.
    mode_t mask = ::umask(0);
    ::umask(mask);
    return ::fchmod(fd_, 0666 & ~mask) == 0 || fail(errno);
}

bool OutputFile::write(std::string_view bytes)
{
    if (!opened_ && !open()) return false;
    if (fd_ < 0) return false;
    return writeAll(fd_, bytes) || fail(errno);
}

bool OutputFile::copyInPlace()
{
    const off_t size = ::lseek(fd_, 0, SEEK_END);
    if (size < 0 || ::lseek(fd_, 0, SEEK_SET) != 0) return fail(errno);
    int target = ::open(plan_.target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (target < 0) return fail(errno);
    // Two writers in place one after the other, never into each other: the last one's output
    // is the file's, whole. (Each writer's own output is complete before it waits here.)
    while (::flock(target, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        // A file system without locks is written all the same, as before locks were taken.
        if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EBADF) break;
        int failure = errno;
        ::close(target);
        return fail(failure);
    }
    // The room first: a disk or a file-size limit too small for the output refuses it here, before
    // a byte of the old file is overwritten. A file system that cannot reserve room is written
    // all the same.
    bool ok = ::fallocate(target, 0, 0, size) == 0 || errno == EOPNOTSUPP || errno == ENOSYS;
    char piece[65536];
    while (ok) {
        ssize_t n = ::read(fd_, piece, sizeof piece);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = writeAll(target, std::string_view(piece, static_cast<std::size_t>(n)));
    }
    ok = ok && ::ftruncate(target, size) == 0;
    int failure = errno;
    if (::close(target) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (!ok) return fail(failure);
    ::close(fd_);
    fd_ = -1;
    return true;
}

bool OutputFile::commit()
{
    if (!opened_ || fd_ < 0) return false;
    if (plan_.way == OutputPlan::Way::StandardOutput) return true;
    if (plan_.way == OutputPlan::Way::InPlace) return copyInPlace();
    int fd = fd_;
    fd_ = -1;
    if (plan_.way != OutputPlan::Way::Replace) return (::close(fd) == 0 || errno == EINTR) || fail(errno);
    if (!temporary_file::closeAndRenameTo(fd, plan_.target)) return fail(errno);
    temporary_ = false;
    return true;
}

}  // namespace kestora
