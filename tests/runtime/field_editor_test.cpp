// The field editor: typing on numeric and character templates, the separators and the point
// of a number, leaving fields forwards and backwards, insert mode and deletion, the range
// message, what is stored at the end, and a run of random key sequences (clicks among them)
// over the application's field layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "runtime/runtime.h"
#include "runtime/templates.h"
#include "tests/support/memory_printer.h"
#include "tests/support/module_harness.h"
#include "tests/support/screen_text.h"
#include "tests/support/virtual_terminal.h"

namespace kestora::test {
namespace {

using Keys = std::vector<KeyCode>;

// The characters of `text` as keys, then the named keys.
Keys typed(std::string_view text, std::initializer_list<KeyCode> tail = {})
{
    Keys keys;
    // The cast keeps a character above 127 from turning into a negative key code where char is
    // signed.
    for (char c : text) keys.push_back(charKey(static_cast<unsigned char>(c)));
    // The named keys always follow the whole text, so a script that needs a named key in the
    // middle is built from several pieces.
    keys.insert(keys.end(), tail);
    return keys;
}

// Each test queues keys with script, then calls edit, which runs the fields and the editor, and
// finally checks the screens the terminal recorded at its key waits and the variables kept in
// values. The terminal and the printer are declared before rt because rt is built on them. A loop
// over cases assigns a new VirtualTerminal to the same member, so rt goes on working with it.
struct FieldEditorTest : ::testing::Test {
    VirtualTerminal terminal;
    MemoryPrinterDevice printer;
    Runtime rt{terminal, printer};
    // Stays -1 until edit stores what runAsMain returned.
    int status = -1;
    ScreenModel before;  // after the fields were registered
    ScreenModel after;   // when the editing has ended
    // In the order of the names given to edit. Since edit appends, a test that calls it more than
    // once clears this first; otherwise x() would still return the first case's value.
    std::vector<Value> values;

    // Adds to the keys already queued, so several calls before one edit form one long script.
    void script(const Keys& keys)
    {
        for (KeyCode k : keys) terminal.key(k);
    }

    // Runs `fields` with the program's own field settings, then the editor, and keeps the
    // screens and the variables named in `names` as they are after the editing.
    void edit(std::function<void(Runtime&)> fields, std::vector<std::string> names,
              std::function<void(Runtime&)> settings = {})
    {
        // The screens and the variables are taken inside the run, directly around editFields, so
        // that nothing done at the end of the program can change what the tests compare.
        status = runAsMain(rt, [&](Runtime& r) {
            // These defaults are set again on every call because rt lives through all cases of a
            // looping test. BEEP is off, so a test that counts beeps has to switch it on in its
            // settings.
            r.setFieldMarks("[]");
            r.setFlag(FIELD_MARKS, true);
            r.setFlag(FIELD_HIGHLIGHT, false);
            r.setFlag(BEEP, false);
            // After the defaults, so that a test can override them, and before the fields, so that
            // they are registered and drawn under the test's own settings.
            if (settings) settings(r);
            fields(r);
            before = r.console().screen();
            r.editFields();
            after = r.console().screen();
            for (const std::string& name : names) values.push_back(r.var(name));
        });
    }

    // One field m_x at row 4 whose text starts at column 15, after the mark at 14.
    void editOne(const Value& initial, const char* fieldTemplate, const Keys& keys,
                 std::function<void(Runtime&)> settings = {})
    {
        // The keys have to be queued before the run starts, because the editor asks for them while
        // edit is still running.
        script(keys);
        edit(
            [&](Runtime& r) {
                // Stored with exactly the width and decimals given. Cases that leave the value
                // untouched expect them back: number(0, 5, 3) must still have width 5 and 3
                // decimals.
                r.storeUnadjusted("m_x", initial);
                r.get(4, 14, "m_x", fieldTemplate);
            },
            {"m_x"}, settings);
    }

