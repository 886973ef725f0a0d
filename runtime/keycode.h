#pragma once
// Key codes as the keyboard delivers them: a key that produces a character gives its code
// 1 to 255; a key without a character gives its scan code times 256.
#include <cstdint>

namespace kestora {

enum class KeyCode : std::uint16_t {
    None = 0,
    CtrlA = 0x01, CtrlB = 0x02, CtrlC = 0x03, CtrlD = 0x04, CtrlE = 0x05, CtrlF = 0x06,
    CtrlG = 0x07, CtrlH = 0x08, CtrlI = 0x09, CtrlJ = 0x0A, CtrlK = 0x0B, CtrlL = 0x0C,
    CtrlM = 0x0D, CtrlN = 0x0E, CtrlO = 0x0F, CtrlP = 0x10, CtrlQ = 0x11, CtrlR = 0x12,
    CtrlS = 0x13, CtrlT = 0x14, CtrlU = 0x15, CtrlV = 0x16, CtrlW = 0x17, CtrlX = 0x18,
    CtrlY = 0x19, CtrlZ = 0x1A,
    Backspace = 0x08, Tab = 0x09, Enter = 0x0D, Esc = 0x1B,
    CtrlRightBracket = 0x1D, CtrlCaret = 0x1E, CtrlUnderscore = 0x1F,
    Space = 0x20, DeleteChar = 0x7F,
    F1 = 0x3B00, F2 = 0x3C00, F3 = 0x3D00, F4 = 0x3E00, F5 = 0x3F00,
    F6 = 0x4000, F7 = 0x4100, F8 = 0x4200, F9 = 0x4300, F10 = 0x4400,
    Home = 0x4700, Up = 0x4800, PgUp = 0x4900, Left = 0x4B00, Right = 0x4D00,
    End = 0x4F00, Down = 0x5000, PgDn = 0x5100, Ins = 0x5200, Del = 0x5300,
    CtrlLeft = 0x7300, CtrlRight = 0x7400, CtrlEnd = 0x7500, CtrlPgDn = 0x7600,
    CtrlHome = 0x7700, CtrlPgUp = 0x8400,
};

constexpr std::uint16_t codeOf(KeyCode key) { return static_cast<std::uint16_t>(key); }
constexpr KeyCode charKey(unsigned char c) { return static_cast<KeyCode>(c); }

}  // namespace kestora
