#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestora {
namespace {

using Keys = std::vector<KeyCode>;

// The keys a byte string gives, with the escape delay passing at its end.
Keys decode(const std::string& bytes, bool utf8 = true)
{
    KeyDecoder decoder(utf8);
    Keys keys;
    decoder.feed(bytes, keys);
    decoder.expire(keys);
    return keys;
}

struct Case {
    const char* name;
    std::string bytes;
    Keys codes;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class Sequences : public ::testing::TestWithParam<Case> {};

TEST_P(Sequences, GiveTheirKeyCodes) { EXPECT_EQ(decode(GetParam().bytes), GetParam().codes); }

const Case SequenceCases[] = {
    // Cursor keys, normal and application mode.
    {"up csi", "\x1b[A", {KeyCode::Up}},
    {"down csi", "\x1b[B", {KeyCode::Down}},
    {"right csi", "\x1b[C", {KeyCode::Right}},
    {"left csi", "\x1b[D", {KeyCode::Left}},
    {"up ss3", "\x1bOA", {KeyCode::Up}},
    {"down ss3", "\x1bOB", {KeyCode::Down}},
    {"right ss3", "\x1bOC", {KeyCode::Right}},
    {"left ss3", "\x1bOD", {KeyCode::Left}},
    // Home and End in their xterm, VT220 (tmux, screen, Linux console) and rxvt forms.
    {"home csi H", "\x1b[H", {KeyCode::Home}},
    {"end csi F", "\x1b[F", {KeyCode::End}},
    {"home ss3 H", "\x1bOH", {KeyCode::Home}},
    {"end ss3 F", "\x1bOF", {KeyCode::End}},
    {"home 1~", "\x1b[1~", {KeyCode::Home}},
    {"end 4~", "\x1b[4~", {KeyCode::End}},
    {"home rxvt 7~", "\x1b[7~", {KeyCode::Home}},
    {"end rxvt 8~", "\x1b[8~", {KeyCode::End}},
    {"ins", "\x1b[2~", {KeyCode::Ins}},
    {"del", "\x1b[3~", {KeyCode::Del}},
    {"pgup", "\x1b[5~", {KeyCode::PgUp}},
    {"pgdn", "\x1b[6~", {KeyCode::PgDn}},
    // Ctrl with the cursor and paging keys.
    {"ctrl-left xterm", "\x1b[1;5D", {KeyCode::CtrlLeft}},
    {"ctrl-right xterm", "\x1b[1;5C", {KeyCode::CtrlRight}},
    {"ctrl-home xterm", "\x1b[1;5H", {KeyCode::CtrlHome}},
    {"ctrl-end xterm", "\x1b[1;5F", {KeyCode::CtrlEnd}},
    {"ctrl-pgup xterm", "\x1b[5;5~", {KeyCode::CtrlPgUp}},
    {"ctrl-pgdn xterm", "\x1b[6;5~", {KeyCode::CtrlPgDn}},
    {"ctrl-home vt220 form", "\x1b[1;5~", {KeyCode::CtrlHome}},
    {"ctrl-end vt220 form", "\x1b[4;5~", {KeyCode::CtrlEnd}},
    {"ctrl-left old form", "\x1b[5D", {KeyCode::CtrlLeft}},
    {"ctrl-right ss3 modifier", "\x1bO5C", {KeyCode::CtrlRight}},
    {"ctrl-left rxvt", "\x1bOd", {KeyCode::CtrlLeft}},
    {"ctrl-right rxvt", "\x1bOc", {KeyCode::CtrlRight}},
    {"ctrl-home rxvt", "\x1b[7^", {KeyCode::CtrlHome}},
    {"ctrl-end rxvt", "\x1b[8^", {KeyCode::CtrlEnd}},
    {"ctrl-pgup rxvt", "\x1b[5^", {KeyCode::CtrlPgUp}},
    {"ctrl-pgdn rxvt", "\x1b[6^", {KeyCode::CtrlPgDn}},
    {"ctrl-shift-left counts as ctrl", "\x1b[1;6D", {KeyCode::CtrlLeft}},
    {"ctrl-up", "\x1b[1;5A", {KeyCode::CtrlUp}},
    {"ctrl-del", "\x1b[3;5~", {KeyCode::CtrlDel}},
    // Shift changes nothing on the PC's cursor keys.
    {"shift-left xterm", "\x1b[1;2D", {KeyCode::Left}},
    {"shift-up rxvt", "\x1b[a", {KeyCode::Up}},
    {"shift-pgup rxvt", "\x1b[5$", {KeyCode::PgUp}},
    {"alt-left", "\x1b[1;3D", {KeyCode::AltLeft}},
    {"meta-left counts as alt", "\x1b[1;9D", {KeyCode::AltLeft}},
    {"ctrl-alt-left has no PC code", "\x1b[1;7D", {}},
    // Function keys.
    {"f1 ss3", "\x1bOP", {KeyCode::F1}},
    {"f2 ss3", "\x1bOQ", {KeyCode::F2}},
    {"f3 ss3", "\x1bOR", {KeyCode::F3}},
    {"f4 ss3", "\x1bOS", {KeyCode::F4}},
    {"f1 vt220", "\x1b[11~", {KeyCode::F1}},
    {"f2 vt220", "\x1b[12~", {KeyCode::F2}},
    {"f3 vt220", "\x1b[13~", {KeyCode::F3}},
    {"f4 vt220", "\x1b[14~", {KeyCode::F4}},
    {"f5", "\x1b[15~", {KeyCode::F5}},
    {"f6", "\x1b[17~", {KeyCode::F6}},
    {"f7", "\x1b[18~", {KeyCode::F7}},
    {"f8", "\x1b[19~", {KeyCode::F8}},
    {"f9", "\x1b[20~", {KeyCode::F9}},
    {"f10", "\x1b[21~", {KeyCode::F10}},
    {"f11", "\x1b[23~", {KeyCode::F11}},
    {"f12", "\x1b[24~", {KeyCode::F12}},
    {"f1 linux", "\x1b[[A", {KeyCode::F1}},
    {"f2 linux", "\x1b[[B", {KeyCode::F2}},
    {"f3 linux", "\x1b[[C", {KeyCode::F3}},
    {"f4 linux", "\x1b[[D", {KeyCode::F4}},
    {"f5 linux", "\x1b[[E", {KeyCode::F5}},
    {"shift-f1 xterm", "\x1b[1;2P", {KeyCode::ShiftF1}},
    {"ctrl-f1 xterm", "\x1b[1;5P", {KeyCode::CtrlF1}},
    {"alt-f10", "\x1b[21;3~", {KeyCode::AltF10}},
    {"ctrl-f5 rxvt", "\x1b[15^", {KeyCode::CtrlF5}},
    {"shift-tab", "\x1b[Z", {KeyCode::ShiftTab}},
    // The keypad in application mode.
    {"keypad enter", "\x1bOM", {KeyCode::Enter}},
    {"keypad 7", "\x1bOw", {charKey('7')}},
    {"keypad minus", "\x1bOm", {charKey('-')}},
    {"keypad 5 without numlock", "\x1b[E", {KeyCode::Center}},
    {"keypad 5 linux console", "\x1b[G", {KeyCode::Center}},
};
INSTANTIATE_TEST_SUITE_P(Keys, Sequences, ::testing::ValuesIn(SequenceCases));

class Characters : public ::testing::TestWithParam<Case> {};

TEST_P(Characters, GiveTheirCodes) { EXPECT_EQ(decode(GetParam().bytes), GetParam().codes); }

const Case CharacterCases[] = {
    {"letters and digits", "aZ5 ~", {charKey('a'), charKey('Z'), charKey('5'), charKey(' '), charKey('~')}},
    {"enter is carriage return", "\r", {KeyCode::Enter}},
    {"line feed is ctrl-j", "\n", {KeyCode::CtrlJ}},
    {"tab", "\t", {KeyCode::Tab}},
    {"backspace as DEL", "\x7f", {KeyCode::Backspace}},
    {"backspace as BS", "\x08", {KeyCode::Backspace}},
    {"ctrl-a", "\x01", {KeyCode::CtrlA}},
    {"ctrl-c", "\x03", {KeyCode::CtrlC}},
    {"ctrl-o", "\x0f", {KeyCode::CtrlO}},
    {"ctrl-q", "\x11", {KeyCode::CtrlQ}},
    {"ctrl-s", "\x13", {KeyCode::CtrlS}},
    {"ctrl-v", "\x16", {KeyCode::CtrlV}},
    {"ctrl-z", "\x1a", {KeyCode::CtrlZ}},
    {"ctrl-backslash", "\x1c", {KeyCode::CtrlBackslash}},
    {"ctrl-right-bracket", "\x1d", {KeyCode::CtrlRightBracket}},
    {"ctrl-caret", "\x1e", {KeyCode::CtrlCaret}},
    {"ctrl-underscore", "\x1f", {KeyCode::CtrlUnderscore}},
    {"ctrl-at", std::string("\0", 1), {KeyCode::CtrlAt}},
    {"lone esc after the delay", "\x1b", {KeyCode::Esc}},
    {"esc esc", "\x1b\x1b", {KeyCode::Esc, KeyCode::Esc}},
    {"esc then a letter", "\x1bx", {KeyCode::Esc, charKey('x')}},
    {"esc then enter", "\x1b\r", {KeyCode::Esc, KeyCode::Enter}},
    {"esc then a sequence", "\x1b\x1b[A", {KeyCode::Esc, KeyCode::Up}},
    // UTF-8 text becomes code page 437.
    {"e acute", "\xc3\xa9", {charKey(0x82)}},
    {"u umlaut", "\xc3\xbc", {charKey(0x81)}},
    {"pound sign", "\xc2\xa3", {charKey(0x9C)}},
    {"double box corner", "\xe2\x95\x94", {charKey(0xC9)}},
    {"no-break space", "\xc2\xa0", {charKey(0xFF)}},
    {"a glyph shown for a control code stays text, never a control key", "\xe2\x98\xba", {}},
    {"the house glyph of 127 is not delete", "\xe2\x8c\x82", {}},
    {"no code page character", "\xe2\x82\xac", {}},
    {"four-byte character without a code", "\xf0\x9f\x98\x80", {}},
    {"stray continuation byte", "\x80z", {charKey('z')}},
    {"overlong encoding", "\xc0\xaf", {}},
    {"character cut short", "\xc3z", {charKey('z')}},
    {"surrogate", "\xed\xa0\x80", {}},
};
INSTANTIATE_TEST_SUITE_P(Keys, Characters, ::testing::ValuesIn(CharacterCases));

class Unknown : public ::testing::TestWithParam<Case> {};

TEST_P(Unknown, IsDroppedWhole) { EXPECT_EQ(decode(GetParam().bytes), GetParam().codes); }

const Case UnknownCases[] = {
    {"unknown final", "\x1b[99zq", {charKey('q')}},
    {"unknown number", "\x1b[99~q", {charKey('q')}},
    {"private parameters", "\x1b[?1;2cq", {charKey('q')}},
    {"intermediate byte", "\x1b[1 qq", {charKey('q')}},
    {"focus report", "\x1b[Iq", {charKey('q')}},
    {"bracketed paste markers", "\x1b[200~ab\x1b[201~", {charKey('a'), charKey('b')}},
    {"overlong sequence", "\x1b[111111111111111111111111111111111111111Aq", {charKey('q')}},
    {"unknown ss3", "\x1bOzq", {charKey('q')}},
    {"sequence cut by a control", "\x1b[1;\x03", {KeyCode::CtrlC}},
    {"sequence cut by esc", "\x1b[1\x1b[B", {KeyCode::Down}},
    {"unfinished sequence at the delay", "\x1b[1;5", {}},
    {"unfinished ss3 at the delay", "\x1bO", {}},
};
INSTANTIATE_TEST_SUITE_P(Keys, Unknown, ::testing::ValuesIn(UnknownCases));

TEST(KeyDecoder, HoldsAnEscapeUntilTheDelayOrMoreBytes)
{
    KeyDecoder decoder;
    std::vector<KeyCode> keys;
    decoder.feed("\x1b", keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(decoder.pending());
    decoder.feed("[", keys);
    EXPECT_TRUE(decoder.pending());
    decoder.feed("A", keys);
    EXPECT_FALSE(decoder.pending());
    EXPECT_EQ(keys, std::vector<KeyCode>{KeyCode::Up});
}

TEST(KeyDecoder, JoinsASequenceSplitAcrossReads)
{
    KeyDecoder decoder;
    std::vector<KeyCode> keys;
    for (char c : std::string("\x1b[1;5D\x1b[21~\xc3\xa9")) decoder.feed(std::string(1, c), keys);
    EXPECT_EQ(keys, (std::vector<KeyCode>{KeyCode::CtrlLeft, KeyCode::F10, charKey(0x82)}));
    EXPECT_FALSE(decoder.pending());
}

TEST(KeyDecoder, ExpireWithNothingHeldGivesNothing)
{
    KeyDecoder decoder;
    std::vector<KeyCode> keys;
    decoder.expire(keys);
    EXPECT_TRUE(keys.empty());
}

TEST(KeyDecoder, ReadsLatin1WhereTheLocaleIsNotUtf8)
{
    EXPECT_EQ(decode("\xe9", false), Keys{charKey(0x82)});
    EXPECT_EQ(decode("\x9b", false), Keys{});  // a C1 control
    EXPECT_EQ(decode("\xc4\xe9", false), (Keys{charKey(0x8E), charKey(0x82)}));
    EXPECT_EQ(decode("\xa9", false), Keys{});  // no code page 437 character
}

// Mouse reports, the screen at the terminal's top left: a left press is a click on the cell it
// names (the report counts from 1), every other report goes without a key.
class MouseReports : public ::testing::TestWithParam<Case> {};

TEST_P(MouseReports, GiveClicksOrNothing) { EXPECT_EQ(decode(GetParam().bytes), GetParam().codes); }

const Case MouseCases[] = {
    {"left press on the first cell", "\x1b[<0;1;1M", {clickAt(0, 0)}},
    {"left press on a menu line", "\x1b[<0;27;10M", {clickAt(9, 26)}},
    {"left press on the last cell", "\x1b[<0;80;25M", {clickAt(24, 79)}},
    {"press and release are one click", "\x1b[<0;27;10M\x1b[<0;27;10m", {clickAt(9, 26)}},
    {"a release alone", "\x1b[<0;27;10mq", {charKey('q')}},
    {"middle button", "\x1b[<1;5;5Mq", {charKey('q')}},
    {"right button", "\x1b[<2;5;5Mq", {charKey('q')}},
    {"wheel up", "\x1b[<64;5;5Mq", {charKey('q')}},
    {"wheel down", "\x1b[<65;5;5Mq", {charKey('q')}},
    {"shift click", "\x1b[<4;5;5Mq", {charKey('q')}},
    {"alt click", "\x1b[<8;5;5Mq", {charKey('q')}},
    {"ctrl click", "\x1b[<16;5;5Mq", {charKey('q')}},
    {"drag", "\x1b[<32;5;5Mq", {charKey('q')}},
    {"right of the screen", "\x1b[<0;81;1Mq", {charKey('q')}},
    {"below the screen", "\x1b[<0;1;26Mq", {charKey('q')}},
    {"cell zero", "\x1b[<0;0;0Mq", {charKey('q')}},
    {"two numbers only", "\x1b[<0;5Mq", {charKey('q')}},
    {"a number too large", "\x1b[<0;99999;1Mq", {charKey('q')}},
    {"keys after a click", "\x1b[<0;3;4Mab", {clickAt(3, 2), charKey('a'), charKey('b')}},
    {"older form, left press", "\x1b[M !!", {clickAt(0, 0)}},
    {"older form on a menu line", "\x1b[M ;*", {clickAt(9, 26)}},
    {"older form, release", "\x1b[M#;*q", {charKey('q')}},
    {"older form beyond column 95", "\x1b[M \xa0!q", {charKey('q')}},
    {"older form cut by the delay", "\x1b[M ;", {}},
};
INSTANTIATE_TEST_SUITE_P(Keys, MouseReports, ::testing::ValuesIn(MouseCases));

// Wherever a read cuts a report, the keys are the same as from one read, and no byte of the
// report is ever a typed key.
TEST(KeyDecoder, JoinsAMouseReportCutAnywhere)
{
    for (const std::string report : {"\x1b[<0;27;10Mx", "\x1b[M ;*x", "\x1b[<0;27;10m\x1b[<0;27;10Mx"}) {
        for (std::size_t cut = 0; cut <= report.size(); ++cut) {
            KeyDecoder decoder;
            Keys keys;
            decoder.feed(report.substr(0, cut), keys);
            decoder.feed(report.substr(cut), keys);
            EXPECT_EQ(keys, (Keys{clickAt(9, 26), charKey('x')})) << "cut at " << cut;
        }
    }
}

TEST(KeyDecoder, SkipsTheRestOfAMouseReportCutByTheDelay)
{
    KeyDecoder decoder;
    Keys keys;
    decoder.feed("\x1b[<0;27", keys);
    EXPECT_TRUE(decoder.pending());
    decoder.expire(keys);
    EXPECT_TRUE(decoder.pending());  // the rest is waited for one delay more
    decoder.feed(";10Mq", keys);
    EXPECT_EQ(keys, Keys{charKey('q')});

    // What cannot continue a report is a key again.
    keys.clear();
    decoder.feed("\x1b[<0;2", keys);
    decoder.expire(keys);
    decoder.feed("x", keys);
    EXPECT_EQ(keys, Keys{charKey('x')});
}

// A mouse report cut by the escape delay (`before`, then the delay): what is left of it
// (`after`), coming within one more delay, is dropped with it, and what follows is keys.
struct CutReport {
    const char* name;
    std::string before;
    std::string after;
    Keys codes;
};

void PrintTo(const CutReport& c, std::ostream* out) { *out << c.name; }

class CutReports : public ::testing::TestWithParam<CutReport> {};

Keys cutByTheDelay(const CutReport& c, int delays)
{
    KeyDecoder decoder;
    Keys keys;
    decoder.feed(c.before, keys);
    for (int i = 0; i < delays; ++i) {
        decoder.expire(keys);
        // The backend looks at the delay again only while the decoder waits.
        if (i == 0) {
            EXPECT_TRUE(decoder.pending()) << "the rest of the cut report is not waited for";
        }
    }
    decoder.feed(c.after, keys);
    decoder.expire(keys);
    decoder.expire(keys);
    return keys;
}

TEST_P(CutReports, DropTheirRestWithinOneDelay) { EXPECT_EQ(cutByTheDelay(GetParam(), 1), GetParam().codes); }

// After a further delay the rest is no longer waited for: its bytes are keys, read afresh.
TEST_P(CutReports, AreKeysAfterTwoDelays)
{
    EXPECT_EQ(cutByTheDelay(GetParam(), 2), decode(GetParam().after)) << "after " << GetParam().name;
}

const CutReport CutCases[] = {
    // The menu takes "3" and the default 0 (a blank): cut reports must never choose a line.
    {"older form cut after Esc [ M", "\x1b[M", " 3*q", {charKey('q')}},
    {"older form cut after a byte", "\x1b[M ", "3*q", {charKey('q')}},
    {"older form cut after two bytes", "\x1b[M 3", "*q", {charKey('q')}},
    {"older form cut before its M", "\x1b[", "M 3*q", {charKey('q')}},
    {"older form, a control in the rest", "\x1b[M", " \x03", {KeyCode::CtrlC}},
    {"SGR cut before its <", "\x1b[", "<0;27;10Mq", {charKey('q')}},
    {"SGR cut after its <", "\x1b[<", "0;27;10Mq", {charKey('q')}},
    {"SGR cut in its numbers", "\x1b[<0;2", "2;10Mq", {charKey('q')}},
    {"SGR release cut before its m", "\x1b[<0;27;10", "mq", {charKey('q')}},
    {"overlong SGR cut", "\x1b[<0;1111111111111111111", "1;1Mq", {charKey('q')}},
    {"SGR, a letter in the rest", "\x1b[<0;2", "x", {charKey('x')}},
    {"Esc [ cut, then a key", "\x1b[", "x", {charKey('x')}},
};
INSTANTIATE_TEST_SUITE_P(Keys, CutReports, ::testing::ValuesIn(CutCases));

// A slow link may cut a report more than once: each piece of its rest that comes within one
// delay of the piece before is dropped with it (a digit of it would choose a menu line); once a
// further delay passes with nothing, bytes are keys again.
TEST(KeyDecoder, DropsAReportCutTwiceWhole)
{
    struct Pieces {
        const char* name;
        std::string first, second, third;
    };
    const Pieces cases[] = {
        {"SGR cut in its numbers twice", "\x1b[<0;2", "6;1", "2Mq"},
        {"SGR cut before its < and in its numbers", "\x1b[", "<0;2", "6;12Mq"},
        {"older form cut after Esc [ M and a byte", "\x1b[M", " ", "32q"},
        {"older form cut before its M and after it", "\x1b[", "M", " 32q"},
    };
    for (const Pieces& c : cases) {
        KeyDecoder decoder;
        Keys keys;
        decoder.feed(c.first, keys);
        decoder.expire(keys);
        decoder.feed(c.second, keys);
        decoder.expire(keys);
        EXPECT_TRUE(decoder.pending()) << c.name << ": the rest is not waited for after its second piece";
        decoder.feed(c.third, keys);
        EXPECT_EQ(keys, Keys{charKey('q')}) << c.name;

        KeyDecoder later;
        keys.clear();
        later.feed(c.first, keys);
        later.expire(keys);
        later.feed(c.second, keys);
        later.expire(keys);
        later.expire(keys);
        later.feed("3", keys);
        EXPECT_EQ(keys, Keys{charKey('3')}) << c.name << ": a further delay with nothing ends the wait";
    }
}

TEST(KeyDecoder, CountsClicksFromWhereTheScreenStands)
{
    KeyDecoder decoder;
    decoder.setScreenOrigin(7, 20);
    Keys keys;
    decoder.feed("\x1b[<0;21;8M\x1b[<0;100;32M\x1b[<0;20;8M\x1b[<0;21;7M\x1b[<0;101;8M", keys);
    EXPECT_EQ(keys, (Keys{clickAt(0, 0), clickAt(24, 79)}));
}

// The terminal's own key strings, as a terminfo entry might give them; where the decoder's own
// table already reads a string as one key, its own key stays.
const KeyDecoder::TerminalKey TerminalKeys[] = {
    {"\x1b"
     "A",
     KeyCode::Up},  // a VT52's cursor keys: Esc and a letter
    {"\x1b"
     "B",
     KeyCode::Down},
    {"\x1b[25~", KeyCode::F11},      // a number the decoder does not know
    {"\x1b[25~", KeyCode::F12},      // given twice: the first stays
    {"\x1b\x1b[A", KeyCode::AltUp},  // Meta sent as an Esc before the key
    {"\x1b"
     "b5",
     KeyCode::F5},               // three bytes outside any sequence form
    {"\x1b[11~", KeyCode::F5},   // the decoder reads it as F1, and F1 it stays
    {"\x1bOw", KeyCode::Home},   // the keypad's 7 in application mode stays 7
    {"\x1b[1;2Q", KeyCode::F2},  // Shift-F2 stays Shift-F2
    {"\x0b", KeyCode::Up},       // not an escape sequence: Ctrl-K stays Ctrl-K
    {"\x1b[?5x", KeyCode::F9},   // private parameters, unknown to the decoder
    {"\x1b[1 q", KeyCode::F10},  // an intermediate byte, unknown to the decoder
};

Keys decodeWithTerminalKeys(const std::string& bytes)
{
    KeyDecoder decoder;
    decoder.addTerminalKeys(TerminalKeys);
    Keys keys;
    decoder.feed(bytes, keys);
    decoder.expire(keys);
    return keys;
}

class WithTerminalKeys : public ::testing::TestWithParam<Case> {};

TEST_P(WithTerminalKeys, GiveTheKeyOfTheRightTable)
{
    EXPECT_EQ(decodeWithTerminalKeys(GetParam().bytes), GetParam().codes);
}

const Case TerminalKeyCases[] = {
    {"esc and a letter of the terminal",
     "\x1b"
     "A",
     {KeyCode::Up}},
    {"two of them in a row",
     "\x1b"
     "A\x1b"
     "B",
     {KeyCode::Up, KeyCode::Down}},
    {"a number the decoder does not know", "\x1b[25~", {KeyCode::F11}},
    {"meta before a key", "\x1b\x1b[A", {KeyCode::AltUp}},
    {"a longer string",
     "\x1b"
     "b5",
     {KeyCode::F5}},
    {"a longer string left unfinished",
     "\x1b"
     "bx",
     {KeyCode::Esc, charKey('b'), charKey('x')}},
    {"a longer string cut by the delay",
     "\x1b"
     "b",
     {KeyCode::Esc, charKey('b')}},
    {"private parameters", "\x1b[?5x", {KeyCode::F9}},
    {"intermediate byte", "\x1b[1 q", {KeyCode::F10}},
    {"own table wins: f1", "\x1b[11~", {KeyCode::F1}},
    {"own table wins: keypad 7", "\x1bOw", {charKey('7')}},
    {"own table wins: shift-f2", "\x1b[1;2Q", {KeyCode::ShiftF2}},
    {"own table wins: a control character", "\x0b", {KeyCode::CtrlK}},
    {"esc and another letter is still esc",
     "\x1b"
     "C",
     {KeyCode::Esc, charKey('C')}},
    {"own sequences still read", "\x1b[A\x1bOP", {KeyCode::Up, KeyCode::F1}},
    {"mouse reports still read", "\x1b[<0;1;1M", {clickAt(0, 0)}},
};
INSTANTIATE_TEST_SUITE_P(Keys, WithTerminalKeys, ::testing::ValuesIn(TerminalKeyCases));

TEST(KeyDecoder, JoinsATerminalKeySplitAcrossReads)
{
    const std::string bytes =
        "\x1b"
        "b5\x1b\x1b[A";
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        KeyDecoder decoder;
        decoder.addTerminalKeys(TerminalKeys);
        Keys keys;
        decoder.feed(bytes.substr(0, cut), keys);
        decoder.feed(bytes.substr(cut), keys);
        EXPECT_EQ(keys, (Keys{KeyCode::F5, KeyCode::AltUp})) << "cut at " << cut;
    }
}

}  // namespace
}  // namespace kestora
