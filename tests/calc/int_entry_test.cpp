// Menu choice 1, the savings projection's entry: the screen of seven inputs, the print and
// pause questions on row 24, and the printed summary of the inputs, as a person sees them in
// whole runs through the menu.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/printer_page.h"
#include "tests/support/session.h"

namespace kestora::test {
namespace {

// Waits of a run up to the entry screen: title, introduction, menu, then the first key of the
// entry screen.
constexpr std::size_t EntryWait = 3;

// The keys of one run: "1" at the menu, then `keys` ("\r" is Enter), then the closing prompt,
// Enter at the menu and a key at the farewell, so that the run ends normally.
void run(Session& s, std::string_view keys)
{
    toMenu(s.terminal).type("1").type(keys).type(" \r ");
    s.run();
}

TEST(SavingsEntry, EntryScreenShowsEveryTextFieldAndColour)
{
    Session s;
    // Esc leaves every field as it is; the month, still 0, is asked again: 3 there.
    // clang-format off
    run(s, "\x1b" " 3\r" "NN");
    // clang-format on
    ASSERT_EQ(s.status, ExitNormal);
    const ScreenModel& entry = s.terminal.waits()[EntryWait];
    EXPECT_TRUE(matchesGolden(entry, "tests/calc/golden/int_entry.screen"));
    // The template of every field ends in the same column, whatever its length.
    EXPECT_EQ(cellsAt(entry, 5, 6, 12), "[      0.00]");
    EXPECT_EQ(cellsAt(entry, 7, 7, 11), "[     0.00]");
    EXPECT_EQ(cellsAt(entry, 10, 10, 8), "[ 0.000]");
    EXPECT_EQ(cellsAt(entry, 13, 10, 8), "[ 0.000]");
    EXPECT_EQ(cellsAt(entry, 16, 14, 4), "[ 0]");
    EXPECT_EQ(cellsAt(entry, 18, 14, 4), "[ 0]");
    EXPECT_EQ(cellsAt(entry, 20, 12, 6), "[   0]");
    EXPECT_TRUE(attributesAre(entry, 6, 22, 53, 9));
    EXPECT_TRUE(attributesAre(entry, 5, 20, 33, 7));
    EXPECT_EQ(entry.cursorRow, 5);
    EXPECT_EQ(entry.cursorCol, 7) << "the editing starts on the initial amount";
}

TEST(SavingsEntry, AnswersOtherThanYOrNAreAskedAgainInPlace)
{
    Session s;
    // Esc leaves the inputs at 0 and the month, asked again, takes 3 (three waits: the range
    // message, the 3 and the Enter); then x and a blank are refused, n is taken as N; the
    // pause answer refuses q before taking y.
    // clang-format off
    run(s, "\x1b" " 3\r" "x nqy");
    // clang-format on
    ASSERT_EQ(s.status, ExitNormal);
    const auto& waits = s.terminal.waits();
    const std::size_t asked = EntryWait + 3;
    const ScreenModel& first = waits[asked + 1];
    EXPECT_EQ(cellsAt(first, 24, 0, 58), " Would you like this information to be printed [Y/N].. [ ]");
    EXPECT_EQ(first.cursorCol, 56);
    EXPECT_EQ(cellsAt(waits[asked + 2], 24, 55, 3), "[X]") << "the refused answer stays in its field";
    EXPECT_EQ(cellsAt(waits[asked + 3], 24, 55, 3), "[ ]");
    EXPECT_EQ(cellsAt(waits[asked + 3], 24, 1, 54), "Would you like this information to be printed [Y/N].. ");
    const ScreenModel& pause = waits[asked + 4];
    EXPECT_EQ(cellsAt(pause, 24, 0, 80),
              " Do you want to pause at the end of each year [YN]..  [ ]" + std::string(23, ' '))
        << "the print question and its answer are erased";
    EXPECT_EQ(pause.cursorCol, 55);
    EXPECT_EQ(cellsAt(waits[asked + 5], 24, 54, 3), "[Q]");
    EXPECT_TRUE(s.printer.bytes().empty()) << "N prints nothing";
}

TEST(SavingsEntry, SummaryPageShowsTheInputsAndIsEjectedFirst)
{
    Session s;
    // The amount fills its field and the years and the year fill theirs: they are left
    // without Enter.
    // clang-format off
    run(s, "123456.78" "1234.5\r" "2.5\r" "8.25\r" "1\r" "7\r" "1988" "YN");
    // clang-format on
    ASSERT_EQ(s.status, ExitNormal);
    const std::string summary =
        "\r\n"
        " INTEREST EARNED CALCULATION RESULTS"
        "\r\n\r\n\r\n\r\n\r\n"
        "          Initial Starting Amount ..........   123,456.78"
        "\r\n"
        "          Monthly Deposits .................  1,234.50"
        "\r\n"
        "          Annual Increase of Deposits ......  2.500"
        "\r\n"
        "          Interest Rate ....................  8.250"
        "\r\n"
        "          Number of Years ..................  1"
        "\r\n"
        "          Starting Month ...................  7"
        "\r\n"
        "          Starting Year .................... 1988"
        "\r\f";
    const std::string& bytes = s.printer.bytes();
    ASSERT_GE(bytes.size(), summary.size());
    EXPECT_TRUE(samePrintout(bytes.substr(0, summary.size()), summary));
    EXPECT_EQ(bytes.substr(summary.size(), 40), "\r\n\r\n MONTHLY ACCOUNT BALANCES FOR - 1988")
        << "the first year's page begins on a sheet of its own";
}

TEST(SavingsEntry, ZeroInputsPassButAMonthOutsideTheYearDoesNot)
{
    // Year 0 and zero years go through to the projection unchecked. The starting month is
    // refused with the range message: left at 0 once the entry is done, typed as 99 as its
    // field is left; the space bar ends the message and 1 is typed there.
    // clang-format off
    for (const char* keys : {"\r\r\r\r\r\r\r" " 1\r" "NN", "\r\r\r\r\r" "99" " 1\r" "\r" "NN"}) {
        // clang-format on
        Session s;
        run(s, keys);
        ASSERT_EQ(s.status, ExitNormal) << keys;
        int messages = 0;
        for (const ScreenModel& w : s.terminal.waits())
            messages += cellsAt(w, 0, 34, 29) == "Range is 1 To 12 (Hit Space) " ? 1 : 0;
        EXPECT_EQ(messages, 1) << keys;
        const ScreenModel& closing = s.terminal.waits()[s.terminal.waits().size() - 3];
        EXPECT_EQ(cellsAt(closing, 24, 1, 39), "Press any key to return to menu ..  [ ]") << keys;
        EXPECT_EQ(cellsAt(closing, 22, 37, 43), "Ending Account Balance ..              0.00") << keys;
    }
}

}  // namespace
}  // namespace kestora::test
