/*
 * Copies a count's decimal digits in order, adding commas by how many remain.
 */
#include "runtime/grouped_count.h"

namespace kestora {

std::string grouped(std::uint64_t count)
{
    const std::string digits = std::to_string(count);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // Without i > 0, 123 would come out as ",123".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace kestora