    // The first variable named to edit, whatever its name; the menu and pause tests use it as
    // well. When no value was kept, at() throws instead of reading past the end.
    const Value& x() const { return values.at(0); }
    // The screen as it stood while key i was awaited, so wait(0) shows the field before any key
    // and the effect of key i is seen in wait(i + 1). When the editing has ended there is no
    // further wait, and the result is in after.
    const ScreenModel& wait(std::size_t i) const { return terminal.waits().at(i); }
};

// The field between its marks, at row 4 from column 14.
std::string shown(const ScreenModel& screen, std::size_t textLength)
{
    // The two extra cells are the marks on either side of the text.
    return cellsAt(screen, 4, 14, static_cast<int>(textLength) + 2);
}

// Takes the length from the expected text, which must therefore include both marks: "[B]" has
// three characters, so the text is one cell long and three cells are compared.
std::string shownLike(const ScreenModel& screen, const char* expected)
{
    return shown(screen, std::strlen(expected) - 2);
}

// --- Numbers --------------------------------------------------------------------------------

struct NumberCase {
    const char* what;
    const char* fieldTemplate;
    Keys keys;
    // Taken before the last key acts, so it shows the raw typing, while after shows the field as
    // redrawn from the stored number.
    const char* lastWait;  // the field at the last key wait; nullptr when not asserted
    int lastWaitIndex;     // the text index the visible cursor is on at that wait; -1 not asserted
    const char* after;
    double stored;
    // For typed numbers this is the template's length less the commas in the redrawn number:
    // 1,500.00 in a field of 12 has width 11, and 1,234,567.89 has width 10. An untouched number
    // keeps the width it came with.
    int width;
    int decimals;
};

// Typing starts at the left end and overwrites what stands there. With 1500 on "        0.00" the
// digits go to 0, 2, 3 and 4, the commas at 1 and 5 appear as the cursor passes them, and the
// cursor stops at 6 with "1,500,  0.00" showing. Enter drops everything from the cursor on, which
// leaves 1500, and the field is redrawn right-aligned.
TEST_F(FieldEditorTest, TypedNumbersAreRebuiltThroughTheirTemplate)
{
    // The way out decides what counts. On "999" the keys 1 and 2 turn "  0" into "120" with the
    // cursor on the old 0; Enter cuts there and stores 12, while Up and PgDn keep the whole text
    // and store 120. A typed point moves what stands left of the cursor up against the template's
    // point, so 1500 becomes "    1,500.00" with the cursor at index 10, and the 5 that follows
    // makes it 1500.5.
    const std::vector<NumberCase> cases = {
        {"separators appear as the cursor crosses them", "9,999,999.99", typed("1500", {KeyCode::Enter}),
         "[1,500,  0.00]", 6, "[    1,500.00]", 1500, 11, 2},
        {"a point and a decimal", "9,999,999.99", typed("1500.5", {KeyCode::Enter}), "[    1,500.50]", 11,
         "[    1,500.50]", 1500.5, 11, 2},
        {"a point first goes to the decimals", "9,999,999.99", typed(".", {KeyCode::Enter}), "[        0.00]", 10,
         "[        0.00]", 0, 12, 2},
        {"every position filled leaves without Enter", "9,999,999.99", typed("123456789"), "[1,234,567.80]", 11,
         "[1,234,567.89]", 1234567.89, 10, 2},
        {"digits flow past the point", "99.999", typed("125", {KeyCode::Enter}), "[12.500]", 4, "[12.500]", 12.5, 6, 3},
        {"Enter drops what stands right of the cursor", "99.999", typed("8.25", {KeyCode::Enter}), "[ 8.250]", 5,
         "[ 8.250]", 8.25, 6, 3},
        {"a minus before the point of a zero", "99.999", typed("-.5", {KeyCode::Enter}), "[ -.500]", 4, "[-0.500]",
         -0.5, 6, 3},
        {"whole numbers", "9,999,999", typed("150000", {KeyCode::Enter}), "[1,500,000]", 8, "[  150,000]", 150000, 8,
         0},
        {"a point without decimals leaves the field", "9,999,999", typed("15."), nullptr, -1, "[       15]", 15, 9, 0},
        {"Enter cuts at the cursor", "999", typed("12", {KeyCode::Enter}), "[120]", 2, "[ 12]", 12, 3, 0},
        {"Up keeps the whole text", "999", typed("12", {KeyCode::Up}), "[120]", 2, "[120]", 120, 3, 0},
        {"End with check keeps the whole text", "999", typed("12", {KeyCode::PgDn}), "[120]", 2, "[120]", 120, 3, 0},
        {"a plus and blanks", "9,999", typed("+ 7", {KeyCode::Enter}), "[+, 70]", 4, "[    0]", 0, 5, 0},
        {"Right moves without typing the separators", "9,999",
         typed("", {KeyCode::Right, KeyCode::Right, KeyCode::Esc}), "[    0]", 3, "[    0]", 0, 5, 3},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new terminal drops the keys and the recorded waits of the case before, so the indexes
        // and counts start from zero again.
        terminal = VirtualTerminal{};
        values.clear();
        editOne(number(0, 5, 3), c.fieldTemplate, c.keys);
        ASSERT_EQ(status, ExitNormal);
        // Together with the next check this shows that the editing ended on exactly the last key:
        // the script neither ran dry nor had keys left over.
        EXPECT_FALSE(terminal.exhausted());
        EXPECT_EQ(terminal.keysLeft(), 0u);
        const ScreenModel& last = terminal.lastWait();
        // The case that leaves on its point gives no text for the last wait, so the comparison is
        // skipped there.
        if (c.lastWait != nullptr) {
            EXPECT_EQ(shownLike(last, c.lastWait), c.lastWait);
        }
        if (c.lastWaitIndex >= 0) {
            EXPECT_EQ(last.cursorRow, 4);
            // The field's text starts at column 15, directly after the mark at 14.
            EXPECT_EQ(last.cursorCol, 15 + c.lastWaitIndex);
        }
        EXPECT_EQ(shownLike(after, c.after), c.after);
        // Compared exactly, without a tolerance: 1234567.89 must come out as the same double as
        // the literal, so a conversion that gathers rounding errors digit by digit could fail
        // here.
        EXPECT_EQ(x().num(), c.stored);
        EXPECT_EQ(x().width(), c.width);
        EXPECT_EQ(x().decimals(), c.decimals);
    }
}

TEST_F(FieldEditorTest, ANumberFieldStartsOnItsFirstDataPosition)
{
    // With no keys at all the run stops at the editor's first wait, which is enough to see where
    // the cursor is put. That is why the status is ExitAfterError and the screen is taken from
    // wait(0), not from after.
    editOne(number(0, 5, 3), "9,999,999.99", {});
    EXPECT_EQ(status, ExitAfterError) << "the script ends at the first wait";
    ASSERT_EQ(terminal.waits().size(), 1u);
    EXPECT_EQ(shown(wait(0), 12), "[        0.00]");
    EXPECT_EQ(wait(0).cursorRow, 4);
    // The text's left end, although the visible 0 stands eight cells further right.
    EXPECT_EQ(wait(0).cursorCol, 15);
}

// The 9 lies outside the range 0 to 7, and its width 7 and 2 decimals do not fit the template "9".
// Enter without typing must neither check the value nor rebuild it through the template, so all
// three survive.
TEST_F(FieldEditorTest, AnUntypedNumberKeepsValueAndWidthUnchecked)
{
    script({KeyCode::Enter});
    edit(
        [](Runtime& r) {
            r.storeUnadjusted("m_x", number(9, 7, 2));
            r.get(4, 14, "m_x", "9", 0, 7);
        },
        {"m_x"});
    EXPECT_EQ(status, ExitNormal);
    EXPECT_EQ(terminal.waits().size(), 1u);
    EXPECT_EQ(x().num(), 9);
    EXPECT_EQ(x().width(), 7);
    EXPECT_EQ(x().decimals(), 2);
    // Columns 34 to 61, where the 28 characters of "Range is 0 To 7 (Hit Space) " would stand.
    EXPECT_EQ(cellsAt(after, 0, 34, 28), std::string(28, ' ')) << "no range message";
}

// A value that was never typed is never checked by the editor; the module refuses it with the
// same message as it registers the field again, and the editing then starts on that field.
TEST_F(FieldEditorTest, RefuseRangeShowsTheLastFieldsMessage)
{
    // The message is shown by refuseRange, before the editor runs. It takes the first Enter
    // without effect and goes away on Space, and the last Enter then leaves the field in the
    // editor. That makes three waits, two at the message and one on the field.
    script({KeyCode::Enter, KeyCode::Space, KeyCode::Enter});
    edit(
        [](Runtime& r) {
            r.storeUnadjusted("m_x", number(0, 1, 0));
            r.get(4, 14, "m_x", "99", 1, 12);
            r.refuseRange();
        },
        {"m_x"});
    EXPECT_EQ(status, ExitNormal);
    ASSERT_EQ(terminal.waits().size(), 3u) << "an Enter at the message is passed over";
    EXPECT_EQ(cellsAt(wait(0), 0, 34, 29), "Range is 1 To 12 (Hit Space) ");
    EXPECT_EQ(cellsAt(wait(1), 0, 34, 29), "Range is 1 To 12 (Hit Space) ");
    EXPECT_EQ(cellsAt(wait(2), 0, 0, 80), std::string(80, ' '));
    EXPECT_EQ(wait(2).cursorRow, 4);
    EXPECT_EQ(wait(2).cursorCol, 15);
    EXPECT_EQ(x().num(), 0) << "left as it was";
}

TEST_F(FieldEditorTest, RefuseRangeDoesNothingForAFieldWithoutRange)
{
    // One Enter is enough, since refuseRange must not wait for a key when the field was registered
    // without bounds. The single wait is the editor's own.
    script({KeyCode::Enter});
    edit(
        [](Runtime& r) {
            r.storeUnadjusted("m_x", number(0, 1, 0));
            r.get(4, 14, "m_x", "99");
            r.refuseRange();
        },
        {"m_x"});
    EXPECT_EQ(status, ExitNormal);
    EXPECT_EQ(terminal.waits().size(), 1u);
    EXPECT_EQ(cellsAt(after, 0, 0, 80), std::string(80, ' '));
}

// --- The menu field -------------------------------------------------------------------------

struct MenuFieldTest : FieldEditorTest {
    // One digit between marks at columns 42 and 44, so the cursor stands at column 43. It is the
    // only field, which means that any way of leaving it ends the editing.
    void menu(const Keys& keys, std::function<void(Runtime&)> settings = {})
    {
        script(keys);
        edit(
            [](Runtime& r) {
                r.store("w_select", 0);
                r.get(18, 42, "w_select", "9", 0, 7);
            },
            {"w_select"}, settings);
    }
};

TEST_F(MenuFieldTest, ADigitInRangeEndsTheEditingAtOnce)
{
    // The digit fills the template's only position, so the field is left without Enter. The check
    // passes, and there is no second wait.
    menu(typed("3"));
    EXPECT_EQ(status, ExitNormal);
    EXPECT_EQ(terminal.waits().size(), 1u);
    EXPECT_EQ(x().num(), 3);
    EXPECT_EQ(x().width(), 1);
    EXPECT_EQ(x().decimals(), 0);
    EXPECT_EQ(cellsAt(after, 18, 42, 3), "[3]");
}

TEST_F(MenuFieldTest, ADigitOutOfRangeShowsTheRangeUntilTheSpaceBar)
{
    // The 8 fills the field and fails the check. Waits 1 to 4 belong to the message: x, Enter and
    // even Esc are passed over, and Space clears it. Wait 5 is back on the field, where the 3
    // replaces the 8 and ends the editing.
    menu({charKey('8'), charKey('x'), KeyCode::Enter, KeyCode::Esc, KeyCode::Space, charKey('3')});
    EXPECT_EQ(status, ExitNormal);
    ASSERT_EQ(terminal.waits().size(), 6u);
    for (std::size_t i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cellsAt(wait(i), 18, 42, 3), "[8]");
        // Read from one column before the message to one column after it, which shows that it
        // begins exactly at column 34 and leaves its neighbours blank.
        EXPECT_EQ(cellsAt(wait(i), 0, 33, 30), " Range is 0 To 7 (Hit Space)  ");
        EXPECT_TRUE(attributesAre(wait(i), 0, 34, 28, StandardStartAttr));
    }
    EXPECT_EQ(cellsAt(wait(5), 0, 0, 80), std::string(80, ' ')) << "the message is erased";
    // The refused digit stays visible after the message has gone. The cursor is on it again, so
    // the next digit overwrites it.
    EXPECT_EQ(cellsAt(wait(5), 18, 42, 3), "[8]");
    EXPECT_EQ(wait(5).cursorRow, 18);
    EXPECT_EQ(wait(5).cursorCol, 43);
    EXPECT_EQ(x().num(), 3);
    EXPECT_EQ(x().width(), 1);
}

TEST_F(MenuFieldTest, TheRangeErrorBeepsWhileBeepIsOn)
{
    // The 8 beeps as it fills the field and again as it fails the range; the 3 beeps once as it
    // fills the field.
    menu({charKey('8'), KeyCode::Space, charKey('3')}, [](Runtime& r) { r.setFlag(BEEP, true); });
    EXPECT_EQ(status, ExitNormal);
    EXPECT_EQ(terminal.beeps(), 3) << "full twice and the range message once";
    EXPECT_EQ(x().num(), 3);
}

TEST_F(MenuFieldTest, WithoutRowZeroMessagesTheRangeErrorIsABeepOnly)
{
    // Without a message there is nothing for Space to answer. The 3 goes straight into the field
    // after the failed 8, so there are two waits instead of three, yet still three beeps.
    menu(typed("83"), [](Runtime& r) {
        r.setFlag(BEEP, true);
        r.setFlag(ROW0_MESSAGES, false);
    });
    EXPECT_EQ(status, ExitNormal);
    ASSERT_EQ(terminal.waits().size(), 2u);
    EXPECT_EQ(cellsAt(wait(1), 0, 0, 80), std::string(80, ' '));
    EXPECT_EQ(wait(1).cursorRow, 18);
    EXPECT_EQ(wait(1).cursorCol, 43);
    EXPECT_EQ(terminal.beeps(), 3);
    EXPECT_EQ(x().num(), 3);
}

TEST_F(MenuFieldTest, KeysThatLeaveWithoutTypingKeepZero)
{
    // In a field of one position every one of these steps out of it: Left, Backspace, Up and Home
    // past its start, Right and Down past its end. Nothing was typed, so the 0 is kept as it is.
    for (KeyCode key : {KeyCode::Enter, KeyCode::Esc, KeyCode::Up, KeyCode::Left, KeyCode::Backspace, KeyCode::Home,
                        KeyCode::CtrlA, KeyCode::Down, KeyCode::PgUp, KeyCode::CtrlQ, KeyCode::Right}) {
        SCOPED_TRACE(codeOf(key));
        terminal = VirtualTerminal{};
        values.clear();
        menu({key});
        EXPECT_EQ(status, ExitNormal);
        EXPECT_EQ(terminal.waits().size(), 1u);
        EXPECT_EQ(x().num(), 0);
        EXPECT_EQ(cellsAt(after, 18, 42, 3), "[0]");
    }
}

TEST_F(MenuFieldTest, SignsPointAndBlankAreAcceptedAndGiveZero)
{
    // Each of the four is accepted and ends the editing at once. None of them forms a digit, so
    // the number reads as 0, which lies within the range and passes the check.
    for (char c : std::string_view("-+. ")) {
        SCOPED_TRACE(c);
        terminal = VirtualTerminal{};
        values.clear();
        menu(typed(std::string(1, c)));
        EXPECT_EQ(status, ExitNormal);
        EXPECT_EQ(terminal.waits().size(), 1u);
        EXPECT_EQ(x().num(), 0);
        EXPECT_EQ(x().width(), 1);
        EXPECT_EQ(cellsAt(after, 18, 42, 3), "[0]");
    }
}

TEST_F(MenuFieldTest, ALetterIsRejected)
{
    // The one beep belongs to the refused letter. The cursor stays on the untouched 0, and Enter
    // leaves the field without a beep of its own.
    menu({charKey('a'), KeyCode::Enter}, [](Runtime& r) { r.setFlag(BEEP, true); });
    EXPECT_EQ(status, ExitNormal);
    ASSERT_EQ(terminal.waits().size(), 2u);
    EXPECT_EQ(cellsAt(wait(1), 18, 42, 3), "[0]");
    EXPECT_EQ(wait(1).cursorCol, 43);
    EXPECT_EQ(terminal.beeps(), 1);
    EXPECT_EQ(x().num(), 0);
}

TEST_F(MenuFieldTest, TheRangeMessageDiscardsKeysTypedAhead)
{
    // The editor takes the 8, which fails the range. If the two 3s outlived the message, the first
    // of them would become the answer after Space; because they are dropped, the 4 from the script
    // is stored.
    terminal.typeAheadText("833");
    script({KeyCode::Space, charKey('4')});
    edit(
        [](Runtime& r) {
            r.store("w_select", 0);
            r.get(18, 42, "w_select", "9", 0, 7);
            // One poll for each of the three characters typed ahead, made before the editing
            // starts.
            for (int i = 0; i < 3; ++i) r.pollKeyboard();
        },
        {"w_select"});
    EXPECT_EQ(status, ExitNormal);
    EXPECT_EQ(x().num(), 4) << "the 3s typed ahead were dropped by the message";
}

TEST_F(FieldEditorTest, RangeMessageShowsBoundsInTheFieldsDecimals)
{
    // Enter cuts the text after the 9, so the field is redrawn as 9.00 and refused as less than
    // 100. Wait 2 is the message and wait 3 the field again; Esc there gives up the 9 and leaves
    // the stored 500.
    script({charKey('9'), KeyCode::Enter, KeyCode::Space, KeyCode::Esc});
    edit(
        [](Runtime& r) {
            r.store("m_x", number(500, 7, 2));
            r.get(4, 14, "m_x", "9,999,999.99", 100, 5000);
        },
        {"m_x"});
    EXPECT_EQ(status, ExitNormal);
    ASSERT_EQ(terminal.waits().size(), 4u);
    // The bounds are passed as 100 and 5000 and appear with the field's two decimals, but without
    // the template's comma.
    EXPECT_EQ(cellsAt(wait(2), 0, 34, 39), "Range is 100.00 To 5000.00 (Hit Space) ");
    EXPECT_EQ(shown(wait(2), 12), "[        9.00]");
    EXPECT_EQ(cellsAt(wait(3), 0, 0, 80), std::string(80, ' '));
    EXPECT_EQ(wait(3).cursorCol, 15);
    EXPECT_EQ(x().num(), 500) << "abandoned";
}

TEST_F(FieldEditorTest, TheRangeMessageRewritesTheInsertIndicator)
{
    // The indicator stands in columns 45 to 50, inside the message's columns 34 to 61, so the
    // message covers it. Insert mode is still on after Space, and the indicator has to be written
    // again when the message is erased.
    script({KeyCode::Ins, charKey('9'), KeyCode::Enter, KeyCode::Space, KeyCode::Esc});
    edit(
        [](Runtime& r) {
            r.store("m_x", 0);
            r.get(4, 14, "m_x", "9", 0, 7);
        },
        {"m_x"});
    ASSERT_EQ(terminal.waits().size(), 5u);
    EXPECT_EQ(cellsAt(wait(2), 0, 34, 28), "Range is 0 To 7 (Hit Space) ");
    // Eleven blanks from column 34 put the word back at column 45.
    EXPECT_EQ(cellsAt(wait(4), 0, 34, 28), std::string(11, ' ') + "INSERT" + std::string(11, ' '));
}

// --- One-letter answers and the pause -------------------------------------------------------

TEST_F(FieldEditorTest, AnUpperCaseAnswerEndsAtOnce)
{
    // The template "!" turns the letter into a capital as it is typed, and a full field is left
    // without Enter.
    editOne(Value::text(" "), "!", typed("b"));
    EXPECT_EQ(status, ExitNormal);
    EXPECT_EQ(terminal.waits().size(), 1u);
    EXPECT_EQ(x().chars(), "B");
    EXPECT_EQ(shown(after, 1), "[B]");
}

TEST_F(FieldEditorTest, WithEnterToLeaveAFullFieldWaitsForEnter)
{
    // With this flag the full field keeps the cursor on its last position and waits for a key that
    // leaves.
    editOne(Value::text(" "), "!", typed("b", {KeyCode::Enter}), [](Runtime& r) { r.setFlag(ENTER_TO_LEAVE, true); });
    EXPECT_EQ(status, ExitNormal);
    ASSERT_EQ(terminal.waits().size(), 2u);
    EXPECT_EQ(shown(wait(1), 1), "[B]");
    EXPECT_EQ(wait(1).cursorRow, 4);
    EXPECT_EQ(wait(1).cursorCol, 15);
    EXPECT_EQ(x().chars(), "B");
}

TEST_F(FieldEditorTest, WithEnterToLeaveAFullNumberKeepsItsLastDigit)
{
    // The cursor cannot move past the 2 and is still on it when Enter comes. The usual cut at the
    // cursor would store 1, so a full field has to be treated as typed to its end.
    editOne(number(0, 5, 3), "99", typed("12", {KeyCode::Enter}), [](Runtime& r) { r.setFlag(ENTER_TO_LEAVE, true); });
    EXPECT_EQ(status, ExitNormal);
    ASSERT_EQ(terminal.waits().size(), 3u);
    EXPECT_EQ(wait(2).cursorCol, 16);
    EXPECT_EQ(x().num(), 12);
}

struct PauseFieldTest : FieldEditorTest {
    // Starts from a new terminal and an empty values list by itself, since the tests below call it
    // once for each key.
    void pause(const Keys& keys)
    {
        terminal = VirtualTerminal{};
        values.clear();
        script(keys);
        edit(
            [](Runtime& r) {
                r.store("w_wait", " ");
                // The prompt is 35 characters long and ends in column 35. The field's mark follows
                // at column 37 and its one character at 38, the column the tests expect for the
                // cursor.
                r.sayThenGet(24, 1, "Press any key to return to menu .. ", "w_wait");
            },
            {"w_wait"});
    }
};

TEST_F(PauseFieldTest, AnyCharacterEndsAndBecomesTheValue)
{
    // Without a template any character is taken as it is: no letter changes case, and the codes
    // from 128 up count as characters too. Code 255 does not; it stands among the keys without
    // effect further down.
    for (int c : std::initializer_list<int>{32, 'a', 'Z', '7', '~', '!', 128, 200, 225, 254}) {
        SCOPED_TRACE(c);
        pause({static_cast<KeyCode>(c)});
        EXPECT_EQ(status, ExitNormal);
        EXPECT_EQ(terminal.waits().size(), 1u);
        EXPECT_EQ(x().chars(), std::string(1, static_cast<char>(c)));
        EXPECT_EQ(wait(0).cursorRow, 24);
        EXPECT_EQ(wait(0).cursorCol, 38);
    }
}

TEST_F(PauseFieldTest, MovingKeysEndAndLeaveTheValue)
{
    // Each of these leaves a field of one character, in one direction or the other, and the blank
    // stored beforehand remains.
    for (KeyCode key : {KeyCode::Enter, KeyCode::Esc, KeyCode::Up, KeyCode::Down, KeyCode::Left, KeyCode::Right,
                        KeyCode::PgUp, KeyCode::PgDn}) {
        SCOPED_TRACE(codeOf(key));
        pause({key});
        EXPECT_EQ(status, ExitNormal);
        EXPECT_EQ(terminal.waits().size(), 1u);
        EXPECT_EQ(x().chars(), " ");
    }
}

TEST_F(PauseFieldTest, InsDelAndBlankToEndDoNotEndIt)
{
    // The second wait, with the cursor in the same place, shows that the key neither ended the
    // editing nor was taken as the answer. The Esc then ends it.
    for (KeyCode key : {KeyCode::Ins, KeyCode::Del, KeyCode::CtrlY, KeyCode::Tab, KeyCode::CtrlP, KeyCode::F1,
                        static_cast<KeyCode>(255), KeyCode::CtrlO, KeyCode::CtrlT}) {
        SCOPED_TRACE(codeOf(key));
        pause({key, KeyCode::Esc});
        EXPECT_EQ(status, ExitNormal);
        EXPECT_EQ(terminal.waits().size(), 2u);
        EXPECT_EQ(wait(1).cursorRow, 24);
        EXPECT_EQ(wait(1).cursorCol, 38);
        EXPECT_EQ(x().chars(), " ");
    }
}

// --- Several fields -------------------------------------------------------------------------

TEST_F(FieldEditorTest, EscInTheThirdOfFiveFieldsStoresTheFirstTwo)
{
    // Every 7x stands as " 7x" in its field. Typing 1 gives "170", and Enter cuts it at the
    // cursor, so 1 is stored and the next field is entered. In the third field Esc gives up the 3,
    // and the fields after it are never visited.
    script(typed("1", {KeyCode::Enter}));
    script(typed("2", {KeyCode::Enter}));
    script(typed("3", {KeyCode::Esc}));
    edit(
        [](Runtime& r) {
            const char* names[] = {"m_a", "m_b", "m_c", "m_d", "m_e"};
            for (int i = 0; i < 5; ++i) {
                r.store(names[i], 70 + i);
                r.get(2 + i, 14, names[i], "999");
            }
        },
        {"m_a", "m_b", "m_c", "m_d", "m_e"});
    EXPECT_EQ(status, ExitNormal);
    EXPECT_EQ(values[0].num(), 1);
    EXPECT_EQ(values[0].width(), 3);
    EXPECT_EQ(values[1].num(), 2);
    EXPECT_EQ(values[2].num(), 72) << "what was typed in the third is lost";
    EXPECT_EQ(values[3].num(), 73);
    EXPECT_EQ(values[4].num(), 74);
}

TEST_F(FieldEditorTest, LeavingBackwardsEntersThePreviousField)
{
    // These scripts stop without ending the editing, so the run breaks off at the last wait. Its
    // screen is all that is compared, and the status and the values are not looked at.
    struct Case {
        const char* what;
        Keys keys;
        int row;
        int index;
        const char* first;  // the first field at the last wait
    };
    // In the first four cases Enter goes to the second field and the next key comes back. Left,
    // Backspace and Home arrive at index 11, while Up arrives at index 0. Backspace also deletes
    // the digit it lands on, so 0.00 becomes "0.0 ". In the last case End goes from the blanks to
    // the 0 at index 8, then to index 11, then on to the next field.
    const std::vector<Case> cases = {
        {"Up: on its first data position", {KeyCode::Enter, KeyCode::Up}, 4, 0, "[        0.00]"},
        {"Left: on its last data position", {KeyCode::Enter, KeyCode::Left}, 4, 11, "[        0.00]"},
        {"Backspace: and deletes there", {KeyCode::Enter, KeyCode::Backspace}, 4, 11, "[        0.0 ]"},
        {"Home: on its last character", {KeyCode::Enter, KeyCode::Home}, 4, 11, "[        0.00]"},
        {"End moves on from the last character", {KeyCode::End, KeyCode::End, KeyCode::End}, 6, 0, "[        0.00]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        terminal = VirtualTerminal{};
        values.clear();
        script(c.keys);
        edit(
            [](Runtime& r) {
                r.store("m_a", 0);
                r.get(4, 14, "m_a", "9,999,999.99");
                r.store("m_b", 0);
                r.get(6, 14, "m_b", "999");
            },
            {"m_a", "m_b"});
        const ScreenModel& last = terminal.lastWait();
        EXPECT_EQ(last.cursorRow, c.row);
        EXPECT_EQ(last.cursorCol, 15 + c.index);
        EXPECT_EQ(shownLike(last, c.first), c.first);
    }
}

TEST_F(FieldEditorTest, AFailedCheckKeepsTheFieldHoweverItIsLeft)
{
    // The 8 is refused as it fills the field. Space returns to it, and Up and Home are then
    // refused in the same way although nothing new was typed: once a field has been typed in,
    // every checked way out tests it again. Esc is not among the keys here, since it leaves
    // without a check. Waits 2, 4 and 6 are messages, and 3, 5 and 7 are the field.
    script({KeyCode::Enter, charKey('8'), KeyCode::Space, KeyCode::Up, KeyCode::Space, KeyCode::Home, KeyCode::Space,
            charKey('2')});
    edit(
        [](Runtime& r) {
            r.store("m_a", 5);
            r.get(4, 14, "m_a", "999");
            r.store("w_b", 0);
            r.get(6, 14, "w_b", "9", 0, 7);
        },
        {"m_a", "w_b"});
    EXPECT_EQ(status, ExitNormal);
    ASSERT_EQ(terminal.waits().size(), 8u);
    for (std::size_t i : {2u, 4u, 6u}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cellsAt(wait(i), 0, 34, 28), "Range is 0 To 7 (Hit Space) ");
    }
    for (std::size_t i : {3u, 5u, 7u}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(wait(i).cursorRow, 6);
        EXPECT_EQ(wait(i).cursorCol, 15);
    }
    EXPECT_EQ(values[0].num(), 5);
    EXPECT_EQ(values[1].num(), 2);
}

// Each key of the editor's table, pressed on the third character of the middle one of three
// fields.
TEST_F(FieldEditorTest, EveryKeyOfTheTableDoesItsAction)
{
    // All keys in one case must have the same effect, so they share one expected result.
    struct Case {
        std::vector<KeyCode> keys;
        int row;
        int index;
        const char* middle;  // the middle field at the wait after the key
        // Row 0, columns 45 to 50.
        const char* indicator;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {{KeyCode::Enter, KeyCode::Down, KeyCode::CtrlX, KeyCode::CtrlJ, KeyCode::CtrlN, KeyCode::CtrlB,
          KeyCode::CtrlRight},
         8, 0, "[e fgh]", "      "},
        {{KeyCode::Up, KeyCode::CtrlE, KeyCode::CtrlK, KeyCode::CtrlU, KeyCode::CtrlZ, KeyCode::CtrlLeft}, 4, 0,
         "[e fgh]", "      "},
        {{KeyCode::Right, KeyCode::CtrlD, KeyCode::CtrlL}, 6, 3, "[e fgh]", "      "},
        {{KeyCode::Left, KeyCode::CtrlS}, 6, 1, "[e fgh]", "      "},
        {{KeyCode::Home, KeyCode::CtrlA}, 6, 0, "[e fgh]", "      "},
        {{KeyCode::End, KeyCode::CtrlF}, 6, 4, "[e fgh]", "      "},
        {{KeyCode::Backspace}, 6, 1, "[efgh ]", "      "},
        {{KeyCode::Del, KeyCode::DeleteChar, KeyCode::CtrlG}, 6, 2, "[e gh ]", "      "},
        {{KeyCode::CtrlY}, 6, 2, "[e    ]", "      "},
        {{KeyCode::Ins, KeyCode::CtrlV}, 6, 2, "[e fgh]", "INSERT"},
    };
    // clang-format on
    for (const Case& c : cases) {
        for (KeyCode key : c.keys) {
            SCOPED_TRACE(codeOf(key));
            terminal = VirtualTerminal{};
            values.clear();
            // Enter goes to the middle field and two Rights put the cursor on the f at index 2.
            // The key under test is pressed at wait 3, its effect is read at wait 4, and Esc ends
            // the run. Backspace therefore removes the blank before the f, Del the f itself, and
            // Home goes back to the e.
            script({KeyCode::Enter, KeyCode::Right, KeyCode::Right, key, KeyCode::Esc});
            edit(
                [](Runtime& r) {
                    r.store("m_a", "abcde");
                    r.get(4, 14, "m_a", "XXXXX");
                    r.store("m_b", "e fgh");
                    r.get(6, 14, "m_b", "XXXXX");
                    r.store("m_c", "ijklm");
                    r.get(8, 14, "m_c", "XXXXX");
                },
                {"m_b"});
            EXPECT_EQ(status, ExitNormal);
            // Five waits also prove that the key under test did not end the editing.
            ASSERT_EQ(terminal.waits().size(), 5u);
            EXPECT_EQ(wait(4).cursorRow, c.row);
            EXPECT_EQ(wait(4).cursorCol, 15 + c.index);
            EXPECT_EQ(cellsAt(wait(4), 6, 14, 7), c.middle);
            EXPECT_EQ(cellsAt(wait(4), 0, 45, 6), c.indicator);
        }
    }
}

TEST_F(FieldEditorTest, EndingKeysKeepOrLoseTheVisitsTyping)
{
    // The z overwrites the a, and the second key ends the editing. Enter and Up do so because
    // there is no other field to go to. For a text Enter does not cut at the cursor as it does for
    // a number, so the whole "zbcd" is stored. Esc and Ctrl-Q put nothing back into the variable.
    struct Case {
        std::vector<KeyCode> keys;
        const char* stored;
    };
    const std::vector<Case> cases = {
        {{KeyCode::PgUp, KeyCode::PgDn, KeyCode::CtrlEnd, KeyCode::CtrlHome, KeyCode::CtrlPgUp, KeyCode::CtrlPgDn,
          KeyCode::CtrlC, KeyCode::CtrlW, KeyCode::CtrlR, KeyCode::CtrlRightBracket, KeyCode::CtrlCaret,
          KeyCode::CtrlUnderscore, KeyCode::Enter, KeyCode::Up},
         "zbcd"},
        {{KeyCode::Esc, KeyCode::CtrlQ}, "abcd"},
    };
    for (const Case& c : cases) {
        for (KeyCode key : c.keys) {
            SCOPED_TRACE(codeOf(key));
            terminal = VirtualTerminal{};
            values.clear();
            editOne(Value::text("abcd"), "XXXX", {charKey('z'), key});
            EXPECT_EQ(status, ExitNormal);
            EXPECT_EQ(terminal.waits().size(), 2u);
            EXPECT_EQ(x().chars(), c.stored);
        }
    }
}

// --- Insert mode, deletion and word moves ---------------------------------------------------

TEST_F(FieldEditorTest, InsToggleShowsTheIndicator)
{
    script({KeyCode::Ins, KeyCode::CtrlV, KeyCode::Esc});
    edit(
        [](Runtime& r) {
            // Something has to stand in the indicator's place, or the first check could not tell
            // an erased indicator from a row that was always blank.
            r.say(0, 45, "XXXXXX");
            r.store("m_x", 0);
            r.get(4, 14, "m_x", "999");
        },
        {"m_x"});
    ASSERT_EQ(terminal.waits().size(), 3u);
    EXPECT_EQ(cellsAt(wait(0), 0, 45, 6), "      ") << "the old indicator is erased";
    // One column more on each side shows that the word takes exactly columns 45 to 50.
    EXPECT_EQ(cellsAt(wait(1), 0, 44, 8), " INSERT ");
    EXPECT_EQ(cellsAt(wait(2), 0, 45, 6), "      ");
    // Writing on row 0 must not leave the cursor there.
    EXPECT_EQ(wait(1).cursorRow, 4);
    EXPECT_EQ(wait(1).cursorCol, 15);
}

TEST_F(FieldEditorTest, WithoutRowZeroMessagesInsHasNoIndicator)
{
    // The second wait comes after Ins, when the indicator would be showing.
    editOne(number(0, 5, 3), "999", {KeyCode::Ins, KeyCode::Esc}, [](Runtime& r) { r.setFlag(ROW0_MESSAGES, false); });
    EXPECT_EQ(cellsAt(wait(1), 0, 0, 80), std::string(80, ' '));
}

struct EditCase {
    const char* what;
    Value initial;
    const char* fieldTemplate;
    Keys keys;  // the last key wait is asserted; Esc then ends the editing
    const char* lastWait;
    int lastWaitIndex;
};

// A shift ends at a literal, or before a position whose template cannot take the character.
// Inserting z in "ab-cd" gives "za-cd": the b falls out at the dash. Deleting in "a1b" under "X9X"
// moves the 1 to the front and blanks its place, since the b may not stand on the 9. In 1,234 a
// typed 5 replaces the 1, which is alone before the comma; the 6 then pushes 2 and 3 right and the
// 4 out, giving 5,623.
TEST_F(FieldEditorTest, InsertDeleteAndBlankToEndKeepToTheirRun)
{
    // clang-format off
    const std::vector<EditCase> cases = {
        {"insert shifts the rest right", Value::text("abcde"), "XXXXX", {KeyCode::Ins, charKey('Z')}, "[Zabcd]", 1},
        {"insert converts for the new position", Value::text("abcd"), "XX!!", {KeyCode::Ins, charKey('z')},
         "[zaBC]", 1},
        {"insert stops before a 9 that would get a letter", Value::text("ab12"), "XX99",
         {KeyCode::Ins, charKey('z')}, "[za12]", 1},
        {"insert stops at a literal", Value::text("ab-cd"), "XX-XX", {KeyCode::Ins, charKey('z')}, "[za-cd]", 1},
        {"insert in a number stops at a separator", number(1234, 4, 0), "9,999",
         {KeyCode::Ins, charKey('5'), charKey('6')}, "[5,623]", 3},
        {"insert in a number shifts up to the end", number(0, 5, 3), "999", {KeyCode::Ins, charKey('1')}, "[1  ]",
         1},
        {"delete shifts the rest left", Value::text("abcde"), "XXXXX", {KeyCode::Del}, "[bcde ]", 0},
        {"delete converts for the new position", Value::text("abcd"), "X!XX", {KeyCode::DeleteChar}, "[BCd ]", 0},
        {"delete stops where a letter would reach a 9", Value::text("a1b"), "X9X", {KeyCode::CtrlG}, "[1 b]", 0},
        {"delete stops at a literal", Value::text("ab-cd"), "XX-XX", {KeyCode::Del}, "[b -cd]", 0},
        {"delete in a number stops at the point", number(1500, 7, 2), "9,999,999.99",
         {KeyCode::End, KeyCode::Right, KeyCode::Del}, "[    1,00 .00]", 6},
        {"delete in a number before a separator blanks the cursor", number(1500, 7, 2), "9,999,999.99",
         {KeyCode::End, KeyCode::Del}, "[     ,500.00]", 4},
        {"Ctrl-Y keeps separators and the point", number(1500, 7, 2), "9,999,999.99", {KeyCode::End, KeyCode::CtrlY},
         "[     ,   .  ]", 4},
        {"Ctrl-Y keeps the literals of a text", Value::text("ab-cd"), "XX-XX", {KeyCode::CtrlY}, "[  -  ]", 0},
        {"Backspace deletes left of the cursor", Value::text("abcde"), "XXXXX",
         {KeyCode::Right, KeyCode::Right, KeyCode::Backspace}, "[acde ]", 1},
        {"a rejected character changes nothing", Value::text("ab12"), "XX99",
         {KeyCode::Right, KeyCode::Right, charKey('q')}, "[ab12]", 2},
        {"an L position takes yes and no letters", Value::text("  "), "LL", {charKey('y'), charKey('q')}, "[y ]", 1},
    };
    // clang-format on
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        terminal = VirtualTerminal{};
        values.clear();
        Keys keys = c.keys;
        // Adds one more wait after the case's own keys, so the last wait shows their full effect.
        // Esc changes nothing that is checked here.
        keys.push_back(KeyCode::Esc);
        editOne(c.initial, c.fieldTemplate, keys);
        EXPECT_EQ(status, ExitNormal);
        const ScreenModel& last = terminal.lastWait();
        EXPECT_EQ(shownLike(last, c.lastWait), c.lastWait);
        EXPECT_EQ(last.cursorRow, 4);
        EXPECT_EQ(last.cursorCol, 15 + c.lastWaitIndex);
    }
}

