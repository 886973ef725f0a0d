/*
 * Feeds a KeyDecoder the bytes a terminal sends and checks the PC key codes that come out. Most
 * cases are rows of three tables, run through decode(), which feeds a whole string and then lets
 * the escape delay pass. The tests at the end call feed() and expire() themselves, to see what the
 * decoder holds back between reads. In the tables a character has its code in the low byte, while
 * cursor and function keys have a number in the high byte and zero below, as in 0x4800 for Up.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestora {
namespace {

// The codes a byte string gives, with the escape delay passing at its end.
std::vector<std::uint16_t> decode(const std::string& bytes, bool utf8 = true)
{
    // The flag chooses how bytes above 127 are read: as UTF-8, or as one Latin-1 character each.
    KeyDecoder decoder(utf8);
    std::vector<KeyCode> keys;
    decoder.feed(bytes, keys);
    // Must come after the feed: it settles what is still held. A lone "\x1b" becomes the Esc key
    // here, while an unfinished "\x1b[1;5" is dropped.
    decoder.expire(keys);
    std::vector<std::uint16_t> codes;
    for (KeyCode key : keys) codes.push_back(codeOf(key));
    return codes;
}

struct Case {
    const char* name;
    // A std::string can hold a zero byte, but only if the row gives the length, as the ctrl-at row
    // does.
    std::string bytes;
    // An empty list means that the bytes must give no key at all.
    std::vector<std::uint16_t> codes;
};

// GoogleTest finds this function through the namespace of Case, so it has to stay beside it. A
// failure then shows the row's name instead of raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// A parameterised test runs on the tables instantiated for its own class, so each table has a
// class and its rows report under that name.
class Sequences : public ::testing::TestWithParam<Case> {};

TEST_P(Sequences, GiveTheirKeyCodes) { EXPECT_EQ(decode(GetParam().bytes), GetParam().codes); }

// In the xterm forms the number after the semicolon is 1 plus the modifiers: shift 1, alt 2, ctrl
// 4, meta 8. So 5 is ctrl, 6 is ctrl with shift, 9 is meta, and 7 is ctrl with alt, which gives no
// key. In the rxvt forms the last byte tells instead, ^ for ctrl and $ for shift. The second
// bracket of "\x1b[[A" must not end the sequence: that is F1, while "\x1b[A" is Up.
const Case SequenceCases[] = {
    // Cursor keys, normal and application mode.
    {"up csi", "\x1b[A", {0x4800}},
    {"down csi", "\x1b[B", {0x5000}},
    {"right csi", "\x1b[C", {0x4D00}},
    {"left csi", "\x1b[D", {0x4B00}},
    {"up ss3", "\x1bOA", {0x4800}},
    {"down ss3", "\x1bOB", {0x5000}},
    {"right ss3", "\x1bOC", {0x4D00}},
    {"left ss3", "\x1bOD", {0x4B00}},
    // Home and End in their xterm, VT220 (tmux, screen, Linux console) and rxvt forms.
    {"home csi H", "\x1b[H", {0x4700}},
    {"end csi F", "\x1b[F", {0x4F00}},
    {"home ss3 H", "\x1bOH", {0x4700}},
    {"end ss3 F", "\x1bOF", {0x4F00}},
    {"home 1~", "\x1b[1~", {0x4700}},
    {"end 4~", "\x1b[4~", {0x4F00}},
    {"home rxvt 7~", "\x1b[7~", {0x4700}},
    {"end rxvt 8~", "\x1b[8~", {0x4F00}},
    {"ins", "\x1b[2~", {0x5200}},
    {"del", "\x1b[3~", {0x5300}},
    {"pgup", "\x1b[5~", {0x4900}},
    {"pgdn", "\x1b[6~", {0x5100}},
    // Ctrl with the cursor and paging keys.
    {"ctrl-left xterm", "\x1b[1;5D", {0x7300}},
    {"ctrl-right xterm", "\x1b[1;5C", {0x7400}},
    {"ctrl-home xterm", "\x1b[1;5H", {0x7700}},
    {"ctrl-end xterm", "\x1b[1;5F", {0x7500}},
    {"ctrl-pgup xterm", "\x1b[5;5~", {0x8400}},
    {"ctrl-pgdn xterm", "\x1b[6;5~", {0x7600}},
    {"ctrl-home vt220 form", "\x1b[1;5~", {0x7700}},
    {"ctrl-end vt220 form", "\x1b[4;5~", {0x7500}},
    {"ctrl-left old form", "\x1b[5D", {0x7300}},
    {"ctrl-right ss3 modifier", "\x1bO5C", {0x7400}},
    {"ctrl-left rxvt", "\x1bOd", {0x7300}},
    {"ctrl-right rxvt", "\x1bOc", {0x7400}},
    {"ctrl-home rxvt", "\x1b[7^", {0x7700}},
    {"ctrl-end rxvt", "\x1b[8^", {0x7500}},
    {"ctrl-pgup rxvt", "\x1b[5^", {0x8400}},
    {"ctrl-pgdn rxvt", "\x1b[6^", {0x7600}},
    {"ctrl-shift-left counts as ctrl", "\x1b[1;6D", {0x7300}},
    {"ctrl-up", "\x1b[1;5A", {0x8D00}},
    {"ctrl-del", "\x1b[3;5~", {0x9300}},
    // Shift changes nothing on the PC's cursor keys.
    {"shift-left xterm", "\x1b[1;2D", {0x4B00}},
    {"shift-up rxvt", "\x1b[a", {0x4800}},
    {"shift-pgup rxvt", "\x1b[5$", {0x4900}},
    {"alt-left", "\x1b[1;3D", {0x9B00}},
    {"meta-left counts as alt", "\x1b[1;9D", {0x9B00}},
    {"ctrl-alt-left has no PC code", "\x1b[1;7D", {}},
    // Function keys.
    {"f1 ss3", "\x1bOP", {0x3B00}},
    {"f2 ss3", "\x1bOQ", {0x3C00}},
    {"f3 ss3", "\x1bOR", {0x3D00}},
    {"f4 ss3", "\x1bOS", {0x3E00}},
    {"f1 vt220", "\x1b[11~", {0x3B00}},
    {"f2 vt220", "\x1b[12~", {0x3C00}},
    {"f3 vt220", "\x1b[13~", {0x3D00}},
    {"f4 vt220", "\x1b[14~", {0x3E00}},
    {"f5", "\x1b[15~", {0x3F00}},
    {"f6", "\x1b[17~", {0x4000}},
    {"f7", "\x1b[18~", {0x4100}},
    {"f8", "\x1b[19~", {0x4200}},
    {"f9", "\x1b[20~", {0x4300}},
    {"f10", "\x1b[21~", {0x4400}},
    {"f11", "\x1b[23~", {0x8500}},
    {"f12", "\x1b[24~", {0x8600}},
    {"f1 linux", "\x1b[[A", {0x3B00}},
    {"f2 linux", "\x1b[[B", {0x3C00}},
    {"f3 linux", "\x1b[[C", {0x3D00}},
    {"f4 linux", "\x1b[[D", {0x3E00}},
    {"f5 linux", "\x1b[[E", {0x3F00}},
    {"shift-f1 xterm", "\x1b[1;2P", {0x5400}},
    {"ctrl-f1 xterm", "\x1b[1;5P", {0x5E00}},
    {"alt-f10", "\x1b[21;3~", {0x7100}},
    {"ctrl-f5 rxvt", "\x1b[15^", {0x6200}},
    {"shift-tab", "\x1b[Z", {0x0F00}},
    // The keypad in application mode.
    {"keypad enter", "\x1bOM", {0x0D}},
    {"keypad 7", "\x1bOw", {'7'}},
    {"keypad minus", "\x1bOm", {'-'}},
    {"keypad 5 without numlock", "\x1b[E", {0x4C00}},
    {"keypad 5 linux console", "\x1b[G", {0x4C00}},
};
// Rows become separate tests numbered by their place in the table, so a row put in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Keys, Sequences, ::testing::ValuesIn(SequenceCases));

class Characters : public ::testing::TestWithParam<Case> {};

TEST_P(Characters, GiveTheirCodes) { EXPECT_EQ(decode(GetParam().bytes), GetParam().codes); }

// The smiling face would be code 1 in code page 437, the same as Ctrl-A, so it gives nothing; the
// house would likewise be 127. A broken character loses its own bytes but not the next key:
// "\xc3z" still gives z. When adding rows, mind that a hex escape in C++ takes in every hex digit
// that follows it.
const Case CharacterCases[] = {
    {"letters and digits", "aZ5 ~", {'a', 'Z', '5', ' ', '~'}},
    {"enter is carriage return", "\r", {0x0D}},
    {"line feed is ctrl-j", "\n", {0x0A}},
    {"tab", "\t", {0x09}},
    {"backspace as DEL", "\x7f", {0x08}},
    {"backspace as BS", "\x08", {0x08}},
    {"ctrl-a", "\x01", {0x01}},
    {"ctrl-c", "\x03", {0x03}},
    {"ctrl-o", "\x0f", {0x0F}},
    {"ctrl-q", "\x11", {0x11}},
    {"ctrl-s", "\x13", {0x13}},
    {"ctrl-v", "\x16", {0x16}},
    {"ctrl-z", "\x1a", {0x1A}},
    {"ctrl-backslash", "\x1c", {0x1C}},
    {"ctrl-right-bracket", "\x1d", {0x1D}},
    {"ctrl-caret", "\x1e", {0x1E}},
    {"ctrl-underscore", "\x1f", {0x1F}},
    {"ctrl-at", std::string("\0", 1), {0x0300}},
    {"lone esc after the delay", "\x1b", {0x1B}},
    {"esc esc", "\x1b\x1b", {0x1B, 0x1B}},
    {"esc then a letter", "\x1bx", {0x1B, 'x'}},
    {"esc then enter", "\x1b\r", {0x1B, 0x0D}},
    {"esc then a sequence", "\x1b\x1b[A", {0x1B, 0x4800}},
    // UTF-8 text becomes code page 437.
    {"e acute", "\xc3\xa9", {0x82}},
    {"u umlaut", "\xc3\xbc", {0x81}},
    {"pound sign", "\xc2\xa3", {0x9C}},
    {"double box corner", "\xe2\x95\x94", {0xC9}},
    {"no-break space", "\xc2\xa0", {0xFF}},
    {"a glyph shown for a control code stays text, never a control key", "\xe2\x98\xba", {}},
    {"the house glyph of 127 is not delete", "\xe2\x8c\x82", {}},
    {"no code page character", "\xe2\x82\xac", {}},
    {"four-byte character without a code", "\xf0\x9f\x98\x80", {}},
    {"stray continuation byte", "\x80z", {'z'}},
    {"overlong encoding", "\xc0\xaf", {}},
    {"character cut short", "\xc3z", {'z'}},
    {"surrogate", "\xed\xa0\x80", {}},
};
INSTANTIATE_TEST_SUITE_P(Keys, Characters, ::testing::ValuesIn(CharacterCases));

class Unknown : public ::testing::TestWithParam<Case> {};

TEST_P(Unknown, IsDroppedWhole) { EXPECT_EQ(decode(GetParam().bytes), GetParam().codes); }

// The q after a sequence shows where the decoder takes up again: in "\x1b[1 qq" the first q ends
// the sequence and the second is a key. A control byte or an Esc breaks a sequence off but keeps
// its own meaning, so "\x1b[1\x1b[B" gives Down alone. Paste markers go, and the text between them
// stays.
const Case UnknownCases[] = {
    {"unknown final", "\x1b[99zq", {'q'}},
    {"unknown number", "\x1b[99~q", {'q'}},
    {"private parameters", "\x1b[?1;2cq", {'q'}},
    {"intermediate byte", "\x1b[1 qq", {'q'}},
    {"focus report", "\x1b[Iq", {'q'}},
    {"bracketed paste markers", "\x1b[200~ab\x1b[201~", {'a', 'b'}},
    {"overlong sequence", "\x1b[111111111111111111111111111111111111111Aq", {'q'}},
    {"unknown ss3", "\x1bOzq", {'q'}},
    {"sequence cut by a control", "\x1b[1;\x03", {0x03}},
    {"sequence cut by esc", "\x1b[1\x1b[B", {0x5000}},
    {"unfinished sequence at the delay", "\x1b[1;5", {}},
    {"unfinished ss3 at the delay", "\x1bO", {}},
};
INSTANTIATE_TEST_SUITE_P(Keys, Unknown, ::testing::ValuesIn(UnknownCases));

TEST(KeyDecoder, HoldsAnEscapeUntilTheDelayOrMoreBytes)
{
    KeyDecoder decoder;
    std::vector<KeyCode> keys;
    // This byte may be the Esc key or the start of a sequence, so no key comes out until more
    // bytes or the delay decide.
    decoder.feed("\x1b", keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(decoder.pending());
    decoder.feed("[", keys);
    EXPECT_TRUE(decoder.pending());
    decoder.feed("A", keys);
    // The final byte completes the sequence, and nothing is left for the delay to settle.
    EXPECT_FALSE(decoder.pending());
    EXPECT_EQ(keys, std::vector<KeyCode>{KeyCode::Up});
}

TEST(KeyDecoder, JoinsASequenceSplitAcrossReads)
{
    KeyDecoder decoder;
    std::vector<KeyCode> keys;
    // One byte at a time is the finest split there can be: 6 bytes, then 5, then 2, for three
    // keys. The vector gathers keys over all the calls.
    for (char c : std::string("\x1b[1;5D\x1b[21~\xc3\xa9")) decoder.feed(std::string(1, c), keys);
    EXPECT_EQ(keys, (std::vector<KeyCode>{KeyCode::CtrlLeft, KeyCode::F10, charKey(0x82)}));
    // Nothing here calls expire(), so the keys come from the bytes alone.
    EXPECT_FALSE(decoder.pending());
}

TEST(KeyDecoder, ExpireWithNothingHeldGivesNothing)
{
    KeyDecoder decoder;
    std::vector<KeyCode> keys;
    // A delay that runs out with nothing waiting must not make up an Esc.
    decoder.expire(keys);
    EXPECT_TRUE(keys.empty());
}

TEST(KeyDecoder, ReadsLatin1WhereTheLocaleIsNotUtf8)
{
    EXPECT_EQ(decode("\xe9", false), std::vector<std::uint16_t>{0x82});
    // Code page 437 has a cent sign at 0x9B, so passing the byte through unchanged would give a
    // wrong character.
    EXPECT_EQ(decode("\x9b", false), std::vector<std::uint16_t>{});  // a C1 control
    // Read as UTF-8, 0xC4 would open a two-byte character; here both bytes stand for themselves.
    EXPECT_EQ(decode("\xc4\xe9", false), (std::vector<std::uint16_t>{0x8E, 0x82}));
    EXPECT_EQ(decode("\xa9", false), std::vector<std::uint16_t>{});  // no code page 437 character
}

}  // namespace
}  // namespace kestora
