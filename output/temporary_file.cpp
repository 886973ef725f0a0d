#include "output/temporary_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kestora::temporary_file {

namespace {

constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The name the signal handler removes; empty when there is no temporary file. It is written
// only with the ending signals blocked, so the handler never sees it half written.
char pending[PATH_MAX];

void removeAndEnd(int signal)
{
    if (pending[0] != '\0') ::unlink(pending);
    pending[0] = '\0';
    // The program ends as the signal ends it, so whoever started it sees which signal it was.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

sigset_t endingSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : EndingSignals) sigaddset(&set, signal);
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

}  // namespace

void guardAgainstSignals()
{
    ::signal(SIGXFSZ, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = removeAndEnd;
    action.sa_mask = endingSignals();
    for (int signal : EndingSignals) {
        struct sigaction old {};
        // A signal the program was started with ignored (nohup, a background job) stays so.
        if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
}

int create(std::string& pattern)
{
    if (pattern.size() >= sizeof pending) {
        errno = ENAMETOOLONG;
        return -1;
    }
    Held held;
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) std::memcpy(pending, pattern.c_str(), pattern.size() + 1);
    return fd;
}

bool renameTo(const std::string& target)
{
    Held held;
    if (::rename(pending, target.c_str()) != 0) return false;
    pending[0] = '\0';
    return true;
}

void remove()
{
    Held held;
    if (pending[0] != '\0') ::unlink(pending);
    pending[0] = '\0';
}

}  // namespace kestora::temporary_file