TEST_F(FieldEditorTest, AnEditedTextIsStoredWithItsLiteralsAndTail)
{
    // The template covers the first five characters. The z pushes the b out at the dash, and the
    // stored text is put together again from the five edited characters and the untouched "TAIL"
    // behind them.
    script({KeyCode::Ins, charKey('z'), KeyCode::Enter});
    edit(
        [](Runtime& r) {
            r.store("m_x", "ab-cdTAIL");
            r.get(4, 14, "m_x", "XX-XX");
        },
        {"m_x"});
    EXPECT_EQ(status, ExitNormal);
    EXPECT_EQ(x().chars(), "za-cdTAIL");
}

TEST_F(FieldEditorTest, NumbersAfterDeletionAreStoredAsTheyRead)
{
    // End goes to the 1 at index 4, Right skips the comma to the 5, and Del pulls the two zeros
    // left, leaving "    1,00 .00". PgDn keeps the whole text; the comma and the gap before the
    // point do not count, so it reads as 100. No comma is shown afterwards, and the width is the
    // full 12.
    editOne(number(1500, 7, 2), "9,999,999.99", {KeyCode::End, KeyCode::Right, KeyCode::Del, KeyCode::PgDn});
    EXPECT_EQ(status, ExitNormal);
    EXPECT_EQ(shown(after, 12), "[      100.00]");
    EXPECT_EQ(x().num(), 100);
    EXPECT_EQ(x().width(), 12);
    EXPECT_EQ(x().decimals(), 2);
}

