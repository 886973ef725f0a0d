#pragma once
// Where the 80x25 screen stands on a terminal larger than it, whether the program may ask the
// terminal for a size of its own and whether its dark colours are lit: all chosen by the user
// through KESTORA_SCREEN, a list of words separated by commas (or blanks):
//   corner    the screen stays at the terminal's top left instead of its middle
//   noresize  the program never asks a terminal smaller than 80x25 to grow
//   bright    the low-intensity foreground colours are drawn as their high-intensity ones
// Words it does not know are left alone, so that a setting made for a later version still
// starts this one.
#include <string_view>

namespace kestora {

struct ScreenPlacement {
    bool centred = true;
    bool mayResize = true;
    bool bright = false;

    static ScreenPlacement fromText(std::string_view text);
    static ScreenPlacement fromEnvironment();  // KESTORA_SCREEN, the defaults where it is unset

    // The terminal's row and column of the screen's top-left cell on a terminal of this size:
    // the middle, rounded towards the top left, or the corner itself.
    int top(int rows) const;
    int left(int cols) const;
};

}  // namespace kestora
