// The program's start, the title and message screens, and the main menu, as a person sees
// them: whole runs on the virtual terminal.
#include <gtest/gtest.h>

#include "tests/support/session.h"

namespace kestora::test {
namespace {

// Screens shown at the key waits of a run that leaves at once: title, introduction, menu,
// farewell.
enum Wait { Title, Introduction, Menu, Farewell };

// Keys are queued first and run() then plays them; the terminal keeps one screen per key wait, so
// the Wait values serve as indexes into waits(). Enter leaves the menu and Space answers the
// farewell.
TEST(Shell, StartShowsTitleIntroAndMenuThenEnterLeavesByFarewell)
{
    Session s;
    toMenu(s.terminal).keys({KeyCode::Enter, KeyCode::Space});
    EXPECT_EQ(s.run(), ExitNormal);
    // This must be an ASSERT, since the lines below index up to Farewell, which is 3, and a
    // shorter run would be read past its end.
    ASSERT_EQ(s.terminal.waits().size(), 4u);
    EXPECT_TRUE(matchesGolden(s.terminal.waits()[Title], "tests/app/golden/title.screen"));
    EXPECT_TRUE(matchesGolden(s.terminal.waits()[Introduction], "tests/app/golden/introduction.screen"));
    EXPECT_TRUE(matchesGolden(s.terminal.waits()[Menu], "tests/app/golden/menu.screen"));
    EXPECT_TRUE(matchesGolden(s.terminal.waits()[Farewell], "tests/app/golden/farewell.screen"));
    // The final screen is what remains after the farewell's key, so it is not among the four
    // waits.
    const ScreenModel& end = s.terminal.finalScreen();
    for (int r = 0; r < ScreenRows; ++r) EXPECT_EQ(cellsAt(end, r, 0, ScreenCols), std::string(80, ' ')) << r;
    EXPECT_EQ(end.cursorRow, 0);
    EXPECT_EQ(end.cursorCol, 0);
}

TEST(Shell, EveryWayOfLeavingTheMenuFieldWithoutADigitExits)
{
    for (KeyCode key : {KeyCode::Enter, KeyCode::Esc, KeyCode::Up, KeyCode::Left, KeyCode::Backspace, KeyCode::Home,
                        KeyCode::CtrlA, KeyCode{'-'}, KeyCode{'+'}, KeyCode{'.'}, KeyCode::Space, KeyCode{'0'}}) {
        Session s;
        toMenu(s.terminal).keys({key, KeyCode::Space});
        EXPECT_EQ(s.run(), ExitNormal) << codeOf(key);
        // Exactly four waits show that the key alone left the menu. Had it been ignored, Space
        // would have left instead, after a second menu wait. '0' is the one digit here, as it is
        // the menu's own choice for leaving.
        ASSERT_EQ(s.terminal.waits().size(), 4u) << codeOf(key);
        EXPECT_EQ(cellsAt(s.terminal.waits()[Farewell], 5, 10, 49), "I hoped this software package has been helpful in")
            << codeOf(key);
    }
}

TEST(Shell, SelectionsWithoutACalculatorRedrawTheMenu)
{
    for (char digit : {'4', '5', '6', '7'}) {
        Session s;
        // The digit is taken without Enter, so Enter already answers the redrawn menu. That makes
        // five waits, with the second menu at index 3.
        toMenu(s.terminal).keys({KeyCode{static_cast<std::uint16_t>(digit)}, KeyCode::Enter, KeyCode::Space});
        EXPECT_EQ(s.run(), ExitNormal) << digit;
        ASSERT_EQ(s.terminal.waits().size(), 5u) << digit;
        EXPECT_TRUE(matchesGolden(s.terminal.waits()[Menu + 1], "tests/app/golden/menu.screen")) << digit;
    }
}

TEST(Shell, DigitsOutsideTheRangeBringTheRangeMessage)
{
    for (char digit : {'8', '9'}) {
        Session s;
        // The digit brings the message at wait 3, x leaves it standing at wait 4, Space returns to
        // the field at wait 5, and '0' then leaves for the farewell.
        toMenu(s.terminal)
            .keys({KeyCode{static_cast<std::uint16_t>(digit)}, KeyCode{'x'}, KeyCode::Space, KeyCode{'0'},
                   KeyCode::Space});
        EXPECT_EQ(s.run(), ExitNormal) << digit;
        const auto& waits = s.terminal.waits();
        ASSERT_GE(waits.size(), 6u);
        const ScreenModel& message = waits[Menu + 1];
        EXPECT_EQ(cellsAt(message, 0, 34, 28), "Range is 0 To 7 (Hit Space) ") << digit;
        EXPECT_EQ(cellsAt(message, 18, 42, 3), std::string("[") + digit + "]");
        EXPECT_EQ(cellsAt(waits[Menu + 2], 0, 34, 28), "Range is 0 To 7 (Hit Space) ") << "x is discarded";
        const ScreenModel& after = waits[Menu + 3];
        // Columns 30 to 69 take in the whole message, which stood in columns 34 to 61, with a
        // margin on both sides.
        EXPECT_EQ(cellsAt(after, 0, 30, 40), std::string(40, ' ')) << "the message is erased";
        EXPECT_EQ(after.cursorRow, 18);
        EXPECT_EQ(after.cursorCol, 43) << "the cursor is back on the field";
    }
}

TEST(Shell, TitleFramesOpenOnlyWhereTheTextRunsThrough)
{
    Session s;
    toMenu(s.terminal).keys({KeyCode::Enter, KeyCode::Space});
    s.run();
    const ScreenModel& title = s.terminal.waits()[Title];
    // Box n (0 to 8) has its right side at column 28 - n on rows 2 + n to 21 - n.
    for (int n = 0; n < 9; ++n) {
        int right = 28 - n;
        for (int r = 2 + n; r <= 21 - n; ++r) {
            // Rows 11 and 12 lie between the corners of even the innermost box, which spans rows
            // 10 to 13, so the text replaces only side pieces and never a corner.
            bool crossed = (r == 11 || r == 12) && right >= 19;
            std::uint8_t expected = r == 2 + n ? 191 : r == 21 - n ? 217 : 179;
            if (crossed) EXPECT_NE(title.at(r, right).ch, expected) << "box " << n << " row " << r;
            else EXPECT_EQ(title.at(r, right).ch, expected) << "box " << n << " row " << r;
            // The left side is held to its frame characters on rows 11 and 12 too, because the
            // text opens the boxes only to the right.
            EXPECT_EQ(title.at(r, 3 + n).ch, r == 2 + n ? 218 : r == 21 - n ? 192 : 179) << "left side of box " << n;
        }
    }
}

TEST(Shell, MenuFrameBordersRunUnbroken)
{
    Session s;
    toMenu(s.terminal).keys({KeyCode::Enter, KeyCode::Space});
    s.run();
    const ScreenModel& menu = s.terminal.waits()[Menu];
    // Row 4 is included, so the sides keep their own character where the inner line meets them;
    // that line is checked only between them, from column 1 to 78.
    for (int r = 2; r <= 22; ++r) {
        EXPECT_EQ(menu.at(r, 0).ch, 186) << r;
        EXPECT_EQ(menu.at(r, 79).ch, 186) << r;
    }
    for (int c = 1; c <= 78; ++c) EXPECT_EQ(menu.at(4, c).ch, 205) << c;
}

TEST(Shell, ACalculatorsVariablesAreGoneWhenItReturnsToTheMenu)
{
    Session s;
    toMenu(s.terminal).type("2").keys({KeyCode::Esc}).type("MN").keys({KeyCode::Enter, KeyCode::Space});
    s.run();
    EXPECT_EQ(s.status, ExitNormal);
    // The count is taken after the whole run, so a variable left by either the calculator or the
    // menu would show here.
    EXPECT_EQ(s.runtime.variables().count(), 0);
}

// A click on a menu choice's line is typing its digit: the same screen follows. Anywhere else
// on the menu a click does nothing, and Enter still leaves.
TEST(Shell, AClickOnAMenuChoiceIsTypingItsDigit)
{
    struct Case {
        KeyCode click;
        const char* next;  // the golden screen at the wait after the click
    };
    // A choice's row less 8 is its digit: row 11 gives 3. Row 12 would give 4, which redraws the
    // menu, so it expects the same screen as clicks that select nothing.
    const Case cases[] = {
        {clickAt(8, 25), "tests/app/golden/farewell.screen"},
        {clickAt(9, 40), "tests/calc/golden/int_entry.screen"},
        {clickAt(10, 26), "tests/calc/golden/loan_entry.screen"},
        {clickAt(11, 45), "tests/calc/golden/amort_entry.screen"},
        {clickAt(2, 30), "tests/app/golden/menu.screen"},
        {clickAt(12, 25), "tests/app/golden/menu.screen"},
        {clickAt(18, 30), "tests/app/golden/menu.screen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(codeOf(c.click));
        Session s;
        // In the calculator cases these keys do not lead back out, so the exit status is left
        // unchecked and only the wait right after the click is compared.
        toMenu(s.terminal).keys({c.click, KeyCode::Enter, KeyCode::Space});
        s.run();
        ASSERT_GE(s.terminal.waits().size(), 4u);
        EXPECT_TRUE(matchesGolden(s.terminal.waits()[Menu + 1], c.next));
    }
}

}  // namespace
}  // namespace kestora::test
