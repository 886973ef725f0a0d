#include "terminal/cell_style.h"

#include <gtest/gtest.h>

namespace kestora {
namespace {

struct StyleCase {
    std::uint8_t attribute;
    ColourMode mode;
    CellStyle style;
    bool bright = false;  // KESTORA_SCREEN=bright
};

void PrintTo(const StyleCase& c, std::ostream* out)
{
    *out << "attribute " << int(c.attribute) << " mode " << int(c.mode);
}

class Styles : public ::testing::TestWithParam<StyleCase> {};

TEST_P(Styles, FollowTheColourMode)
{
    EXPECT_EQ(styleOf(GetParam().attribute, GetParam().mode, GetParam().bright), GetParam().style);
}

constexpr auto Sixteen = ColourMode::Sixteen;
constexpr auto Eight = ColourMode::Eight;
constexpr auto Mono = ColourMode::Monochrome;

// CellStyle{foreground, background, bold, blink, reverse}
// clang-format off
const StyleCase StyleCases[] = {
    {0x07, Sixteen, {7, 0, false, false, false}},   // light grey on black
    {0x70, Sixteen, {0, 7, false, false, false}},   // the enhanced attribute
    {0x09, Sixteen, {12, 0, false, false, false}},  // light blue: ANSI bright blue
    {0x01, Sixteen, {4, 0, false, false, false}},   // blue
    {0x18, Sixteen, {8, 4, false, false, false}},   // dark grey on blue
    {0x1E, Sixteen, {11, 4, false, false, false}},  // yellow on blue
    {0x06, Sixteen, {3, 0, false, false, false}},   // brown is ANSI's dark yellow
    {0x03, Sixteen, {6, 0, false, false, false}},   // cyan
    {0x04, Sixteen, {1, 0, false, false, false}},   // red
    {0x8C, Sixteen, {9, 0, false, true, false}},    // blinking light red
    {0xF0, Sixteen, {0, 7, false, true, false}},    // bit 7 blinks, never a bright background
    {0x09, Eight, {4, 0, true, false, false}},      // bright as bold
    {0x07, Eight, {7, 0, false, false, false}},
    {0x70, Eight, {0, 7, false, false, false}},
    {0x0F, Eight, {7, 0, true, false, false}},
    {0x07, Mono, {-1, -1, false, false, false}},    // plain text
    {0x70, Mono, {-1, -1, false, false, true}},     // the enhanced attribute as reverse video
    {0x01, Mono, {-1, -1, false, false, false}},
    {0x09, Mono, {-1, -1, true, false, false}},
    {0x18, Mono, {-1, -1, true, false, true}},
    {0x87, Mono, {-1, -1, false, true, false}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Attributes, Styles, ::testing::ValuesIn(StyleCases));

// KESTORA_SCREEN=bright: blue to light grey lit, black and the lit colours as they are, the
// backgrounds dark, nothing without colours.
// clang-format off
const StyleCase BrightCases[] = {
    {0x01, Sixteen, {12, 0, false, false, false}, true},  // blue as bright blue
    {0x06, Sixteen, {11, 0, false, false, false}, true},  // brown as yellow
    {0x07, Sixteen, {15, 0, false, false, false}, true},  // light grey as white
    {0x09, Sixteen, {12, 0, false, false, false}, true},
    {0x70, Sixteen, {0, 7, false, false, false}, true},   // black on light grey keeps its contrast
    {0x83, Sixteen, {14, 0, false, true, false}, true},   // blinking cyan as blinking light cyan
    {0x14, Sixteen, {9, 4, false, false, false}, true},   // the background stays dark
    {0x01, Eight, {4, 0, true, false, false}, true},      // lit as bold
    {0x70, Eight, {0, 7, false, false, false}, true},
    {0x01, Mono, {-1, -1, false, false, false}, true},
    {0x07, Mono, {-1, -1, false, false, false}, true},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Bright, Styles, ::testing::ValuesIn(BrightCases));

TEST(CellStyle, PcColoursInAnsiOrder)
{
    const int expected[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int pc = 0; pc < 8; ++pc) EXPECT_EQ(ansiColour(pc), expected[pc]) << pc;
}

struct GlyphCase {
    std::uint8_t code;
    LineGlyph line;
    char ascii;
};

void PrintTo(const GlyphCase& c, std::ostream* out) { *out << "code " << int(c.code); }

class Glyphs : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(Glyphs, FallBackWithoutUnicode)
{
    const FallbackGlyph glyph = fallbackGlyph(GetParam().code);
    EXPECT_EQ(glyph.line, GetParam().line);
    EXPECT_EQ(glyph.ascii, GetParam().ascii);
}

const GlyphCase GlyphCases[] = {
    // The boxes' characters, double lines as single.
    {201, LineGlyph::TopLeft, '+'},
    {187, LineGlyph::TopRight, '+'},
    {200, LineGlyph::BottomLeft, '+'},
    {188, LineGlyph::BottomRight, '+'},
    {205, LineGlyph::Horizontal, '='},
    {186, LineGlyph::Vertical, '|'},
    {218, LineGlyph::TopLeft, '+'},
    {191, LineGlyph::TopRight, '+'},
    {192, LineGlyph::BottomLeft, '+'},
    {217, LineGlyph::BottomRight, '+'},
    {196, LineGlyph::Horizontal, '-'},
    {179, LineGlyph::Vertical, '|'},
    {195, LineGlyph::TeeRight, '+'},
    {180, LineGlyph::TeeLeft, '+'},
    {194, LineGlyph::TeeDown, '+'},
    {193, LineGlyph::TeeUp, '+'},
    {197, LineGlyph::Cross, '+'},
    {206, LineGlyph::Cross, '+'},
    {204, LineGlyph::TeeRight, '+'},
    {185, LineGlyph::TeeLeft, '+'},
    {203, LineGlyph::TeeDown, '+'},
    {202, LineGlyph::TeeUp, '+'},
    {213, LineGlyph::TopLeft, '+'},
    {184, LineGlyph::TopRight, '+'},
    {212, LineGlyph::BottomLeft, '+'},
    {190, LineGlyph::BottomRight, '+'},
    {177, LineGlyph::Shade, '#'},
    {219, LineGlyph::Block, '#'},
    {223, LineGlyph::None, '#'},
    // Everything else as an ASCII look-alike.
    {'A', LineGlyph::None, 'A'},
    {' ', LineGlyph::None, ' '},
    {0, LineGlyph::None, ' '},
    {130, LineGlyph::None, 'e'},
    {156, LineGlyph::None, 'L'},
    {241, LineGlyph::None, '+'},
    {248, LineGlyph::None, 'o'},
    {250, LineGlyph::None, '.'},
    {255, LineGlyph::None, ' '},
    {16, LineGlyph::None, '>'},
    {127, LineGlyph::None, '^'},
};
INSTANTIATE_TEST_SUITE_P(Codes, Glyphs, ::testing::ValuesIn(GlyphCases));

TEST(CellStyle, EveryFallbackIsPrintableAscii)
{
    for (int code = 0; code < 256; ++code) {
        const char c = fallbackGlyph(static_cast<std::uint8_t>(code)).ascii;
        EXPECT_TRUE(c >= 32 && c <= 126) << code;
    }
}

}  // namespace
}  // namespace kestora
