#include "runtime/visible_text.h"

#include <cstring>

#include <langinfo.h>
#include <locale.h>

namespace kestora {

namespace {

// The C0 controls that have a letter of their own, by code; the others are \xNN.
// clang-format off
constexpr char NamedControl[0x20] = {
    0, 0, 0, 0, 0, 0, 0, 'a', 'b', 't', 'n', 'v', 'f', 'r', 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,   0,   0,   0,   'e', 0,   0,   0, 0,
};
// clang-format on

void appendHexByte(std::string& out, unsigned char byte)
{
    constexpr const char* Digits = "0123456789abcdef";
    out += "\\x";
    out += Digits[byte >> 4];
    out += Digits[byte & 0xF];
}

// The length of the valid UTF-8 character at the start of `text`, or 0 when its bytes do not form
// one: no overlong forms, no surrogates, nothing past U+10FFFF. `codePoint` is the character.
std::size_t utf8Character(std::string_view text, char32_t& codePoint)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, smallest = 0x80, codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, smallest = 0x800, codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, smallest = 0x10000, codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

TextEncoding userEncoding()
{
    static const TextEncoding encoding = [] {
        locale_t user = newlocale(LC_CTYPE_MASK, "", locale_t{});
        if (user == locale_t{}) return TextEncoding::Bytes;  // an unknown locale is the C locale
        const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, user), "UTF-8") == 0;
        freelocale(user);
        return utf8 ? TextEncoding::Utf8 : TextEncoding::Bytes;
    }();
    return encoding;
}

std::string visibleText(std::string_view text, TextEncoding encoding)
{
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text[0]);
        std::size_t taken = 1;
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte < 0x20) {
            if (NamedControl[byte] != 0) {
                out += '\\';
                out += NamedControl[byte];
            } else {
                appendHexByte(out, byte);
            }
        } else if (byte < 0x7F) {
            out += static_cast<char>(byte);
        } else if (byte == 0x7F || encoding == TextEncoding::Bytes) {
            appendHexByte(out, byte);
        } else {
            char32_t codePoint = 0;
            const std::size_t length = utf8Character(text, codePoint);
            if (length == 0) {
                appendHexByte(out, byte);  // the next byte may start a valid character
            } else if (codePoint <= 0x9F) {
                for (std::size_t i = 0; i < length; ++i) appendHexByte(out, static_cast<unsigned char>(text[i]));
                taken = length;
            } else {
                out.append(text.substr(0, length));
                taken = length;
            }
        }
        text.remove_prefix(taken);
    }
    return out;
}

}  // namespace kestora
