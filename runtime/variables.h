#pragma once
// VariableStore: the named variables of the running program. Every live variable is visible
// to every module by name; a variable lives until the module at its owner level returns.
// Values live in one of two fixed regions; when the active one is full, the live values are
// copied compactly into the other, which becomes the active one.
//
// A statement names its variable with a literal, so a name is resolved once to a handle (the
// variable's slot) and kept beside the literal's address; later accesses through the same
// name go straight to the slot. Creating, releasing and compacting bump the store's
// generation, and a handle of an older generation is resolved again by name.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "runtime/short_text.h"
#include "runtime/value.h"

namespace kestora {

class VariableStore {
public:
    static constexpr int Slots = 257;
    static constexpr std::size_t RegionSize = 6256;
    static constexpr std::size_t MemoryNeeded = 2 * RegionSize;
    static constexpr int NameLength = 10;

    // `memory` holds MemoryNeeded bytes, taken from the working memory at start.
    void attach(std::byte* memory);

    // Creates the variable at `level` if it does not exist, then stores a copy of the value.
    // Throws RuntimeError 9 without a free slot, 8 when the value has no room even after
    // compaction. Returns whether the variable was created.
    bool store(std::string_view name, const Value& value, int level);
    // The variable's value, or the undefined value when there is no such variable.
    Value fetch(std::string_view name) const
    {
        int s = lookup(name);
        if (s < 0) return Value{};
        return decode(slots_[static_cast<std::size_t>(s)]);
    }
    bool exists(std::string_view name) const { return lookup(name) >= 0; }

    // A variable resolved by name: its slot, valid while the store's generation is the one
    // it was resolved in.
    struct Handle {
        int slot = -1;
        std::uint32_t generation = 0;
    };
    // The handle of the named variable; slot -1 when there is no such variable.
    Handle resolve(std::string_view name) const { return {find(normalise(name)), generation_}; }
    bool current(Handle handle) const { return handle.slot >= 0 && handle.generation == generation_; }
    std::uint32_t generation() const { return generation_; }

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
                f(std::string_view(slot.name, slot.nameLength), decode(slot), slot.owner);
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
        // A number, what nearly every fetch finds, kept decoded beside its stored bytes, which
        // stay the value's record: every store writes both, so a fetch reads it here without
        // going to the region or its tag.
        bool holdsNumber = false;
        std::uint8_t numberWidth = 0;
        std::uint8_t numberDecimals = 0;
        double number = 0;
    };
    static constexpr int Buckets = 64;
    // The resolved names kept beside their text's address: direct-mapped, so two names that
    // meet on one entry only cost each other a lookup. Names given longer than an entry
    // holds are looked up every time.
    static constexpr int CachedNames = 256;
    static constexpr std::size_t CachedNameLength = 16;
    struct CachedName {
        const char* data = nullptr;
        std::uint8_t length = 0;
        char chars[CachedNameLength] = {};
        Handle handle;
    };

    // The slot of the named variable, -1 when there is none: through the cached handle when
    // it is current, else by hashing, keeping the new handle. The first is every statement's
    // way, and stays in line at the call.
    int lookup(std::string_view name) const
    {
        if (name.size() > CachedNameLength) return lookupByName(name);
        const CachedName& entry = cache_[entryOf(name)];
        // The text is compared as well as its address: a name held in a buffer that is reused
        // (an input field's) can stand at the same address with other characters.
        if (entry.data == name.data() && entry.length == name.size() && entry.handle.generation == generation_ &&
            sameShortText(entry.chars, name.data(), name.size())) {
            return entry.handle.slot;
        }
        return lookupByName(name);
    }
    // Literals lie at least a word apart: the address's low bits carry no information.
    static std::size_t entryOf(std::string_view name)
    {
        return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(name.data()) >> 3) % CachedNames);
    }
    // The slot by hashing the name, kept in the name's cache entry when found.
    int lookupByName(std::string_view name) const;
    void bumpGeneration();

    static int bucketOf(const Name& name);
    int find(const Name& name) const;
    void unlink(int slot);
    // A number, what most fetches find, is taken in line from its decoded copy.
    Value decode(const Slot& slot) const
    {
        if (!slot.holdsNumber) return decodeOther(region(active_) + slot.offset);
        return Value::number(slot.number, slot.numberWidth, slot.numberDecimals);
    }
    static Value decodeOther(const std::byte* stored);
    static void keepDecoded(Slot& slot, const Value& value);
    // Room for `size` bytes in the active region, compacting when it is full.
    std::uint16_t allocate(std::size_t size);
    void compact();
    std::byte* region(int n) const { return memory_ + static_cast<std::size_t>(n) * RegionSize; }

    std::array<Slot, Slots> slots_{};
    std::array<int, Buckets> buckets_{};
    std::byte* memory_ = nullptr;
    int active_ = 0;
    std::size_t top_ = 0;
    int live_ = 0;
    // Starts above the zero of an empty cache entry, so that no entry is current at start.
    std::uint32_t generation_ = 1;
    mutable std::array<CachedName, CachedNames> cache_{};
};

}  // namespace kestora
