#include "terminal/key_decoder.h"

#include <algorithm>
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
// rxvt ends the same numbers with '^' (Ctrl), '$' (Shift) or '@' (Ctrl and Shift). Mouse
// reports have '<' (CSI <, the SGR form) or 'M' (CSI M and three bytes, the older form), their
// number being the report's button.
struct SequenceForm {
    char introducer;
    char final;
    std::uint8_t number;   // the number of a '~' form; 0 for the letter forms
    KeyCode key;           // what the key gives without modifiers
    std::uint8_t implied;  // modifiers the form carries by itself
};

// Where a form's letter follows CSI and SS3 alike (normal and application cursor mode).
constexpr char CsiOrSs3 = '*';

constexpr std::array SequenceForms = {
    // Cursor keys in either mode, then rxvt's shifted (CSI) and Ctrl (SS3) forms.
    SequenceForm{CsiOrSs3, 'A', 0, KeyCode::Up, 0},
    SequenceForm{CsiOrSs3, 'B', 0, KeyCode::Down, 0},
    SequenceForm{CsiOrSs3, 'C', 0, KeyCode::Right, 0},
    SequenceForm{CsiOrSs3, 'D', 0, KeyCode::Left, 0},
    SequenceForm{CsiOrSs3, 'E', 0, KeyCode::Center, 0},  // keypad 5 without NumLock
    SequenceForm{'[', 'G', 0, KeyCode::Center, 0},       // the same on the Linux console
    SequenceForm{CsiOrSs3, 'H', 0, KeyCode::Home, 0},
    SequenceForm{CsiOrSs3, 'F', 0, KeyCode::End, 0},
    SequenceForm{CsiOrSs3, 'P', 0, KeyCode::F1, 0},  // with CSI, xterm's modified F1 to F4: CSI 1;m P
    SequenceForm{CsiOrSs3, 'Q', 0, KeyCode::F2, 0},
    SequenceForm{CsiOrSs3, 'R', 0, KeyCode::F3, 0},
    SequenceForm{CsiOrSs3, 'S', 0, KeyCode::F4, 0},
    SequenceForm{'[', 'Z', 0, KeyCode::ShiftTab, 0},
    SequenceForm{'[', 'a', 0, KeyCode::Up, Shift},
    SequenceForm{'[', 'b', 0, KeyCode::Down, Shift},
    SequenceForm{'[', 'c', 0, KeyCode::Right, Shift},
    SequenceForm{'[', 'd', 0, KeyCode::Left, Shift},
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
    // The left button pressed, without Shift, Alt or Ctrl (which add 4, 8 and 16 to the
    // button): a click on the cell the report names. Every other report (a release, the
    // other buttons, the wheel, a modified click) is dropped whole.
    SequenceForm{'<', 'M', 0, KeyCode::Click, 0},
    SequenceForm{'M', 'M', 0, KeyCode::Click, 0},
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
    std::array<int, 3> values{};
};

std::optional<Parameters> parseParameters(std::string_view text)
{
    Parameters result;
    if (text.empty()) return result;
    std::size_t index = 0;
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
        if (subParameter || index >= result.values.size()) continue;
        result.values[index] = result.values[index] * 10 + (c - '0');
        if (result.values[index] > 9999) return std::nullopt;
    }
    result.count = static_cast<int>(index) + 1;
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

const SequenceForm* formOf(char introducer, char final, int number)
{
    const bool cursorForm = introducer == '[' || introducer == 'O';
    for (const SequenceForm& row : SequenceForms) {
        const bool introduced = row.introducer == introducer || (row.introducer == CsiOrSs3 && cursorForm);
        if (introduced && row.final == final && row.number == number) return &row;
    }
    return nullptr;
}

bool isParameterByte(std::uint8_t byte) { return byte >= 0x30 && byte <= 0x3F; }
bool isIntermediateByte(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x2F; }
bool isFinalByte(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

}  // namespace

void KeyDecoder::reset()
{
    state_ = State::Ground;
    heldLength_ = 0;
    parametersFrom_ = 0;
    intermediate_ = false;
    continuationLeft_ = 0;
    mouseBytesLeft_ = 0;
    tailFed_ = false;
}

