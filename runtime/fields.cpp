/*
 * Keeps the pending fields within a count and a byte budget, and decides which characters and
 * default templates they take. Registering takes two steps: append hands out a reset slot for the
 * caller to fill, then account charges its text and template sizes, or gives the slot back and
 * throws.
 */
#include "runtime/fields.h"

#include "runtime/errors.h"

namespace kestora {

namespace {

// The fixed part of a field record in the work area: position, widths, kind, flags, bounds.
constexpr std::size_t RecordHeader = 2 + 11 + 1 + 1 + 2 + 1 + 16 + 1;

}  // namespace

InputField& PendingFields::append()
{
    if (count_ >= MaxFields) throw RuntimeError(error::FieldAreaFull, "INPUT FIELDS");
    InputField& field = fields_[static_cast<std::size_t>(count_++)];
    field = InputField{};
    return field;
}

void PendingFields::account(const InputField& field)
{
    // The header is 35 bytes, so a 10-character text with a 10-character template costs 35 + 11 +
    // 11 = 57.
    std::size_t record = RecordHeader + field.text.size() + 1 + field.fieldTemplate.size() + 1;
    // The longest edit text needs room at the bottom of the area as well.
    if (bytesUsed_ + record + 256 > WorkArea) {
        // This drops the slot handed out last, so account must run before the next append.
        --count_;
        throw RuntimeError(error::FieldAreaFull, "INPUT FIELDS");
    }
    bytesUsed_ += record;
}

bool numericFieldAccepts(std::uint8_t c) { return isDigit(c) || c == '+' || c == '-' || c == '.' || c == ' '; }

bool characterFieldAccepts(char templateChar, std::uint8_t c)
{
    switch (kestora::templateChar(templateChar).accepts) {
    case Accepts::Nothing: return false;
    case Accepts::Digits: return isDigit(c);
    case Accepts::NumberChars: return numericFieldAccepts(c);
    case Accepts::Letters: return isLetter(c);
    case Accepts::LettersOrDigits: return isLetter(c) || isDigit(c);
    case Accepts::Logical: {
        std::uint8_t u = upperCased(charClass(c));
        return u == 'Y' || u == 'T' || u == 'N' || u == 'F';
    }
    case Accepts::AnyChar: return c >= 32 && c <= 254;
    }
    return false;
}

void defaultTextTemplate(std::size_t length, ValueText& out)
{
    out.clear();
    out.resize(length, 'X');
}

void defaultNumberTemplate(int width, int decimals, ValueText& out)
{
    out.clear();
    out.resize(static_cast<std::size_t>(width > 0 ? width : 1), '9');
    // Width 8 with 2 decimals puts the point at index 5: 99999.99.
    int point = width - decimals - 1;
    if (decimals > 0 && point >= 0 && point < width) out[static_cast<std::size_t>(point)] = '.';
}

}  // namespace kestora