TEST_F(FieldEditorTest, WordMovesGoByBlanks)
{
    // The words begin at 0, 4 and 9, and two blanks count as one gap. End goes from word to word
    // and at last to the final x at 11. Home goes back over the same beginnings, and the seventh
    // key leaves from index 0. Ctrl-F and Ctrl-A stand in for End and Home once each.
    Keys keys = {KeyCode::End,   KeyCode::CtrlF, KeyCode::End, KeyCode::Home,
                 KeyCode::CtrlA, KeyCode::Home,  KeyCode::Home};
    editOne(Value::text("one two  six"), "XXXXXXXXXXXX", keys);
    EXPECT_EQ(status, ExitNormal);
    ASSERT_EQ(terminal.waits().size(), 7u) << "Home at the first character leaves the only field";
    const int expected[] = {0, 4, 9, 11, 9, 4, 0};
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(wait(i).cursorCol, 15 + expected[i]) << i;
}

TEST_F(FieldEditorTest, EndOnTheLastCharacterLeaves)
{
    // There is no second word, so the first End goes to the b and the second one leaves the field.
    editOne(Value::text("ab"), "XX", {KeyCode::End, KeyCode::End});
    EXPECT_EQ(status, ExitNormal);
    EXPECT_EQ(terminal.waits().size(), 2u);
}

