// The cache of what literals resolved to, on its own: many literals through a small cache,
// where a literal pushed out is only not found (never found as another's), the literal kept
// last is always found, and forgetting and clearing take exactly what they name.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <utility>

#include "runtime/literal_cache.h"

namespace kestora {
namespace {

// Literals side by side, as a program's constants lie; each resolves to its own thing.
constexpr std::size_t Literals = 64;
constexpr char Texts[Literals * 2] = {};
std::array<int, Literals> things{};

const char* literal(std::size_t i) { return Texts + 2 * i; }

TEST(LiteralCache, APushedOutLiteralIsNotFoundTheLastKeptIs)
{
    LiteralCache<int, 2> cache;  // four sets of two, for 64 literals
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < Literals; ++i) {
            std::size_t at = (i * 7 + static_cast<std::size_t>(round)) % Literals;
            cache.keep(literal(at), &things[at]);
            ASSERT_EQ(cache.find(literal(at)), &things[at]) << at;
            std::size_t found = 0;
            for (std::size_t j = 0; j < Literals; ++j) {
                int* thing = cache.find(literal(j));
                if (thing == nullptr) continue;
                EXPECT_EQ(thing, &things[j]) << j;
                ++found;
            }
            EXPECT_LE(found, 8u);
        }
    }
}

TEST(LiteralCache, TwoLiteralsOfOneSetAreBothKept)
{
    LiteralCache<int, 1> cache;  // two sets: of three literals, two share one
    std::size_t a = 0, b = 1, c = 2;
    for (const auto& [x, y] : {std::pair{a, b}, std::pair{a, c}, std::pair{b, c}}) {
        cache.clear();
        cache.keep(literal(x), &things[x]);
        cache.keep(literal(y), &things[y]);
        EXPECT_EQ(cache.find(literal(x)), &things[x]);
        EXPECT_EQ(cache.find(literal(y)), &things[y]);
    }
}

// Any two literals are both kept, so these checks hold however the addresses spread.
TEST(LiteralCache, ForgettingAndClearingTakeWhatTheyName)
{
    LiteralCache<int, 8> cache;
    cache.keep(literal(0), &things[0]);
    cache.keep(literal(1), &things[1]);
    cache.forget([](const int* thing) { return thing == &things[1]; });
    EXPECT_EQ(cache.find(literal(0)), &things[0]);
    EXPECT_EQ(cache.find(literal(1)), nullptr);
    cache.clear();
    EXPECT_EQ(cache.find(literal(0)), nullptr);
}

}  // namespace
}  // namespace kestora
