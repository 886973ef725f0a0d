#include "platform/terminfo_terminal.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string_view>

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

// terminfo defines macros (lines, columns, ...) that clash with ordinary names, so it is
// included last and used only in the files that read terminfo (this one, the writer, the input).
#include <ncursesw/curses.h>
#include <term.h>

#include "platform/size_request.h"
#include "platform/terminal_signals.h"
#include "platform/terminfo_capability.h"
#include "platform/terminfo_input.h"
#include "runtime/codepage.h"
#include "runtime/visible_text.h"

namespace kestora {

namespace {

bool instanceOpen = false;

constexpr long long FrameMicros = 1000000 / 60;

// Address space that must be free before the terminal's description is read: the heap grows
// by the allocator's top pad (128 KB) at a time, so room for two such steps.
constexpr std::size_t StartRoom = 256 * 1024;

// The size message's second line: the one key that is taken while the terminal is too small.
constexpr std::string_view SizeMessageWayOut = "Press Ctrl-C to quit.";

// Inside tmux the program cannot ask for a size: the pane's size is the window's, which the
// user sets. These say how, after the way out.
constexpr std::string_view TmuxTallerWindow =
    "In tmux the pane gets 25 rows from a taller window: resize the terminal that tmux runs in, "
    "or tmux resize-window -y 25.";
constexpr std::string_view TmuxStatusLine = "When tmux's status line takes the 25th row: tmux set status off.";
constexpr std::string_view TmuxWindowSize =
    "When a smaller client holds the window's size: tmux set window-size largest (or latest).";
// screen's window follows the terminal that screen runs in, as far as its regions let it.
constexpr std::string_view ScreenTallerWindow =
    "In screen the window gets 25 rows from a taller terminal: resize the terminal that screen runs in, "
    "then C-a F (fit). When the display is split: C-a Q (only).";
// Where an xterm did not take the program's own request (its window operations turned off,
// KESTORA_SCREEN=noresize, a request that came too late), xterm's resize command asks for the
// same size, and the xterm command line gives it from the start.
constexpr std::string_view XtermResize =
    "In xterm: Ctrl-C, then resize -s 25 80 and start the program again (or start xterm with -geometry 80x25).";
// Every other terminal is made larger by hand, or has a window size among its settings.
constexpr std::string_view WindowSizeSetting =
    "Drag the window's edge, or set 80 columns and 25 rows as the window size in the terminal's settings.";

bool environmentSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// The flush cadence is checked on every poll, so it reads the coarse clock (no system call,
// a few milliseconds of resolution, plenty for 60 frames a second).
long long coarseMicros()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// The escape delay needs a finer clock; it is read only when bytes arrive.
long long preciseMicros()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

void writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

long escapeDelayFromEnvironment()
{
    const char* text = std::getenv("ESCDELAY");
    if (text == nullptr || *text == '\0') return 25;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < 0 || value > 60000) return 25;
    return value;
}

// Word-wraps `text` into lines of at most `width` characters.
std::vector<std::string> wrap(const std::string& text, int width)
{
    std::vector<std::string> rows;
    std::string line;
    std::size_t pos = 0;
    const std::size_t limit = static_cast<std::size_t>(std::max(width, 1));
    while (pos < text.size()) {
        std::size_t end = text.find(' ', pos);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(pos, end - pos);
        pos = end + 1;
        while (word.size() > limit) {
            if (!line.empty()) {
                rows.push_back(line);
                line.clear();
            }
            rows.push_back(word.substr(0, limit));
            word.erase(0, limit);
        }
        if (line.empty()) {
            line = word;
        } else if (line.size() + 1 + word.size() <= limit) {
            line += ' ' + word;
        } else {
            rows.push_back(line);
            line = word;
        }
    }
    if (!line.empty()) rows.push_back(line);
    return rows;
}

}  // namespace

std::unique_ptr<TerminfoTerminal> TerminfoTerminal::open(std::string& error) { return open(error, Options{}); }

std::unique_ptr<TerminfoTerminal> TerminfoTerminal::open(std::string& error, const Options& options)
{
    if (instanceOpen) {
        error = "the terminal is already in use by this program";
        return nullptr;
    }
    std::unique_ptr<TerminfoTerminal> terminal(new TerminfoTerminal);
    instanceOpen = true;
    if (!terminal->start(error, options)) return nullptr;
    return terminal;
}

