#pragma once
// Code page 437 and Unicode: one 256-entry table, used both ways, by the terminal backend and
// by the screen text form of the tests.
#include <cstdint>
#include <optional>

namespace kestora {

// The Unicode character that shows the code page 437 character `code`.
char32_t unicodeOf(std::uint8_t code);
// The code page 437 character shown by `ch`, if code page 437 has one.
std::optional<std::uint8_t> codepageOf(char32_t ch);

}  // namespace kestora
