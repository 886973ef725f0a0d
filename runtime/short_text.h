#pragma once
// Equality of two short texts of the same length, a machine word at a time: the checks of the
// runtime's caches, which run on every statement, compare a name or a template with the one
// they hold. Every load lies within the texts: the last word overlaps the one before it.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kestora {

// The texts compared `Word` bytes at a time; a text shorter than a machine word is compared
// with loads of 4 or 2 bytes the same way.
template <class Word>
inline bool samePieces(const char* a, const char* b, std::size_t length)
{
    auto load = [](const char* p) {
        Word w = 0;
        std::memcpy(&w, p, sizeof w);
        return w;
    };
    constexpr std::size_t Size = sizeof(Word);
    for (std::size_t i = 0; i + Size < length; i += Size)
        if (load(a + i) != load(b + i)) return false;
    return load(a + length - Size) == load(b + length - Size);
}

inline bool sameShortText(const char* a, const char* b, std::size_t length)
{
    if (length >= sizeof(std::uint64_t)) return samePieces<std::uint64_t>(a, b, length);
    if (length >= sizeof(std::uint32_t)) return samePieces<std::uint32_t>(a, b, length);
    if (length >= sizeof(std::uint16_t)) return samePieces<std::uint16_t>(a, b, length);
    return length == 0 || a[0] == b[0];
}

}  // namespace kestora