void KeyDecoder::addTerminalKeys(std::span<const TerminalKey> keys)
{
    // The decoder's own table wins: a string it reads as one key by itself keeps that key.
    KeyDecoder own(utf8_);
    std::vector<KeyCode> ownKeys;
    ownKeys.reserve(MaxHeld + 1);  // a byte gives at most one key, an Esc before it another
    for (const TerminalKey& entry : keys) {
        if (learnedCount_ == learned_.size()) return;
        const std::string_view bytes = entry.bytes;
        if (bytes.size() < 2 || bytes.size() > MaxHeld || static_cast<std::uint8_t>(bytes[0]) != Esc) continue;
        own.reset();
        ownKeys.clear();
        own.feed(bytes, ownKeys);
        if (ownKeys.size() == 1 && !own.pending()) continue;
        if (learned(bytes, false) != nullptr) continue;  // the first string given for it stays
        LearnedKey& row = learned_[learnedCount_++];
        std::copy(bytes.begin(), bytes.end(), row.bytes.begin());
        row.length = static_cast<std::uint8_t>(bytes.size());
        row.key = entry.key;
    }
}

// The terminal key string that is `bytes`, or with `prefix` one that begins with them and is
// longer.
const KeyDecoder::LearnedKey* KeyDecoder::learned(std::string_view bytes, bool prefix) const
{
    for (std::size_t i = 0; i < learnedCount_; ++i) {
        const std::string_view candidate = learned_[i].view();
        if (prefix ? candidate.size() > bytes.size() && candidate.starts_with(bytes) : candidate == bytes)
            return &learned_[i];
    }
    return nullptr;
}

void KeyDecoder::feed(std::string_view bytes, std::vector<KeyCode>& keys)
{
    for (char c : bytes) feed(static_cast<std::uint8_t>(c), keys);
}

void KeyDecoder::expire(std::vector<KeyCode>& keys)
{
    switch (state_) {
    case State::Escape: keys.push_back(KeyCode::Esc); break;
    case State::TerminalKey:
        // What began like one of the terminal's strings is read by the decoder's own rules; that
        // may hold bytes again (an Esc among them), which the delay has run out for as well.
        releaseHeld(keys);
        expire(keys);
        return;
    case State::Csi:
    case State::Skip: {
        // A mouse report cut by the delay must not end as typed keys (a digit and a blank
        // choose menu lines): what is left of it is skipped when it comes. Esc [ alone may be
        // the start of either form; an SGR report is known by its '<', overlong or not.
        const bool csi = parametersFrom_ >= 1 && held_[parametersFrom_ - 1] == '[';
        const bool sgr = csi && heldLength_ > parametersFrom_ && held_[parametersFrom_] == '<';
        const bool bare = csi && state_ == State::Csi && heldLength_ == parametersFrom_ && !intermediate_;
        reset();
        if (sgr) state_ = State::MouseTail;
        else if (bare) state_ = State::CsiTail;
        return;
    }
    case State::MouseBytes: {
        const std::size_t left = parametersFrom_ + 3 - heldLength_;
        reset();
        state_ = State::MouseBytesTail;
        mouseBytesLeft_ = left;
        return;
    }
    case State::CsiTail:
    case State::MouseTail:
    case State::MouseBytesTail:
        // A link that cut the report once may cut its rest again: a piece that came within the
        // delay keeps the rest waited for one delay more.
        if (tailFed_) {
            tailFed_ = false;
            return;
        }
        break;
    default: break;
    }
    // Anything else held is dropped; and where the rest of a cut report was waited for, a
    // further delay has passed with nothing of it: bytes are keys again.
    reset();
}

void KeyDecoder::hold(std::uint8_t byte)
{
    if (heldLength_ < held_.size()) held_[heldLength_++] = static_cast<char>(byte);
}

void KeyDecoder::begin(State state, std::uint8_t byte)
{
    state_ = state;
    hold(byte);
    parametersFrom_ = heldLength_;
}

// A control character or a non-ASCII byte cannot be part of a sequence: the broken sequence is
// dropped and the byte taken on its own.
void KeyDecoder::restart(std::uint8_t byte, std::vector<KeyCode>& keys)
{
    reset();
    ground(byte, keys);
}

