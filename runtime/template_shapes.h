#pragma once
// The shape of a numeric display template, worked out once: its digit pattern, the width and
// decimals it gives a number, and where in the template each character of the pattern lands.
// A program shows its few templates again and again, so the runtime keeps the shapes it has
// met in a fixed table of its own.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kestora {

// Templates are character values and so at most this long; a longer one is cut.
constexpr std::size_t MaxTemplateLength = 255;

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
    char pattern[MaxTemplateLength];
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
};

// The shape of a template already cut to MaxTemplateLength.
TemplateShape templateShape(std::string_view tmpl);

// The shapes of the templates met, kept by their text. A template reaches the runtime as a
// character value's copy, whose address says nothing, so the entry is picked by a hash of the
// characters.
class TemplateShapes {
public:
    const TemplateShape& of(std::string_view tmpl);

private:
    static constexpr std::size_t Entries = 64;
    static std::size_t entryOf(std::string_view tmpl);
    // Templates longer than this are worked out every time, into the scratch shape.
    static constexpr std::size_t TextLength = 32;
    struct Entry {
        // No kept template is this long, so no entry matches before it is filled.
        std::size_t length = TextLength + 1;
        char text[TextLength] = {};
        TemplateShape shape;
    };
    Entry entries_[Entries];
    TemplateShape scratch_;
};

}  // namespace kestora