bool TerminfoTerminal::start(std::string& error, const Options& options)
{
    options_ = options;
    // Characters are shown in the user's encoding; numbers and messages stay untouched by the
    // locale, so only the character type category is taken from the environment.
    if (std::setlocale(LC_CTYPE, "") == nullptr) {
        // The named locale is not installed; its encoding may still be UTF-8, which C.UTF-8
        // (always present with glibc) shows just as well.
        const char* names[] = {std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG")};
        for (const char* name : names) {
            if (name == nullptr || *name == '\0') continue;
            const std::string_view text(name);
            if (text.find("UTF-8") != text.npos || text.find("utf8") != text.npos || text.find("UTF8") != text.npos ||
                text.find("utf-8") != text.npos)
                std::setlocale(LC_CTYPE, "C.UTF-8");
            break;
        }
    }
    utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    decoder_ = KeyDecoder(utf8_);
    decoded_.reserve(MaxKeysPerRead);
    answerScan_.reserve(ReadBytes + MaxAnswerBytes);

    fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
        error = std::string("no terminal: cannot open /dev/tty (") + std::strerror(errno) + ")";
        return false;
    }
    if (!isatty(fd_)) {
        error = "no terminal: /dev/tty is not a terminal";
        return false;
    }
    const char* type = std::getenv("TERM");
    if (type == nullptr || *type == '\0') {
        error = "no terminal type: TERM is not set";
        return false;
    }
    // When memory for the terminal's description runs out, terminfo ends the program itself
    // with a message of its own; so the room for it is made sure of first.
    void* room = ::mmap(nullptr, StartRoom, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (room == MAP_FAILED) throw std::bad_alloc();
    ::munmap(room, StartRoom);
    // setupterm with a status to fill in reports a failure here instead of printing it.
    int status = 0;
    errno = 0;
    if (setupterm(type, fd_, &status) != OK) {
        if (errno == ENOMEM) throw std::bad_alloc();
        error = status == -1 ? "no terminfo database to look up the terminal type " + quotedText(type, '\'')
                             : "the terminal type " + quotedText(type, '\'') + " is not known to terminfo";
        return false;
    }
    described_ = true;
    addTerminfoKeys(decoder_);
    mouse_ = terminfoReportsMouse(type);
    if (capability(cursor_address) == nullptr || hard_copy) {
        error = "the terminal type " + quotedText(type, '\'') + " cannot place the cursor";
        return false;
    }

    termios shell{};
    if (tcgetattr(fd_, &shell) != 0) {
        error = std::string("cannot read the terminal's modes (") + std::strerror(errno) + ")";
        return false;
    }
    terminal_signals::setShellModes(shell);
    int wake[2];
    if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
        error = std::string("cannot create a pipe (") + std::strerror(errno) + ")";
        return false;
    }
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    escapeDelayMs_ = escapeDelayFromEnvironment();
    placement_ = ScreenPlacement::fromEnvironment();
    terminal_signals::install(fd_, wakeWrite_);

    // Raw input: every key arrives as typed, one at a time. A PC keyboard has no flow control
    // or line editing, so Ctrl-S, Ctrl-Q, Ctrl-V and Ctrl-O must arrive as characters, Enter as
    // 13. Output is left as the shell had it: the writer never sends a line feed.
    programModes_ = shell;
    programModes_.c_iflag &=
        ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | INPCK | PARMRK);
    programModes_.c_lflag &= ~static_cast<tcflag_t>(ICANON | ISIG | IEXTEN | ECHO | ECHONL);
    programModes_.c_cflag |= CS8;
    programModes_.c_cc[VMIN] = 1;
    programModes_.c_cc[VTIME] = 0;

    const char* noColor = std::getenv("NO_COLOR");
    const bool coloursWanted = noColor == nullptr || *noColor == '\0';
    colourMode_ = ColourMode::Monochrome;
    if (coloursWanted && TerminalWriter::terminalHasColours()) {
        colourMode_ = TerminalWriter::terminalColours() >= 16 ? ColourMode::Sixteen : ColourMode::Eight;
    }
    checkSize();
    writer_.load(fd_, colourMode_, utf8_, placement_.bright);
    buildResetBytes();
    {
        terminal_signals::Block block(terminal_signals::Held::AllButEnding);
        resume();
    }
    growIfSmall();
    // The first screen is being drawn now: a poll shows it no sooner than a frame from here,
    // so a half-drawn title is never sent only to be painted again at the first key wait.
    lastFlushUs_ = coarseMicros();
    return true;
}

