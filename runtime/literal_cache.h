#pragma once
// LiteralCache: what a literal that a statement writes resolved to (a variable's value, a
// module, a template's shape), kept beside the literal's address.
//
// Why: nearly every statement names its variable, its module or its template with a literal,
// whose characters stay at one address for the whole run, so what the name resolved to is
// found again by comparing its address, without reading the characters. A text in a buffer
// (an input field's, a character value's copy) may change under the same address and never
// enters.
// How: sets of two entries, picked by a multiplicative hash of all the address's bits
// (literals lie side by side in the program's constants); a literal met anew takes the first
// entry and moves the one there, if any, to the second. A literal pushed out is resolved again by its
// characters: a cost, never a wrong answer.
// Invalidation: an entry holds only while the thing it points to is still what its literal
// names. The owner forgets the entries that stop being so when they stop: a variable's when
// its release ends it, a template's when its entry in the table of shapes is given to another
// template, all of them when another procedure library becomes active or a run begins.
#include <array>
#include <cstddef>
#include <cstdint>

namespace kestora {

template <class T, int SetBits>
class LiteralCache {
public:
    static_assert(SetBits > 0 && SetBits < 32);

    // What the literal at `data` resolved to, null when it is not kept.
    T* find(const char* data) const
    {
        const Entry* set = setOf(data);
        if (set[0].data == data) return set[0].value;
        if (set[1].data == data) return set[1].value;
        return nullptr;
    }
    void keep(const char* data, T* value)
    {
        Entry* set = setOf(data);
        if (set[0].data != nullptr && set[0].data != data) set[1] = set[0];
        set[0] = {data, value};
    }
    // The entries whose thing `stale(thing)` says no longer holds are forgotten.
    template <class Stale>
    void forget(Stale stale)
    {
        for (Entry& entry : entries_)
            if (entry.value != nullptr && stale(entry.value)) entry = Entry{};
    }
    void clear() { entries_.fill(Entry{}); }

private:
    struct Entry {
        const char* data = nullptr;
        T* value = nullptr;
    };
    static constexpr std::size_t Ways = 2;

    const Entry* setOf(const char* data) const { return entries_.data() + Ways * slotOf(data); }
    Entry* setOf(const char* data) { return entries_.data() + Ways * slotOf(data); }
    static std::size_t slotOf(const char* data)
    {
        constexpr std::uint64_t Spread = 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>((std::uint64_t{reinterpret_cast<std::uintptr_t>(data)} * Spread) >>
                                        (64 - SetBits));
    }

    std::array<Entry, Ways << SetBits> entries_{};
};

}  // namespace kestora
