#pragma once
// Terminal input bytes to PC key codes. Pure: no terminal, no clock. The backend feeds it
// whatever read() returned and, when the input has been quiet for the escape delay, calls
// expire() so that a lone Esc is told from the start of a key sequence.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "runtime/keycode.h"

namespace kestora {

class KeyDecoder {
public:
    // Bytes from 0x80 up are UTF-8 when `utf8`, otherwise Latin-1 (one byte, one character).
    explicit KeyDecoder(bool utf8 = true) : utf8_(utf8) {}

    // Decodes `bytes` and appends every key they complete to `keys`. A sequence or character
    // cut off at the end stays held until more bytes come or expire() is called.
    void feed(std::string_view bytes, std::vector<KeyCode>& keys);
    void feed(std::uint8_t byte, std::vector<KeyCode>& keys);

    // Whether bytes are held that wait for more input.
    bool pending() const { return state_ != State::Ground; }

    // No byte came within the escape delay: a lone Esc is delivered, anything else held
    // (an unfinished sequence or character) is dropped.
    void expire(std::vector<KeyCode>& keys);

private:
    enum class State : std::uint8_t { Ground, Escape, Csi, Ss3, LinuxFunction, Skip, Utf8 };

    void ground(std::uint8_t byte, std::vector<KeyCode>& keys);
    void finishSequence(char introducer, std::uint8_t final, std::vector<KeyCode>& keys);
    void reset();

    bool utf8_;
    State state_ = State::Ground;
    // Parameter and intermediate bytes of the sequence being read (a terminal's key sequences
    // are short; anything longer is skipped to its final byte and dropped).
    static constexpr std::size_t MaxParams = 16;
    char params_[MaxParams] = {};
    std::size_t paramLength_ = 0;
    bool intermediate_ = false;
    // UTF-8 character being assembled.
    char32_t codePoint_ = 0;
    int continuationLeft_ = 0;
    char32_t minimum_ = 0;
};

}  // namespace kestora
