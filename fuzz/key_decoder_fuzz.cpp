// The terminal's key decoder under arbitrary input bytes cut into arbitrary reads.
//
// Input: a mode byte (bit 0: UTF-8, else Latin-1; bit 1: the terminal's own key strings of a
// made-up entry join the table; bit 2: the screen stands away from the terminal's top left,
// as on a larger terminal); a byte n, then n % 16 read lengths (each
// byte b is a read of b + 1 bytes, the lengths taken in turn); the rest is what the terminal
// sends. The stream is decoded three ways: in one read, in the reads the input gives, and one
// byte at a time.
//
// Checked: the three give the same keys, so a key never depends on where a read() happened to
// cut the stream; every key is a character (1 to 255), a scan code times 256 within the PC's
// extended codes or a click on a cell of the screen; once the escape delay has run out
// (expire()), and once more for the rest of a mouse report it cut, nothing is held, and the
// next byte is decoded as if from the start.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "terminal/key_decoder.h"

namespace {

using kestora::KeyCode;
using kestora::KeyDecoder;

// The PC's extended codes run from Ctrl-@ (scan code 3) to Alt-Tab (scan code 0xA5).
constexpr std::uint16_t LowestScanCode = 0x03;
constexpr std::uint16_t HighestScanCode = 0xA5;
constexpr std::size_t MaxReadLengths = 16;

[[noreturn]] void fail(const char* what, std::size_t a = 0, std::size_t b = 0)
{
    std::fprintf(stderr, "key_decoder_fuzz: %s (%zu, %zu)\n", what, a, b);
    std::fflush(stderr);
    std::abort();
}

// Key strings as a terminal's entry might give them: some the decoder reads itself, some it
// does not (Esc and a letter, a prefix of another string, private parameters, an intermediate).
const KeyDecoder::TerminalKey TerminalKeys[] = {
    {"\x1b"
     "A",
     KeyCode::Up},
    {"\x1b"
     "Ab",
     KeyCode::Down},
    {"\x1b"
     "b5",
     KeyCode::F5},
    {"\x1b\x1b[A", KeyCode::AltUp},
    {"\x1b[25~", KeyCode::F11},
    {"\x1b[?5x", KeyCode::F9},
    {"\x1b[1 q", KeyCode::F10},
    {"\x1b[11~", KeyCode::F5},
    {"\x1bOw", KeyCode::Home},
};

KeyDecoder decoderFor(std::uint8_t mode)
{
    KeyDecoder decoder((mode & 1) != 0);
    if (mode & 2) decoder.addTerminalKeys(TerminalKeys);
    if (mode & 4) decoder.setScreenOrigin(7, 20);
    return decoder;
}

bool validKey(KeyCode key)
{
    if (kestora::isClick(key)) return true;
    const std::uint16_t code = kestora::codeOf(key);
    if (code >= 1 && code <= 0xFF) return true;
    const std::uint16_t scan = static_cast<std::uint16_t>(code >> 8);
    return (code & 0xFF) == 0 && scan >= LowestScanCode && scan <= HighestScanCode;
}

// Ends the input as the backend does when the escape delay runs out (twice where it cut a
// mouse report, whose rest is waited for one delay more), and checks that nothing is held
// afterwards.
void expireAndCheck(KeyDecoder& decoder, std::vector<KeyCode>& keys)
{
    decoder.expire(keys);
    if (decoder.pending()) decoder.expire(keys);
    if (decoder.pending()) fail("bytes still held after the escape delay");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const std::uint8_t mode = data[0];
    const std::size_t lengthCount = data[1] % MaxReadLengths;
    if (size < 2 + lengthCount) return 0;
    const std::uint8_t* lengths = data + 2;
    const std::string_view stream(reinterpret_cast<const char*>(data + 2 + lengthCount), size - 2 - lengthCount);

    std::vector<KeyCode> whole;
    KeyDecoder one = decoderFor(mode);
    one.feed(stream, whole);
    expireAndCheck(one, whole);

    std::vector<KeyCode> chunked;
    KeyDecoder reads = decoderFor(mode);
    std::size_t at = 0;
    for (std::size_t i = 0; at < stream.size(); ++i) {
        const std::size_t length = lengthCount == 0 ? stream.size() : std::size_t{lengths[i % lengthCount]} + 1;
        const std::string_view chunk = stream.substr(at, length);
        reads.feed(chunk, chunked);
        at += chunk.size();
    }
    expireAndCheck(reads, chunked);

    std::vector<KeyCode> bytewise;
    KeyDecoder single = decoderFor(mode);
    for (char c : stream) single.feed(static_cast<std::uint8_t>(c), bytewise);
    expireAndCheck(single, bytewise);

    if (chunked.size() != whole.size()) fail("keys differ in number with the reads", whole.size(), chunked.size());
    if (bytewise.size() != whole.size()) fail("keys differ in number byte by byte", whole.size(), bytewise.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (!validKey(whole[i])) fail("not a key code", i, kestora::codeOf(whole[i]));
        if (chunked[i] != whole[i]) fail("a key differs with the reads", i, kestora::codeOf(chunked[i]));
        if (bytewise[i] != whole[i]) fail("a key differs byte by byte", i, kestora::codeOf(bytewise[i]));
    }

    // After the delay the decoder starts afresh: a plain letter is that letter alone.
    std::vector<KeyCode> after;
    one.feed(std::string_view("a"), after);
    if (after.size() != 1 || after[0] != kestora::charKey('a'))
        fail("state left over after the escape delay", after.size());
    return 0;
}
