#pragma once
// A count as the program's messages give it: 1234567 as "1,234,567", the way the program shows
// amounts, so that a count of bytes or characters reads the same in every line it is in.
#include <cstdint>
#include <string>

namespace kestora {

std::string grouped(std::uint64_t count);

}  // namespace kestora
