/*
 * Keeps named values in a fixed set of slots, found through hash chains and backed by encoded
 * records in one of two regions. A store either reuses the slot of the name or claims the first
 * free one, takes room in the active region, then writes the record and the decoded value. Records
 * are only appended, so room given up by a release or a resize comes back when compaction switches
 * regions. The memory must be attached before the first store.
 */
#include "runtime/variables.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "runtime/codepage.h"
#include "runtime/errors.h"

namespace kestora {

namespace {

constexpr std::uint8_t TagCharacter = VariableStore::TagCharacter;
constexpr std::uint8_t TagNumber = VariableStore::TagNumber;
constexpr std::uint8_t TagLogical = VariableStore::TagLogical;
constexpr std::uint8_t TagUndefined = VariableStore::TagUndefined;

// Must agree with what encode() writes, since this is the room reserved for it. A text takes its
// tag, a length byte, the characters and a closing zero, so "ABC" takes 6 bytes.
std::size_t encodedSize(const Value& v)
{
    switch (v.kind()) {
    case Value::Kind::Character: return 3 + v.chars().size();
    case Value::Kind::Number: return 11;
    case Value::Kind::Logical: return 2;
    case Value::Kind::Undefined: break;
    }
    return 1;
}

void encode(const Value& v, std::byte* out)
{
    auto* p = reinterpret_cast<unsigned char*>(out);
    switch (v.kind()) {
    case Value::Kind::Character:
        p[0] = TagCharacter;
        p[1] = static_cast<unsigned char>(v.chars().size());
        std::memcpy(p + 2, v.chars().data(), v.chars().size());
        p[2 + v.chars().size()] = 0;
        return;
    case Value::Kind::Number: {
        p[0] = TagNumber;
        p[1] = static_cast<unsigned char>(v.width());
        p[2] = static_cast<unsigned char>(v.decimals());
        double x = v.num();
        // Copied bytewise because the number starts at an odd place in the record, where a double
        // need not be aligned.
        std::memcpy(p + 3, &x, sizeof x);
        return;
    }
    case Value::Kind::Logical:
        p[0] = TagLogical;
        p[1] = v.truth() ? 1 : 0;
        return;
    case Value::Kind::Undefined: break;
    }
    p[0] = TagUndefined;
}

}  // namespace

void VariableStore::attach(std::byte* memory)
{
    memory_ = memory;
    values_ = reinterpret_cast<Value*>(memory + ValuesAt);
    // The bucket heads start out as 0, which would mean slot 0; this sets them to -1, the empty
    // chain that lookups and stores rely on.
    releaseAll();
}

VariableStore::Name VariableStore::normalise(std::string_view name)
{
    Name n{};
    n.length = 0;
    for (char c : name) {
        if (c == ' ' || n.length == NameLength) break;
        n.chars[n.length++] = asciiUpper(c);
    }
    return n;
}

int VariableStore::bucketOf(const Name& name)
{
    if (name.length == 0) return 0;
    auto first = static_cast<unsigned char>(name.chars[0]);
    auto last = static_cast<unsigned char>(name.chars[name.length - 1]);
    // For "AB" this is (2 + 65 + 66) % 64 = 5. Names that share a bucket are told apart by find().
    return (name.length + first + last) % Buckets;
}

int VariableStore::find(const Name& name) const
{
    for (int s = buckets_[static_cast<std::size_t>(bucketOf(name))]; s >= 0;
         s = slots_[static_cast<std::size_t>(s)].next) {
        const Slot& slot = slots_[static_cast<std::size_t>(s)];
        if (std::string_view(slot.name, slot.nameLength) == name.view()) return s;
    }
    return -1;
}

Value* VariableStore::resolveLiteral(std::string_view name) const
{
    Value* held = valueAt(find(normalise(name)));
    // Only a hit is kept, so a literal whose variable does not exist yet is looked up again by
    // name and finds it once it has been created.
    if (held != nullptr) resolved_.keep(name.data(), held);
    return held;
}

std::uint16_t VariableStore::allocate(std::size_t size)
{
    // With 6250 bytes used, an 11-byte number would end at 6261, past 6256, so the live records
    // are packed first. That can change the offset of every live slot.
    if (top_ + size > RegionSize) compact();
    if (top_ + size > RegionSize) throw RuntimeError(error::VariableStorageFull);
    auto offset = static_cast<std::uint16_t>(top_);
    top_ += size;
    return offset;
}

void VariableStore::compact()
{
    int other = 1 - active_;
    std::size_t top = 0;
    for (std::size_t s = 0; s < slots_.size(); ++s) {
        Slot& slot = slots_[s];
        if (!slot.live) continue;
        // A number's record is written afresh: stores over a number change only its decoded
        // value.
        if (values_[s].isNumber()) encode(values_[s], region(other) + top);
        else std::memcpy(region(other) + top, region(active_) + slot.offset, slot.size);
        slot.offset = static_cast<std::uint16_t>(top);
        top += slot.size;
    }
    // Switched only after the loop, which still reads the old records through the active region.
    active_ = other;
    top_ = top;
    ++compactions_;
}

bool VariableStore::storeAny(GivenName name, const Value& value, int level)
{
    std::size_t size = encodedSize(value);
    if (Value* held = valueOf(name)) {
        Slot& slot = slotHolding(held);
        // A value of the same size (every number) is rewritten where it stands.
        if (slot.size != size) {
            // The slot keeps its old size until allocate() returns, because compaction may copy
            // the old record by it. If there is no room, the exception leaves the old value in
            // place.
            slot.offset = allocate(size);
            slot.size = static_cast<std::uint16_t>(size);
        }
        encode(value, region(active_) + slot.offset);
        keepDecoded(*held, value);
        return false;
    }
    auto free = std::find_if(slots_.begin(), slots_.end(), [](const Slot& candidate) { return !candidate.live; });
    if (free == slots_.end()) throw RuntimeError(error::NoFreeVariable);
    Name key = normalise(name.text());
    // Room is taken before the slot goes live: compaction would otherwise visit a slot without a
    // record, and a failure here leaves the slot free.
    std::uint16_t offset = allocate(size);
    Slot& slot = *free;
    std::memcpy(slot.name, key.chars, key.length);
    slot.nameLength = key.length;
    slot.live = true;
    slot.owner = level;
    slot.offset = offset;
    slot.size = static_cast<std::uint16_t>(size);
    slot.next = -1;
    int index = static_cast<int>(free - slots_.begin());
    // The link is either the bucket head or the next field of a slot, so an empty chain needs no
    // case of its own.
    int* link = &buckets_[static_cast<std::size_t>(bucketOf(key))];
    while (*link >= 0) link = &slots_[static_cast<std::size_t>(*link)].next;
    *link = index;
    ++live_;
    encode(value, region(active_) + slot.offset);
    // The slot's value is made here, in room nothing else uses.
    keepDecoded(*new (values_ + index) Value, value);
    return true;
}

void VariableStore::keepDecoded(Value& held, const Value& value)
{
    // Made afresh from the parts its stored bytes hold, so that nothing else of the value
    // given (a text's number, a number's characters) comes along.
    switch (value.kind()) {
    case Value::Kind::Character: held = Value::text(value.chars()); return;
    case Value::Kind::Number: held = Value::number(value.num(), value.width(), value.decimals()); return;
    case Value::Kind::Logical: held = Value::logical(value.truth()); return;
    case Value::Kind::Undefined: break;
    }
    held = Value{};
}

void VariableStore::unlink(int s)
{
    Slot& slot = slots_[static_cast<std::size_t>(s)];
    Name key{};
    std::memcpy(key.chars, slot.name, slot.nameLength);
    key.length = slot.nameLength;
    // The slot must be live and thus on this chain, as the walk has no other end.
    int* link = &buckets_[static_cast<std::size_t>(bucketOf(key))];
    while (*link != s) link = &slots_[static_cast<std::size_t>(*link)].next;
    *link = slot.next;
    slot = Slot{};
    --live_;
}

void VariableStore::forgetReleased()
{
    // Has to happen before a released slot is reused, or an old literal would reach the value of
    // another variable.
    resolved_.forget([&](const Value* value) { return !slotHolding(value).live; });
}

void VariableStore::releaseLevel(int level)
{
    bool released = false;
    for (int s = 0; s < Slots; ++s) {
        if (slots_[static_cast<std::size_t>(s)].live && slots_[static_cast<std::size_t>(s)].owner == level) {
            unlink(s);
            released = true;
        }
    }
    if (released) forgetReleased();
}

void VariableStore::releaseAll()
{
    for (Slot& slot : slots_) slot = Slot{};
    resolved_.clear();
    buckets_.fill(-1);
    active_ = 0;
    top_ = 0;
    live_ = 0;
}

}  // namespace kestora
