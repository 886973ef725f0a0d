#pragma once
// Input fields: the InputField records that positioned statements register, in the order the
// field editor visits them, and what a field accepts at each template position.
#include <array>
#include <cstdint>
#include <string_view>

#include "runtime/fixed_text.h"
#include "runtime/template_chars.h"

namespace kestora {

// Mode bits of a positioned statement; a caller passes their sum.
enum StatementMode : int {
    FIELD_TEMPLATE = 1,  // a template for the input field follows
    FIELD = 2,           // the name of the variable to edit follows
    SHOW_TEMPLATE = 4,   // a display template for the shown value follows
    SHOW = 8,            // a value to output follows
    CLEAR_BELOW = 16,    // the bare erase also covers the same columns of every row below
    RANGE = 32,          // two numeric bounds follow, upper bound first
};

struct InputField {
    std::uint8_t row = 0;
    std::uint8_t column = 0;  // of the first character, after the left field mark
    FixedText<10> name;
    std::uint8_t displayWidth = 0;
    bool numeric = false;
    std::uint8_t width = 0;     // numeric fields: characters as shown, separators included
    std::uint8_t decimals = 0;  // numeric fields: template characters after the first "."
    // The value as the field shows it; a character value's characters beyond the template
    // follow it.
    ValueText text;
    ValueText fieldTemplate;
    bool hasRange = false;
    double low = 0;
    double high = 0;
    bool changed = false;
};

// The pending fields, in registration order. Their records and the editor's edit text share
// one work area of 4,000 bytes, and one editing handles at most 128 fields.
class PendingFields {
public:
    static constexpr int MaxFields = 128;
    static constexpr std::size_t WorkArea = 4000;

    // Throws RuntimeError when the work area or the field count would be exceeded.
    InputField& append();
    void clear()
    {
        count_ = 0;
        bytesUsed_ = 0;
    }
    // Accounts for a registered field's record in the work area.
    void account(const InputField& field);
    int size() const { return count_; }
    bool empty() const { return count_ == 0; }
    InputField& operator[](int i) { return fields_[static_cast<std::size_t>(i)]; }
    const InputField& operator[](int i) const { return fields_[static_cast<std::size_t>(i)]; }

private:
    std::array<InputField, MaxFields> fields_{};
    int count_ = 0;
    std::size_t bytesUsed_ = 0;
};

// Whether a character field accepts `c` at a position of template character `t`.
bool characterFieldAccepts(char templateChar, std::uint8_t c);
// Whether a numeric field accepts `c`: digits, "+", "-", "." and the blank, everywhere.
bool numericFieldAccepts(std::uint8_t c);

// Default templates of a field registered without one.
void defaultTextTemplate(std::size_t length, ValueText& out);
void defaultNumberTemplate(int width, int decimals, ValueText& out);

}  // namespace kestora
