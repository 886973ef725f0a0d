#include "output/temporary_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kestora::temporary_file {

namespace {

// Every signal whose default action ends the program, but SIGKILL, which cannot be caught, and
// SIGXFSZ, which is ignored so that a file-size limit is a write error. The real-time signals
// (SIGRTMIN to SIGRTMAX, which end it too) are added where the set is made: their numbers are
// the C library's to choose.
constexpr int EndingSignals[] = {SIGHUP,    SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                                 SIGFPE,    SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                                 SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};

// The name the signal handler removes; empty when there is none. It is written only with the
// ending signals blocked, so the handler never sees it half written.
char pending[PATH_MAX];
// The nameless file made last, -1 for none.
int nameless = -1;
// The actions the guard replaced, taken again when the file is gone.
std::array<struct sigaction, NSIG> before{};

constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

void removeAndEnd(int signal)
{
    if (pending[0] != '\0') ::unlink(pending);
    pending[0] = '\0';
    // The program ends as the signal would have ended it, so whoever started it sees which
    // signal it was; a fault comes again when the handler returns.
    ::sigaction(signal, &before[static_cast<std::size_t>(signal)], nullptr);
    ::raise(signal);
}

sigset_t endingSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : EndingSignals) sigaddset(&set, signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
    return set;
}

// The ending signals held back while `pending` changes together with the file itself.
class Held {
public:
    Held()
    {
        sigset_t set = endingSignals();
        ::sigprocmask(SIG_BLOCK, &set, &before_);
    }
    ~Held()
    {
        int saved = errno;
        ::sigprocmask(SIG_SETMASK, &before_, nullptr);
        errno = saved;
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    sigset_t before_;
};

std::string folderOf(const std::string& path)
{
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The longest name the target's folder takes.
long longestName(const std::string& target)
{
    const std::string folder = folderOf(target);
    long longest = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return longest > 0 ? longest : NAME_MAX;
}

// A nameless file is given its name through its entry under /proc/self/fd, which only a
// system with /proc has.
bool namelessFilesCanBeNamed() { return ::access("/proc/self/fd", X_OK) == 0; }

// The XXXXXX at the end of `pattern` replaced by letters not yet taken by a link of
// `nameless`; false with errno set when no name can be linked.
bool linkNameless(std::string& pattern)
{
    const std::string source = "/proc/self/fd/" + std::to_string(nameless);
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return false;
        for (std::size_t i = 0; i < sizeof random; ++i)
            pattern[pattern.size() - sizeof random + i] = Letters[random[i] % (sizeof Letters - 1)];
        if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, pattern.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

}  // namespace

void guardAgainstSignals()
{
    ::signal(SIGXFSZ, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = removeAndEnd;
    action.sa_mask = endingSignals();
    for (int signal = 1; signal < NSIG; ++signal) {
        if (!sigismember(&action.sa_mask, signal)) continue;
        struct sigaction& old = before[static_cast<std::size_t>(signal)];
        // A signal the program was started with ignored (nohup, a background job) stays so.
        if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        // Guarded once already: the action to take again is the first one.
        if (old.sa_handler == removeAndEnd) continue;
        ::sigaction(signal, &action, nullptr);
    }
}

std::string nameBeside(const std::string& target, long longest)
{
    constexpr std::size_t Added = 8;  // "." and ".XXXXXX"
    std::string name = target.substr(folderOf(target).size());
    if (longest > static_cast<long>(Added) && name.size() + Added > static_cast<std::size_t>(longest)) {
        std::size_t keep = static_cast<std::size_t>(longest) - Added;
        // Never half a UTF-8 character: its continuation bytes are 10xxxxxx.
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
        name.resize(keep);
    }
    return folderOf(target) + "." + name + ".XXXXXX";
}

int createFor(const std::string& target)
{
    const std::string folder = folderOf(target);
    const char* here = folder.empty() ? "." : folder.c_str();
    if (namelessFilesCanBeNamed()) {
        Held held;
        int fd = ::open(here, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            nameless = fd;
            return fd;
        }
        // A file system without nameless files says so in one of these ways; any other
        // failure is the folder's own and tells.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
    }
    std::string pattern = nameBeside(target, longestName(target));
    return createNamed(pattern);
}

int createNamed(std::string& pattern)
{
    if (pattern.size() >= sizeof pending) {
        errno = ENAMETOOLONG;
        return -1;
    }
    Held held;
    nameless = -1;
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) std::memcpy(pending, pattern.c_str(), pattern.size() + 1);
    return fd;
}

int createNameless()
{
    const char* temporaries = std::getenv("TMPDIR");
    const std::string folder = temporaries != nullptr && *temporaries != '\0' ? temporaries : "/tmp";
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    // A file system without nameless files: a named one, whose name lives only while the
    // signals wait.
    std::string pattern = folder + "/.kestora-held.XXXXXX";
    Held held;
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(pattern.c_str());
    return fd;
}

int createNamelessIn(const std::string& folder)
{
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    return fd >= 0 ? fd : createNameless();
}

bool closeAndRenameTo(int fd, const std::string& target)
{
    Held held;
    if (nameless >= 0) {
        // Linked to a name beside the target while still open, then renamed over it: the
        // target is replaced whole, as by a named temporary file, and the name lives only
        // while the signals wait.
        std::string name = nameBeside(target, longestName(target));
        if (name.size() >= sizeof pending) {
            ::close(fd);
            errno = ENAMETOOLONG;
            return false;
        }
        bool linked = linkNameless(name);
        int failure = errno;
        if (::close(fd) != 0 && errno != EINTR && linked) {
            failure = errno;
            ::unlink(name.c_str());
            linked = false;
        }
        nameless = -1;
        if (!linked) {
            errno = failure;
            return false;
        }
        std::memcpy(pending, name.c_str(), name.size() + 1);
    } else if (::close(fd) != 0 && errno != EINTR) {
        return false;
    }
    if (::rename(pending, target.c_str()) != 0) return false;
    pending[0] = '\0';
    return true;
}

void remove()
{
    Held held;
    if (pending[0] != '\0') ::unlink(pending);
    pending[0] = '\0';
    nameless = -1;
}

}  // namespace kestora::temporary_file
