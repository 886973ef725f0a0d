#pragma once
// How the program fuzz target reads its input as keystrokes. A byte other than 0 is the key of
// that character code. The byte 0 is an escape: the byte after it picks an extended key from
// the table below (its value modulo the table's size) when it is below 0x80, and from 0x80 on
// marks the keys that follow as typed ahead, so that the keyboard poll sees them while the
// program is busy: 0x80 the next key, 0x81 the next two, up to 0xFF the next 128, enough to
// run past the keyboard buffer; 0x7E is a click, on the row and column that the next two bytes
// give (modulo the screen's size). An escape at the very end of the input is dropped.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/keycode.h"

namespace kestora::fuzz {

inline constexpr std::uint8_t EscapeByte = 0x00;
inline constexpr std::uint8_t TypeAheadFrom = 0x80;
inline constexpr std::uint8_t ClickByte = 0x7E;

// The keys that no single byte gives: the editor's extended keys, the function keys, a few
// character keys that matter to it, the character 255 and a scan code nothing handles.
inline constexpr std::array<KeyCode, 36> ExtendedKeys = {
    KeyCode::Up,       KeyCode::Down,      KeyCode::Left,     KeyCode::Right,     KeyCode::Home,
    KeyCode::End,      KeyCode::Ins,       KeyCode::Del,      KeyCode::PgUp,      KeyCode::PgDn,
    KeyCode::CtrlLeft, KeyCode::CtrlRight, KeyCode::CtrlHome, KeyCode::CtrlEnd,   KeyCode::CtrlPgUp,
    KeyCode::CtrlPgDn, KeyCode::F1,        KeyCode::F2,       KeyCode::F3,        KeyCode::F4,
    KeyCode::F5,       KeyCode::F6,        KeyCode::F7,       KeyCode::F8,        KeyCode::F9,
    KeyCode::F10,      KeyCode::Esc,       KeyCode::Enter,    KeyCode::Backspace, KeyCode::DeleteChar,
    KeyCode::Tab,      KeyCode::CtrlP,     KeyCode::CtrlY,    charKey(0xFF),      static_cast<KeyCode>(0x1E00),
    KeyCode::Space,
};

struct ScriptedKey {
    KeyCode key;
    bool typedAhead;
};

// At most `limit` keys decoded from the input.
inline std::vector<ScriptedKey> decodeKeys(const std::uint8_t* data, std::size_t size, std::size_t limit)
{
    std::vector<ScriptedKey> keys;
    keys.reserve(size < limit ? size : limit);
    std::size_t ahead = 0;  // keys still to come typed ahead
    for (std::size_t i = 0; i < size && keys.size() < limit; ++i) {
        std::uint8_t b = data[i];
        if (b != EscapeByte) {
            // No keyboard gives code 0, which means "no key": a 0 byte types Ctrl-@ as the
            // keyboard gives it.
            keys.push_back({b == 0 ? KeyCode::CtrlAt : charKey(b), ahead > 0});
            if (ahead > 0) --ahead;
            continue;
        }
        if (++i == size) break;
        std::uint8_t e = data[i];
        if (e >= TypeAheadFrom) {
            ahead = std::size_t{e} - TypeAheadFrom + 1;
            continue;
        }
        if (e == ClickByte) {
            if (i + 2 >= size) break;
            keys.push_back({clickAt(data[i + 1] % ScreenRows, data[i + 2] % ScreenCols), ahead > 0});
            if (ahead > 0) --ahead;
            i += 2;
            continue;
        }
        keys.push_back({ExtendedKeys[e % ExtendedKeys.size()], ahead > 0});
        if (ahead > 0) --ahead;
    }
    return keys;
}

}  // namespace kestora::fuzz
