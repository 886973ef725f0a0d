#pragma once
// The program's terminal in a web page: the screen model shown on the page's xterm.js terminal,
// its keys and clicks read from what that terminal sends, through the same key decoder as the
// real terminal. The program waits for a key by giving the browser its turn until input comes;
// while it computes, it gives the browser a turn at most once a frame (60 a second), so the
// page stays drawn and takes keys during a long schedule.
#include <cstddef>
#include <string>
#include <vector>

#include "runtime/terminal.h"
#include "terminal/key_decoder.h"
#include "terminal/key_ring.h"
#include "web/xterm_painter.h"

namespace kestora {

class WebTerminal final : public Terminal {
public:
    WebTerminal();

    KeyCode showAndPoll(const ScreenModel& screen) override;
    KeyCode showAndWait(const ScreenModel& screen) override;
    void beep() override;
    void finish(const ScreenModel& screen) override;

private:
    void show(const ScreenModel& screen, bool keyWait);
    void takeInput();
    void expireIfDue();
    // Hands the keys just decoded to the program's queue, telling the page of each.
    void queueDecoded();

    // Keys queued for the program: typed ahead up to the ring's size, then dropped.
    static constexpr std::size_t MaxQueuedKeys = 4096;
    static constexpr std::size_t ReadBytes = 256;
    static constexpr std::size_t MaxKeysPerRead = 2 * ReadBytes + 1;
    // Polls between two looks at the clock: a look is a call out to the page, dear beside a
    // statement, and a frame is thousands of statements.
    static constexpr unsigned PollsPerClockLook = 64;
    static constexpr double FrameMillis = 1000.0 / 60;
    // As long as the real terminal waits by default before a lone Esc counts.
    static constexpr double EscapeDelayMillis = 25;

    XtermPainter painter_;
    std::string bytes_;
    KeyDecoder decoder_;
    std::vector<KeyCode> decoded_;
    KeyRing<MaxQueuedKeys> keys_;
    unsigned pollsLeft_ = PollsPerClockLook;
    double lastTurnMs_ = 0;
    double lastByteMs_ = 0;
};

}  // namespace kestora
