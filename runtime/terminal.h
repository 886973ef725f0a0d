#pragma once
// The seam between the console and a terminal: a backend shows the screen model and delivers
// keys, and each of its two calls does both, as their names say. The real terminal lives in
// platform/, the virtual one for tests in tests/support/.
#include <stdexcept>

#include "runtime/keycode.h"
#include "runtime/screen.h"

namespace kestora {

class Terminal {
public:
    virtual ~Terminal() = default;
    // Shows the model when a frame is due (the program calls this on every shown value while it
    // computes, so a backend paints at a modest rate), then takes one non-blocking look at the
    // keyboard: the next key, or KeyCode::None (no key gives it) when none is waiting. A plain
    // code rather than an optional one, since the program looks so often.
    virtual KeyCode showAndPoll(const ScreenModel& screen) = 0;
    // Shows the model with its visible cursor at once, then waits for one key.
    virtual KeyCode showAndWait(const ScreenModel& screen) = 0;
    virtual void beep() = 0;
    // The program ends: the last state of the model is shown.
    virtual void finish(const ScreenModel& screen) = 0;
};

// Thrown by a backend whose keyboard has gone for good (a closed terminal, an ended script).
struct TerminalLost : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace kestora
