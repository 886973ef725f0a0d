/*
 * Shows the screen model on the page and turns the page's input bytes into keys. Input runs
 * through the decoder into decoded_ and on to keys_, from which a poll or a wait takes one key a
 * call. Both share the clock marks for the last turn and the last byte.
 */
#include "web/web_terminal.h"

#include <cmath>

#include "web/page_bridge.h"

namespace kestora {

WebTerminal::WebTerminal()
{
    // A screen of changes at the most: every cell moved to, coloured and a character of up to
    // three bytes.
    bytes_.reserve(static_cast<std::size_t>(ScreenRows * ScreenCols) * 24);
    decoded_.reserve(MaxKeysPerRead);
    page::write(XtermPainter::StartBytes, std::char_traits<char>::length(XtermPainter::StartBytes), false);
    lastTurnMs_ = page::now();
}

void WebTerminal::show(const ScreenModel& screen, bool keyWait)
{
    bytes_.clear();
    painter_.paint(screen, bytes_);
    // A key wait is written even with no bytes, because the page counts waits by these writes.
    if (bytes_.empty() && !keyWait) return;
    page::write(bytes_.data(), bytes_.size(), keyWait);
}

void WebTerminal::takeInput()
{
    char bytes[ReadBytes];
    for (;;) {
        const std::size_t n = page::takeInput(bytes, sizeof bytes);
        if (n == 0) return;
        lastByteMs_ = page::now();
        decoder_.feed(std::string_view(bytes, n), decoded_);
        queueDecoded();
    }
}

void WebTerminal::queueDecoded()
{
    for (KeyCode key : decoded_) {
        page::keyDecoded(codeOf(key));
        keys_.push(key);
    }
    decoded_.clear();
}

void WebTerminal::expireIfDue()
{
    // The delay runs from the last byte read, so takeInput has to come first.
    if (!decoder_.pending() || page::now() - lastByteMs_ < EscapeDelayMillis) return;
    decoder_.expire(decoded_);
    queueDecoded();
}

KeyCode WebTerminal::showAndPoll(const ScreenModel& screen)
{
    // Queued keys are returned without using up the count; with none, every 64th poll looks at the
    // clock.
    if (keys_.empty() && --pollsLeft_ == 0) {
        pollsLeft_ = PollsPerClockLook;
        if (page::now() - lastTurnMs_ >= FrameMillis) {
            show(screen, false);
            page::yield();
            lastTurnMs_ = page::now();
            takeInput();
            expireIfDue();
        }
    }
    if (keys_.empty()) return KeyCode::None;
    return keys_.pop();
}

KeyCode WebTerminal::showAndWait(const ScreenModel& screen)
{
    show(screen, true);
    for (;;) {
        takeInput();
        expireIfDue();
        if (!keys_.empty()) break;
        int timeout = -1;
        if (decoder_.pending()) {
            const double left = lastByteMs_ + EscapeDelayMillis - page::now();
            // Rounded up, so 24.2 ms left waits 25; rounding down would wake too early and go
            // round again.
            timeout = left <= 0 ? 0 : static_cast<int>(std::ceil(left));
        }
        page::waitForInput(timeout);
    }
    // The wait was itself a turn for the browser, so the next frame is measured from here.
    lastTurnMs_ = page::now();
    return keys_.pop();
}

void WebTerminal::beep() { page::beep(); }

void WebTerminal::finish(const ScreenModel& screen) { show(screen, false); }

}  // namespace kestora
