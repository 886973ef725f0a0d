#pragma once
// A text of bounded length kept inline, so that building it never allocates.
#include <algorithm>
#include <cstddef>
#include <string_view>

namespace kestora {

template <std::size_t Capacity>
class FixedText {
public:
    FixedText() = default;
    FixedText(std::string_view text) { assign(text); }
    // A copy takes only the characters held: every shown number is copied on its way to the
    // screen, and its buffer is mostly room.
    FixedText(const FixedText& other) noexcept : size_(other.size_) { std::copy_n(other.data_, size_, data_); }
    FixedText& operator=(const FixedText& other) noexcept
    {
        if (this != &other) assign(other.view());
        return *this;
    }

    void assign(std::string_view text)
    {
        size_ = std::min(text.size(), Capacity);
        std::copy_n(text.data(), size_, data_);
    }
    void append(std::string_view text)
    {
        std::size_t n = std::min(text.size(), Capacity - size_);
        std::copy_n(text.data(), n, data_ + size_);
        size_ += n;
    }
    void push_back(char c)
    {
        if (size_ < Capacity) data_[size_++] = c;
    }
    void resize(std::size_t n, char fill = ' ')
    {
        n = std::min(n, Capacity);
        if (n > size_) std::fill(data_ + size_, data_ + n, fill);
        size_ = n;
    }
    void appendRepeated(char c, std::size_t n) { resize(size_ + std::min(n, Capacity - size_), c); }
    // Makes the text n characters long (at most the capacity) and hands them over for the
    // caller to write, every one of them: a text laid out position by position is then built
    // in place, without a buffer of its own to copy from.
    char* overwrite(std::size_t n)
    {
        size_ = std::min(n, Capacity);
        return data_;
    }
    void clear() { size_ = 0; }

    std::string_view view() const { return {data_, size_}; }
    operator std::string_view() const { return view(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    char& operator[](std::size_t i) { return data_[i]; }
    char operator[](std::size_t i) const { return data_[i]; }
    static constexpr std::size_t capacity() { return Capacity; }

private:
    // Left unfilled: only the first size_ characters are ever read, and a text built on every
    // formatting step would otherwise clear its whole buffer first.
    char data_[Capacity];
    std::size_t size_ = 0;
};

// The longest text the runtime holds: a character value, a template, a field's text, and the
// text any of them shows as.
constexpr std::size_t LongestText = 255;
using ValueText = FixedText<LongestText>;

}  // namespace kestora
