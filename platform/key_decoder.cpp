#include "platform/key_decoder.h"

#include <array>
#include <optional>

#include "runtime/codepage.h"

namespace kestora {

namespace {

constexpr std::uint8_t Esc = 0x1B;

// Modifier bits as xterm counts them in its "1 + bits" parameter (meta is folded into alt).
constexpr std::uint8_t Shift = 1;
constexpr std::uint8_t Alt = 2;
constexpr std::uint8_t Ctrl = 4;

// One key sequence form. The introducer is '[' for CSI, 'O' for SS3 and 'L' for the Linux
// console's "ESC [ [ letter" function keys. '~' stands for the whole "CSI number final" family:
// rxvt ends the same numbers with '^' (Ctrl), '$' (Shift) or '@' (Ctrl and Shift).
struct SequenceForm {
    char introducer;
    char final;
    std::uint8_t number;   // the number of a '~' form; 0 for the letter forms
    KeyCode key;           // what the key gives without modifiers
    std::uint8_t implied;  // modifiers the form carries by itself
};

constexpr std::array SequenceForms = {
    // Cursor keys: normal mode (CSI), application mode (SS3), rxvt's shifted and Ctrl forms.
    SequenceForm{'[', 'A', 0, KeyCode::Up, 0},
    SequenceForm{'[', 'B', 0, KeyCode::Down, 0},
    SequenceForm{'[', 'C', 0, KeyCode::Right, 0},
    SequenceForm{'[', 'D', 0, KeyCode::Left, 0},
    SequenceForm{'[', 'E', 0, KeyCode::Center, 0},  // keypad 5 without NumLock
    SequenceForm{'[', 'G', 0, KeyCode::Center, 0},  // the same on the Linux console
    SequenceForm{'[', 'H', 0, KeyCode::Home, 0},
    SequenceForm{'[', 'F', 0, KeyCode::End, 0},
    SequenceForm{'[', 'P', 0, KeyCode::F1, 0},  // xterm's modified F1 to F4: CSI 1;m P
    SequenceForm{'[', 'Q', 0, KeyCode::F2, 0},
    SequenceForm{'[', 'R', 0, KeyCode::F3, 0},
    SequenceForm{'[', 'S', 0, KeyCode::F4, 0},
    SequenceForm{'[', 'Z', 0, KeyCode::ShiftTab, 0},
    SequenceForm{'[', 'a', 0, KeyCode::Up, Shift},
    SequenceForm{'[', 'b', 0, KeyCode::Down, Shift},
    SequenceForm{'[', 'c', 0, KeyCode::Right, Shift},
    SequenceForm{'[', 'd', 0, KeyCode::Left, Shift},
    SequenceForm{'O', 'A', 0, KeyCode::Up, 0},
    SequenceForm{'O', 'B', 0, KeyCode::Down, 0},
    SequenceForm{'O', 'C', 0, KeyCode::Right, 0},
    SequenceForm{'O', 'D', 0, KeyCode::Left, 0},
    SequenceForm{'O', 'E', 0, KeyCode::Center, 0},
    SequenceForm{'O', 'H', 0, KeyCode::Home, 0},
    SequenceForm{'O', 'F', 0, KeyCode::End, 0},
    SequenceForm{'O', 'P', 0, KeyCode::F1, 0},
    SequenceForm{'O', 'Q', 0, KeyCode::F2, 0},
    SequenceForm{'O', 'R', 0, KeyCode::F3, 0},
    SequenceForm{'O', 'S', 0, KeyCode::F4, 0},
    SequenceForm{'O', 'a', 0, KeyCode::Up, Ctrl},
    SequenceForm{'O', 'b', 0, KeyCode::Down, Ctrl},
    SequenceForm{'O', 'c', 0, KeyCode::Right, Ctrl},
    SequenceForm{'O', 'd', 0, KeyCode::Left, Ctrl},
    // The keypad in application mode gives what its keys are labelled with.
    SequenceForm{'O', 'M', 0, KeyCode::Enter, 0},
    SequenceForm{'O', 'X', 0, charKey('='), 0},
    SequenceForm{'O', 'j', 0, charKey('*'), 0},
    SequenceForm{'O', 'k', 0, charKey('+'), 0},
    SequenceForm{'O', 'l', 0, charKey(','), 0},
    SequenceForm{'O', 'm', 0, charKey('-'), 0},
    SequenceForm{'O', 'n', 0, charKey('.'), 0},
    SequenceForm{'O', 'o', 0, charKey('/'), 0},
    SequenceForm{'O', 'p', 0, charKey('0'), 0},
    SequenceForm{'O', 'q', 0, charKey('1'), 0},
    SequenceForm{'O', 'r', 0, charKey('2'), 0},
    SequenceForm{'O', 's', 0, charKey('3'), 0},
    SequenceForm{'O', 't', 0, charKey('4'), 0},
    SequenceForm{'O', 'u', 0, charKey('5'), 0},
    SequenceForm{'O', 'v', 0, charKey('6'), 0},
    SequenceForm{'O', 'w', 0, charKey('7'), 0},
    SequenceForm{'O', 'x', 0, charKey('8'), 0},
    SequenceForm{'O', 'y', 0, charKey('9'), 0},
    // The editing block and the function keys as numbered sequences (VT220, xterm, tmux and
    // screen, rxvt, the Linux console). 1 and 7 are Home, 4 and 8 End, depending on the terminal.
    SequenceForm{'[', '~', 1, KeyCode::Home, 0},
    SequenceForm{'[', '~', 2, KeyCode::Ins, 0},
    SequenceForm{'[', '~', 3, KeyCode::Del, 0},
    SequenceForm{'[', '~', 4, KeyCode::End, 0},
    SequenceForm{'[', '~', 5, KeyCode::PgUp, 0},
    SequenceForm{'[', '~', 6, KeyCode::PgDn, 0},
    SequenceForm{'[', '~', 7, KeyCode::Home, 0},
    SequenceForm{'[', '~', 8, KeyCode::End, 0},
    SequenceForm{'[', '~', 11, KeyCode::F1, 0},
    SequenceForm{'[', '~', 12, KeyCode::F2, 0},
    SequenceForm{'[', '~', 13, KeyCode::F3, 0},
    SequenceForm{'[', '~', 14, KeyCode::F4, 0},
    SequenceForm{'[', '~', 15, KeyCode::F5, 0},
    SequenceForm{'[', '~', 17, KeyCode::F6, 0},
    SequenceForm{'[', '~', 18, KeyCode::F7, 0},
    SequenceForm{'[', '~', 19, KeyCode::F8, 0},
    SequenceForm{'[', '~', 20, KeyCode::F9, 0},
    SequenceForm{'[', '~', 21, KeyCode::F10, 0},
    SequenceForm{'[', '~', 23, KeyCode::F11, 0},
    SequenceForm{'[', '~', 24, KeyCode::F12, 0},
    // The Linux console's F1 to F5.
    SequenceForm{'L', 'A', 0, KeyCode::F1, 0},
    SequenceForm{'L', 'B', 0, KeyCode::F2, 0},
    SequenceForm{'L', 'C', 0, KeyCode::F3, 0},
    SequenceForm{'L', 'D', 0, KeyCode::F4, 0},
    SequenceForm{'L', 'E', 0, KeyCode::F5, 0},
};

// What a PC keyboard gives for a key held with Shift, Ctrl or Alt. None means the PC has no
// code for it and the key is dropped. A key missing here ignores its modifiers.
struct ModifiedKey {
    KeyCode key;
    KeyCode shift;
    KeyCode ctrl;
    KeyCode alt;
};

constexpr std::array ModifiedKeys = {
    ModifiedKey{KeyCode::Up, KeyCode::Up, KeyCode::CtrlUp, KeyCode::AltUp},
    ModifiedKey{KeyCode::Down, KeyCode::Down, KeyCode::CtrlDown, KeyCode::AltDown},
    ModifiedKey{KeyCode::Left, KeyCode::Left, KeyCode::CtrlLeft, KeyCode::AltLeft},
    ModifiedKey{KeyCode::Right, KeyCode::Right, KeyCode::CtrlRight, KeyCode::AltRight},
    ModifiedKey{KeyCode::Home, KeyCode::Home, KeyCode::CtrlHome, KeyCode::AltHome},
    ModifiedKey{KeyCode::End, KeyCode::End, KeyCode::CtrlEnd, KeyCode::AltEnd},
    ModifiedKey{KeyCode::PgUp, KeyCode::PgUp, KeyCode::CtrlPgUp, KeyCode::AltPgUp},
    ModifiedKey{KeyCode::PgDn, KeyCode::PgDn, KeyCode::CtrlPgDn, KeyCode::AltPgDn},
    ModifiedKey{KeyCode::Ins, KeyCode::Ins, KeyCode::CtrlIns, KeyCode::AltIns},
    ModifiedKey{KeyCode::Del, KeyCode::Del, KeyCode::CtrlDel, KeyCode::AltDel},
    ModifiedKey{KeyCode::Center, KeyCode::Center, KeyCode::CtrlCenter, KeyCode::None},
    ModifiedKey{KeyCode::F1, KeyCode::ShiftF1, KeyCode::CtrlF1, KeyCode::AltF1},
    ModifiedKey{KeyCode::F2, KeyCode::ShiftF2, KeyCode::CtrlF2, KeyCode::AltF2},
    ModifiedKey{KeyCode::F3, KeyCode::ShiftF3, KeyCode::CtrlF3, KeyCode::AltF3},
    ModifiedKey{KeyCode::F4, KeyCode::ShiftF4, KeyCode::CtrlF4, KeyCode::AltF4},
    ModifiedKey{KeyCode::F5, KeyCode::ShiftF5, KeyCode::CtrlF5, KeyCode::AltF5},
    ModifiedKey{KeyCode::F6, KeyCode::ShiftF6, KeyCode::CtrlF6, KeyCode::AltF6},
    ModifiedKey{KeyCode::F7, KeyCode::ShiftF7, KeyCode::CtrlF7, KeyCode::AltF7},
    ModifiedKey{KeyCode::F8, KeyCode::ShiftF8, KeyCode::CtrlF8, KeyCode::AltF8},
    ModifiedKey{KeyCode::F9, KeyCode::ShiftF9, KeyCode::CtrlF9, KeyCode::AltF9},
    ModifiedKey{KeyCode::F10, KeyCode::ShiftF10, KeyCode::CtrlF10, KeyCode::AltF10},
    ModifiedKey{KeyCode::F11, KeyCode::ShiftF11, KeyCode::CtrlF11, KeyCode::AltF11},
    ModifiedKey{KeyCode::F12, KeyCode::ShiftF12, KeyCode::CtrlF12, KeyCode::AltF12},
};

// rxvt's finals for the numbered family, with the modifiers they stand for.
struct NumberedFinal {
    char final;
    std::uint8_t implied;
};
constexpr std::array NumberedFinals = {
    NumberedFinal{'~', 0},
    NumberedFinal{'^', Ctrl},
    NumberedFinal{'$', Shift},
    NumberedFinal{'@', Ctrl | Shift},
};

std::optional<KeyCode> withModifiers(KeyCode key, std::uint8_t modifiers)
{
    if (modifiers == 0) return key;
    for (const ModifiedKey& row : ModifiedKeys) {
        if (row.key != key) continue;
        KeyCode result = KeyCode::None;
        if ((modifiers & Ctrl) && (modifiers & Alt)) result = KeyCode::None;  // the PC has no such codes
        else if (modifiers & Ctrl) result = row.ctrl;
        else if (modifiers & Alt) result = row.alt;
        else result = row.shift;
        if (result == KeyCode::None) return std::nullopt;
        return result;
    }
    return key;
}

// Parameters of a sequence: numbers separated by ';'. Sub-parameters after ':' are ignored.
// Anything else (private markers such as '?' or '>') makes the sequence one we do not know.
struct Parameters {
    int count = 0;
    int first = 0;
    int second = 0;
};

std::optional<Parameters> parseParameters(std::string_view text)
{
    Parameters result;
    if (text.empty()) return result;
    int values[2] = {0, 0};
    int index = 0;
    bool subParameter = false;
    for (char c : text) {
        if (c == ';') {
            ++index;
            subParameter = false;
            continue;
        }
        if (c == ':') {
            subParameter = true;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        if (subParameter || index >= 2) continue;
        values[index] = values[index] * 10 + (c - '0');
        if (values[index] > 9999) return std::nullopt;
    }
    result.count = index + 1;
    result.first = values[0];
    result.second = values[1];
    return result;
}

// xterm sends modifiers as 1 + bits: 2 Shift, 3 Alt, 5 Ctrl ..., with 9 and up adding Meta.
std::uint8_t modifierBits(int parameter)
{
    if (parameter <= 1) return 0;
    int bits = parameter - 1;
    std::uint8_t result = static_cast<std::uint8_t>(bits & (Shift | Alt | Ctrl));
    if (bits & 8) result |= Alt;
    return result;
}

}  // namespace

void KeyDecoder::reset()
{
    state_ = State::Ground;
    paramLength_ = 0;
    intermediate_ = false;
    continuationLeft_ = 0;
}

void KeyDecoder::feed(std::string_view bytes, std::vector<KeyCode>& keys)
{
    for (char c : bytes) feed(static_cast<std::uint8_t>(c), keys);
}

void KeyDecoder::expire(std::vector<KeyCode>& keys)
{
    if (state_ == State::Escape) keys.push_back(KeyCode::Esc);
    reset();
}

void KeyDecoder::ground(std::uint8_t byte, std::vector<KeyCode>& keys)
{
    if (byte == Esc) {
        state_ = State::Escape;
        return;
    }
    if (byte == 0x7F || byte == 0x08) {
        // Terminals send DEL or BS for the Backspace key; both are the PC's Backspace.
        keys.push_back(KeyCode::Backspace);
        return;
    }
    if (byte == 0x00) {
        keys.push_back(KeyCode::CtrlAt);  // Ctrl-2 on the PC
        return;
    }
    if (byte < 0x80) {
        keys.push_back(charKey(byte));
        return;
    }
    if (!utf8_) {
        // Latin-1: the byte is the character. C1 controls have no code page 437 character.
        if (auto cp = codepageOf(byte); cp && *cp >= 0x80) keys.push_back(charKey(*cp));
        return;
    }
    if (byte >= 0xC2 && byte <= 0xDF) {
        codePoint_ = byte & 0x1F;
        continuationLeft_ = 1;
        minimum_ = 0x80;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        codePoint_ = byte & 0x0F;
        continuationLeft_ = 2;
        minimum_ = 0x800;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        codePoint_ = byte & 0x07;
        continuationLeft_ = 3;
        minimum_ = 0x10000;
    } else {
        return;  // a stray continuation byte or an invalid lead byte
    }
    state_ = State::Utf8;
}

void KeyDecoder::feed(std::uint8_t byte, std::vector<KeyCode>& keys)
{
    switch (state_) {
    case State::Ground: ground(byte, keys); return;

    case State::Escape:
        if (byte == '[') {
            state_ = State::Csi;
            paramLength_ = 0;
            intermediate_ = false;
            return;
        }
        if (byte == 'O') {
            state_ = State::Ss3;
            paramLength_ = 0;
            intermediate_ = false;
            return;
        }
        // Esc followed by anything else was the Esc key, typed ahead of the next key (or a
        // terminal's Alt prefix, which the field editor has no use for).
        keys.push_back(KeyCode::Esc);
        reset();
        ground(byte, keys);
        return;

    case State::Csi:
    case State::Ss3:
        if (byte == '[' && state_ == State::Csi && paramLength_ == 0 && !intermediate_) {
            state_ = State::LinuxFunction;
            return;
        }
        if (byte >= 0x30 && byte <= 0x3F) {
            if (intermediate_ || paramLength_ == MaxParams) {
                state_ = State::Skip;
                return;
            }
            params_[paramLength_++] = static_cast<char>(byte);
            return;
        }
        // rxvt ends shifted keys with '$', which ECMA-48 counts as an intermediate byte.
        if (byte == '$' && state_ == State::Csi && paramLength_ > 0 && !intermediate_) {
            finishSequence('[', byte, keys);
            return;
        }
        if (byte >= 0x20 && byte <= 0x2F) {
            intermediate_ = true;
            return;
        }
        if (byte >= 0x40 && byte <= 0x7E) {
            finishSequence(state_ == State::Csi ? '[' : 'O', byte, keys);
            return;
        }
        // A control character or a non-ASCII byte cannot be part of a sequence: the broken
        // sequence is dropped and the byte taken on its own.
        reset();
        ground(byte, keys);
        return;

    case State::LinuxFunction:
        if (byte >= 0x40 && byte <= 0x7E) {
            finishSequence('L', byte, keys);
            return;
        }
        reset();
        ground(byte, keys);
        return;

    case State::Skip:
        // An overlong sequence: everything up to its final byte goes.
        if (byte >= 0x40 && byte <= 0x7E) {
            reset();
            return;
        }
        if (byte >= 0x20) return;
        reset();
        ground(byte, keys);
        return;

    case State::Utf8:
        if ((byte & 0xC0) != 0x80) {
            // Cut short: drop what was assembled and start over with this byte.
            reset();
            ground(byte, keys);
            return;
        }
        codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
        if (--continuationLeft_ > 0) return;
        reset();
        if (codePoint_ < minimum_ || (codePoint_ >= 0xD800 && codePoint_ <= 0xDFFF)) return;
        // Typed text gives the character's code page 437 code; the glyphs that code page shows
        // for control codes (and for 127) stay text and never become control keys.
        if (auto cp = codepageOf(codePoint_); cp && *cp >= 0x80) keys.push_back(charKey(*cp));
        return;
    }
}

void KeyDecoder::finishSequence(char introducer, std::uint8_t final, std::vector<KeyCode>& keys)
{
    const std::string_view text(params_, paramLength_);
    const bool hadIntermediate = intermediate_;
    reset();
    if (hadIntermediate) return;
    const auto parameters = parseParameters(text);
    if (!parameters) return;

    char form = static_cast<char>(final);
    std::uint8_t modifiers = 0;
    int number = 0;
    bool numbered = false;
    for (const NumberedFinal& row : NumberedFinals) {
        if (row.final == form && introducer == '[') {
            numbered = true;
            form = '~';
            modifiers = row.implied;
        }
    }
    if (numbered) {
        number = parameters->first;
        if (parameters->count >= 2) modifiers |= modifierBits(parameters->second);
    } else if (parameters->count >= 2) {
        // CSI 1;5D: the first number is a placeholder, the second the modifiers.
        if (parameters->first > 1) return;
        modifiers = modifierBits(parameters->second);
    } else if (parameters->count == 1) {
        // Older forms carry the modifiers alone: CSI 5D, SS3 5D.
        modifiers = modifierBits(parameters->first);
    }

    for (const SequenceForm& row : SequenceForms) {
        if (row.introducer != introducer || row.final != form || row.number != number) continue;
        if (auto key = withModifiers(row.key, static_cast<std::uint8_t>(modifiers | row.implied))) keys.push_back(*key);
        return;
    }
    // Not a key we know: dropped whole.
}

}  // namespace kestora
