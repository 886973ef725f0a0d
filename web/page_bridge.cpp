/*
 * Carries the program's calls to the page's kestoraPage object and brings the answers back,
 * turning sizes and flags into the ints JavaScript takes. Bytes pass through the program's own
 * memory, seen there as HEAPU8. Waiting for input and yielding await a promise, and the C++ caller
 * goes on only once it settles.
 */
#include "web/page_bridge.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, kestora_page_write, (const char* bytes, int length, int keyWait), {
    kestoraPage.write(HEAPU8.slice(bytes, bytes + length), keyWait !== 0);
});
EM_JS(int, kestora_page_take_input, (char* into, int room), {
    return kestoraPage.takeInput(HEAPU8, into, room);
});
EM_ASYNC_JS(void, kestora_page_wait_for_input, (int timeoutMs), {
    await kestoraPage.waitForInput(timeoutMs);
});
EM_JS(void, kestora_page_key_decoded, (int code), {
    kestoraPage.keyDecoded(code);
});
EM_ASYNC_JS(void, kestora_page_yield, (), {
    await kestoraPage.yieldToBrowser();
});
EM_JS(void, kestora_page_beep, (), {
    kestoraPage.beep();
});
EM_JS(void, kestora_page_ended, (int status, const char* line), {
    kestoraPage.ended(status, UTF8ToString(line));
});
// stringToUTF8 writes at most room bytes, its closing zero among them, and returns the count
// without that zero: "US" gives 2.
EM_JS(int, kestora_page_region, (char* into, int room), {
    return stringToUTF8(kestoraPage.region(), into, room);
});
// clang-format on

namespace kestora::page {

// slice copies the bytes, so the caller may reuse its buffer as soon as this returns.
void write(const char* bytes, std::size_t length, bool keyWait)
{
    kestora_page_write(bytes, static_cast<int>(length), keyWait ? 1 : 0);
}

std::size_t takeInput(char* into, std::size_t room)
{
    return static_cast<std::size_t>(kestora_page_take_input(into, static_cast<int>(room)));
}

void waitForInput(int timeoutMs) { kestora_page_wait_for_input(timeoutMs); }
void keyDecoded(std::uint16_t code) { kestora_page_key_decoded(code); }
void yield() { kestora_page_yield(); }
double now() { return emscripten_get_now(); }
void beep() { kestora_page_beep(); }
void ended(int status, const char* line) { kestora_page_ended(status, line); }

std::size_t region(char* into, std::size_t room)
{
    return static_cast<std::size_t>(kestora_page_region(into, static_cast<int>(room)));
}

}  // namespace kestora::page
