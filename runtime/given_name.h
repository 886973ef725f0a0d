#pragma once
// GivenName: the name of a variable or a module as a statement gives it, and whether it is
// written as a literal. What a literal resolved to (a variable's value, a module) is kept
// beside its address (LiteralCache), so that later uses skip the name's characters; a name
// held in a buffer (an input field's, a test's) may change under the same address and is
// looked up by its characters every time.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace kestora {

class GivenName {
public:
    // Only a literal can be an immediate argument here: a character array that is not a
    // constant fails to compile rather than be taken for one, and is passed as a view.
    template <std::size_t N>
    consteval GivenName(const char (&literal)[N]) : data_(literal), length_(N - 1), literal_(true)
    {
        static_assert(N - 1 <= MaxLength);
    }
    template <class Text>
    requires(std::is_convertible_v<const Text&, std::string_view> &&
             !std::is_array_v<Text>) constexpr GivenName(const Text& text)
    {
        std::string_view view = text;
        data_ = view.data();
        length_ = static_cast<std::uint32_t>(std::min<std::size_t>(view.size(), MaxLength));
    }

    constexpr std::string_view text() const { return {data_, length_}; }
    constexpr bool literal() const { return literal_; }

private:
    // Two machine words, so that a name passes in registers: every statement passes one. No
    // name the runtime looks at comes near this length; a longer one would be cut.
    static constexpr std::size_t MaxLength = 0xFFFFFFFF;
    const char* data_ = nullptr;
    std::uint32_t length_ = 0;
    bool literal_ = false;
};

}  // namespace kestora
