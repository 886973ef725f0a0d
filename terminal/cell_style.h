#pragma once
// How a cell of the PC screen is rendered on a terminal: the attribute byte as terminal colours
// and video attributes, and the character where the terminal cannot show Unicode. Pure: the
// curses backend turns these into its own calls, and the tests read them directly.
#include <cstdint>

namespace kestora {

enum class ColourMode : std::uint8_t {
    Monochrome,  // no colours (none on the terminal, or NO_COLOR set)
    Eight,       // the eight ANSI colours; the bright foreground is shown as bold
    Sixteen,     // the eight ANSI colours and their bright variants
};

struct CellStyle {
    int foreground = -1;  // ANSI colour number, -1 for the terminal's own colours
    int background = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// The PC colours (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 light grey)
// as ANSI colour numbers (0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white).
int ansiColour(int pcColour);

// With `bright` (KESTORA_SCREEN=bright), the low-intensity foreground colours, blue to light
// grey, are drawn as their high-intensity versions, for palettes where dark blue on black is
// hard to read. Black stays black, so that dark text on a lit background keeps its contrast,
// and without colours nothing changes: intensity is what tells the text apart there.
CellStyle styleOf(std::uint8_t attribute, ColourMode mode, bool bright = false);

// The terminal's line-drawing characters that code page 437's box characters fall back to
// where the locale cannot show Unicode. Double lines become single ones.
// clang-format off
enum class LineGlyph : std::uint8_t {
    None,
    Horizontal, Vertical,
    TopLeft, TopRight, BottomLeft, BottomRight,
    TeeRight,  // ├ a vertical line with a branch to the right
    TeeLeft,   // ┤
    TeeDown,   // ┬
    TeeUp,     // ┴
    Cross,
    Shade,     // ░ ▒ ▓
    Block,     // █
};
// clang-format on

struct FallbackGlyph {
    LineGlyph line = LineGlyph::None;  // drawn from the line-drawing set when not None
    char ascii = ' ';                  // otherwise, and where the terminal has no such set
};

// The character a non-UTF-8 terminal shows for a code page 437 code.
FallbackGlyph fallbackGlyph(std::uint8_t code);

}  // namespace kestora
