#pragma once
// The keys read from the terminal and not yet taken by the program: a fixed ring, so that typing
// ahead never allocates. Keys that arrive while it is full are dropped, as a PC's keyboard
// buffer drops them.
#include <array>
#include <cstddef>

#include "runtime/keycode.h"

namespace kestora {

template <std::size_t Capacity>
class KeyRing {
public:
    bool empty() const { return size_ == 0; }
    bool full() const { return size_ == Capacity; }
    std::size_t size() const { return size_; }

    void push(KeyCode key)
    {
        if (full()) return;
        keys_[(first_ + size_) % Capacity] = key;
        ++size_;
    }

    // The oldest key; the ring must not be empty.
    KeyCode pop()
    {
        const KeyCode key = keys_[first_];
        first_ = (first_ + 1) % Capacity;
        --size_;
        return key;
    }

    void clear()
    {
        first_ = 0;
        size_ = 0;
    }

private:
    std::array<KeyCode, Capacity> keys_{};
    std::size_t first_ = 0;
    std::size_t size_ = 0;
};

}  // namespace kestora