TerminfoTerminal::~TerminfoTerminal()
{
    restore();
    if (described_) del_curterm(cur_term);
    if (fd_ >= 0) {
        terminal_signals::uninstall();
        ::close(fd_);
    }
    if (wakeRead_ >= 0) ::close(wakeRead_);
    if (wakeWrite_ >= 0) ::close(wakeWrite_);
    instanceOpen = false;
}

// What a signal handler writes to leave the program's screen: attributes off, the line-drawing
// set off, the cursor visible, and the main screen back (or, on a terminal without an
// alternate screen, the cursor on the last line). CAN first ends any sequence cut short.
void TerminfoTerminal::buildResetBytes()
{
    writer_.setSize(rows_, cols_, placement_);
    // Clicks name terminal cells; the decoder counts them from the screen's top-left cell.
    decoder_.setScreenOrigin(placement_.top(rows_), placement_.left(cols_));
    leaveBytes_ = mouse_ ? std::string(MouseReportingOff) : std::string();
    leaveBytes_ += writer_.leaveBytes(options_.applicationCursorKeys);
    // CAN first ends any sequence an interrupted update left cut short.
    std::string reset = "\x18";
    reset += leaveBytes_;
    terminal_signals::setResetBytes(reset);
}

// Enters the program's modes and screen, at open and after a stop. Called with the stop,
// resize and continue signals held.
void TerminfoTerminal::resume()
{
    if (active_) return;
    tcsetattr(fd_, TCSANOW, &programModes_);
    // From here on a signal gives the terminal back before the program goes.
    terminal_signals::setActive(true);
    active_ = true;
    writer_.enter(options_.applicationCursorKeys);
    shownValid_ = false;
    sizeMessageShown_ = false;
}

void TerminfoTerminal::restore()
{
    if (active_) {
        terminal_signals::Block block(terminal_signals::Held::AllButEnding);
        writer_.flush();
        writeAll(fd_, leaveBytes_);
        tcsetattr(fd_, TCSANOW, &terminal_signals::shellModes());
        active_ = false;
        mouseOn_ = false;
        terminal_signals::setActive(false);
    }
    giveSizeBack();
}

// The earlier size is asked for again at the end, unless the user has given the terminal a
// size of their own since (the same rule as a signal's end).
void TerminfoTerminal::giveSizeBack()
{
    if (!sizeAsked_) return;
    terminal_signals::Block block(terminal_signals::Held::AllButEnding);
    checkSize();
    if (terminal_signals::givesSizeBack({rows_, cols_}, sizeAskedFor_, sizeBefore_))
        writeAll(fd_, size_request::resizeTo(sizeBefore_.rows, sizeBefore_.cols));
    terminal_signals::setEndingBytes({});
    sizeAsked_ = false;
}

// A terminal smaller than the screen at start is asked once for 25 rows and at least 80
// columns, where it shows that it takes such a request: the probe goes out here and the size
// message is shown at once; the answers are read with the keys (lookForAnswers()), however
// late they come, so that a terminal that never answers (a serial line) costs no wait. tmux
// and screen take no size from the program inside them (their window's size is the user's),
// and the user may have said never to ask.
void TerminfoTerminal::growIfSmall()
{
    if (!tooSmall_ || !placement_.mayResize || environmentSet("TMUX") || environmentSet("STY")) return;
    terminal_signals::Block block(terminal_signals::Held::AllButEnding);
    writeAll(fd_, size_request::Probe);
    awaitingAnswers_ = true;
}

// Looks for the answers to the probe in what the terminal sent. The bytes go on to the key
// decoder as well, which drops both answers as sequences it does not know; an answer split
// across reads is joined here from the part kept of the read before.
void TerminfoTerminal::lookForAnswers(std::string_view bytes)
{
    answerScan_.append(bytes);
    const size_request::Answers answers = size_request::takeAnswers(answerScan_);
    // The size report comes before the device attributes: attributes alone say that no size
    // report is coming.
    if (answers.sizeReported || answers.attributesReported) awaitingAnswers_ = false;
    if (answers.sizeReported) askToGrow();
    const std::size_t unfinished = answerScan_.rfind('\x1b');
    if (!awaitingAnswers_ || unfinished == std::string::npos || answerScan_.size() - unfinished > MaxAnswerBytes)
        answerScan_.clear();
    else answerScan_.erase(0, unfinished);
}

