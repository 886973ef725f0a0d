#include "platform/terminal_signals.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace kestora::terminal_signals {

namespace {

// Signals whose default action ends the program: restore, then die of the signal so that the
// parent sees the conventional status (128 + number in a shell).
constexpr std::array Terminating = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM};
// The other signals whose default action ends the program, the real-time ones (SIGRTMIN to
// SIGRTMAX) among them. Nothing in the program uses them, so they are taken over only while
// they have that default action: a handler already there (a profiler's SIGPROF) stays.
constexpr std::array AlsoTerminating = {
    SIGVTALRM, SIGPROF, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// Signals that end the program by default when a write is refused: a pipe whose reader has
// gone, a file at the size limit. The program takes a refused write as an error of that write
// (the printer reports it), so they are ignored for the whole run, as most careful programs
// have SIGPIPE; sent from outside, they then leave the terminal as it is.
constexpr std::array WriteRefused = {SIGPIPE, SIGXFSZ};
// Crashes: restore, then let the previous action (normally the core dump) take its course.
// SIGXFSZ is not one: a printer file that reaches the size limit is a printer that stops
// taking bytes, and the printer device ignores the signal so that its write fails instead.
constexpr std::array Crashing = {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS, SIGXCPU};

constexpr std::size_t MaxReset = 512;

struct State {
    int tty = -1;
    int wake = -1;
    volatile sig_atomic_t active = 0;
    volatile sig_atomic_t resized = 0;
    volatile sig_atomic_t continued = 0;
    termios shell{};
    char reset[MaxReset] = {};
    std::size_t resetLength = 0;
    char ending[MaxReset] = {};
    std::size_t endingLength = 0;
    // The size the program asked for, and the earlier one that the ending bytes ask for.
    Size asked{};
    Size before{};
    struct sigaction previous[NSIG] = {};
    bool installed[NSIG] = {};
    bool ownAltStack = false;
};

State state;

// A stack overflow must still be able to run the crash handler.
alignas(16) char altStack[64 * 1024];

void writeAll(int fd, const char* data, std::size_t length)
{
    while (length > 0) {
        ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        length -= static_cast<std::size_t>(n);
    }
}

// Async-signal-safe: fcntl(), write() and tcsetattr() only. A terminal that does not read
// (a stalled link, a stopped terminal program) must not hold the handler: the reset bytes go
// out only as far as the terminal takes them without waiting, and the modes are set at once
// rather than after the output has drained. The descriptor is the program's own open of the
// terminal, so its blocking mode is put back for a program that goes on after a stop.
//
// The earlier size is asked for only at the end (a stop leaves it due), and not when the user
// has given the terminal a size of their own meanwhile. The size is read with the same ioctl
// that tcgetattr is made of.
void restoreNow(bool ending)
{
    const bool leave = state.active != 0;
    const bool sizeDue = ending && state.endingLength > 0;
    if (!leave && !sizeDue) return;
    state.active = 0;
    winsize size{};
    const bool sizeBack = sizeDue && ::ioctl(state.tty, TIOCGWINSZ, &size) == 0 &&
                          givesSizeBack({size.ws_row, size.ws_col}, state.asked, state.before);
    const std::size_t endingLength = state.endingLength;
    if (sizeDue) state.endingLength = 0;
    const int flags = ::fcntl(state.tty, F_GETFL);
    if (flags >= 0) ::fcntl(state.tty, F_SETFL, flags | O_NONBLOCK);
    if (leave) writeAll(state.tty, state.reset, state.resetLength);
    if (sizeBack) writeAll(state.tty, state.ending, endingLength);
    if (leave) ::tcsetattr(state.tty, TCSANOW, &state.shell);
    if (flags >= 0) ::fcntl(state.tty, F_SETFL, flags);
}

void wakeUp()
{
    if (state.wake < 0) return;
    char byte = 0;
    [[maybe_unused]] ssize_t n = ::write(state.wake, &byte, 1);  // a full pipe already wakes
}

void unblock(int signal)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void onTerminate(int signal)
{
    restoreNow(true);
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    unblock(signal);
    raise(signal);
}

void onCrash(int signal, siginfo_t* info, void*)
{
    restoreNow(true);
    sigaction(signal, &state.previous[signal], nullptr);
    // A fault returns to the faulting instruction, which faults again under the previous
    // action with its true details; a signal that was sent (kill, raise, abort) is sent again.
    const bool fault = info != nullptr && info->si_code > 0 &&
                       (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL);
    if (fault) return;
    unblock(signal);
    raise(signal);
}

void installHandler(int signal, void (*handler)(int));

void onStop(int)
{
    const int savedErrno = errno;
    restoreNow(false);
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTSTP, &action, nullptr);
    unblock(SIGTSTP);
    raise(SIGTSTP);
    // Stopped here until SIGCONT; then the backend takes the terminal back.
    installHandler(SIGTSTP, onStop);
    state.continued = 1;
    wakeUp();
    errno = savedErrno;
}

