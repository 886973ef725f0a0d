#pragma once
// The template alphabet: what each template character means in an input field's template and
// in a display template, in one table. A character the table does not hold is a literal
// everywhere: shown as it stands and skipped by the cursor.
#include <cstdint>

namespace kestora {

// What an input field takes at the position of a template character.
enum class Accepts : std::uint8_t {
    Nothing,      // a literal: the cursor skips it
    Digits,       // 0 to 9
    NumberChars,  // digits, "+", "-", "." and the blank
    Letters,      // A to Z and a to z
    LettersOrDigits,
    Logical,  // Y, N, T, F in either case
    AnyChar,  // every character from the blank to 254
};

struct TemplateChar {
    char symbol;
    Accepts accepts;     // in an input field
    bool digitPosition;  // takes a digit of a number shown through a display template
    bool textSymbol;     // takes a character of a character value shown through one
    bool upperCases;     // a letter typed or shown at its position is upper-cased
};

// clang-format off
inline constexpr TemplateChar TemplateChars[] = {
    {'9', Accepts::Digits, true, true, false},
    {'#', Accepts::NumberChars, true, true, false},
    {'$', Accepts::Nothing, true, false, false},
    {'*', Accepts::Nothing, true, false, false},
    {'A', Accepts::Letters, false, true, false},
    {'a', Accepts::Letters, false, true, false},
    {'N', Accepts::LettersOrDigits, false, true, false},
    {'n', Accepts::LettersOrDigits, false, true, false},
    {'L', Accepts::Logical, false, true, false},
    {'l', Accepts::Logical, false, true, false},
    {'X', Accepts::AnyChar, false, true, false},
    {'x', Accepts::AnyChar, false, true, false},
    {'Y', Accepts::Nothing, false, true, false},
    {'y', Accepts::Nothing, false, true, false},
    {'!', Accepts::AnyChar, false, true, true},
};
// clang-format on

inline constexpr TemplateChar LiteralChar{'\0', Accepts::Nothing, false, false, false};

// The table spread over every character, so that a lookup on the formatting path is one index.
struct TemplateCharIndex {
    TemplateChar byCode[256];
    constexpr TemplateCharIndex() : byCode{}
    {
        for (TemplateChar& entry : byCode) entry = LiteralChar;
        for (const TemplateChar& entry : TemplateChars) byCode[static_cast<unsigned char>(entry.symbol)] = entry;
    }
};
inline constexpr TemplateCharIndex TemplateCharsByCode{};

constexpr const TemplateChar& templateChar(char symbol)
{
    return TemplateCharsByCode.byCode[static_cast<unsigned char>(symbol)];
}

// A data position of an input field: where the cursor stops and a typed character is stored.
constexpr bool isDataPosition(char symbol) { return templateChar(symbol).accepts != Accepts::Nothing; }
// A data position that takes digits and signs ("9", "#") rather than letters.
constexpr bool takesDigits(char symbol)
{
    Accepts a = templateChar(symbol).accepts;
    return a == Accepts::Digits || a == Accepts::NumberChars;
}
constexpr bool takesLetters(char symbol) { return isDataPosition(symbol) && !takesDigits(symbol); }

// The characters 128 to 254 are classed as the character 128 below them: digits, letters and
// their case are decided on the class.
constexpr std::uint8_t charClass(std::uint8_t c)
{
    return c >= 128 && c <= 254 ? static_cast<std::uint8_t>(c - 128) : c;
}
constexpr bool isDigit(std::uint8_t c)
{
    std::uint8_t k = charClass(c);
    return k >= '0' && k <= '9';
}
constexpr bool isLetter(std::uint8_t c)
{
    std::uint8_t k = charClass(c);
    return (k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z');
}
// Upper-casing of an upper-casing position: a to z and the characters 128 above them.
constexpr std::uint8_t upperCased(std::uint8_t c)
{
    std::uint8_t k = charClass(c);
    return k >= 'a' && k <= 'z' ? static_cast<std::uint8_t>(c - ('a' - 'A')) : c;
}

}  // namespace kestora