// The terminal takes size requests: it is asked for 25 rows and at least 80 columns, unless
// the user has made it large enough meanwhile. The size message stays until it has grown.
void TerminfoTerminal::askToGrow()
{
    checkSize();
    if (!tooSmall_) return;
    sizeBefore_ = {rows_, cols_};
    sizeAskedFor_ = {std::max(rows_, ScreenRows), std::max(cols_, ScreenCols)};
    sizeAsked_ = true;
    terminal_signals::Block block(terminal_signals::Held::AllButEnding);
    terminal_signals::setEndingBytes(size_request::resizeTo(sizeBefore_.rows, sizeBefore_.cols), sizeAskedFor_,
                                     sizeBefore_);
    writeAll(fd_, size_request::resizeTo(sizeAskedFor_.rows, sizeAskedFor_.cols));
}

void TerminfoTerminal::takeBack()
{
    // A handler gave the terminal back when the program was stopped: the next update enters
    // the program's modes and screen again and repaints it all.
    active_ = false;
    mouseOn_ = false;
    shownValid_ = false;
    sizeMessageShown_ = false;
}

void TerminfoTerminal::checkSize()
{
    winsize size{};
    int rows = lines > 0 ? lines : ScreenRows;
    int cols = columns > 0 ? columns : ScreenCols;
    if (ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        rows = size.ws_row;
        cols = size.ws_col;
    }
    rows_ = rows;
    cols_ = cols;
    tooSmall_ = rows < ScreenRows || cols < ScreenCols;
}

void TerminfoTerminal::drainWakeUps()
{
    char bytes[64];
    while (::read(wakeRead_, bytes, sizeof bytes) > 0) {
    }
}

void TerminfoTerminal::serviceEvents()
{
    if (!terminal_signals::eventsPending()) return;
    drainWakeUps();
    const terminal_signals::Events events = terminal_signals::takeEvents();
    if (events.continued) takeBack();
    if (events.resized || events.continued) {
        checkSize();
        buildResetBytes();
        shownValid_ = false;
        sizeMessageShown_ = false;
    }
}

void TerminfoTerminal::show(const ScreenModel& screen)
{
    if (tooSmall_) {
        if (!sizeMessageShown_) showSizeMessage();
        return;
    }
    // A stop or a resize waits until the update is out whole; an ending signal does not (the
    // terminal may never take it). The update may enter the program's modes again after a
    // stop, so a handler restores from before it starts.
    terminal_signals::Block block(terminal_signals::Held::AllButEnding);
    resume();
    writer_.paint(screen, !shownValid_);
    writer_.flush();
    // Clicks are reported only while the program's screen is shown.
    if (mouse_ && !mouseOn_) {
        writeAll(fd_, MouseReportingOn);
        mouseOn_ = true;
    }
    shownValid_ = true;
    lastFlushUs_ = coarseMicros();
}

void TerminfoTerminal::showSizeMessage()
{
    const std::string text = "This terminal is " + std::to_string(cols_) + " x " + std::to_string(rows_) +
                             "; the program needs " + std::to_string(ScreenCols) + " x " + std::to_string(ScreenRows) +
                             ". Please make it larger.";
    std::vector<std::string_view> paragraphs = {text, SizeMessageWayOut};
    const char* type = std::getenv("TERM");
    if (environmentSet("TMUX")) {
        paragraphs.push_back(TmuxTallerWindow);
        // A status line of one row is what keeps a 25-row terminal's pane at 24.
        if (rows_ == ScreenRows - 1) paragraphs.push_back(TmuxStatusLine);
        paragraphs.push_back(TmuxWindowSize);
    } else if (environmentSet("STY")) {
        paragraphs.push_back(ScreenTallerWindow);
    } else if (type != nullptr && std::string_view(type).starts_with("xterm")) {
        paragraphs.push_back(XtermResize);
    } else {
        paragraphs.push_back(WindowSizeSetting);
    }
    std::vector<std::string> shownLines;
    for (const std::string_view paragraph : paragraphs)
        for (std::string& line : wrap(std::string(paragraph), cols_)) shownLines.push_back(std::move(line));

    terminal_signals::Block block(terminal_signals::Held::AllButEnding);
    resume();
    if (mouseOn_) {
        writeAll(fd_, MouseReportingOff);
        mouseOn_ = false;
    }
    writer_.message(shownLines.data(), shownLines.size());
    writer_.flush();
    shownValid_ = false;
    sizeMessageShown_ = true;
}

