#pragma once
// A count as the program's messages give it: 1234567 as "1,234,567", the way the program shows
// amounts.
#include <cstdint>
#include <string>

namespace kestora {

inline std::string grouped(std::uint64_t n)
{
    const std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace kestora
