#pragma once
// The display templates the application shows its values through, numeric and character, as
// the fuzz targets pick them by a selector byte.
#include <array>
#include <string_view>

namespace kestora::fuzz {

// clang-format off
constexpr std::array<std::string_view, 16> ApplicationTemplates = {
    "99,999,999,999.99", "9,999,999,999.99", "999,999,999.99", "99,999,999.99", "9,999,999.99", "999,999.99",
    "99,999.999",        "99,999.99",        "9,999.99",       "99.999",        "9999",         "999",
    "99",                "9,999,999",        "!",              "X",
};
// clang-format on

}  // namespace kestora::fuzz
