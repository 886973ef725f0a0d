#pragma once
// The real terminal: shows the 80x25 screen model on the controlling terminal and reads its
// keys, through the terminal's terminfo entry alone (curses' own screen handling is not used:
// the writer keeps what the terminal shows). Only one can be open in a process at a time.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <termios.h>

#include "platform/terminal_signals.h"
#include "platform/terminal_writer.h"
#include "runtime/file_identity.h"
#include "runtime/terminal.h"
#include "terminal/cell_style.h"
#include "terminal/key_decoder.h"
#include "terminal/key_ring.h"
#include "terminal/screen_placement.h"

namespace kestora {

class TerminfoTerminal final : public Terminal {
public:
    struct Options {
        // Put the terminal's cursor keys in application mode (SS3 sequences). Off for the
        // program, so that the keypad gives digits; the terminal tests switch it on to check
        // the other form.
        bool applicationCursorKeys = false;
    };

    // Opens /dev/tty (the controlling terminal, whatever stdin and stdout are) and takes it
    // over: alternate screen, raw mode, no flow control. On failure returns null and sets
    // `error` to one line telling why (no terminal, TERM unset or unknown, no cursor
    // addressing).
    static std::unique_ptr<TerminfoTerminal> open(std::string& error);
    static std::unique_ptr<TerminfoTerminal> open(std::string& error, const Options& options);

    ~TerminfoTerminal() override;
    TerminfoTerminal(const TerminfoTerminal&) = delete;
    TerminfoTerminal& operator=(const TerminfoTerminal&) = delete;

    KeyCode showAndPoll(const ScreenModel& screen) override;
    KeyCode showAndWait(const ScreenModel& screen) override;
    void beep() override;
    // Shows the last state, then gives the terminal back (as restore()).
    void finish(const ScreenModel& screen) override;

    // Gives the terminal back to the user: main screen, the modes found at open, a visible
    // cursor. Call it before writing to stderr. Idempotent; the destructor does it too.
    void restore();

    ColourMode colourMode() const { return colourMode_; }
    // Which file the terminal is, so that it can be told apart from a path given as the printer.
    FileIdentity identity() const { return identityOf(fd_); }

    // Why the terminal ended the program, for its one line on stderr: the user quit at the size
    // message (Ctrl-C there), or the terminal went away.
    const std::string& endReason() const { return endReason_; }

private:
    TerminfoTerminal() = default;
    bool start(std::string& error, const Options& options);

    void serviceEvents();
    void drainWakeUps();
    void checkSize();
    void growIfSmall();
    void lookForAnswers(std::string_view bytes);
    void askToGrow();
    void giveSizeBack();
    void show(const ScreenModel& screen);
    void showSizeMessage();
    void resume();
    void readInput();
    void expireIfDue();
    [[noreturn]] void lose(const char* why);
    [[noreturn]] void quitAtSizeMessage();
    void takeBack();
    void buildResetBytes();

    int fd_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    bool described_ = false;  // the terminal's terminfo description is loaded
    bool active_ = false;     // the terminal is in the program's modes and screen
    termios programModes_{};
    bool lost_ = false;
    std::string lostWhy_;
    std::string endReason_ = "the terminal went away";

    bool utf8_ = true;
    ColourMode colourMode_ = ColourMode::Monochrome;
    Options options_;
    ScreenPlacement placement_;
    int rows_ = 0;
    int cols_ = 0;
    bool tooSmall_ = false;
    bool sizeMessageShown_ = false;
    bool mouse_ = false;    // the terminal reports the mouse (its entry names kmous)
    bool mouseOn_ = false;  // and reports it now
    // The probe for the terminal's size report is out, and its answers are looked for in the
    // input; what may be the start of one is kept for the next read.
    bool awaitingAnswers_ = false;
    std::string answerScan_;
    static constexpr std::size_t MaxAnswerBytes = 32;
    // The size the terminal had before the program asked it for 25 rows; asked again at the end.
    bool sizeAsked_ = false;
    terminal_signals::Size sizeBefore_;
    terminal_signals::Size sizeAskedFor_;

    // Knows what the terminal shows; false when that is unknown and the next update is whole.
    TerminalWriter writer_;
    bool shownValid_ = false;
    std::string leaveBytes_;  // what restore() writes to give the terminal back

    // Keys queued for the program: typed ahead up to the ring's size, then dropped.
    static constexpr std::size_t MaxQueuedKeys = 4096;
    // The most keys one read can give: each byte completes at most a held Esc and itself.
    static constexpr std::size_t ReadBytes = 256;
    static constexpr std::size_t MaxKeysPerRead = 2 * ReadBytes + 1;
    KeyDecoder decoder_;
    std::vector<KeyCode> decoded_;  // reserved once for a whole read, so it never grows
    KeyRing<MaxQueuedKeys> keys_;
    long escapeDelayMs_ = 25;
    long long lastByteUs_ = 0;
    long long lastFlushUs_ = -1000000;
    long long lastLookUs_ = -1;
};

}  // namespace kestora
