// The variable store on its own: literals resolved once and kept beside their address, names
// in buffers looked up by their characters, and what releasing and compacting do to both.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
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

TEST_F(VariablesTest, AReleasedVariableIsGoneByItsOldName)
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
    EXPECT_EQ(store.count(), 2) << "both created anew, neither stored into a released slot";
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

TEST_F(VariablesTest, NamesDifferingInCaseOrPastTenAreOneVariable)
{
    store.store("m_paytotal", Value::number(7, 10, 0), 0);
    for (std::string_view name : {"M_PAYTOTAL", "m_PayTotal", "m_paytotalXYZ", "m_paytotal extra",
                                  "m_paytotal_and_a_name_longer_than_a_cache_entry"}) {
        SCOPED_TRACE(name);
        expectNumber(store.fetch(name), 7, 10, 0);
    }
}

TEST_F(VariablesTest, ALiteralFindsItsVariableAfterCompaction)
{
    store.store("m_a", Value::number(1, 10, 0), 1);
    store.store("m_b", Value::text("x"), 1);
    expectNumber(store.fetch("m_a"), 1, 10, 0);
    // Character values of changing length take new room each time, until the region is full
    // and the live values are compacted into the other one.
    std::string text;
    for (int i = 0; store.compactions() == 0; ++i) {
        text.assign(static_cast<std::size_t>(1 + i % 200), static_cast<char>('a' + i % 26));
        store.store("m_b", Value::text(text), 1);
        ASSERT_LT(i, 1000) << "no compaction";
    }
    expectNumber(store.fetch("m_a"), 1, 10, 0);
    store.store("m_a", Value::number(2, 12, 1), 1);
    expectNumber(store.fetch("m_a"), 2, 12, 1);
    EXPECT_EQ(store.fetch("m_b").chars(), text);
}

// Names with static storage, each at an address of its own, as literals are.
template <int I>
struct NumberedName {
    static constexpr char text[] = {'v', static_cast<char>('0' + I / 100), static_cast<char>('0' + I / 10 % 10),
                                    static_cast<char>('0' + I % 10), '\0'};
};

// Creates the variables v<From> to v<From + 199> at level 1 through their names, fetches
// them all twice, and releases them; then none of them is found any more.
template <int From, int... I>
void roundOfNames(VariableStore& store, std::integer_sequence<int, I...>)
{
    (store.store(NumberedName<From + I>::text, Value::number(From + I, 10, 0), 1), ...);
    for (int pass = 0; pass < 2; ++pass) {
        int wrong = 0;
        ((wrong += store.fetch(NumberedName<From + I>::text).num() == From + I ? 0 : 1), ...);
        EXPECT_EQ(wrong, 0) << "from " << From << ", pass " << pass;
    }
    store.releaseLevel(1);
    int found = 0;
    ((found += store.exists(NumberedName<From + I>::text) ? 1 : 0), ...);
    EXPECT_EQ(found, 0) << "from " << From;
}

TEST_F(VariablesTest, LiteralsNotKeptResolvedAreFoundByName)
{
    // Three rounds of 200 names, more than the store keeps resolved: the later ones are
    // looked up by name, and the released ones of the first round stay gone.
    constexpr auto Round = std::make_integer_sequence<int, 200>{};
    roundOfNames<0>(store, Round);
    roundOfNames<200>(store, Round);
    roundOfNames<400>(store, Round);
    // One name again, created through a literal of its own and found through both.
    store.store("V123", Value::number(-1, 10, 0), 1);
    expectNumber(store.fetch(NumberedName<123>::text), -1, 10, 0);
    expectNumber(store.fetch("v123"), -1, 10, 0);
}

TEST_F(VariablesTest, AFetchedValueStoredKeepsItWhateverIsStoredNext)
{
    store.store("m_n", Value::number(2.5, 7, 2), 1);
    store.store("m_t", Value::text("LOAN"), 1);
    // Each variable stored from its own fetched value, and then from the other's.
    store.store("m_n", store.fetch("m_n"), 1);
    store.store("m_t", store.fetch("m_t"), 1);
    expectNumber(store.fetch("m_n"), 2.5, 7, 2);
    EXPECT_EQ(store.fetch("m_t").chars(), "LOAN");
    store.store("m_copy", store.fetch("m_t"), 1);
    store.store("m_t", Value::text("A LONGER TEXT THAN BEFORE"), 1);
    store.store("m_t", store.fetch("m_n"), 1);
    EXPECT_EQ(store.fetch("m_copy").chars(), "LOAN");
    expectNumber(store.fetch("m_t"), 2.5, 7, 2);
    // A text keeps no number of its own, whatever value it came from.
    store.store("m_copy", Value::text("X"), 1);
    EXPECT_EQ(store.fetch("m_copy").num(), 0);
}

TEST_F(VariablesTest, AVariableGivenAnotherKindIsFetchedAsItsLatest)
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
