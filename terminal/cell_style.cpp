/*
 * Table lookups turn the two bytes of a PC screen cell into terminal terms. The attribute byte
 * goes through styleOf, which splits it into bit fields and maps the colours with ansiColour,
 * while the character code goes through fallbackGlyph. The two paths share nothing, and no state
 * is kept between calls.
 */
#include "terminal/cell_style.h"

#include <array>
#include <string_view>

namespace kestora {

namespace {

// Blue is bit 0 on the PC but bit 2 in ANSI, and red the reverse, so the table swaps those bits: 1
// gives 4, 6 gives 3.
constexpr std::array<int, 8> AnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

// Nearest ASCII look-alikes of the code page 437 characters outside 32 to 126.
constexpr std::string_view AsciiLow = " oo*****#o#o+!!*><|!PS-|^v><L-^v";  // 0 to 31
// Sixteen codes a row: 196 is index 68, the fifth row's '-'.
constexpr std::string_view AsciiHigh =                                     // 128 to 255
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--%%!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpSsutFOOd8oen"
    "=+><()/~o..vn2# ";
// fallbackGlyph indexes both tables unchecked, so a dropped character must fail the build.
static_assert(AsciiLow.size() == 32 && AsciiHigh.size() == 128);

using L = LineGlyph;
// Code page 437 176 to 223: shades, box characters and blocks.
// clang-format off
constexpr std::array<LineGlyph, 48> Lines = {
    L::Shade, L::Shade, L::Shade, L::Vertical,                                        // ░ ▒ ▓ │
    L::TeeLeft, L::TeeLeft, L::TeeLeft, L::TopRight, L::TopRight, L::TeeLeft,         // ┤ ╡ ╢ ╖ ╕ ╣
    L::Vertical, L::TopRight, L::BottomRight, L::BottomRight, L::BottomRight,         // ║ ╗ ╝ ╜ ╛
    L::TopRight,                                                                      // ┐
    L::BottomLeft, L::TeeUp, L::TeeDown, L::TeeRight, L::Horizontal, L::Cross,        // └ ┴ ┬ ├ ─ ┼
    L::TeeRight, L::TeeRight, L::BottomLeft, L::TopLeft, L::TeeUp, L::TeeDown,        // ╞ ╟ ╚ ╔ ╩ ╦
    L::TeeRight, L::Horizontal, L::Cross, L::TeeUp,                                   // ╠ ═ ╬ ╧
    L::TeeUp, L::TeeDown, L::TeeDown, L::BottomLeft, L::BottomLeft, L::TopLeft,       // ╨ ╤ ╥ ╙ ╘ ╒
    L::TopLeft, L::Cross, L::Cross, L::BottomRight, L::TopLeft, L::Block,             // ╓ ╫ ╪ ┘ ┌ █
    L::None, L::None, L::None, L::None,                                               // ▄ ▌ ▐ ▀
};
// clang-format on

}  // namespace

int ansiColour(int pcColour) { return AnsiOfPc[static_cast<std::size_t>(pcColour & 7)]; }

CellStyle styleOf(std::uint8_t attribute, ColourMode mode, bool bright)
{
    constexpr int Intensity = 8;
    int foreground = attribute & 0x0F;
    if (bright && mode != ColourMode::Monochrome && foreground != 0) foreground |= Intensity;
    // Bit 7 is blink, so a background has no intensity bit and stays within 0 to 7.
    const int background = (attribute >> 4) & 7;
    CellStyle style;
    style.blink = (attribute & 0x80) != 0;
    switch (mode) {
    case ColourMode::Sixteen:
        // ansiColour masks intensity off, so it is added back: attribute 0x1E gives foreground 3 +
        // 8 = 11 on background 4.
        style.foreground = ansiColour(foreground) + (foreground & Intensity);
        style.background = ansiColour(background);
        break;
    case ColourMode::Eight:
        style.foreground = ansiColour(foreground);
        style.background = ansiColour(background);
        style.bold = (foreground & Intensity) != 0;
        break;
    // Both colours stay -1 here.
    case ColourMode::Monochrome:
        // As on a monochrome adapter: a lit background (the enhanced attribute, black on
        // light grey, above all) is reverse video and the bright bit is intensity.
        style.reverse = background != 0;
        style.bold = (foreground & Intensity) != 0;
        break;
    }
    return style;
}

FallbackGlyph fallbackGlyph(std::uint8_t code)
{
    FallbackGlyph glyph;
    if (code < 32) glyph.ascii = AsciiLow[code];
    else if (code < 127) glyph.ascii = static_cast<char>(code);
    else if (code == 127) glyph.ascii = '^';
    else glyph.ascii = AsciiHigh[code - 128u];
    // The ASCII character is already set, so a caller without line drawing still has one; 220 to
    // 223 have only that.
    if (code >= 176 && code <= 223) glyph.line = Lines[code - 176u];
    return glyph;
}

}  // namespace kestora