void onResize(int)
{
    const int savedErrno = errno;
    state.resized = 1;
    wakeUp();
    errno = savedErrno;
}

void onContinue(int)
{
    const int savedErrno = errno;
    state.continued = 1;
    wakeUp();
    errno = savedErrno;
}

sigset_t handledSet(bool withCrashes, bool withTerminating = true)
{
    sigset_t set;
    sigemptyset(&set);
    if (withTerminating) {
        for (int s : Terminating) sigaddset(&set, s);
        for (int s : AlsoTerminating) sigaddset(&set, s);
        for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaddset(&set, s);
    }
    if (withCrashes)
        for (int s : Crashing) sigaddset(&set, s);
    sigaddset(&set, SIGTSTP);
    sigaddset(&set, SIGWINCH);
    sigaddset(&set, SIGCONT);
    return set;
}

void installHandler(int signal, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = handledSet(false);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

bool atDefault(const struct sigaction& action)
{
    return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_DFL;
}

// Takes over `signal` unless the program was started with it ignored (or, `onlyAtDefault`,
// with any action but the default one).
bool takeOver(int signal, bool evenIfIgnored, bool onlyAtDefault = false)
{
    struct sigaction old {};
    if (sigaction(signal, nullptr, &old) != 0) return false;
    if (old.sa_handler == SIG_IGN && !(old.sa_flags & SA_SIGINFO) && !evenIfIgnored) return false;
    if (onlyAtDefault && !atDefault(old)) return false;
    state.previous[signal] = old;
    state.installed[signal] = true;
    return true;
}

}  // namespace

void install(int ttyFd, int wakeFd)
{
    state.tty = ttyFd;
    state.wake = wakeFd;
    state.active = 0;
    state.resized = 0;
    state.continued = 0;

    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        stack_t stack{};
        stack.ss_sp = altStack;
        stack.ss_size = sizeof altStack;
        state.ownAltStack = sigaltstack(&stack, nullptr) == 0;
    }

    for (int s : Terminating)
        if (takeOver(s, false)) installHandler(s, onTerminate);
    for (int s : AlsoTerminating)
        if (takeOver(s, false, true)) installHandler(s, onTerminate);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
        if (takeOver(s, false, true)) installHandler(s, onTerminate);
    // Left ignored after uninstall() too: the end of the run still writes (its line on
    // standard error), and a refused write stays an error there.
    for (int s : WriteRefused) {
        struct sigaction old {};
        if (sigaction(s, nullptr, &old) != 0 || !atDefault(old)) continue;
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(s, &ignore, nullptr);
    }
    if (takeOver(SIGTSTP, false)) installHandler(SIGTSTP, onStop);
    if (takeOver(SIGWINCH, true)) installHandler(SIGWINCH, onResize);
    if (takeOver(SIGCONT, true)) installHandler(SIGCONT, onContinue);
    for (int s : Crashing) {
        if (!takeOver(s, false)) continue;
        struct sigaction action {};
        action.sa_sigaction = onCrash;
        action.sa_mask = handledSet(false);
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigaction(s, &action, nullptr);
    }
}

void uninstall()
{
    {
        Block block;
        state.active = 0;
    }
    for (int s = 1; s < NSIG; ++s) {
        if (!state.installed[s]) continue;
        sigaction(s, &state.previous[s], nullptr);
        state.installed[s] = false;
    }
    if (state.ownAltStack) {
        stack_t stack{};
        stack.ss_flags = SS_DISABLE;
        sigaltstack(&stack, nullptr);
        state.ownAltStack = false;
    }
    state.tty = -1;
    state.wake = -1;
}

void setShellModes(const termios& shellModes)
{
    Block block;
    state.shell = shellModes;
}

const termios& shellModes() { return state.shell; }

void setResetBytes(std::string_view resetBytes)
{
    Block block;
    state.resetLength = resetBytes.size() < MaxReset ? resetBytes.size() : MaxReset;
    std::memcpy(state.reset, resetBytes.data(), state.resetLength);
}

void setEndingBytes(std::string_view endingBytes, Size asked, Size before)
{
    Block block;
    state.asked = asked;
    state.before = before;
    state.endingLength = endingBytes.size() < MaxReset ? endingBytes.size() : MaxReset;
    if (state.endingLength > 0) std::memcpy(state.ending, endingBytes.data(), state.endingLength);
}

void setActive(bool active)
{
    Block block;
    state.active = active ? 1 : 0;
}

void restoreAtOnce() { restoreNow(true); }

bool eventsPending() { return state.resized != 0 || state.continued != 0; }

Events takeEvents()
{
    Block block;
    Events events;
    events.resized = state.resized != 0;
    events.continued = state.continued != 0;
    state.resized = 0;
    state.continued = 0;
    return events;
}

Block::Block(Held held)
{
    sigset_t set = handledSet(false, held == Held::All);
    sigprocmask(SIG_BLOCK, &set, &previous_);
}

Block::~Block() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace kestora::terminal_signals
