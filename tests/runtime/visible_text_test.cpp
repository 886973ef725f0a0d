// Outside text in a standard-error line: what the terminal would obey is shown as an escape.
#include "runtime/visible_text.h"

#include <gtest/gtest.h>

namespace kestora {
namespace {

TEST(VisibleText, ShowsWhatATerminalWouldObeyAsEscapes)
{
    struct Case {
        const char* what;
        std::string_view text;
        const char* utf8;
        const char* bytes;
    };
    using namespace std::string_view_literals;
    // A backslash comes out doubled, so text that already reads like an escape stays distinct from
    // a real one. The NUL row needs the sv suffix, because a view made from a plain literal would
    // end at the \0. Some literals are split because a hex escape takes in every hex digit after
    // it: "\x9b2J" would read the 2 as part of the number. C2 9B is well-formed UTF-8 for U+009B
    // and is still escaped, while C2 A0, one past the C1 range, is kept.
    const Case cases[] = {
        {"plain", "/home/u/LPT1", "/home/u/LPT1", "/home/u/LPT1"},
        {"title sequence", "p\x1b]2;PWNED\a", "p\\e]2;PWNED\\a", "p\\e]2;PWNED\\a"},
        {"cursor move", "\x1b[2J\x1b[H", "\\e[2J\\e[H", "\\e[2J\\e[H"},
        {"named controls", "\b\t\n\v\f\r", "\\b\\t\\n\\v\\f\\r", "\\b\\t\\n\\v\\f\\r"},
        {"other controls and NUL", "a\x01\x1f\0b"sv, "a\\x01\\x1f\\x00b", "a\\x01\\x1f\\x00b"},
        {"DEL", "x\x7f", "x\\x7f", "x\\x7f"},
        {"backslash", "a\\e", "a\\\\e", "a\\\\e"},
        {"accented letter", "caf\xc3\xa9", "caf\xc3\xa9", "caf\\xc3\\xa9"},
        {"three- and four-byte characters", "\xe2\x94\x80\xf0\x9f\x98\x80", "\xe2\x94\x80\xf0\x9f\x98\x80",
         "\\xe2\\x94\\x80\\xf0\\x9f\\x98\\x80"},
        {"C1 control as a raw byte",
         "a\x9b"
         "2J",
         "a\\x9b2J", "a\\x9b2J"},
        {"C1 control as a character",
         "a\xc2\x9b"
         "2J",
         "a\\xc2\\x9b2J", "a\\xc2\\x9b2J"},
        {"first character past the C1 controls", "\xc2\xa0", "\xc2\xa0", "\\xc2\\xa0"},
        {"lone continuation byte", "\x80z", "\\x80z", "\\x80z"},
        {"cut short before a character",
         "\xc3"
         "A\xc3\xa9",
         "\\xc3A\xc3\xa9", "\\xc3A\\xc3\\xa9"},
        {"cut short at the end", "\xe2\x94", "\\xe2\\x94", "\\xe2\\x94"},
        {"overlong slash", "\xc0\xaf", "\\xc0\\xaf", "\\xc0\\xaf"},
        {"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80", "\\xed\\xa0\\x80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80", "\\xf4\\x90\\x80\\x80"},
        {"empty", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(visibleText(c.text, TextEncoding::Utf8), c.utf8) << c.what;
        EXPECT_EQ(visibleText(c.text, TextEncoding::Bytes), c.bytes) << c.what;
    }
}

TEST(VisibleText, NoShownTextHoldsAControlByte)
{
    for (const TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Bytes}) {
        std::string every;
        // In rising order no lead byte is followed by a continuation byte (0xC2 is followed by
        // 0xC3), so no multi-byte character forms even when read as UTF-8.
        for (int byte = 0; byte < 256; ++byte) every += static_cast<char>(byte);
        for (const char c : visibleText(every, encoding)) {
            // Where char is signed, 0x80 and above would be negative and fail the range check.
            const auto byte = static_cast<unsigned char>(c);
            EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << static_cast<int>(byte);
            // Utf8 may show whole characters as they are, so only Bytes promises plain ASCII.
            if (encoding == TextEncoding::Bytes) {
                EXPECT_LT(byte, 0x80);
            }
        }
    }
}

}  // namespace
}  // namespace kestora
