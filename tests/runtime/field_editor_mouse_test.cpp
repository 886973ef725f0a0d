// Clicks in the field editor: a click on a field goes there by the keys' own moves, so every
// case is held against the keys that make the same moves (the same screen, the same stored
// values); a click on a menu choice's line types the choice's key into a one-key field; a
// click anywhere else, and any click where the program does not edit fields, does nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/menu_choice.h"
#include "runtime/runtime.h"
#include "tests/support/memory_printer.h"
#include "tests/support/module_harness.h"
#include "tests/support/screen_text.h"
#include "tests/support/virtual_terminal.h"

namespace kestora::test {
namespace {

using Keys = std::vector<KeyCode>;

// A stored value as one text: a number with its width and decimals, a text as it is.
std::string stored(const Value& value)
{
    if (!value.isNumber()) return std::string(value.chars());
    return std::to_string(value.num()) + " width " + std::to_string(value.width()) + " decimals " +
           std::to_string(value.decimals());
}

// What an editing left behind: the screen when it ended, and the stored values as text.
struct Outcome {
    ScreenModel screen;
    std::vector<std::string> values;
    int beeps = 0;
};

// Three fields on rows 4, 6 and 8, their text from column 15: an amount, a rate of at most 50
// and a one-letter answer.
//   amount "9,999,999.99": positions 0 to 11, literals at 1, 5 (commas) and 9 (the point)
//   rate   "99.999":       positions 0 to 5, the point at 2
Outcome editThreeFields(const Keys& keys)
{
    VirtualTerminal terminal;
    MemoryPrinterDevice printer;
    Runtime rt{terminal, printer};
    for (KeyCode key : keys) terminal.key(key);
    terminal.key(KeyCode::Esc);  // ends the editing wherever the keys left it
    Outcome outcome;
    runAsMain(rt, [&](Runtime& r) {
        r.setFieldMarks("[]");
        r.setFlag(FIELD_MARKS, true);
        r.setFlag(BEEP, true);
        r.storeUnadjusted("m_amount", Value::number(0, 12, 2));
        r.storeUnadjusted("m_rate", Value::number(0, 6, 3));
        r.store("w_answer", " ");
        r.get(4, 14, "m_amount", "9,999,999.99");
        r.get(6, 14, "m_rate", "99.999", 0, 50);
        r.get(8, 14, "w_answer", "!");
        r.say(12, 10, "1. not a menu: the fields are wider than one key");
        r.editFields();
        outcome.screen = r.console().screen();
        for (const char* name : {"m_amount", "m_rate", "w_answer"}) outcome.values.push_back(stored(r.var(name)));
    });
    outcome.beeps = terminal.beeps();
    return outcome;
}

struct MoveCase {
    const char* what;
    Keys clicks;  // with clicks
    Keys keys;    // the same moves by keys
};

void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.what; }

class ClickMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(ClickMoves, AsTheKeysWould)
{
    const Outcome clicked = editThreeFields(GetParam().clicks);
    const Outcome keyed = editThreeFields(GetParam().keys);
    EXPECT_EQ(screenText(clicked.screen), screenText(keyed.screen));
    EXPECT_EQ(clicked.values, keyed.values);
    EXPECT_EQ(clicked.beeps, keyed.beeps);
}

const KeyCode Down = KeyCode::Down;
const KeyCode Up = KeyCode::Up;
const KeyCode Right = KeyCode::Right;
const KeyCode Left = KeyCode::Left;
const KeyCode Check = KeyCode::PgDn;  // ends the editing, checking the field

const MoveCase MoveCases[] = {
    {"down to a later field, onto a digit",
     {clickAt(6, 19), charKey('7'), Check},
     {Down, Right, Right, Right, charKey('7'), Check}},
    {"down two fields", {clickAt(8, 15), charKey('y'), Check}, {Down, Down, charKey('y'), Check}},
    {"a point clicked stands for the digit after it",
     {clickAt(6, 17), charKey('7'), Check},
     {Down, Right, Right, charKey('7'), Check}},
    {"up to an earlier field",
     {Down, Down, clickAt(4, 19), charKey('5'), Check},
     {Down, Down, Up, Up, Right, Right, Right, charKey('5'), Check}},
    {"right, then left in the same field",
     {clickAt(4, 23), clickAt(4, 16), charKey('1'), Check},
     {Right, Right, Right, Right, Right, Right, Left, Left, Left, Left, Left, charKey('1'), Check}},
    {"leaving a number cuts it at the cursor, as Down does",
     {charKey('1'), charKey('5'), clickAt(6, 15), Check},
     {charKey('1'), charKey('5'), Down, Check}},
    {"the field's last position",
     {clickAt(4, 26), charKey('4'), Check},
     {Right, Right, Right, Right, Right, Right, Right, Right, charKey('4'), Check}},
    {"a failed check keeps the field, the range message waits for the space bar",
     {Down, charKey('9'), charKey('9'), clickAt(8, 15), clickAt(8, 15), KeyCode::Space, charKey('2'), Check},
     {Down, charKey('9'), charKey('9'), Down, KeyCode::Space, charKey('2'), Check}},
    {"outside every field: a mark, a label, an empty row",
     {clickAt(4, 14), clickAt(4, 27), clickAt(5, 40), charKey('3'), Check},
     {charKey('3'), Check}},
    {"a choice's line is no menu for a wider field",
     {clickAt(12, 10), clickAt(12, 30), charKey('3'), Check},
     {charKey('3'), Check}},
    {"the field being edited, where the cursor is", {clickAt(4, 15), charKey('2'), Check}, {charKey('2'), Check}},
};
INSTANTIATE_TEST_SUITE_P(Mouse, ClickMoves, ::testing::ValuesIn(MoveCases));

TEST(ClickMoves, ReachTheCellClicked)
{
    const Outcome clicked = editThreeFields({clickAt(6, 19), charKey('7'), Check});
    EXPECT_EQ(cellsAt(clicked.screen, 6, 14, 8), "[ 0.070]");
    EXPECT_EQ(clicked.values[1], "0.070000 width 6 decimals 3");
}

// --- The menu --------------------------------------------------------------------------------

struct MenuRun {
    std::vector<ScreenModel> waits;
    std::string selection;
};

// A menu of two choices and one out of the field's range, a frame around it, and its one-key
// selection field with the range 0 to 7.
MenuRun menu(const Keys& keys)
{
    VirtualTerminal terminal;
    MemoryPrinterDevice printer;
    Runtime rt{terminal, printer};
    for (KeyCode key : keys) terminal.key(key);
    terminal.key(KeyCode::Esc);
    MenuRun run;
    runAsMain(rt, [&](Runtime& r) {
        r.setFieldMarks("[]");
        r.setFlag(FIELD_MARKS, true);
        r.drawBox(4, 0, 23, 79, BoxStyle::Single);
        r.say(9, 25, "1. The first choice");
        r.say(10, 25, "2. The second");
        r.say(14, 25, "9. Out of range");
        r.store("w_select", 0);
        r.say(18, 25, "Your choice: ");
        r.get(18, 42, "w_select", "9", 0, 7);
        r.editFields();
        run.selection = std::to_string(static_cast<int>(r.var("w_select").num()));
    });
    run.waits = terminal.waits();
    return run;
}

struct MenuCase {
    const char* what;
    KeyCode click;
    const char* selection;  // what the editing stored; the Esc after the click keeps "0"
    std::size_t waits;      // 1: the click ended the editing
};

void PrintTo(const MenuCase& c, std::ostream* out) { *out << c.what; }

class MenuClicks : public ::testing::TestWithParam<MenuCase> {};

TEST_P(MenuClicks, TypeTheChoicesDigit)
{
    const MenuRun run = menu({GetParam().click});
    EXPECT_EQ(run.selection, GetParam().selection);
    EXPECT_EQ(run.waits.size(), GetParam().waits);
}

const MenuCase MenuCases[] = {
    {"on the digit", clickAt(9, 25), "1", 1},
    {"on the point", clickAt(10, 26), "2", 1},
    {"on the blank after the point", clickAt(9, 27), "1", 1},
    {"on the name's last letter", clickAt(9, 43), "1", 1},
    {"on a blank between words of the name", clickAt(10, 31), "2", 1},
    {"right of the name", clickAt(9, 45), "0", 2},
    {"left of the digit", clickAt(9, 23), "0", 2},
    {"on the frame", clickAt(9, 0), "0", 2},
    {"on the prompt", clickAt(18, 30), "0", 2},
    {"on an empty line", clickAt(13, 30), "0", 2},
    {"on the field itself", clickAt(18, 43), "0", 2},
};
INSTANTIATE_TEST_SUITE_P(Mouse, MenuClicks, ::testing::ValuesIn(MenuCases));

TEST(MenuClicks, AChoiceOutOfRangeIsTypedAndGivesTheRangeMessage)
{
    const MenuRun clicked = menu({clickAt(14, 30), KeyCode::Space, clickAt(10, 30)});
    const MenuRun typed = menu({charKey('9'), KeyCode::Space, charKey('2')});
    ASSERT_EQ(clicked.waits.size(), typed.waits.size());
    for (std::size_t i = 0; i < typed.waits.size(); ++i)
        EXPECT_EQ(screenText(clicked.waits[i]), screenText(typed.waits[i])) << i;
    EXPECT_EQ(cellsAt(clicked.waits[1], 0, 34, 28), "Range is 0 To 7 (Hit Space) ");
    EXPECT_EQ(clicked.selection, "2");
}

struct ChoiceCase {
    const char* row;
    int col;
    int key;  // 0: no choice there
};

TEST(MenuChoice, IsItsDigitAPointABlankAndAName)
{
    const ChoiceCase cases[] = {
        {"  1. Name", 2, '1'},   {"  1. Name", 8, '1'},    {"  1. Name", 1, 0},     {"1. Two words", 7, '1'},
        {"1. Two  gaps", 10, 0}, {"1. Two  gaps", 5, '1'}, {"  1.5 rate", 2, 0},    {"  1.", 2, 0},
        {"  a. Name", 2, 0},     {"x 1. Name", 2, 0},      {"Costs 1. Name", 6, 0}, {"  12. Name", 2, 0},
    };
    for (const ChoiceCase& c : cases) {
        ScreenModel screen;
        const std::string text = c.row;
        for (std::size_t i = 0; i < text.size(); ++i)
            screen.at(3, static_cast<int>(i)).ch = static_cast<std::uint8_t>(text[i]);
        const auto key = menuChoiceAt(screen, 3, c.col);
        EXPECT_EQ(key.value_or(0), c.key) << c.row << " at " << c.col;
    }
}

// A click where no field is edited is no key: the key prompt, the poll and the type-ahead pass
// it over.
TEST(Clicks, AreNoKeysOutsideTheFieldEditor)
{
    VirtualTerminal terminal;
    MemoryPrinterDevice printer;
    Runtime rt{terminal, printer};
    terminal.typeAhead({clickAt(3, 3), charKey('a')});
    terminal.keys({clickAt(5, 5), charKey('b')});
    std::vector<KeyCode> read;
    runAsMain(rt, [&](Runtime& r) {
        r.pollKeyboard();
        r.pollKeyboard();
        read.push_back(r.console().readKey());
        read.push_back(r.console().readKey());
    });
    EXPECT_EQ(read, (std::vector<KeyCode>{charKey('a'), charKey('b')}));
    EXPECT_EQ(terminal.beeps(), 0);
}

}  // namespace
}  // namespace kestora::test
