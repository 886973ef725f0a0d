#pragma once
// Signals around a terminal in raw mode: whatever ends or stops the program from outside must
// give the user a sane terminal back. The handlers only write bytes prepared beforehand, read
// the terminal's size and call tcsetattr (ioctl and write, async-signal-safe); resizes and continues are passed on as flags and a
// byte on a wake-up pipe, for the backend to act on in its own time.
//
// A process has one controlling terminal, so this state is process-wide: one backend at a time.
#include <csignal>
#include <string_view>

#include <termios.h>

namespace kestora::terminal_signals {

// Installs the handlers. `ttyFd` is the terminal, `wakeFd` the write end of a non-blocking
// pipe that a resize or a continue writes a byte to. Signals the program inherited as ignored
// stay ignored (a program started with nohup keeps ignoring hangups).
void install(int ttyFd, int wakeFd);
// Puts back the dispositions found at install().
void uninstall();

// The modes a handler sets back: the ones the terminal had before the program took it.
void setShellModes(const termios& shellModes);
const termios& shellModes();
// What a handler writes to the terminal to leave the program's screen.
void setResetBytes(std::string_view resetBytes);
// A terminal's size in characters.
struct Size {
    int rows = 0;
    int cols = 0;
    bool operator==(const Size&) const = default;
};
// Whether the end gives the terminal its earlier size back, now that it is `now`: while it
// has the size the program asked for, or still the earlier one (a request that has not been
// taken yet is undone as well). A size the user chose meanwhile stays.
constexpr bool givesSizeBack(Size now, Size asked, Size before) { return now == asked || now == before; }
// What a handler writes after them when the signal ends the program (not when it stops it):
// the request for the size `before` that the terminal had until the program asked it for
// `asked`. Written even when the program's screen was already left, when givesSizeBack();
// empty once the end has looked at them.
void setEndingBytes(std::string_view endingBytes, Size asked = {}, Size before = {});
// Whether the terminal is in the program's modes; a handler restores only then.
void setActive(bool active);
// Gives the terminal back at once, as a handler does, for an end that cannot go through the
// backend any more (no memory left even to report an error the ordinary way).
void restoreAtOnce();

struct Events {
    bool resized = false;
    bool continued = false;
};
// Whether a handler raised a flag since the last takeEvents(); cheap enough for every poll.
bool eventsPending();
// Takes the flags the handlers raised since the last call.
Events takeEvents();

// Which signals a Block holds back. Output to the terminal can wait forever on a terminal
// that does not read, so around it only a stop, a resize and a continue are held (they would
// cut an update short and then repaint); a signal that ends the program is acted on at once,
// however far the update got: its reset bytes begin by cancelling any sequence cut short.
enum class Held { All, AllButEnding };

// Keeps the handled signals blocked while the backend changes the terminal's modes, so that
// a handler never restores halfway through.
class Block {
public:
    explicit Block(Held held = Held::All);
    ~Block();
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

private:
    sigset_t previous_;
};

}  // namespace kestora::terminal_signals