// --- Keys without action and the function-key macros ----------------------------------------

TEST_F(FieldEditorTest, IgnoredKeysChangeNothing)
{
    Keys ignored = {KeyCode::Tab,
                    KeyCode::CtrlP,
                    KeyCode::CtrlO,
                    KeyCode::CtrlT,
                    KeyCode::F1,
                    KeyCode::F10,
                    static_cast<KeyCode>(255),
                    static_cast<KeyCode>(0x3B01),
                    static_cast<KeyCode>(0x8500)};
    // A digit comes first, so that an ignored key which moved the cursor or forgot the typing
    // would be noticed: Enter must still cut after the 4.
    Keys keys = typed("4");
    keys.insert(keys.end(), ignored.begin(), ignored.end());
    keys.push_back(KeyCode::Enter);
    editOne(number(0, 5, 3), "999", keys);
    EXPECT_EQ(status, ExitNormal);
    // One wait for the 4, one for each ignored key and one for the Enter.
    ASSERT_EQ(terminal.waits().size(), ignored.size() + 2);
    for (std::size_t i = 2; i < terminal.waits().size(); ++i) {
        // Wait 1 is the screen directly after the 4, and every later one must equal it cell for
        // cell.
        EXPECT_EQ(wait(i).cells, wait(1).cells) << i;
        EXPECT_EQ(wait(i).cursorCol, wait(1).cursorCol) << i;
    }
    EXPECT_FALSE(rt.testFlag(STREAM_TO_PRINTER)) << "Ctrl-P is not the poll's here";
    EXPECT_EQ(x().num(), 4);
}

