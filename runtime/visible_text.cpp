#include "runtime/visible_text.h"

#include <cstring>

#include "runtime/grouped_count.h"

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

// Characters that a UTF-8 terminal shows as nothing, or that reorder the characters around them
// (after a right-to-left override, "txt.exe" shows as "exe.txt"), or that break the line where
// they stand: shown as their bytes, as the C1 controls are. The joiners U+200C and U+200D stay, since
// names in several scripts and emoji need them and they move nothing.
struct CharacterRange {
    char32_t first;
    char32_t last;
};
// clang-format off
constexpr CharacterRange Unseen[] = {
    {0x061C, 0x061C},  // Arabic letter mark
    {0x180E, 0x180E},  // Mongolian vowel separator
    {0x200B, 0x200B},  // zero width space
    {0x200E, 0x200F},  // left-to-right and right-to-left marks
    {0x2028, 0x202E},  // line and paragraph separators; the embeddings, the pop, the overrides
    {0x2060, 0x206F},  // word joiner, invisible operators, the isolates, the shaping controls
    {0xFEFF, 0xFEFF},  // zero width no-break space, the byte order mark
    {0xFFF9, 0xFFFB},  // interlinear annotation marks
};
// clang-format on

bool isUnseen(char32_t codePoint)
{
    for (const CharacterRange& range : Unseen) {
        if (codePoint >= range.first && codePoint <= range.last) return true;
    }
    return false;
}

// The bytes of the character at the start of `text`, as the text is cut and counted: a valid
// character in a UTF-8 locale, else one byte.
std::size_t characterBytes(std::string_view text, TextEncoding encoding)
{
    char32_t codePoint = 0;
    const std::size_t length = encoding == TextEncoding::Utf8 ? utf8Character(text, codePoint) : 0;
    return length == 0 ? 1 : length;
}

std::size_t characterCount(std::string_view text, TextEncoding encoding)
{
    std::size_t count = 0;
    for (; !text.empty(); ++count) text.remove_prefix(characterBytes(text, encoding));
    return count;
}

// The bytes of the first `characters` characters of the text.
std::size_t bytesOf(std::string_view text, std::size_t characters, TextEncoding encoding)
{
    std::size_t bytes = 0;
    for (; characters > 0 && bytes < text.size(); --characters) bytes += characterBytes(text.substr(bytes), encoding);
    return bytes;
}

// A shortened text in its two parts, with what is said about it; `note` is empty for a text
// shown whole.
struct Shown {
    std::string text;
    std::string note;
};

Shown shown(std::string_view text, TextEncoding encoding)
{
    const std::size_t count = characterCount(text, encoding);
    if (count <= LongestWholeText) return {escapedText(text, encoding), {}};
    // Where the terminal may not show "…", three dots stand for it.
    const char* gap = encoding == TextEncoding::Utf8 ? "\u2026" : "...";
    const std::size_t head = bytesOf(text, ShortenedEnd, encoding);
    const std::size_t tail = bytesOf(text, count - ShortenedEnd, encoding);
    return {escapedText(text.substr(0, head), encoding) + gap + escapedText(text.substr(tail), encoding),
            " (" + grouped(count) + " characters, shortened)"};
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

std::string escapedText(std::string_view text, TextEncoding encoding)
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
            } else if (codePoint <= 0x9F || isUnseen(codePoint)) {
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

bool shownWhole(std::string_view text, TextEncoding encoding)
{
    return characterCount(text, encoding) <= LongestWholeText;
}

std::string visibleText(std::string_view text, TextEncoding encoding)
{
    Shown s = shown(text, encoding);
    return s.text + s.note;
}

std::string quotedText(std::string_view text, char quote, TextEncoding encoding)
{
    Shown s = shown(text, encoding);
    return quote + s.text + quote + s.note;
}

}  // namespace kestora
