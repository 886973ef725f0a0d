#pragma once
// A double's bit pattern and its decimal characters: through the standard library where it has
// them, and by hand where an older one does not (the browser build's C++ library has neither
// std::bit_cast nor std::to_chars and std::from_chars for doubles). Both ways are compiled
// everywhere, so the native tests hold the hand-made ones to the standard library's results.
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>
#include <version>

namespace kestora::number_chars {

namespace by_hand {

template <class To, class From>
To bitCast(const From& from)
{
    static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

// std::to_chars(first, last, x, std::chars_format::fixed, precision) is defined as printf's %.*f
// in the C locale, which is the only locale the program runs in.
inline std::to_chars_result fixedChars(char* first, char* last, double x, int precision)
{
    char text[400];  // the longest double with no decimals has 309 digits
    const int length = std::snprintf(text, sizeof text, "%.*f", precision, x);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof text || length > last - first)
        return {last, std::errc::value_too_large};
    std::memcpy(first, text, static_cast<std::size_t>(length));
    return {first + length, std::errc()};
}

// std::from_chars(first, last, x, std::chars_format::general) for the characters the program
// hands it: digits, at most one point and an exponent, no sign. strtod rounds as correctly and
// needs its text ended by a zero byte.
inline std::from_chars_result parseNumber(const char* first, const char* last, double& x)
{
    char text[300];
    const auto length = static_cast<std::size_t>(last - first);
    std::string longer;
    char* copy = text;
    if (length >= sizeof text) {
        longer.assign(first, length);
        copy = longer.data();
    } else {
        std::memcpy(text, first, length);
        text[length] = '\0';
    }
    char* end = nullptr;
    const double value = std::strtod(copy, &end);
    if (end == copy) return {first, std::errc::invalid_argument};
    x = value;
    return {first + (end - copy), std::errc()};
}

}  // namespace by_hand

template <class To, class From>
To bitCast(const From& from)
{
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<To>(from);
#else
    return by_hand::bitCast<To>(from);
#endif
}

inline std::to_chars_result fixedChars(char* first, char* last, double x, int precision)
{
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, x, std::chars_format::fixed, precision);
#else
    return by_hand::fixedChars(first, last, x, precision);
#endif
}

inline std::from_chars_result parseNumber(const char* first, const char* last, double& x)
{
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, x, std::chars_format::general);
#else
    return by_hand::parseNumber(first, last, x);
#endif
}

}  // namespace kestora::number_chars
