#pragma once
// VariableStore: the named variables of the running program. Every live variable is visible
// to every module by name; a variable lives until the module at its owner level returns.
// Values are recorded in one of two fixed regions; when the active one is full, the live
// records are copied compactly into the other, which becomes the active one. Each live
// variable's value is also kept decoded in the working memory, and that is what a fetch reads.
//
// A statement names its variable with a literal, so a literal is resolved once to the
// variable's decoded value, kept beside the literal's address; later accesses through the
// same literal go straight to it. Releasing variables makes the literals that reached them
// forget them, to be resolved again by name. Compaction moves only the records, never a
// variable to another slot.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/given_name.h"
#include "runtime/literal_cache.h"
#include "runtime/value.h"

namespace kestora {

class VariableStore {
public:
    VariableStore() = default;
    // The resolved literals point into the store's own values.
    VariableStore(const VariableStore&) = delete;
    VariableStore& operator=(const VariableStore&) = delete;

    static constexpr int Slots = 257;
    static constexpr std::size_t RegionSize = 6256;
    // The two regions, then room for every slot's decoded value. Working memory is taken
    // untouched, so the values take memory only as slots come into use.
    static constexpr std::size_t ValuesAt = 2 * RegionSize;
    static constexpr std::size_t MemoryNeeded = ValuesAt + Slots * sizeof(Value);
    static_assert(ValuesAt % alignof(Value) == 0);
    static constexpr int NameLength = 10;

    // `memory` holds MemoryNeeded bytes, taken from the working memory at start.
    void attach(std::byte* memory);

    // Creates the variable at `level` if it does not exist, then stores a copy of the value.
    // Throws RuntimeError 9 without a free slot, 8 when the value has no room even after
    // compaction. Returns whether the variable was created.
    bool store(GivenName name, const Value& value, int level)
    {
        // A number stored over a number, what every computing statement does, replaces the
        // old one where it stands.
        if (value.isNumber()) {
            Value* held = valueOf(name);
            if (held != nullptr && held->isNumber()) {
                rewriteNumber(*held, value);
                return false;
            }
        }
        return storeAny(name, value, level);
    }
    // The variable's value, or the undefined value when there is no such variable. The value
    // is the store's own: it stays as it is until the variable is next stored or released.
    const Value& fetch(GivenName name) const
    {
        const Value* held = valueOf(name);
        return held != nullptr ? *held : Undefined;
    }
    bool exists(GivenName name) const { return valueOf(name) != nullptr; }
    // How often the live values have been compacted into the other region.
    int compactions() const { return compactions_; }

    void releaseLevel(int level);
    void releaseAll();
    int count() const { return live_; }

    // Visits the live variables in slot order: f(name, value, owner level).
    template <class F>
    void forEach(F&& f) const
    {
        for (int s = 0; s < Slots; ++s) {
            if (slots_[static_cast<std::size_t>(s)].live) {
                const Slot& slot = slots_[static_cast<std::size_t>(s)];
                f(std::string_view(slot.name, slot.nameLength), values_[s], slot.owner);
            }
        }
    }

    // A name as the store keeps it: upper case, up to the first blank, at most 10 characters.
    struct Name {
        char chars[NameLength];
        std::uint8_t length;
        std::string_view view() const { return {chars, length}; }
    };
    static Name normalise(std::string_view name);

    // Stored layout of a value, a kind tag and its payload: numbers take 11 bytes, the tag,
    // the width, the decimals and the binary64 number.
    static constexpr std::uint8_t TagCharacter = 0x04;
    static constexpr std::uint8_t TagNumber = 0x41;
    static constexpr std::uint8_t TagLogical = 0x08;
    static constexpr std::uint8_t TagUndefined = 0x20;

private:
    struct Slot {
        char name[NameLength] = {};
        std::uint8_t nameLength = 0;
        bool live = false;
        int owner = 0;
        std::uint16_t offset = 0;
        std::uint16_t size = 0;
        int next = -1;  // the next name of the same hash bucket
    };
    static constexpr int Buckets = 64;
    // The named variable's decoded value, null when there is no such variable. A literal met
    // before is one look at its entry: every statement's way, in line.
    Value* valueOf(GivenName name) const
    {
        if (name.literal()) {
            if (Value* held = resolved_.find(name.text().data())) return held;
            return resolveLiteral(name.text());
        }
        return valueAt(find(normalise(name.text())));
    }
    // The value of the slot that find() gave, null for none.
    Value* valueAt(int s) const { return s < 0 ? nullptr : values_ + s; }
    Slot& slotHolding(const Value* value) { return slots_[static_cast<std::size_t>(value - values_)]; }
    // The literal's value by its name, then kept for it when the variable exists.
    Value* resolveLiteral(std::string_view name) const;

    static int bucketOf(const Name& name);
    int find(const Name& name) const;
    void unlink(int slot);
    // The literals that reached the values of released slots forget them.
    void forgetReleased();
    // The value decoded beside its stored bytes, which stay the value's record and take the
    // region's room: a store writes both (but for a number over a number, see rewriteNumber),
    // and a fetch reads the decoded one. It is made as decoding the bytes gives it.
    static void keepDecoded(Value& held, const Value& value);
    // The store of any value: in place, in new room, or into a new variable.
    bool storeAny(GivenName name, const Value& value, int level);
    // A number over the number a slot holds, what every computing statement stores: the
    // decoded value changes, and its record keeps its 11 bytes of room. Nothing reads a
    // record back but compaction, which writes a number's record from its decoded value, so
    // its bytes are brought up to date only then. (The value may be the held one itself.)
    static void rewriteNumber(Value& held, const Value& value)
    {
        held = Value::number(value.num(), value.width(), value.decimals());
    }
    // Room for `size` bytes in the active region, compacting when it is full.
    std::uint16_t allocate(std::size_t size);
    void compact();
    std::byte* region(int n) const { return memory_ + static_cast<std::size_t>(n) * RegionSize; }

    std::array<Slot, Slots> slots_{};
    std::array<int, Buckets> buckets_{};
    std::byte* memory_ = nullptr;
    // Slot s's decoded value, made when the slot is given a variable.
    Value* values_ = nullptr;
    int active_ = 0;
    std::size_t top_ = 0;
    int live_ = 0;
    int compactions_ = 0;
    // The values literals resolved to.
    mutable LiteralCache<Value, 8> resolved_;
    static inline const Value Undefined{};
};

}  // namespace kestora