TEST_F(FieldEditorTest, AFunctionKeyTypesItsMacro)
{
    // One key press supplies the whole macro, hence the single wait. The semicolon acts as Enter:
    // the text is cut after the 2, giving 12 and not 120.
    editOne(number(0, 5, 3), "999", {KeyCode::F1}, [](Runtime& r) { r.console().setFunctionKeyMacro(1, "12;"); });
    EXPECT_EQ(status, ExitNormal);
    EXPECT_EQ(terminal.waits().size(), 1u);
    EXPECT_EQ(x().num(), 12);
}

// --- The screen ----------------------------------------------------------------------------

TEST_F(FieldEditorTest, AFieldPastColumn79ContinuesOnTheNextRow)
{
    // With the mark at column 72, indexes 0 to 6 stand in columns 73 to 79 and index 7 starts row
    // 6. After 1500 the cursor is at index 6, the last column of row 5, and the next 0 carries it
    // to column 0 of row 6.
    script(typed("1500"));
    script(typed("0", {KeyCode::Enter}));
    edit(
        [](Runtime& r) {
            r.store("m_x", 0);
            r.get(5, 72, "m_x", "9,999,999.99");
        },
        {"m_x"});
    EXPECT_EQ(status, ExitNormal);
    ASSERT_EQ(terminal.waits().size(), 6u);
    EXPECT_EQ(cellsAt(wait(4), 5, 72, 8), "[1,500, ");
    EXPECT_EQ(cellsAt(wait(4), 6, 0, 6), " 0.00]");
    EXPECT_EQ(wait(4).cursorRow, 5);
    EXPECT_EQ(wait(4).cursorCol, 79);
    EXPECT_EQ(wait(5).cursorRow, 6);
    EXPECT_EQ(wait(5).cursorCol, 0);
    // Redrawn as "   15,000.00", the text is split after seven characters, so both the output and
    // the closing mark have to follow the wrap.
    EXPECT_EQ(cellsAt(after, 5, 72, 8), "[   15,0");
    EXPECT_EQ(cellsAt(after, 6, 0, 6), "00.00]");
    EXPECT_EQ(x().num(), 15000);
}

