#pragma once
// Code page 437 and Unicode: one 256-entry table, used both ways, by the terminal backend and
// by the screen text form of the tests; and Unicode's characters as UTF-8, the form in which
// they are shown.
#include <cstdint>
#include <optional>
#include <string_view>

namespace kestora {

// Upper case of the ASCII letters a to z; every other character, the code page's accented
// letters included, stays as it is. Names, colour letters and module names are read this way.
constexpr char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The Unicode character that shows the code page 437 character `code`.
char32_t unicodeOf(std::uint8_t code);
// The code page 437 character shown by `ch`, if code page 437 has one.
std::optional<std::uint8_t> codepageOf(char32_t ch);

// A character's UTF-8 bytes, held in place, so that a screen can be encoded without allocating.
struct Utf8Bytes {
    char bytes[4];
    std::uint8_t length;
    std::string_view view() const { return {bytes, length}; }
};
Utf8Bytes utf8Of(char32_t code);

}  // namespace kestora
