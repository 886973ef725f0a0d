// Outside text in a standard-error line: what the terminal would obey is shown as an escape.
#include "runtime/visible_text.h"

#include <gtest/gtest.h>

namespace kestora {
namespace {

// Each text is shown twice, once for a UTF-8 terminal and once for a locale of single bytes, where
// everything from 0x80 up is escaped. In UTF-8 a well-formed character stays unless it is a
// control or an invisible mark of direction or layout; those are escaped byte by byte. A backslash
// is doubled, so a typed \e cannot be mistaken for an escaped ESC.
TEST(VisibleText, ShowsWhatATerminalWouldObeyAsEscapes)
{
    struct Case {
        const char* what;
        // A string_view with the sv suffix keeps the NUL inside one of the texts; a plain char
        // pointer would end there.
        std::string_view text;
        const char* utf8;
        const char* bytes;
    };
    using namespace std::string_view_literals;
    // Some literals are split because a hex escape takes in all hex digits that follow: "\x9b2J"
    // would read the 2 as part of the escape. In malformed UTF-8 only the bytes that form no
    // character are escaped: after a lone \xc3 the A is kept and the next accented letter is read
    // normally.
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
        {"right-to-left override",
         "a\xe2\x80\xae"
         "exe.txt",
         "a\\xe2\\x80\\xaeexe.txt", "a\\xe2\\x80\\xaeexe.txt"},
        {"embeddings and the pop", "\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad",
         "\\xe2\\x80\\xaa\\xe2\\x80\\xab\\xe2\\x80\\xac\\xe2\\x80\\xad",
         "\\xe2\\x80\\xaa\\xe2\\x80\\xab\\xe2\\x80\\xac\\xe2\\x80\\xad"},
        {"isolates", "\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9",
         "\\xe2\\x81\\xa6\\xe2\\x81\\xa7\\xe2\\x81\\xa8\\xe2\\x81\\xa9",
         "\\xe2\\x81\\xa6\\xe2\\x81\\xa7\\xe2\\x81\\xa8\\xe2\\x81\\xa9"},
        {"left-to-right, right-to-left and Arabic letter marks", "\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c",
         "\\xe2\\x80\\x8e\\xe2\\x80\\x8f\\xd8\\x9c", "\\xe2\\x80\\x8e\\xe2\\x80\\x8f\\xd8\\x9c"},
        {"zero width space, line separator, byte order mark",
         "a\xe2\x80\x8b"
         "b\xe2\x80\xa8"
         "c\xef\xbb\xbf",
         "a\\xe2\\x80\\x8bb\\xe2\\x80\\xa8c\\xef\\xbb\\xbf", "a\\xe2\\x80\\x8bb\\xe2\\x80\\xa8c\\xef\\xbb\\xbf"},
        {"the joiners that names need stay", "\xe2\x80\x8c\xe2\x80\x8d", "\xe2\x80\x8c\xe2\x80\x8d",
         "\\xe2\\x80\\x8c\\xe2\\x80\\x8d"},
        {"the characters next to the marks stay", "\xe2\x80\x90\xe2\x80\xaf\xe2\x81\x9f\xd8\x9b",
         "\xe2\x80\x90\xe2\x80\xaf\xe2\x81\x9f\xd8\x9b", "\\xe2\\x80\\x90\\xe2\\x80\\xaf\\xe2\\x81\\x9f\\xd8\\x9b"},
        {"empty", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(visibleText(c.text, TextEncoding::Utf8), c.utf8) << c.what;
        EXPECT_EQ(visibleText(c.text, TextEncoding::Bytes), c.bytes) << c.what;
    }
}

// Repeats a piece of any length, so n counts pieces and not bytes: times(200, "\xc3\xa9") is 400
// bytes long.
std::string times(std::size_t n, std::string_view piece)
{
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += piece;
    return out;
}

// A text of more than 480 characters shows its first and last 200 around an ellipsis, and says
// how long it was; it is cut by its characters, never inside a character or an escape.
TEST(VisibleText, ALongTextShowsItsTwoEndsAndSaysSo)
{
    struct Case {
        const char* what;
        std::string text;
        TextEncoding encoding;
        std::string shown;
    };
    // The ellipsis is itself a character beyond ASCII, so the row for a locale of bytes expects
    // three dots instead.
    const std::string ellipsis = "\xe2\x80\xa6";
    // What counts as a character depends on the encoding: 1,000 two-byte letters are 1,000 in
    // UTF-8 but 2,000 as bytes, where the first 200 are just 100 letters. Counting comes before
    // escaping, so an escape of four signs is still one character.
    const Case cases[] = {
        {"480 characters, whole", times(480, "a"), TextEncoding::Utf8, times(480, "a")},
        {"481 characters", times(481, "a"), TextEncoding::Utf8,
         times(200, "a") + ellipsis + times(200, "a") + " (481 characters, shortened)"},
        {"100,000 characters", times(200, "H") + times(99600, "m") + times(200, "T"), TextEncoding::Utf8,
         times(200, "H") + ellipsis + times(200, "T") + " (100,000 characters, shortened)"},
        {"letters of two bytes, counted as characters", times(1000, "\xc3\xa9"), TextEncoding::Utf8,
         times(200, "\xc3\xa9") + ellipsis + times(200, "\xc3\xa9") + " (1,000 characters, shortened)"},
        {"the same bytes in a locale of bytes", times(1000, "\xc3\xa9"), TextEncoding::Bytes,
         times(100, "\\xc3\\xa9") + "..." + times(100, "\\xc3\\xa9") + " (2,000 characters, shortened)"},
        {"controls, each escaped whole", times(1000, "\x1b"), TextEncoding::Utf8,
         times(200, "\\e") + ellipsis + times(200, "\\e") + " (1,000 characters, shortened)"},
        {"bytes that are not UTF-8, each a character", "/" + times(499, "\xff"), TextEncoding::Utf8,
         "/" + times(199, "\\xff") + ellipsis + times(200, "\\xff") + " (500 characters, shortened)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(visibleText(c.text, c.encoding), c.shown) << c.what;
        // This shortcut works because the only text shown whole is also the only one of exactly
        // 480 bytes; a new row with a shorter text would need an expectation of its own.
        EXPECT_EQ(shownWhole(c.text, c.encoding), c.text.size() == 480) << c.what;
    }
    EXPECT_EQ(quotedText("a\nb", '"', TextEncoding::Utf8), "\"a\\nb\"");
    // The note about the length stands after the closing quote, so it cannot be read as part of
    // the quoted text.
    EXPECT_EQ(quotedText(times(500, "x"), '\'', TextEncoding::Utf8),
              "'" + times(200, "x") + ellipsis + times(200, "x") + "' (500 characters, shortened)");
}

TEST(VisibleText, NoShownTextHoldsAControlByte)
{
    for (const TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Bytes}) {
        std::string every;
        // The counter is an int because an unsigned char would wrap before 256 and never end the
        // loop. All 256 bytes stay under the 480 limit, so none is cut out of the check.
        for (int byte = 0; byte < 256; ++byte) every += static_cast<char>(byte);
        for (const char c : visibleText(every, encoding)) {
            // Where char is signed, bytes from 0x80 up are negative and would fail the comparison
            // with 0x20.
            const auto byte = static_cast<unsigned char>(c);
            EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << static_cast<int>(byte);
            // Only here must the output be pure ASCII; in UTF-8 whole characters may pass through
            // with their high bytes.
            if (encoding == TextEncoding::Bytes) {
                EXPECT_LT(byte, 0x80);
            }
        }
    }
}

}  // namespace
}  // namespace kestora
