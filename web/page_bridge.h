#pragma once
// The page's JavaScript as the program calls it (web/page.js holds the other side). Every call
// is a direct one; the two that wait give the browser its turn through Asyncify, so the
// program's own stack stays as it is while the page runs.
#include <cstddef>
#include <cstdint>

namespace kestora::page {

// Hands bytes to the page's terminal; when `keyWait`, the page counts one more key wait once
// the terminal has taken them in.
void write(const char* bytes, std::size_t length, bool keyWait);
// Moves the input typed so far (terminal input bytes, at most `room`) into `into`; their count.
std::size_t takeInput(char* into, std::size_t room);
// Waits for the next input, or at most `timeoutMs` milliseconds when that is not negative.
void waitForInput(int timeoutMs);
// Tells the page the key code (runtime/keycode.h) of one key the key decoder has read, in order.
void keyDecoded(std::uint16_t code);
// Lets the browser run what is due (drawing, input) and comes back at once after.
void yield();
// Milliseconds from a fixed start, fractional.
double now();
void beep();
// The program has ended with `status`; `line` is what the terminal build writes on standard
// error at its end, empty for none.
void ended(int status, const char* line);
// The page's language region ("US", "DE", ...), empty when the browser tells none.
std::size_t region(char* into, std::size_t room);

}  // namespace kestora::page