void TerminfoTerminal::quitAtSizeMessage()
{
    lost_ = true;
    lostWhy_ = "the terminal is " + std::to_string(cols_) + " x " + std::to_string(rows_) + "; " +
               std::to_string(ScreenCols) + " x " + std::to_string(ScreenRows) + " is needed";
    endReason_ = lostWhy_;
    throw TerminalLost(lostWhy_);
}

void TerminfoTerminal::lose(const char* why)
{
    lost_ = true;
    lostWhy_ = std::string("the terminal has gone: ") + why;
    throw TerminalLost(lostWhy_);
}

void TerminfoTerminal::readInput()
{
    char bytes[ReadBytes];
    const ssize_t n = ::read(fd_, bytes, sizeof bytes);
    if (n == 0) lose("end of input");
    if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) return;
        lose(std::strerror(errno));
    }
    lastByteUs_ = preciseMicros();
    if (awaitingAnswers_) lookForAnswers(std::string_view(bytes, static_cast<std::size_t>(n)));
    decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(n)), decoded_);
    // A user who cannot make the terminal larger (a fixed console, a small remote window) still
    // needs a way out of the size message; everywhere else Ctrl-C is a key of the program.
    if (tooSmall_ && std::find(decoded_.begin(), decoded_.end(), KeyCode::CtrlC) != decoded_.end()) {
        decoded_.clear();
        quitAtSizeMessage();
    }
    for (KeyCode key : decoded_) keys_.push(key);
    decoded_.clear();
}

void TerminfoTerminal::expireIfDue()
{
    if (!decoder_.pending()) return;
    if (preciseMicros() - lastByteUs_ < escapeDelayMs_ * 1000) return;
    decoder_.expire(decoded_);
    // What is left of a mouse report cut by the delay is skipped for one more delay from now.
    if (decoder_.pending()) lastByteUs_ = preciseMicros();
    for (KeyCode key : decoded_) keys_.push(key);
    decoded_.clear();
}

KeyCode TerminfoTerminal::showAndPoll(const ScreenModel& screen)
{
    if (lost_) throw TerminalLost(lostWhy_);
    serviceEvents();
    const long long now = coarseMicros();
    if (tooSmall_ || now - lastFlushUs_ >= FrameMicros) show(screen);
    if (keys_.empty() && now != lastLookUs_) {
        // At most one look at the terminal per tick of the coarse clock: a program that polls
        // in a tight loop costs no more system calls than one that polls now and then.
        lastLookUs_ = now;
        pollfd look{fd_, POLLIN, 0};
        if (::poll(&look, 1, 0) > 0) {
            if (look.revents & POLLNVAL) lose("the terminal was closed");
            readInput();
        }
        expireIfDue();
    }
    if (tooSmall_) {
        // Keys typed at the size message are not meant for the program.
        keys_.clear();
        return KeyCode::None;
    }
    if (keys_.empty()) return KeyCode::None;
    return keys_.pop();
}

KeyCode TerminfoTerminal::showAndWait(const ScreenModel& screen)
{
    if (lost_) throw TerminalLost(lostWhy_);
    for (;;) {
        serviceEvents();
        if (tooSmall_) keys_.clear();
        if (!keys_.empty()) {
            return keys_.pop();
        }
        show(screen);
        int timeout = -1;
        if (decoder_.pending()) {
            const long long left = lastByteUs_ + escapeDelayMs_ * 1000 - preciseMicros();
            timeout = left <= 0 ? 0 : static_cast<int>((left + 999) / 1000);
        }
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        const int ready = ::poll(fds, 2, timeout);
        if (ready < 0) {
            if (errno == EINTR) continue;
            lose(std::strerror(errno));
        }
        if (ready == 0) {
            expireIfDue();
            continue;
        }
        if (fds[1].revents) drainWakeUps();
        if (fds[0].revents & POLLNVAL) lose("the terminal was closed");
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) readInput();
    }
}

void TerminfoTerminal::beep()
{
    if (!active_) return;
    terminal_signals::Block block(terminal_signals::Held::AllButEnding);
    writer_.ring();
}

void TerminfoTerminal::finish(const ScreenModel& screen)
{
    if (!lost_) {
        serviceEvents();
        show(screen);
    }
    restore();
}

}  // namespace kestora
