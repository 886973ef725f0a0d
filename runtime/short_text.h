#pragma once
// Equality of two short texts of the same length, a machine word at a time: the checks of the
// runtime's caches, which run on every statement, compare a name or a template with the one
// they hold. Every load lies within the texts: the last word overlaps the one before it.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kestora {

inline bool sameShortText(const char* a, const char* b, std::size_t length)
{
    auto word = [](const char* p) {
        std::uint64_t w = 0;
        std::memcpy(&w, p, sizeof w);
        return w;
    };
    constexpr std::size_t Word = sizeof(std::uint64_t);
    if (length < Word) {
        for (std::size_t i = 0; i < length; ++i)
            if (a[i] != b[i]) return false;
        return true;
    }
    for (std::size_t i = 0; i + Word < length; i += Word)
        if (word(a + i) != word(b + i)) return false;
    return word(a + length - Word) == word(b + length - Word);
}

}  // namespace kestora
