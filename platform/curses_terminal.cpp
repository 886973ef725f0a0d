#include "platform/curses_terminal.h"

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

// ncurses and terminfo define macros (timeout, erase, lines, columns, ...) that clash with
// ordinary names, so they are included last and used only in this file.
#include <ncursesw/curses.h>
#include <term.h>

#include "platform/terminal_signals.h"
#include "runtime/codepage.h"

namespace kestora {

namespace {

bool instanceOpen = false;

constexpr long long FrameMicros = 1000000 / 60;
// The base colour pair: light grey on black (ANSI white is the PC's light grey).
constexpr short BaseForeground = COLOR_WHITE;
constexpr short BaseBackground = COLOR_BLACK;

// Address space that must be free before the terminal's description is read: the heap grows
// by the allocator's top pad (128 KB) at a time, so room for two such steps.
constexpr std::size_t StartRoom = 256 * 1024;

// The size message's second line: the one key that is taken while the terminal is too small.
constexpr std::string_view SizeMessageWayOut = "Press Ctrl-C to quit.";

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

// terminfo strings are absent as null or as (char*)-1. They are read through terminfo's own
// variables (cursor_address, ...), never looked up by name: the first lookup by name builds a
// table, and with memory short ncurses goes on without it and crashes.
const char* capability(const char* value)
{
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return nullptr;
    return value;
}

std::string* tputsTarget = nullptr;
int appendToTarget(int c)
{
    tputsTarget->push_back(static_cast<char>(c));
    return c;
}

void appendCapability(std::string& out, const char* value)
{
    if (value == nullptr) return;
    tputsTarget = &out;
    tputs(value, 1, appendToTarget);
    tputsTarget = nullptr;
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

chtype lineCharacter(LineGlyph glyph)
{
    switch (glyph) {
    case LineGlyph::Horizontal: return ACS_HLINE;
    case LineGlyph::Vertical: return ACS_VLINE;
    case LineGlyph::TopLeft: return ACS_ULCORNER;
    case LineGlyph::TopRight: return ACS_URCORNER;
    case LineGlyph::BottomLeft: return ACS_LLCORNER;
    case LineGlyph::BottomRight: return ACS_LRCORNER;
    case LineGlyph::TeeRight: return ACS_LTEE;
    case LineGlyph::TeeLeft: return ACS_RTEE;
    case LineGlyph::TeeDown: return ACS_TTEE;
    case LineGlyph::TeeUp: return ACS_BTEE;
    case LineGlyph::Cross: return ACS_PLUS;
    case LineGlyph::Shade: return ACS_CKBOARD;
    case LineGlyph::Block: return ACS_BLOCK;
    case LineGlyph::None: break;
    }
    return ' ';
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

std::unique_ptr<CursesTerminal> CursesTerminal::open(std::string& error) { return open(error, Options{}); }

std::unique_ptr<CursesTerminal> CursesTerminal::open(std::string& error, const Options& options)
{
    if (instanceOpen) {
        error = "the terminal is already in use by this program";
        return nullptr;
    }
    std::unique_ptr<CursesTerminal> terminal(new CursesTerminal);
    instanceOpen = true;
    if (!terminal->start(error, options)) return nullptr;
    return terminal;
}

bool CursesTerminal::start(std::string& error, const Options& options)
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
    // When memory for the terminal's description runs out, ncurses ends the program itself
    // with a message of its own; so the room for it is made sure of first.
    void* room = ::mmap(nullptr, StartRoom, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (room == MAP_FAILED) throw std::bad_alloc();
    ::munmap(room, StartRoom);
    // Look the type up quietly first: newterm would print its own complaint on failure.
    int status = 0;
    errno = 0;
    if (setupterm(type, fd_, &status) != OK) {
        if (errno == ENOMEM) throw std::bad_alloc();
        error = status == -1 ? std::string("no terminfo database to look up the terminal type '") + type + "'"
                             : std::string("the terminal type '") + type + "' is not known to terminfo";
        return false;
    }
    const bool canAddress = capability(cursor_address) != nullptr;
    const bool hardCopy = hard_copy;
    del_curterm(cur_term);
    if (!canAddress || hardCopy) {
        error = std::string("the terminal type '") + type + "' cannot place the cursor";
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

    // Our handlers go in before newterm: ncurses then leaves SIGINT, SIGTERM, SIGTSTP and
    // SIGWINCH alone, since it only takes signals that still have their default action.
    terminal_signals::install(fd_, wakeWrite_);

    FILE* out = fdopen(fcntl(fd_, F_DUPFD_CLOEXEC, 0), "w");
    FILE* in = fdopen(fcntl(fd_, F_DUPFD_CLOEXEC, 0), "r");
    out_ = out;
    in_ = in;
    if (out == nullptr || in == nullptr) {
        if (errno == ENOMEM) throw std::bad_alloc();
        error = std::string("cannot open the terminal (") + std::strerror(errno) + ")";
        return false;
    }
    use_env(TRUE);
    use_tioctl(TRUE);
    {
        terminal_signals::Block block;
        errno = 0;
        curses_ = newterm(type, out, in);
        // ncurses tells a shortage of memory only through errno; it is the program's
        // out-of-memory end, not a terminal it cannot use.
        if (curses_ == nullptr && errno == ENOMEM) throw std::bad_alloc();
        if (curses_ == nullptr) {
            error = std::string("cannot start the terminal of type '") + type + "'";
            return false;
        }
        set_term(curses_);
        cursesActive_ = true;
        raw();
        noecho();
        nonl();
        // Never let ncurses peek at the input to cut an update short: we read the keys.
        typeahead(-1);
        intrflush(stdscr, FALSE);
        keypad(stdscr, options_.applicationCursorKeys ? TRUE : FALSE);
        meta(stdscr, TRUE);
        scrollok(stdscr, FALSE);
        leaveok(stdscr, FALSE);

        // raw() leaves a few input translations and extensions that a PC keyboard does not
        // have: Ctrl-S, Ctrl-Q, Ctrl-V and Ctrl-O must arrive as characters, Enter as 13.
        termios modes{};
        tcgetattr(fd_, &modes);
        modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT |
                                                INPCK | PARMRK);
        modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ISIG | IEXTEN | ECHO | ECHONL);
        modes.c_cflag |= CS8;
        modes.c_cc[VMIN] = 1;
        modes.c_cc[VTIME] = 0;
        tcsetattr(fd_, TCSANOW, &modes);
        def_prog_mode();

        const char* noColor = std::getenv("NO_COLOR");
        const bool coloursWanted = noColor == nullptr || *noColor == '\0';
        colourMode_ = ColourMode::Monochrome;
        if (coloursWanted && has_colors() && start_color() == OK && COLOR_PAIRS > 1) {
            if (COLORS >= 16) colourMode_ = ColourMode::Sixteen;
            else if (COLORS >= 8) colourMode_ = ColourMode::Eight;
        }
        // Light grey on black, the colours of most of every screen, is made colour pair 0:
        // every update ends by going back to pair 0, which then costs nothing, where a pair of
        // its own would be left and set again around every change. Pair 0 is then drawn with
        // these colours set explicitly, never with the terminal's own.
        if (colourMode_ != ColourMode::Monochrome) assume_default_colors(BaseForeground, BaseBackground);
        curs_set(1);
        checkSize();
        buildResetBytes();
        // From here on a signal gives the terminal back before the program goes.
        terminal_signals::setActive(true);
    }
    // The first screen is being drawn now: a poll shows it no sooner than a frame from here,
    // so a half-drawn title is never sent only to be painted again at the first key wait.
    lastFlushUs_ = coarseMicros();
    return true;
}

CursesTerminal::~CursesTerminal()
{
    restore();
    if (curses_ != nullptr) delscreen(curses_);
    if (out_ != nullptr) std::fclose(static_cast<FILE*>(out_));
    if (in_ != nullptr) std::fclose(static_cast<FILE*>(in_));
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
void CursesTerminal::buildResetBytes()
{
    std::string bytes = "\x18";
    appendCapability(bytes, capability(exit_attribute_mode));
    appendCapability(bytes, capability(exit_alt_charset_mode));
    if (options_.applicationCursorKeys) appendCapability(bytes, capability(keypad_local));
    appendCapability(bytes, capability(cursor_normal));
    if (const char* leave = capability(exit_ca_mode)) {
        appendCapability(bytes, leave);
    } else if (const char* move = capability(cursor_address)) {
        appendCapability(bytes, tiparm(move, std::max(rows_, 1) - 1, 0));
    }
    terminal_signals::setResetBytes(bytes);
}

void CursesTerminal::writeCapability(const char* value)
{
    std::string bytes;
    appendCapability(bytes, capability(value));
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        left -= static_cast<std::size_t>(n);
    }
}

void CursesTerminal::restore()
{
    if (!cursesActive_) return;
    terminal_signals::Block block(terminal_signals::Held::AllButEnding);
    endwin();
    cursesActive_ = false;
    terminal_signals::setActive(false);
}

void CursesTerminal::takeBack()
{
    // A handler gave the terminal back when the program was stopped. Let ncurses know, so
    // that its next update enters the program's modes and screen again and repaints it all.
    if (cursesActive_) {
        terminal_signals::Block block(terminal_signals::Held::AllButEnding);
        endwin();
        cursesActive_ = false;
    }
    shownValid_ = false;
    sizeMessageShown_ = false;
}

void CursesTerminal::checkSize()
{
    winsize size{};
    int rows = LINES;
    int cols = COLS;
    if (ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        rows = size.ws_row;
        cols = size.ws_col;
    }
    if (rows != LINES || cols != COLS) resizeterm(rows, cols);
    rows_ = rows;
    cols_ = cols;
    tooSmall_ = rows < ScreenRows || cols < ScreenCols;
}

void CursesTerminal::drainWakeUps()
{
    char bytes[64];
    while (::read(wakeRead_, bytes, sizeof bytes) > 0) {
    }
}

void CursesTerminal::serviceEvents()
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

short CursesTerminal::pairOf(int foreground, int background)
{
    if (colourMode_ != ColourMode::Monochrome && foreground == BaseForeground && background == BaseBackground) return 0;
    short& pair = pairs_[static_cast<std::size_t>(foreground)][static_cast<std::size_t>(background)];
    if (pair != 0) return pair;
    if (nextPair_ >= COLOR_PAIRS) {
        // Out of pairs: light grey on black rather than nothing.
        return foreground == BaseForeground && background == BaseBackground ? 0 : pairOf(BaseForeground, BaseBackground);
    }
    init_pair(nextPair_, static_cast<short>(foreground), static_cast<short>(background));
    pair = nextPair_++;
    return pair;
}

void CursesTerminal::drawCell(int row, int col, Cell cell)
{
    const CellStyle style = styleOf(cell.attr, colourMode_);
    attr_t attributes = A_NORMAL;
    if (style.bold) attributes |= A_BOLD;
    if (style.blink) attributes |= A_BLINK;
    if (style.reverse) attributes |= A_REVERSE;
    const short pair = colourMode_ == ColourMode::Monochrome ? 0 : pairOf(style.foreground, style.background);
    if (utf8_) {
        wchar_t text[2] = {cell.ch == 0 ? L' ' : static_cast<wchar_t>(unicodeOf(cell.ch)), L'\0'};
        cchar_t character{};
        setcchar(&character, text, attributes, pair, nullptr);
        mvwadd_wch(stdscr, row, col, &character);
    } else {
        const FallbackGlyph glyph = fallbackGlyph(cell.ch);
        const chtype character = glyph.line != LineGlyph::None ? lineCharacter(glyph.line)
                                                               : static_cast<chtype>(static_cast<unsigned char>(glyph.ascii));
        mvwaddch(stdscr, row, col, character | attributes | static_cast<chtype>(COLOR_PAIR(pair)));
    }
}

void CursesTerminal::repaintAll()
{
    // Everything outside the 80x25 screen is black.
    const chtype blank = ' ' | static_cast<chtype>(colourMode_ == ColourMode::Monochrome ? 0 : COLOR_PAIR(pairOf(BaseForeground, BaseBackground)));
    wattrset(stdscr, A_NORMAL);
    wbkgdset(stdscr, blank);
    werase(stdscr);
    clearok(curscr, TRUE);
}

void CursesTerminal::show(const ScreenModel& screen)
{
    if (tooSmall_) {
        if (!sizeMessageShown_) showSizeMessage();
        return;
    }
    const bool all = !shownValid_;
    if (all) repaintAll();
    for (int row = 0; row < ScreenRows; ++row) {
        for (int col = 0; col < ScreenCols; ++col) {
            const std::size_t i = static_cast<std::size_t>(row * ScreenCols + col);
            const Cell cell = screen.cells[i];
            if (!all && shown_[i] == cell) continue;
            drawCell(row, col, cell);
            shown_[i] = cell;
        }
    }
    shownValid_ = true;
    wmove(stdscr, std::clamp(screen.cursorRow, 0, ScreenRows - 1), std::clamp(screen.cursorCol, 0, ScreenCols - 1));

    // A stop or a resize waits until the update is out whole; an ending signal does not (the
    // terminal may never take it). The update may enter the program's modes again after a
    // stop, so a handler restores from before it starts.
    terminal_signals::Block block(terminal_signals::Held::AllButEnding);
    const bool resuming = !cursesActive_;
    terminal_signals::setActive(true);
    wnoutrefresh(stdscr);
    doupdate();
    if (resuming) {
        cursesActive_ = true;
        if (options_.applicationCursorKeys) writeCapability(keypad_xmit);
    }
    lastFlushUs_ = coarseMicros();
}

void CursesTerminal::showSizeMessage()
{
    const std::string text = "This terminal is " + std::to_string(cols_) + " x " + std::to_string(rows_) +
                             "; the program needs " + std::to_string(ScreenCols) + " x " + std::to_string(ScreenRows) +
                             ". Please make it larger.";
    wattrset(stdscr, A_NORMAL);
    wbkgdset(stdscr, ' ');
    werase(stdscr);
    int row = 0;
    for (const std::string_view paragraph : {std::string_view(text), SizeMessageWayOut}) {
        for (const std::string& line : wrap(std::string(paragraph), cols_)) {
            if (row >= rows_) break;
            mvwaddnstr(stdscr, row++, 0, line.c_str(), cols_);
        }
    }
    wmove(stdscr, std::min(row, rows_ - 1), 0);
    clearok(curscr, TRUE);

    terminal_signals::Block block(terminal_signals::Held::AllButEnding);
    const bool resuming = !cursesActive_;
    terminal_signals::setActive(true);
    wnoutrefresh(stdscr);
    doupdate();
    if (resuming) cursesActive_ = true;
    shownValid_ = false;
    sizeMessageShown_ = true;
}

void CursesTerminal::quitAtSizeMessage()
{
    lost_ = true;
    lostWhy_ = "the terminal is " + std::to_string(cols_) + " x " + std::to_string(rows_) + "; " +
               std::to_string(ScreenCols) + " x " + std::to_string(ScreenRows) + " is needed";
    endReason_ = lostWhy_;
    throw TerminalLost(lostWhy_);
}

void CursesTerminal::lose(const char* why)
{
    lost_ = true;
    lostWhy_ = std::string("the terminal has gone: ") + why;
    throw TerminalLost(lostWhy_);
}

void CursesTerminal::readInput()
{
    char bytes[ReadBytes];
    const ssize_t n = ::read(fd_, bytes, sizeof bytes);
    if (n == 0) lose("end of input");
    if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) return;
        lose(std::strerror(errno));
    }
    lastByteUs_ = preciseMicros();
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

void CursesTerminal::expireIfDue()
{
    if (!decoder_.pending()) return;
    if (preciseMicros() - lastByteUs_ < escapeDelayMs_ * 1000) return;
    decoder_.expire(decoded_);
    for (KeyCode key : decoded_) keys_.push(key);
    decoded_.clear();
}

std::optional<KeyCode> CursesTerminal::pollKey(const ScreenModel& screen)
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
        return std::nullopt;
    }
    if (keys_.empty()) return std::nullopt;
    return keys_.pop();
}

KeyCode CursesTerminal::waitKey(const ScreenModel& screen)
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

void CursesTerminal::beep()
{
    if (!cursesActive_) return;
    terminal_signals::Block block(terminal_signals::Held::AllButEnding);
    ::beep();
}

void CursesTerminal::finish(const ScreenModel& screen)
{
    if (!lost_) {
        serviceEvents();
        show(screen);
    }
    restore();
}

}  // namespace kestora
