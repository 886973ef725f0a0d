#pragma once
// Key codes as the keyboard delivers them: a key that produces a character gives its code
// 1 to 255; a key without a character gives its scan code times 256.
#include <cstdint>

#include "runtime/screen.h"

namespace kestora {

// clang-format off
enum class KeyCode : std::uint16_t {
    None = 0,
    CtrlA = 0x01, CtrlB = 0x02, CtrlC = 0x03, CtrlD = 0x04, CtrlE = 0x05, CtrlF = 0x06,
    CtrlG = 0x07, CtrlH = 0x08, CtrlI = 0x09, CtrlJ = 0x0A, CtrlK = 0x0B, CtrlL = 0x0C,
    CtrlM = 0x0D, CtrlN = 0x0E, CtrlO = 0x0F, CtrlP = 0x10, CtrlQ = 0x11, CtrlR = 0x12,
    CtrlS = 0x13, CtrlT = 0x14, CtrlU = 0x15, CtrlV = 0x16, CtrlW = 0x17, CtrlX = 0x18,
    CtrlY = 0x19, CtrlZ = 0x1A,
    Backspace = 0x08, Tab = 0x09, Enter = 0x0D, Esc = 0x1B,
    CtrlBackslash = 0x1C, CtrlRightBracket = 0x1D, CtrlCaret = 0x1E, CtrlUnderscore = 0x1F,
    Space = 0x20, DeleteChar = 0x7F,
    F1 = 0x3B00, F2 = 0x3C00, F3 = 0x3D00, F4 = 0x3E00, F5 = 0x3F00,
    F6 = 0x4000, F7 = 0x4100, F8 = 0x4200, F9 = 0x4300, F10 = 0x4400,
    Home = 0x4700, Up = 0x4800, PgUp = 0x4900, Left = 0x4B00, Right = 0x4D00,
    End = 0x4F00, Down = 0x5000, PgDn = 0x5100, Ins = 0x5200, Del = 0x5300,
    CtrlLeft = 0x7300, CtrlRight = 0x7400, CtrlEnd = 0x7500, CtrlPgDn = 0x7600,
    CtrlHome = 0x7700, CtrlPgUp = 0x8400,
    // Ctrl-@ has no character of its own: the PC gives it as a scan code.
    CtrlAt = 0x0300, ShiftTab = 0x0F00,
    Center = 0x4C00,  // keypad 5 without NumLock
    F11 = 0x8500, F12 = 0x8600,
    // Shift, Ctrl and Alt with the function keys; Shift leaves the cursor keys as they are.
    ShiftF1 = 0x5400, ShiftF2 = 0x5500, ShiftF3 = 0x5600, ShiftF4 = 0x5700, ShiftF5 = 0x5800,
    ShiftF6 = 0x5900, ShiftF7 = 0x5A00, ShiftF8 = 0x5B00, ShiftF9 = 0x5C00, ShiftF10 = 0x5D00,
    CtrlF1 = 0x5E00, CtrlF2 = 0x5F00, CtrlF3 = 0x6000, CtrlF4 = 0x6100, CtrlF5 = 0x6200,
    CtrlF6 = 0x6300, CtrlF7 = 0x6400, CtrlF8 = 0x6500, CtrlF9 = 0x6600, CtrlF10 = 0x6700,
    AltF1 = 0x6800, AltF2 = 0x6900, AltF3 = 0x6A00, AltF4 = 0x6B00, AltF5 = 0x6C00,
    AltF6 = 0x6D00, AltF7 = 0x6E00, AltF8 = 0x6F00, AltF9 = 0x7000, AltF10 = 0x7100,
    ShiftF11 = 0x8700, ShiftF12 = 0x8800, CtrlF11 = 0x8900, CtrlF12 = 0x8A00,
    AltF11 = 0x8B00, AltF12 = 0x8C00,
    // Ctrl and Alt with the editing block.
    CtrlUp = 0x8D00, CtrlCenter = 0x8F00, CtrlDown = 0x9100, CtrlIns = 0x9200, CtrlDel = 0x9300,
    AltHome = 0x9700, AltUp = 0x9800, AltPgUp = 0x9900, AltLeft = 0x9B00, AltRight = 0x9D00,
    AltEnd = 0x9F00, AltDown = 0xA000, AltPgDn = 0xA100, AltIns = 0xA200, AltDel = 0xA300,
    // A left click on the screen's top-left cell; a click on another cell adds the cell's
    // index (clickAt). No key of the PC gives a code from here to the last cell's.
    Click = 0xB000,
};
// clang-format on

// A click travels the keys' way (the backend's queue, the terminal seam) as one code that carries its
// cell, so that the runtime learns of the mouse without a second kind of event.
constexpr KeyCode clickAt(int row, int col)
{
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Click) + row * ScreenCols + col);
}
constexpr bool isClick(KeyCode key)
{
    return key >= KeyCode::Click && static_cast<int>(key) < static_cast<int>(KeyCode::Click) + ScreenRows * ScreenCols;
}
constexpr int clickRow(KeyCode key) { return (static_cast<int>(key) - static_cast<int>(KeyCode::Click)) / ScreenCols; }
constexpr int clickCol(KeyCode key) { return (static_cast<int>(key) - static_cast<int>(KeyCode::Click)) % ScreenCols; }

constexpr std::uint16_t codeOf(KeyCode key) { return static_cast<std::uint16_t>(key); }
constexpr KeyCode charKey(unsigned char c) { return static_cast<KeyCode>(c); }

}  // namespace kestora
