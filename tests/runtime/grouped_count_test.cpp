// Counts in the program's messages, grouped by thousands as the program shows amounts.
#include "runtime/grouped_count.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kestora::test {
namespace {

struct CountCase {
    std::uint64_t count;
    const char* shown;
};

// clang-format off
const CountCase Counts[] = {
    {0,                    "0"},
    {7,                    "7"},
    {999,                  "999"},
    {1000,                 "1,000"},
    {1093,                 "1,093"},
    {100000,               "100,000"},
    {20971440,             "20,971,440"},
    {UINT64_MAX,           "18,446,744,073,709,551,615"},
};
// clang-format on

TEST(GroupedCount, ThreeDigitsBetweenCommas)
{
    for (const CountCase& c : Counts) EXPECT_EQ(grouped(c.count), c.shown) << c.count;
}

}  // namespace
}  // namespace kestora::test