TEST_F(FieldEditorTest, HighlightedFieldsAreEditedEnhanced)
{
    editOne(number(0, 5, 3), "999", typed("1", {KeyCode::Enter}), [](Runtime& r) { r.setFlag(FIELD_HIGHLIGHT, true); });
    EXPECT_EQ(status, ExitNormal);
    // The field's three cells are enhanced while it is edited, but the indicator's cells on row 0
    // are not. Afterwards the current colour is the standard one again.
    EXPECT_TRUE(attributesAre(wait(1), 4, 15, 3, EnhancedStartAttr));
    EXPECT_TRUE(attributesAre(wait(1), 0, 45, 6, StandardStartAttr));
    EXPECT_EQ(rt.console().currentAttr(), StandardStartAttr);
}

TEST_F(FieldEditorTest, EndingResetsColourAndCursorAboveLastRow)
{
    editOne(number(0, 5, 3), "999", {KeyCode::Enter}, [](Runtime& r) { r.setFlag(FIELD_HIGHLIGHT, true); });
    // Row 24 is the last row, so this is the row above it.
    EXPECT_EQ(after.cursorRow, 23);
    EXPECT_EQ(after.cursorCol, 0);
    // The editor gives up its registered fields when it ends, so a later editFields starts with
    // whatever was registered since.
    EXPECT_TRUE(rt.fields().empty());
}

TEST_F(FieldEditorTest, WithoutFieldsOnlyColourAndCursorAreReset)
{
    // Remembers that the enhanced colour really was selected. Without this the check for the
    // standard colour would pass even if nothing had been reset.
    bool enhancedBefore = false;
    status = runAsMain(rt, [&](Runtime& r) {
        // Stands where the indicator goes. An editing with fields blanks these cells at its start;
        // without fields they must stay, which the comparison of all cells shows.
        r.say(0, 45, "XXXXXX");
        r.console().selectEnhanced();
        enhancedBefore = r.console().currentAttr() == EnhancedStartAttr;
        before = r.console().screen();
        r.editFields();
        after = r.console().screen();
        EXPECT_EQ(r.console().currentAttr(), r.console().standardAttr());
    });
    EXPECT_EQ(status, ExitNormal);
    EXPECT_TRUE(enhancedBefore);
    // No key was queued and none was asked for, so editFields returned at once.
    EXPECT_TRUE(terminal.waits().empty());
    EXPECT_EQ(after.cells, before.cells);
    EXPECT_EQ(after.cursorRow, 23);
    EXPECT_EQ(after.cursorCol, 0);
}

// --- Random key sequences ------------------------------------------------------------------

struct Layout {
    int row;
    int column;                 // of the left mark
    const char* fieldTemplate;  // nullptr: a one-character value without template
};

// The application's field layouts, plus one that runs past the right edge.
const Layout Layouts[] = {
    {5, 40, "9,999,999.99"}, {7, 40, "99.999"},       {9, 40, "999,999.99"}, {11, 40, "99,999.99"},
    {13, 40, "99"},          {15, 40, "9999"},        {17, 40, "!"},         {19, 40, "9,999,999"},
    {21, 40, "999"},         {3, 72, "9,999,999.99"}, {24, 37, nullptr},
};

// Keys that move, edit or do nothing, and the keys that end the editing at once, which a
// sequence meets only rarely so that most runs go deep.
const KeyCode NamedKeys[] = {
    KeyCode::Enter,
    KeyCode::Down,
    KeyCode::CtrlX,
    KeyCode::CtrlJ,
    KeyCode::CtrlN,
    KeyCode::CtrlB,
    KeyCode::CtrlRight,
    KeyCode::Up,
    KeyCode::CtrlE,
    KeyCode::CtrlK,
    KeyCode::CtrlU,
    KeyCode::CtrlZ,
    KeyCode::CtrlLeft,
    KeyCode::Right,
    KeyCode::CtrlD,
    KeyCode::CtrlL,
    KeyCode::Left,
    KeyCode::CtrlS,
    KeyCode::Home,
    KeyCode::CtrlA,
    KeyCode::End,
    KeyCode::CtrlF,
    KeyCode::Backspace,
    KeyCode::Del,
    KeyCode::DeleteChar,
    KeyCode::CtrlG,
    KeyCode::CtrlY,
    KeyCode::Ins,
    KeyCode::CtrlV,
    KeyCode::Tab,
    KeyCode::CtrlP,
    KeyCode::CtrlO,
    KeyCode::CtrlT,
    KeyCode::F1,
    KeyCode::F5,
    static_cast<KeyCode>(255),
    static_cast<KeyCode>(0x8500),
};
// Esc and Ctrl-Q drop the typing of the current field, the others store it. Enter and Up are not
// listed here, because they end the editing only from the last or the first field.
const KeyCode EndingKeys[] = {
    KeyCode::PgUp,      KeyCode::PgDn,           KeyCode::CtrlEnd, KeyCode::CtrlHome, KeyCode::CtrlPgUp,
    KeyCode::CtrlPgDn,  KeyCode::CtrlC,          KeyCode::CtrlW,   KeyCode::CtrlR,    KeyCode::CtrlRightBracket,
    KeyCode::CtrlCaret, KeyCode::CtrlUnderscore, KeyCode::Esc,     KeyCode::CtrlQ,
};

