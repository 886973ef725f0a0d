#pragma once
// Terminal input bytes to PC key codes. Pure: no terminal, no clock. The backend feeds it
// whatever read() returned and, when the input has been quiet for the escape delay, calls
// expire() so that a lone Esc is told from the start of a key sequence.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "runtime/keycode.h"

namespace kestora {

class KeyDecoder {
public:
    // Bytes from 0x80 up are UTF-8 when `utf8`, otherwise Latin-1 (one byte, one character).
    explicit KeyDecoder(bool utf8 = true) : utf8_(utf8) {}

    // One of the terminal's own key strings (from its terminfo entry) and the key it stands for.
    struct TerminalKey {
        std::string_view bytes;
        KeyCode key;
    };
    // Adds the terminal's key strings to what the decoder reads. Its own table wins: a string
    // it already reads as one key keeps that key. A string must begin with Esc (every other
    // byte is a key by itself) and be at most MaxHeld bytes long; beyond MaxTerminalKeys
    // strings the rest are left out.
    void addTerminalKeys(std::span<const TerminalKey> keys);
    static constexpr std::size_t MaxTerminalKeys = 48;

    // Where the program's screen stands on the terminal: the terminal's row and column (from 0)
    // of its top-left cell. Mouse reports name terminal cells; a click names a screen cell, and
    // a click beside the screen is dropped.
    void setScreenOrigin(int top, int left)
    {
        originRow_ = top;
        originCol_ = left;
    }

    // Decodes `bytes` and appends every key they complete to `keys`. A sequence or character
    // cut off at the end stays held until more bytes come or expire() is called.
    void feed(std::string_view bytes, std::vector<KeyCode>& keys);
    void feed(std::uint8_t byte, std::vector<KeyCode>& keys);

    // Whether the decoder waits for more input, and expire() is due once the escape delay has
    // passed: bytes are held, or the rest of a mouse report that the delay cut is skipped.
    bool pending() const { return state_ != State::Ground; }

    // No byte came within the escape delay: a lone Esc is delivered, anything else held
    // (an unfinished sequence or character) is dropped. A mouse report cut there (a slow link)
    // is dropped whole: what is left of it, when it comes before the delay has passed once
    // more, is skipped, so that it never becomes typed keys; a piece of it that came keeps
    // the rest waited for over the next delay too (a slow link cuts again), and an expire()
    // with no piece since the one before ends the wait: the bytes after it are keys again.
    void expire(std::vector<KeyCode>& keys);

    // The bytes of one sequence that the decoder holds at the most: Esc, an introducer, the
    // parameters and a final byte.
    static constexpr std::size_t MaxParams = 16;
    static constexpr std::size_t MaxHeld = MaxParams + 4;

private:
    enum class State : std::uint8_t {
        Ground,
        Escape,
        Csi,
        Ss3,
        LinuxFunction,
        Skip,
        Utf8,
        TerminalKey,  // Esc and the bytes after it begin one of the terminal's key strings
        MouseBytes,   // the three bytes of an old-style mouse report
        // Cut by the escape delay, to be skipped when it comes within one more delay:
        CsiTail,         // what follows Esc [: the rest of a mouse report of either form, or keys
        MouseTail,       // the rest of a mouse report: its parameters up to its M or m
        MouseBytesTail,  // the rest of the three bytes of an old-style mouse report
    };

    struct LearnedKey {
        std::array<char, MaxHeld> bytes{};
        std::uint8_t length = 0;
        KeyCode key = KeyCode::None;
        std::string_view view() const { return {bytes.data(), length}; }
    };

    void ground(std::uint8_t byte, std::vector<KeyCode>& keys);
    void escape(std::uint8_t byte, std::vector<KeyCode>& keys);
    void sequence(std::uint8_t byte, std::vector<KeyCode>& keys);
    void terminalKey(std::uint8_t byte, std::vector<KeyCode>& keys);
    void mouseBytes(std::uint8_t byte, std::vector<KeyCode>& keys);
    void begin(State state, std::uint8_t byte);
    void hold(std::uint8_t byte);
    void restart(std::uint8_t byte, std::vector<KeyCode>& keys);
    void releaseHeld(std::vector<KeyCode>& keys);
    void finishSequence(char introducer, std::vector<KeyCode>& keys);
    bool ownKey(char introducer, std::string_view parameters, char final, std::vector<KeyCode>& keys) const;
    bool mouseReport(char introducer, std::string_view parameters, char final, std::vector<KeyCode>& keys) const;
    void click(int button, char introducer, char final, int column, int row, std::vector<KeyCode>& keys) const;
    const LearnedKey* learned(std::string_view bytes, bool prefix) const;
    void reset();

    bool utf8_;
    State state_ = State::Ground;
    // The bytes of the sequence being read, Esc included (a terminal's key sequences are short;
    // anything longer is skipped to its final byte and dropped), and where its parameters begin.
    std::array<char, MaxHeld> held_{};
    std::size_t heldLength_ = 0;
    std::size_t parametersFrom_ = 0;
    bool intermediate_ = false;
    // UTF-8 character being assembled.
    char32_t codePoint_ = 0;
    int continuationLeft_ = 0;
    char32_t minimum_ = 0;
    // The bytes of an old-style mouse report still to be skipped after a cut.
    std::size_t mouseBytesLeft_ = 0;
    // Whether a piece of a cut report's rest came since the delay last ran out.
    bool tailFed_ = false;

    std::array<LearnedKey, MaxTerminalKeys> learned_{};
    std::size_t learnedCount_ = 0;
    int originRow_ = 0;
    int originCol_ = 0;
};

}  // namespace kestora
