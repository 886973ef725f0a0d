// The variable store on its own: names resolved once and kept beside their text, and the
// handles that creating, releasing and compacting make stale.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/variables.h"

namespace kestora {
namespace {

struct VariablesTest : ::testing::Test {
    std::vector<std::byte> memory = std::vector<std::byte>(VariableStore::MemoryNeeded);
    VariableStore store;
    void SetUp() override { store.attach(memory.data()); }
};

void expectNumber(const Value& v, double x, int width, int decimals)
{
    ASSERT_TRUE(v.isNumber());
    EXPECT_EQ(v.num(), x);
    EXPECT_EQ(v.width(), width);
    EXPECT_EQ(v.decimals(), decimals);
}

TEST_F(VariablesTest, AReleasedVariableIsGoneThroughTheNameThatFoundItBefore)
{
    store.store("m_kept", Value::number(1, 10, 0), 0);
    store.store("m_gone", Value::number(2, 10, 0), 1);
    expectNumber(store.fetch("m_gone"), 2, 10, 0);
    store.releaseLevel(1);
    EXPECT_EQ(store.fetch("m_gone").kind(), Value::Kind::Undefined);
    expectNumber(store.fetch("m_kept"), 1, 10, 0);
}

TEST_F(VariablesTest, AVariableCreatedAgainInAnotherSlotIsFoundThere)
{
    store.store("m_first", Value::number(1, 10, 0), 1);
    store.store("m_again", Value::number(2, 10, 0), 1);
    expectNumber(store.fetch("m_again"), 2, 10, 0);
    store.releaseLevel(1);
    // m_again now lands in the first slot, where m_first was.
    store.store("m_again", Value::number(3, 4, 0), 1);
    store.store("m_first", Value::number(4, 4, 0), 1);
    expectNumber(store.fetch("m_again"), 3, 4, 0);
    expectNumber(store.fetch("m_first"), 4, 4, 0);
}

TEST_F(VariablesTest, ANameInAReusedBufferIsLookedUpByItsCharacters)
{
    store.store("m_one", Value::number(1, 10, 0), 0);
    store.store("m_two", Value::number(2, 10, 0), 0);
    char buffer[8] = "m_one";
    expectNumber(store.fetch(std::string_view(buffer, 5)), 1, 10, 0);
    std::memcpy(buffer, "m_two", 5);
    expectNumber(store.fetch(std::string_view(buffer, 5)), 2, 10, 0);
    // A store through the buffer goes to the variable it names now.
    store.store(std::string_view(buffer, 5), Value::number(5, 10, 0), 0);
    expectNumber(store.fetch("m_two"), 5, 10, 0);
    expectNumber(store.fetch("m_one"), 1, 10, 0);
}

TEST_F(VariablesTest, NamesDifferingInCaseOrCutAtTenCharactersReachOneVariable)
{
    store.store("m_paytotal", Value::number(7, 10, 0), 0);
    for (std::string_view name : {"M_PAYTOTAL", "m_PayTotal", "m_paytotalXYZ", "m_paytotal extra",
                                  "m_paytotal_and_a_name_longer_than_a_cache_entry"}) {
        SCOPED_TRACE(name);
        expectNumber(store.fetch(name), 7, 10, 0);
    }
}

TEST_F(VariablesTest, CreatingReleasingAndCompactingMakeHandlesStaleAndStoringInPlaceDoesNot)
{
    store.store("m_a", Value::number(1, 10, 0), 1);
    VariableStore::Handle handle = store.resolve("m_a");
    ASSERT_TRUE(store.current(handle));
    store.store("m_a", Value::number(2, 10, 0), 1);
    EXPECT_TRUE(store.current(handle)) << "a number rewritten where it stands";
    store.store("m_b", Value::text("x"), 1);
    EXPECT_FALSE(store.current(handle)) << "creation";
    handle = store.resolve("m_a");
    store.releaseLevel(2);
    EXPECT_TRUE(store.current(handle)) << "a level without variables releases nothing";
    store.releaseLevel(1);
    EXPECT_FALSE(store.current(handle)) << "release";
    EXPECT_EQ(store.resolve("m_a").slot, -1);

    store.store("m_a", Value::number(1, 10, 0), 1);
    store.store("m_b", Value::text("x"), 1);
    handle = store.resolve("m_a");
    std::uint32_t before = store.generation();
    // Character values of changing length take new room each time, until the region is full
    // and the live values are compacted into the other one.
    std::string text;
    for (int i = 0; store.generation() == before; ++i) {
        text.assign(static_cast<std::size_t>(1 + i % 200), static_cast<char>('a' + i % 26));
        store.store("m_b", Value::text(text), 1);
        ASSERT_LT(i, 1000) << "no compaction";
    }
    EXPECT_FALSE(store.current(handle)) << "compaction";
    expectNumber(store.fetch("m_a"), 1, 10, 0);
    EXPECT_EQ(store.fetch("m_b").chars(), text);
}

TEST_F(VariablesTest, AVariableGivenAnotherKindIsFetchedAsItsLatestValue)
{
    // Each kind in turn, a number both before and after the others, and numbers of other
    // metadata in the same place.
    store.store("m_v", Value::number(12.5, 7, 2), 1);
    expectNumber(store.fetch("m_v"), 12.5, 7, 2);
    store.store("m_v", Value::text("ABC"), 1);
    EXPECT_EQ(store.fetch("m_v").kind(), Value::Kind::Character);
    EXPECT_EQ(store.fetch("m_v").chars(), "ABC");
    store.store("m_v", Value::number(-3, 12, 0), 1);
    expectNumber(store.fetch("m_v"), -3, 12, 0);
    store.store("m_v", Value::logical(true), 1);
    EXPECT_EQ(store.fetch("m_v").kind(), Value::Kind::Logical);
    EXPECT_TRUE(store.fetch("m_v").truth());
    store.store("m_v", Value{}, 1);
    EXPECT_EQ(store.fetch("m_v").kind(), Value::Kind::Undefined);
    store.store("m_v", Value::number(0.125, 255, 255), 1);
    expectNumber(store.fetch("m_v"), 0.125, 255, 255);

    int seen = 0;
    store.forEach([&](std::string_view name, const Value& value, int level) {
        EXPECT_EQ(name, "M_V");
        EXPECT_EQ(level, 1);
        expectNumber(value, 0.125, 255, 255);
        ++seen;
    });
    EXPECT_EQ(seen, 1);
}

}  // namespace
}  // namespace kestora