// Each run registers a random set of fields, plays random keys followed by many Enters, and checks
// properties that must hold whatever was typed: the editing ends normally, no cell outside the
// fields changes, and every stored value fits its template.
TEST(FieldEditorFuzz, RandomKeysStayInTheirFieldsAndEnterEnds)
{
    // The fixed seed repeats the same runs each time, so the run number in a failure's trace is
    // enough to find the run again.
    std::mt19937 random(19880401);
    // Gives 0 to n - 1, and n must be greater than 0.
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    constexpr int Runs = 3000;
    // No field here has a range, so no message can hold up an Enter, and each one leaves the
    // current field forwards. With eleven layouts at the most, eleven Enters get out from any
    // field, and 40 leave ample room.
    constexpr int Enters = 40;
    for (int run = 0; run < Runs; ++run) {
        SCOPED_TRACE(run);
        // A random subset of the layouts, in layout order, each with a random start value.
        std::vector<int> chosen;
        for (int i = 0; i < static_cast<int>(std::size(Layouts)); ++i)
            if (below(3) != 0) chosen.push_back(i);
        // The editor would return without reading a key if there were no field, so at least one is
        // chosen.
        if (chosen.empty()) chosen.push_back(below(static_cast<int>(std::size(Layouts))));
        std::vector<double> starts;
        // One entry for each chosen layout, even for text fields that do not use it, so that
        // starts[i] belongs to chosen[i]. A quarter are 0, the rest lie between 0 and 999.99:
        // 12345 gives 123.45.
        for (std::size_t i = 0; i < chosen.size(); ++i) starts.push_back(below(4) == 0 ? 0 : below(100000) / 100.0);

        auto terminal = std::make_unique<VirtualTerminal>();
        // No check in this test reads the waits, so a screen need not be kept for each of up to
        // 119 keys.
        terminal->keepWaits(2);
        int length = below(80);
        for (int k = 0; k < length; ++k) {
            // Out of ten keys about four are characters of numbers, one is any character from 32
            // to 254, and one is a letter or mark that suits the text fields. Kind 6 is a click
            // one time in three. Everything else is a named key, with one in sixty replaced by a
            // key that ends the editing.
            int kind = below(10);
            if (kind < 4) terminal->key(charKey(static_cast<unsigned char>("0123456789.-+ ,"[below(15)])));
            else if (kind < 5) terminal->key(charKey(static_cast<unsigned char>(32 + below(223))));
            else if (kind < 6) terminal->key(charKey(static_cast<unsigned char>("abyYnN!xZ"[below(9)])));
            else if (kind < 7 && below(3) == 0) {
                // A click, most of them on a field's row near its columns.
                const Layout& aim = Layouts[below(static_cast<int>(std::size(Layouts)))];
                // A quarter of the clicks go anywhere on the screen. The others land between the
                // left mark and 13 columns right of it, held back at the last column for the field
                // that starts at 72. The row may belong to a layout that was not chosen for this
                // run, which makes it a click on no field.
                terminal->key(below(4) == 0 ? clickAt(below(ScreenRows), below(ScreenCols))
                                            : clickAt(aim.row, std::min(aim.column + below(14), ScreenCols - 1)));
            } else if (below(60) == 0) terminal->key(EndingKeys[below(static_cast<int>(std::size(EndingKeys)))]);
            else terminal->key(NamedKeys[below(static_cast<int>(std::size(NamedKeys)))]);
        }
        // Whatever state the random keys leave behind, these bring the editing to its end, so a
        // run must never use up its script.
        for (int k = 0; k < Enters; ++k) terminal->key(KeyCode::Enter);
        bool enterToLeave = below(4) == 0;
        bool rowZero = below(4) != 0;
        bool highlight = below(2) == 0;
        bool beep = below(2) == 0;

        MemoryPrinterDevice printer;
        auto rt = std::make_unique<Runtime>(*terminal, printer);
        ScreenModel before;
        ScreenModel after;
        std::vector<Value> initial;
        std::vector<Value> stored;
        int status = runAsMain(*rt, [&](Runtime& r) {
            r.setFieldMarks("[]");
            r.setFlag(FIELD_MARKS, true);
            r.setFlag(FIELD_HIGHLIGHT, highlight);
            r.setFlag(BEEP, beep);
            r.setFlag(ENTER_TO_LEAVE, enterToLeave);
            r.setFlag(ROW0_MESSAGES, rowZero);
            // Dots cover the screen, because a blank written in the wrong place would go unnoticed
            // on a blank screen. Row 24 gets one dot fewer, which leaves its last cell unwritten.
            for (int row = 0; row < ScreenRows; ++row) r.say(row, 0, std::string(row == 24 ? 79 : 80, '.').c_str());
            for (std::size_t i = 0; i < chosen.size(); ++i) {
                const Layout& layout = Layouts[chosen[i]];
                std::string name = "m_f" + std::to_string(i);
                if (layout.fieldTemplate == nullptr) {
                    r.store(name, " ");
                    // This call takes the column before the row, the other way round from get.
                    r.positionedStatement(FIELD, {Value::text(name)}, layout.column, layout.row);
                } else if (std::string_view(layout.fieldTemplate) == "!") {
                    r.store(name, "N");
                    r.get(layout.row, layout.column, name, layout.fieldTemplate);
                } else {
                    r.store(name, number(starts[i], 10, 2));
                    r.get(layout.row, layout.column, name, layout.fieldTemplate);
                }
            }
            // Read back from the variables after all fields are registered, not taken from starts,
            // so that the later comparison shows just what the editing changed.
            for (std::size_t i = 0; i < chosen.size(); ++i) initial.push_back(r.var("m_f" + std::to_string(i)));
            before = r.console().screen();
            r.editFields();
            after = r.console().screen();
            for (std::size_t i = 0; i < chosen.size(); ++i) stored.push_back(r.var("m_f" + std::to_string(i)));
        });
        // A failed ASSERT ends the whole test, so one broken run is reported instead of thousands.
        ASSERT_EQ(status, ExitNormal);
        ASSERT_FALSE(terminal->exhausted());

        // Only the fields' own cells and the insert indicator may change.
        std::vector<bool> mayChange(static_cast<std::size_t>(ScreenRows * ScreenCols), false);
        // On row 0 the cell number equals the column, so these are the six cells of the indicator.
        for (int col = 45; col < 51; ++col) mayChange[static_cast<std::size_t>(col)] = true;
        for (int i : chosen) {
            const Layout& layout = Layouts[i];
            int textLength = layout.fieldTemplate == nullptr ? 1 : static_cast<int>(std::strlen(layout.fieldTemplate));
            for (int k = 0; k < textLength; ++k) {
                // The 1 skips the left mark, so the marks themselves must stay unchanged. Counting
                // cells through the whole screen follows the wrap as well: for the field at row 3,
                // column 72, k = 7 gives 240 + 72 + 1 + 7 = 320, the first cell of row 4.
                int cell = layout.row * ScreenCols + layout.column + 1 + k;
                mayChange[static_cast<std::size_t>(cell)] = true;
            }
        }
        for (int cell = 0; cell < ScreenRows * ScreenCols; ++cell) {
            if (mayChange[static_cast<std::size_t>(cell)]) continue;
            ASSERT_EQ(after.cells[static_cast<std::size_t>(cell)], before.cells[static_cast<std::size_t>(cell)])
                << "cell at row " << cell / ScreenCols << ", column " << cell % ScreenCols;
        }
        // No value the editor stored is longer than its field's template.
        for (std::size_t i = 0; i < chosen.size(); ++i) {
            const Layout& layout = Layouts[chosen[i]];
            // Text fields hold one character at the start and must hold exactly one at the end,
            // whatever was inserted or deleted.
            if (layout.fieldTemplate == nullptr || std::string_view(layout.fieldTemplate) == "!") {
                ASSERT_TRUE(stored[i].isText());
                ASSERT_EQ(stored[i].chars().size(), 1u);
                continue;
            }
            ASSERT_TRUE(stored[i].isNumber());
            // A field that was never typed in keeps the width and decimals it was stored with, and
            // these need not suit the template: two decimals are more than "99" has. Such values
            // are left out of the two checks below.
            bool untouched = stored[i].num() == initial[i].num() && stored[i].width() == initial[i].width() &&
                             stored[i].decimals() == initial[i].decimals();
            if (untouched) continue;
            // Less than or equal, because each comma shown takes one off the width: 1,500.00 in a
            // field of 12 is stored with width 11.
            ASSERT_LE(stored[i].width(), static_cast<int>(std::strlen(layout.fieldTemplate)));
            // The decimals, by contrast, must match the template exactly, also when fewer of them
            // were typed.
            ASSERT_EQ(stored[i].decimals(), templateDecimals(layout.fieldTemplate));
        }
    }
}

}  // namespace
}  // namespace kestora::test