// The held bytes turned out not to be one of the terminal's strings: they are Esc and the keys
// the bytes after it give by themselves.
void KeyDecoder::releaseHeld(std::vector<KeyCode>& keys)
{
    const std::array<char, MaxHeld> bytes = held_;
    const std::size_t length = heldLength_;
    reset();
    keys.push_back(KeyCode::Esc);
    for (std::size_t i = 1; i < length; ++i) feed(static_cast<std::uint8_t>(bytes[i]), keys);
}

void KeyDecoder::ground(std::uint8_t byte, std::vector<KeyCode>& keys)
{
    if (byte == Esc) {
        reset();
        begin(State::Escape, byte);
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

void KeyDecoder::escape(std::uint8_t byte, std::vector<KeyCode>& keys)
{
    if (byte == '[') {
        begin(State::Csi, byte);
        return;
    }
    if (byte == 'O') {
        begin(State::Ss3, byte);
        return;
    }
    hold(byte);
    if (const LearnedKey* key = learned({held_.data(), heldLength_}, false)) {
        reset();
        keys.push_back(key->key);
        return;
    }
    if (learned({held_.data(), heldLength_}, true) != nullptr) {
        state_ = State::TerminalKey;
        return;
    }
    // Esc followed by anything else was the Esc key, typed ahead of the next key (or a
    // terminal's Alt prefix, which the field editor has no use for).
    keys.push_back(KeyCode::Esc);
    restart(byte, keys);
}

void KeyDecoder::terminalKey(std::uint8_t byte, std::vector<KeyCode>& keys)
{
    hold(byte);
    const std::string_view bytes(held_.data(), heldLength_);
    if (const LearnedKey* key = learned(bytes, false)) {
        reset();
        keys.push_back(key->key);
        return;
    }
    if (learned(bytes, true) == nullptr) releaseHeld(keys);
}

void KeyDecoder::sequence(std::uint8_t byte, std::vector<KeyCode>& keys)
{
    const bool csi = state_ == State::Csi;
    const std::size_t parameters = heldLength_ - parametersFrom_;
    if (byte == '[' && csi && parameters == 0 && !intermediate_) {
        begin(State::LinuxFunction, byte);
        return;
    }
    // The older mouse report: CSI M and three bytes that may be anything.
    if (byte == 'M' && csi && parameters == 0 && !intermediate_) {
        begin(State::MouseBytes, byte);
        return;
    }
    if (isParameterByte(byte)) {
        if (intermediate_ || parameters == MaxParams) state_ = State::Skip;
        else hold(byte);
        return;
    }
    // rxvt ends shifted keys with '$', which ECMA-48 counts as an intermediate byte.
    if (isFinalByte(byte) || (byte == '$' && csi && parameters > 0 && !intermediate_)) {
        hold(byte);
        finishSequence(csi ? '[' : 'O', keys);
        return;
    }
    if (isIntermediateByte(byte)) {
        // Kept for the terminal's own strings; room is left for the final byte.
        intermediate_ = true;
        if (heldLength_ + 1 < held_.size()) hold(byte);
        else state_ = State::Skip;
        return;
    }
    restart(byte, keys);
}

void KeyDecoder::mouseBytes(std::uint8_t byte, std::vector<KeyCode>& keys)
{
    hold(byte);
    if (heldLength_ < parametersFrom_ + 3) return;
    // Each byte is 32 plus the button, the column or the row (from 1).
    auto value = [this](std::size_t i) { return static_cast<std::uint8_t>(held_[parametersFrom_ + i]) - 32; };
    const int button = value(0);
    const int column = value(1);
    const int row = value(2);
    reset();
    click(button, 'M', 'M', column, row, keys);
}

void KeyDecoder::feed(std::uint8_t byte, std::vector<KeyCode>& keys)
{
    switch (state_) {
    case State::Ground: ground(byte, keys); return;
    case State::Escape: escape(byte, keys); return;
    case State::Csi:
    case State::Ss3: sequence(byte, keys); return;
    case State::TerminalKey: terminalKey(byte, keys); return;
    case State::MouseBytes: mouseBytes(byte, keys); return;

    case State::LinuxFunction:
        if (!isFinalByte(byte)) {
            restart(byte, keys);
            return;
        }
        hold(byte);
        finishSequence('L', keys);
        return;

    case State::Skip:
        // An overlong sequence: everything up to its final byte goes.
        if (isFinalByte(byte)) reset();
        else if (byte < 0x20) restart(byte, keys);
        return;

    case State::CsiTail:
        tailFed_ = true;
        // What a report's rest begins with; anything else is a key of its own, as after a
        // cut key sequence.
        if (byte == '<') state_ = State::MouseTail;
        else if (byte == 'M') {
            state_ = State::MouseBytesTail;
            mouseBytesLeft_ = 3;
        } else restart(byte, keys);
        return;

    case State::MouseTail:
        tailFed_ = true;
        if (isParameterByte(byte)) return;
        if (byte == 'M' || byte == 'm') reset();
        else restart(byte, keys);
        return;

    case State::MouseBytesTail:
        tailFed_ = true;
        // Each byte of a report is 32 plus its value: a control character is a key.
        if (byte < 0x20) {
            restart(byte, keys);
            return;
        }
        if (--mouseBytesLeft_ == 0) reset();
        return;

    case State::Utf8:
        if ((byte & 0xC0) != 0x80) {
            // Cut short: drop what was assembled and start over with this byte.
            restart(byte, keys);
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

void KeyDecoder::finishSequence(char introducer, std::vector<KeyCode>& keys)
{
    const std::string_view bytes(held_.data(), heldLength_);
    const std::string_view parameters = bytes.substr(parametersFrom_, bytes.size() - parametersFrom_ - 1);
    const char final = bytes.back();
    const bool hadIntermediate = intermediate_;
    reset();  // the held bytes stay in place until the next sequence begins
    if (!hadIntermediate) {
        if (mouseReport(introducer, parameters, final, keys)) return;
        if (ownKey(introducer, parameters, final, keys)) return;
    }
    if (const LearnedKey* key = learned(bytes, false)) keys.push_back(key->key);
    // Otherwise not a key we know: dropped whole.
}

// The decoder's own reading of a finished sequence. False when its table does not know the
// sequence; true when it does, with the key appended unless the PC has no code for it.
bool KeyDecoder::ownKey(char introducer, std::string_view text, char final, std::vector<KeyCode>& keys) const
{
    const auto parameters = parseParameters(text);
    if (!parameters) return false;

    char form = final;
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
        number = parameters->values[0];
        if (parameters->count >= 2) modifiers |= modifierBits(parameters->values[1]);
    } else if (parameters->count >= 2) {
        // CSI 1;5D: the first number is a placeholder, the second the modifiers.
        if (parameters->values[0] > 1) return false;
        modifiers = modifierBits(parameters->values[1]);
    } else if (parameters->count == 1) {
        // Older forms carry the modifiers alone: CSI 5D, SS3 5D.
        modifiers = modifierBits(parameters->values[0]);
    }

    const SequenceForm* row = formOf(introducer, form, number);
    if (row == nullptr || row->key == KeyCode::Click) return false;
    if (auto key = withModifiers(row->key, static_cast<std::uint8_t>(modifiers | row->implied))) keys.push_back(*key);
    return true;
}

// An SGR mouse report, CSI < button ; column ; row and M (pressed) or m (released). Every
// report is taken whole, so that none ever becomes typed keys; only a click gives a key.
bool KeyDecoder::mouseReport(char introducer, std::string_view text, char final, std::vector<KeyCode>& keys) const
{
    if (introducer != '[' || text.empty() || text.front() != '<') return false;
    const auto parameters = parseParameters(text.substr(1));
    if (parameters && parameters->count == 3)
        click(parameters->values[0], '<', final, parameters->values[1], parameters->values[2], keys);
    return true;
}

// A report of `button` at the terminal's `column` and `row` (from 1): a click on the screen's
// cell there when the table has the report as a click.
void KeyDecoder::click(int button, char introducer, char final, int column, int row, std::vector<KeyCode>& keys) const
{
    const SequenceForm* form = formOf(introducer, final, button);
    if (form == nullptr || form->key != KeyCode::Click) return;
    const int screenRow = row - 1 - originRow_;
    const int screenCol = column - 1 - originCol_;
    if (screenRow < 0 || screenRow >= ScreenRows || screenCol < 0 || screenCol >= ScreenCols) return;
    keys.push_back(clickAt(screenRow, screenCol));
}

}  // namespace kestora
