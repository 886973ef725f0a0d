#pragma once
// The shape of a numeric display template, worked out once: its digit pattern, the width and
// decimals it gives a number, and where in the template each character of the pattern lands.
// A program shows its few templates again and again, so the runtime keeps the shapes it has
// met in a fixed table of its own.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "runtime/literal_cache.h"
#include "runtime/short_text.h"

namespace kestora {

// Templates are character values and so at most this long; a longer one is cut.
constexpr std::size_t MaxTemplateLength = 255;

// The short templates, every one a program writes: up to this long a template is kept by its
// text in the table of shapes (an entry holds this many characters), and a number is laid
// into it by copies of this fixed length, which the compiler makes a few moves. Such a copy
// starts at most this far in and reads the pattern past its end, so the pattern holds twice
// this length, zeros past the template, and so does the text written into (ValueText).
constexpr std::size_t ShortTemplateLength = 32;
static_assert(2 * ShortTemplateLength <= MaxTemplateLength);

// The width and decimals a numeric template gives the number it shows: its digit positions
// (plus one for the point when digit positions follow it) and the digit positions after the
// first ".".
struct TemplateDigits {
    int width = 0;
    int decimals = 0;
};

// Before the first "." the template's digit positions and commas, then that point, then only
// its digit positions: the characters a number is laid into. positions[j] is the place in
// the template of the pattern's character j; every other template character stays.
struct TemplateShape {
    // Filled with zeros past its length: a short pattern is copied as a block of
    // ShortTemplateLength, past its end.
    char pattern[MaxTemplateLength] = {};
    std::uint8_t positions[MaxTemplateLength];
    std::size_t length = 0;
    TemplateDigits digits;
    // Every character of the template is in the pattern, none of them a "$" or "*" fill: a
    // number is laid into it by one pass from the right.
    bool plainDigits = false;
    // Of such a template: the places of its digit positions from right to left, which a
    // number's digits take from its last decimal on, and where its integer part ends (at its
    // point, or its end without one).
    std::uint8_t digitPlaces[MaxTemplateLength];
    std::size_t integerEnd = 0;
    // How the digit positions of such a template lie: in front of the point in one run, or in
    // groups of three between commas (the leading group one to three long); after the point
    // they always lie in one run. A number is then written in runs of digits instead of place
    // by place.
    enum class DigitRuns : std::uint8_t { Scattered, OneRun, GroupsOfThree };
    DigitRuns digitRuns = DigitRuns::Scattered;
};

// A short pattern is copied from anywhere in its first ShortTemplateLength characters as a
// block of that length.
static_assert(sizeof(TemplateShape::pattern) >= 2 * ShortTemplateLength);

// The shape of a template already cut to MaxTemplateLength.
TemplateShape templateShape(std::string_view tmpl);

// The shapes of the templates met, kept by their text. A template reaches the runtime as a
// character value's copy, whose address says nothing, so the entry is picked by a hash of the
// characters. A shown number looks its template up every time, so a template met before is
// found in line; only a new one is worked out in a call.
class TemplateShapes {
public:
    // The shape of a template, cut to MaxTemplateLength first.
    const TemplateShape& of(std::string_view tmpl)
    {
        tmpl = tmpl.substr(0, std::min(tmpl.size(), MaxTemplateLength));
        if (tmpl.size() <= ShortTemplateLength) {
            const Entry& entry = entries_[entryOf(tmpl)];
            if (entry.length == tmpl.size() && sameShortText(entry.text, tmpl.data(), tmpl.size())) return entry.shape;
        }
        return workedOut(tmpl);
    }

    // The shape of a template written as a literal (at most MaxTemplateLength characters),
    // its entry kept beside its address (see LiteralCache): a hit costs a comparison of
    // addresses and lengths, without reading the template.
    const TemplateShape& ofLiteral(const char* data, std::size_t length)
    {
        const Entry* entry = literals_.find(data);
        if (entry != nullptr && entry->length == length) return entry->shape;
        return boundToLiteral(data, length);
    }

private:
    static constexpr int EntryBits = 6;
    static constexpr std::size_t Entries = std::size_t{1} << EntryBits;
    // The length and the first and last few characters, read as two overlapping words (or
    // half or quarter words, for short templates), tell a program's templates apart; two
    // that share an entry only cost each other the working out.
    static std::size_t entryOf(std::string_view tmpl)
    {
        const char* text = tmpl.data();
        std::size_t n = tmpl.size();
        std::uint64_t key = n;
        if (n >= 8) key ^= load<std::uint64_t>(text) * 0x9E3779B97F4A7C15ull ^ load<std::uint64_t>(text + n - 8);
        else if (n >= 4) key ^= load<std::uint32_t>(text) * 0x9E3779B97F4A7C15ull ^ load<std::uint32_t>(text + n - 4);
        else if (n >= 2) key ^= load<std::uint16_t>(text) * 0x9E3779B97F4A7C15ull ^ load<std::uint16_t>(text + n - 2);
        else if (n == 1) key ^= static_cast<std::uint8_t>(text[0]) * 0x9E3779B97F4A7C15ull;
        key *= 0xC2B2AE3D27D4EB4Full;
        return static_cast<std::size_t>(key >> (64 - EntryBits));  // the best-mixed, top bits
    }
    template <class Word>
    static std::uint64_t load(const char* at)
    {
        Word w;
        std::memcpy(&w, at, sizeof w);
        return w;
    }
    // The template's shape put into its entry, or for a long one into the scratch shape.
    const TemplateShape& workedOut(std::string_view tmpl);
    // The literal's shape found or worked out by its text, its entry then kept for it.
    const TemplateShape& boundToLiteral(const char* data, std::size_t length);
    // Longer templates than ShortTemplateLength are worked out every time, into the scratch
    // shape.
    struct Entry {
        // No kept template is this long, so no entry matches before it is filled.
        std::size_t length = ShortTemplateLength + 1;
        char text[ShortTemplateLength] = {};
        TemplateShape shape;
    };
    Entry entries_[Entries];
    // The entries of the literals met; one given to another template is forgotten here.
    LiteralCache<const Entry, 5> literals_;
    TemplateShape scratch_;
};

}  // namespace kestora
