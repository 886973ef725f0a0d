/*
 * Checks a four-key ring by comparing the keys that come out with those typed: across the wrap of
 * its storage, when it is full and after a clear. Each test builds its own ring and ends by
 * reading it through drain, which leaves it empty.
 */
#include "terminal/key_ring.h"

#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace kestora {
namespace {

std::vector<KeyCode> drain(KeyRing<4>& ring)
{
    std::vector<KeyCode> out;
    while (!ring.empty()) out.push_back(ring.pop());
    return out;
}

TEST(KeyRing, GivesKeysInTheOrderTypedAcrossItsEnd)
{
    KeyRing<4> ring;
    ring.push(charKey('1'));
    ring.push(charKey('2'));
    ring.push(charKey('3'));
    EXPECT_EQ(ring.pop(), charKey('1'));
    EXPECT_EQ(ring.pop(), charKey('2'));
    // The next three wrap past the end of the storage.
    ring.push(charKey('4'));
    ring.push(charKey('5'));
    // With '3' still waiting this is the fourth key held, so nothing is dropped.
    ring.push(KeyCode::Enter);
    EXPECT_EQ(ring.size(), 4u);
    EXPECT_EQ(drain(ring), (std::vector<KeyCode>{charKey('3'), charKey('4'), charKey('5'), KeyCode::Enter}));
}

TEST(KeyRing, DropsKeysTypedWhileFull)
{
    KeyRing<4> ring;
    // 'e' and 'f' meet a full ring and are lost; the older keys stay.
    for (char c : std::string_view("abcdef")) ring.push(charKey(static_cast<unsigned char>(c)));
    EXPECT_TRUE(ring.full());
    EXPECT_EQ(drain(ring), (std::vector<KeyCode>{charKey('a'), charKey('b'), charKey('c'), charKey('d')}));
}

TEST(KeyRing, ClearedRingStartsAfresh)
{
    KeyRing<4> ring;
    ring.push(charKey('x'));
    ring.push(charKey('y'));
    ring.clear();
    EXPECT_TRUE(ring.empty());
    ring.push(charKey('z'));
    EXPECT_EQ(drain(ring), std::vector<KeyCode>{charKey('z')});
}

}  // namespace
}  // namespace kestora
