/*
 * Parses a word list into placement settings over the defaults, then derives the screen's offset
 * from them and the terminal's size.
 */
#include "terminal/screen_placement.h"

#include <algorithm>
#include <cstdlib>

#include "runtime/screen.h"

namespace kestora {

ScreenPlacement ScreenPlacement::fromText(std::string_view text)
{
    ScreenPlacement placement;
    constexpr std::string_view Separators = ", \t";
    while (!text.empty()) {
        const std::size_t start = text.find_first_not_of(Separators);
        // Only separators remain, as after a trailing comma; removing npos characters would be
        // undefined.
        if (start == std::string_view::npos) break;
        text.remove_prefix(start);
        const std::string_view word = text.substr(0, text.find_first_of(Separators));
        text.remove_prefix(word.size());
        if (word == "corner") placement.centred = false;
        if (word == "noresize") placement.mayResize = false;
        if (word == "bright") placement.bright = true;
    }
    return placement;
}

ScreenPlacement ScreenPlacement::fromEnvironment()
{
    const char* text = std::getenv("KESTORA_SCREEN");
    // A null pointer must not become a string_view.
    return text == nullptr ? ScreenPlacement{} : fromText(text);
}

// 30 rows give (30 - 25) / 2 = 2; with 20, the clamp turns -5 into 0.
int ScreenPlacement::top(int rows) const { return centred ? std::max(rows - ScreenRows, 0) / 2 : 0; }

int ScreenPlacement::left(int cols) const { return centred ? std::max(cols - ScreenCols, 0) / 2 : 0; }

}  // namespace kestora
