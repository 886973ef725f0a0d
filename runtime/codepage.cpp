/*
 * Converts single characters between code page 437 and Unicode, and encodes Unicode characters as
 * UTF-8. One hand-written table, indexed by code, answers the forward direction; a copy sorted by
 * character at compile time answers the reverse by binary search. Both are constant, so the
 * functions share no mutable state and can be called in any order.
 */
#include "runtime/codepage.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kestora {

namespace {

// Codes 0 and 32 to 126 are themselves; code 0 shows as a blank cell would, as U+2400 so
// that the table stays one to one.
// clang-format off
constexpr std::array<char32_t, 256> Table = {
    U'\u2400', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};
// clang-format on

// The reverse direction, sorted by Unicode character, built once at compile time.
constexpr std::array<std::pair<char32_t, std::uint8_t>, 256> reverseTable()
{
    std::array<std::pair<char32_t, std::uint8_t>, 256> reverse{};
    for (std::size_t i = 0; i < 256; ++i) reverse[i] = {Table[i], static_cast<std::uint8_t>(i)};
    // Pairs compare by character first, which is the order codepageOf's binary search depends on.
    std::sort(reverse.begin(), reverse.end());
    return reverse;
}
constexpr auto Reverse = reverseTable();

}  // namespace

// An 8-bit code cannot index past the 256 entries, so no range check is needed.
char32_t unicodeOf(std::uint8_t code) { return Table[code]; }

// Control characters have no entry, since codes 0 to 31 map to pictures: U+000A gives nullopt,
// while U+2400 gives 0.
std::optional<std::uint8_t> codepageOf(char32_t ch)
{
    // Code 0 is the lowest second member, so the search cannot step past the pair holding ch,
    // whatever its code: é (U+00E9) lands on {é, 130}.
    auto it = std::lower_bound(Reverse.begin(), Reverse.end(), std::pair<char32_t, std::uint8_t>{ch, 0});
    if (it == Reverse.end() || it->first != ch) return std::nullopt;
    return it->second;
}

// The lead byte's high bits tell the sequence length, and each later byte carries six bits under
// 0x80. For example │ (U+2502) takes the three-byte branch and becomes E2 94 82.
Utf8Bytes utf8Of(char32_t code)
{
    // Zeroed first, so bytes past length are 0; view() leaves them out.
    Utf8Bytes u{};
    const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
    if (code < 0x80) {
        u.bytes[0] = byte(code);
        u.length = 1;
    } else if (code < 0x800) {
        u.bytes[0] = byte(0xC0 | (code >> 6));
        u.bytes[1] = byte(0x80 | (code & 0x3F));
        u.length = 2;
    } else if (code < 0x10000) {
        u.bytes[0] = byte(0xE0 | (code >> 12));
        u.bytes[1] = byte(0x80 | ((code >> 6) & 0x3F));
        u.bytes[2] = byte(0x80 | (code & 0x3F));
        u.length = 3;
    } else {
        u.bytes[0] = byte(0xF0 | (code >> 18));
        u.bytes[1] = byte(0x80 | ((code >> 12) & 0x3F));
        u.bytes[2] = byte(0x80 | ((code >> 6) & 0x3F));
        u.bytes[3] = byte(0x80 | (code & 0x3F));
        u.length = 4;
    }
    return u;
}

}  // namespace kestora
