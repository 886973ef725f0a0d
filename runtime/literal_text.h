#pragma once
// LiteralText: a text a statement writes as a literal, the label it shows or the display
// template it shows a number through. A literal's characters stay at one address for the whole
// run and are known when the program is built, so its length and whether it holds a control
// character are worked out then, and a template's shape can be kept beside its address: such a
// text goes to the screen without first being copied into a character value.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/console.h"
#include "runtime/fixed_text.h"

namespace kestora {

class LiteralText {
public:
    // Only a literal can be an immediate argument here: a character array that is not a
    // constant fails to compile rather than be taken for one. The text ends at its first NUL
    // and is cut to the longest character value, as a character value made from it is.
    template <std::size_t N>
    consteval LiteralText(const char (&literal)[N]) : data_(literal)
    {
        while (length_ < N - 1 && length_ < LongestText && literal[length_] != '\0') ++length_;
        for (std::size_t i = 0; i < length_; ++i)
            if (isControlCharacter(static_cast<std::uint8_t>(literal[i]))) plain_ = false;
    }

    constexpr std::string_view view() const { return {data_, length_}; }
    constexpr const char* data() const { return data_; }
    constexpr std::size_t size() const { return length_; }
    // No carriage return, line feed or bell: every character takes a cell of its own.
    constexpr bool plain() const { return plain_; }

private:
    const char* data_ = nullptr;
    std::size_t length_ = 0;
    bool plain_ = true;
};

}  // namespace kestora
