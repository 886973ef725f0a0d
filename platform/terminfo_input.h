#pragma once
// What the terminal's terminfo entry says of its input: the strings its keys send, and whether
// it reports the mouse. Read from the entry that setupterm loaded.
#include <string_view>

#include "terminal/key_decoder.h"

namespace kestora {

// Gives the decoder the entry's key strings (cursor and editing keys, F1 to F12, the keypad's
// corners and centre, Backspace, Shift-Tab), each as the PC key it stands for.
void addTerminfoKeys(KeyDecoder& decoder);

// Whether mouse reporting is switched on for the terminal type `type`: its entry names a mouse
// (kmous), and it is not the Linux console, whose entry names one although its clicks are
// gpm's (selection and pasting) and it has no SGR reports.
bool terminfoReportsMouse(std::string_view type);

// Mouse reporting as the program uses it: button presses and releases (1000), no motion, in
// the SGR form (1006), which names any cell in plain digits. Without motion reports the
// terminal's own selection with Shift held keeps working.
constexpr std::string_view MouseReportingOn = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view MouseReportingOff = "\x1b[?1006l\x1b[?1000l";

}  // namespace kestora
