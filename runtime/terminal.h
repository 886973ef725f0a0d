#pragma once
// The seam between the console and a terminal: a backend only shows the screen model and
// delivers keys. The real terminal lives in platform/, the virtual one for tests in tests/support/.
#include <stdexcept>

#include "runtime/keycode.h"
#include "runtime/screen.h"

namespace kestora {

class Terminal {
public:
    virtual ~Terminal() = default;
    // One non-blocking look at the keyboard: the next key, or KeyCode::None (no key gives
    // it) when none is waiting. A plain code rather than an optional one: the program looks
    // on every shown value. While the program computes, a backend may use this call to show
    // the model at a modest frame rate.
    virtual KeyCode pollKey(const ScreenModel& screen) = 0;
    // Shows the model with its visible cursor, then waits for one key.
    virtual KeyCode waitKey(const ScreenModel& screen) = 0;
    virtual void beep() = 0;
    // The program ends: the last state of the model is shown.
    virtual void finish(const ScreenModel& screen) = 0;
};

// Thrown by a backend whose keyboard has gone for good (a closed terminal, an ended script).
struct TerminalLost : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace kestora
