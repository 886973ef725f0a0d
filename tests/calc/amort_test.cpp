// The loan amortization, menu choice 3, as a person sees it: whole runs through the menu on
// the virtual terminal, with the schedule pages on the screen and on paper.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/module_harness.h"
#include "tests/support/printer_page.h"
#include "tests/support/session.h"

namespace kestora::test {
namespace {

// ---- Typing the inputs ------------------------------------------------------------------

struct LoanInput {
    // The strings are the keys as typed, not the values as shown: "9.5" appears as 9.500. An empty
    // amount or rate is answered with Enter alone and counts as zero.
    std::string_view amount;
    std::string_view rate;
    std::string_view payment;
    std::string_view addition;  // "" leaves the field as it is
    std::string_view month;
    std::string_view year;
    std::string_view frequency;
    // Print and pause are read by enterLoan alone; tests that type these answers themselves stop
    // at enterFields and leave both empty.
    std::string_view print;
    std::string_view pause;
};

// Types one answer. A field whose last position the answer fills is left without Enter, as
// the field editor leaves a full field by itself; any other answer is ended with Enter.
void answer(VirtualTerminal& t, std::string_view typed, std::string_view fieldTemplate)
{
    t.type(typed);
    bool full = false;
    std::size_t point = fieldTemplate.find('.');
    if (point != std::string_view::npos) {
        // With "99.999" there are 3 decimals, so "9.5" has one and still needs Enter; with
        // "999,999.99" there are 2, so "840.85" fills the field. A number typed without a point,
        // such as "1000", does not count as full here.
        std::size_t decimals = fieldTemplate.size() - point - 1;
        std::size_t typedPoint = typed.find('.');
        full = typedPoint != std::string_view::npos && typed.size() - typedPoint - 1 >= decimals;
    } else {
        // Commas in a template are drawn, not typed, so they are no positions. "1988" fills "9999"
        // and "12" fills "99", while "3" leaves a position free and needs Enter.
        std::size_t positions = 0;
        for (char c : fieldTemplate) positions += c == ',' ? 0 : 1;
        full = !typed.empty() && typed.size() >= positions;
    }
    // An Enter too many would be taken by the next field as its answer and shift all later keys by
    // one field; one too few would leave the cursor in this field.
    if (!full) t.key(KeyCode::Enter);
}

// From the title through the menu choice and the seven inputs of the entry screen.
VirtualTerminal& enterFields(VirtualTerminal& t, const LoanInput& in)
{
    // These calls queue keys that are read later, in this order, once run() starts. The order must
    // follow the fields of the entry screen, and each template must be the field's own, since
    // answer() decides on Enter from it.
    toMenu(t).type("3");
    answer(t, in.amount, "9,999,999.99");
    answer(t, in.rate, "99.999");
    answer(t, in.payment, "999,999.99");
    answer(t, in.addition, "99,999.99");
    answer(t, in.month, "99");
    answer(t, in.year, "9999");
    answer(t, in.frequency, "!");
    return t;
}

// ... and on to the start of the schedule with the two questions answered.
VirtualTerminal& enterLoan(VirtualTerminal& t, const LoanInput& in)
{
    enterFields(t, in);
    answer(t, in.print, "!");
    answer(t, in.pause, "!");
    return t;
}

// The key that leaves the closing prompt, then Enter at the menu and a key at the farewell.
VirtualTerminal& closeAndExit(VirtualTerminal& t) { return t.keys({KeyCode::Space, KeyCode::Enter, KeyCode::Space}); }
// Back at the menu without a closing prompt: Enter, then a key at the farewell.
VirtualTerminal& exitFromMenu(VirtualTerminal& t) { return t.keys({KeyCode::Enter, KeyCode::Space}); }

// ---- What the screen shows ---------------------------------------------------------------

constexpr int EntryWait = 3;  // title, introduction, menu, then the entry screen
const std::string ClosingPrompt = "Press any key to return to menu .. ";
const std::string PausePrompt = "Press any key to continue or [Q] to quit .. ";
const std::string KeyPrompt = "Press any key to continue...";
const std::string RangeMessage = "Range is 1 To 12 (Hit Space) ";

bool isClosing(const ScreenModel& s) { return cellsAt(s, 24, 1, 35) == ClosingPrompt; }
bool isPause(const ScreenModel& s) { return cellsAt(s, 24, 1, 44) == PausePrompt; }
bool isMenu(const ScreenModel& s) { return cellsAt(s, 11, 25, 21) == "3. Loan Amortizations"; }

// The pointers lead into the session's recorded screens, so call this after run() and use the
// result while the session lives. The order is that of the pauses: with pausing on, index 6 of a
// loan from 1988 is the page of 1994.
std::vector<const ScreenModel*> pauses(const Session& s)
{
    std::vector<const ScreenModel*> out;
    for (const ScreenModel& w : s.terminal.waits())
        if (isPause(w)) out.push_back(&w);
    return out;
}

// Searches from the last wait back. If no closing prompt was shown, the test is marked as failed
// and the last screen is returned so that the caller can go on comparing; that needs at least one
// wait.
const ScreenModel& closing(const Session& s)
{
    const auto& waits = s.terminal.waits();
    for (auto it = waits.rbegin(); it != waits.rend(); ++it)
        if (isClosing(*it)) return *it;
    ADD_FAILURE() << "no closing prompt was shown";
    return waits.back();
}

int countClosing(const Session& s)
{
    int n = 0;
    for (const ScreenModel& w : s.terminal.waits()) n += isClosing(w) ? 1 : 0;
    return n;
}

// The schedule lines of a page: they fill rows 5 on, and the rows after them up to 16 are
// blank.
void expectLines(const ScreenModel& screen, const std::vector<std::string>& lines)
{
    // A line is 78 characters long, so two blanks complete the 80 columns. Rows 5 to 16 hold
    // twelve lines: a year of monthly payments or half a year of bi-monthly ones.
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(cellsAt(screen, 5 + static_cast<int>(i), 0, 80), lines[i] + "  ") << "row " << 5 + i;
    for (int r = 5 + static_cast<int>(lines.size()); r <= 16; ++r)
        EXPECT_EQ(cellsAt(screen, r, 0, 80), std::string(80, ' ')) << "row " << r;
}

// The text may have at most 13 characters: a longer one makes the unsigned 13 - size() wrap to a
// huge count. Text already padded to 13, as centsText can give it, comes back unchanged.
std::string right13(std::string_view s) { return std::string(13 - s.size(), ' ') + std::string(s); }

// Each of these four labels is 39 characters long. expectTotals and paperTotal both rely on this
// length: the value covers characters 35 to 38 and runs on for nine more.
const std::string PaidYear = "Total paid this year ................. ";
const std::string InterestYear = "Total interest paid this year ........ ";
const std::string PaidLoan = "Total paid on loan to date ........... ";
const std::string InterestLoan = "Total interest paid to date .......... ";

// The totals at rows 18, 19, 21 and 22: each value stands over its label's last four
// characters.
void expectTotals(const ScreenModel& screen, std::string_view paidYear, std::string_view interestYear,
                  std::string_view paidLoan, std::string_view interestLoan)
{
    // Column 5 plus 35 label characters puts the value at columns 40 to 52; 35 + 13 gives the 48
    // cells compared.
    EXPECT_EQ(cellsAt(screen, 18, 5, 48), PaidYear.substr(0, 35) + right13(paidYear));
    EXPECT_EQ(cellsAt(screen, 19, 5, 48), InterestYear.substr(0, 35) + right13(interestYear));
    EXPECT_EQ(cellsAt(screen, 21, 5, 48), PaidLoan.substr(0, 35) + right13(paidLoan));
    EXPECT_EQ(cellsAt(screen, 22, 5, 48), InterestLoan.substr(0, 35) + right13(interestLoan));
}

void expectNoTotals(const ScreenModel& screen)
{
    for (int r = 18; r <= 22; ++r) EXPECT_EQ(cellsAt(screen, r, 0, 80), std::string(80, ' ')) << "row " << r;
}

// ---- What the printer prints -------------------------------------------------------------

// Printed lines in the order they are printed, each reached from the one before by CR LF
// pairs and written from the left edge as it looks on paper ("\b" where the head backs up).
// The page begins at the top of a sheet.
std::string onPaper(const std::vector<std::pair<int, std::string>>& lines)
{
    // Rows must not decrease: a row at or above the current one adds no line feed, and its text
    // would join the previous line. {1, title}, {3, heading} gives one CR LF, the title, two CR LF
    // and the heading. Nothing follows the last text, so the caller adds Eject where the sheet is
    // complete.
    std::string out;
    int row = 0;
    for (const auto& [r, text] : lines) {
        for (; row < r; ++row) out += "\r\n";
        out += text;
    }
    return out;
}
// The form feed follows a carriage return without a line feed, so no empty line comes after the
// last printed one, and sheets() counts a sheet that ends with the totals as 37 lines, rows 0 to
// 36.
const std::string Eject = "\r\f";

const std::string PaperTitle = std::string(21, ' ') + "L O A N   A M O R T I Z A T I O N";
const std::string PaperHeading1 =
    "                    OLD" + std::string(13, ' ') + "ADDITIONAL INTEREST   APPLIED       NEW";
const std::string PaperHeading2 = " MONTH YEAR       BALANCE   PAYMENT   PAYMENT    PAID      PRIN.      BALANCE";

// The label's 39 characters end at column 43. Four backspaces take the head back to column 40, and
// the value prints over the label's tail there, in the same columns as on the screen.
std::string paperTotal(const std::string& label, std::string_view value)
{
    return "     " + label + "\b\b\b\b" + right13(value);
}

// The printout cut into sheets at form feeds, each sheet into its lines at CR LF.
std::vector<std::vector<std::string>> sheets(std::string_view bytes)
{
    // Starts with one sheet of one empty line, and each form feed opens another, so n form feeds
    // give n + 1 sheets. A printout that ends with Eject thus has a last sheet of one empty
    // string. The index of a line in its sheet is its row.
    std::vector<std::vector<std::string>> out(1, std::vector<std::string>(1));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '\f') {
            out.emplace_back(1);
        } else if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            out.back().emplace_back();
            ++i;
        } else if (c != '\r') {
            // A carriage return on its own, like the one in Eject, does not get here and is
            // dropped. Backspaces stay in the text, which is why printed totals are compared with
            // paperTotal.
            out.back().back() += c;
        }
    }
    return out;
}

// ---- The entry screen and its questions --------------------------------------------------

TEST(AmortEntry, EntryScreenShowsSevenFieldsWithTheirHelpLines)
{
    Session s;
    // Esc leaves every field as it is; the month, still 0, is asked again: 3 there.
    toMenu(s.terminal).type("3").key(KeyCode::Esc).type(" 3\rMNN");
    closeAndExit(s.terminal);
    EXPECT_EQ(s.run(), ExitNormal);
    EXPECT_TRUE(matchesGolden(s.terminal.waits()[EntryWait], "tests/calc/golden/amort_entry.screen"));
}

TEST(AmortEntry, FrequencyIsAskedAgainInPlaceUntilItIsMOrB)
{
    Session s;
    // x is typed as the frequency and refused; 7 and then Enter are refused next; b is accepted,
    // and the two N answer the printing and pausing questions. Each refusal brings one more wait,
    // so the three screens checked below follow one another.
    enterFields(s.terminal, {"300", "", "100", "", "12", "1988", "x", "", ""})
        .type("7")
        .key(KeyCode::Enter)
        .type("bNN");
    closeAndExit(s.terminal);
    EXPECT_EQ(s.run(), ExitNormal);
    const auto& waits = s.terminal.waits();
    // The waits after the entry screen's seven fields: "x" reopens the field, "7" and a bare
    // Enter reopen it again, and "b" is taken as B.
    std::size_t first = 0;
    // Wait 0 is the title screen, so an index still at 0 after the search means that no [X] was
    // found.
    for (std::size_t i = 0; i < waits.size(); ++i)
        if (cellsAt(waits[i], 19, 15, 3) == "[X]") {
            first = i;
            break;
        }
    ASSERT_GT(first, 0u);
    EXPECT_EQ(cellsAt(waits[first], 19, 15, 3), "[X]");
    EXPECT_EQ(waits[first].cursorRow, 19);
    EXPECT_EQ(waits[first].cursorCol, 16);
    EXPECT_EQ(cellsAt(waits[first + 1], 19, 15, 3), "[7]");
    EXPECT_EQ(cellsAt(waits[first + 2], 19, 15, 3), "[7]");
    // Bi-monthly: December's two payments close the year; the loan ends in January.
    expectLines(closing(s), {"    1  1989        100.00    100.00      0.00     0.00    100.00          0.00"});
}

TEST(AmortEntry, PrintAndPauseAnswersAreAskedAgainWithoutARedraw)
{
    Session s;
    enterFields(s.terminal, {"300", "", "100", "", "3", "1988", "M", "", ""}).type("xy").key(KeyCode::Enter).type("zn");
    closeAndExit(s.terminal);
    EXPECT_EQ(s.run(), ExitNormal);
    const auto& waits = s.terminal.waits();
    std::size_t print = 0;
    for (std::size_t i = 0; i < waits.size(); ++i)
        if (cellsAt(waits[i], 24, 55, 3) == "[X]") {
            print = i;
            break;
        }
    ASSERT_GT(print, 0u);
    EXPECT_EQ(cellsAt(waits[print], 24, 1, 57), "Would you like this information to be printed [Y/N].. [X]");
    const ScreenModel& pause = waits[print + 1];
    EXPECT_EQ(cellsAt(pause, 24, 0, 80),
              " Do you want to pause at the end of each year [Y/N].. [ ]" + std::string(23, ' '))
        << "the print question is erased before the pause question";
    EXPECT_EQ(cellsAt(waits[print + 2], 24, 1, 56), "Do you want to pause at the end of each year [Y/N].. [ ]");
    EXPECT_EQ(cellsAt(waits[print + 3], 24, 1, 56), "Do you want to pause at the end of each year [Y/N].. [Z]");
    EXPECT_FALSE(s.printer.bytes().empty()) << "y chose printing";
    EXPECT_TRUE(pauses(s).empty()) << "n chose no pauses";
}

TEST(AmortEntry, SummaryPageShowsTheInputsAndIsEjectedFirst)
{
    Session s;
    enterLoan(s.terminal, {"12345.67", "9.5", "1234.56", "50", "3", "1988", "m", "Y", "N"});
    closeAndExit(s.terminal);
    EXPECT_EQ(s.run(), ExitNormal);
    const std::string summary = onPaper({
                                    {1, " LOAN AMORTIZATION RESULTS"},
                                    {6, "          Loan Amount ......................     12,345.67"},
                                    {7, "          Interest Rate ....................  9.500"},
                                    {8, "          Payment Amount ...................  1,234.560"},
                                    {9, "          Additional Payment Amount ........     50.000"},
                                    {10, "          Starting Month ...................  3"},
                                    {11, "          Starting Year .................... 1988"},
                                    {12, "          Monthly/Bi-Monthly ............... M"},
                                }) +
                                Eject;
    const std::string& bytes = s.printer.bytes();
    ASSERT_GE(bytes.size(), summary.size());
    EXPECT_TRUE(samePrintout(bytes.substr(0, summary.size()), summary));
    EXPECT_EQ(bytes.substr(summary.size(), 2 + PaperTitle.size()), "\r\n" + PaperTitle)
        << "the schedule's heading starts the next sheet";
}

TEST(AmortEntry, WithoutPrintingNothingReachesThePrinter)
{
    Session s;
    // From March the ten payments up to December leave 58.40 unpaid, so the schedule pauses once
    // and the extra Space answers that pause. Without it the keys of closeAndExit would be used up
    // one prompt too early.
    enterLoan(s.terminal, {"1000", "12", "100", "", "3", "1988", "M", "N", "Y"}).key(KeyCode::Space);
    closeAndExit(s.terminal);
    EXPECT_EQ(s.run(), ExitNormal);
    EXPECT_EQ(pauses(s).size(), 1u);
    EXPECT_EQ(s.printer.bytes(), "");
}

// ---- The schedule on the screen ----------------------------------------------------------

TEST(AmortSchedule, FromMarchFillsThePageToDecemberThenPauses)
{
    Session s;
    enterLoan(s.terminal, {"1000", "12", "100", "", "3", "1988", "M", "N", "Y"}).key(KeyCode::Space);
    closeAndExit(s.terminal);
    EXPECT_EQ(s.run(), ExitNormal);
    auto pause = pauses(s);
    ASSERT_EQ(pause.size(), 1u);
    EXPECT_TRUE(matchesGolden(*pause[0], "tests/calc/golden/amort_monthly_pause.screen"));
    expectLines(*pause[0], {
                               "    3  1988      1,000.00    100.00      0.00    10.00     90.00        910.00",
                               "    4  1988        910.00    100.00      0.00     9.10     90.90        819.10",
                               "    5  1988        819.10    100.00      0.00     8.19     91.81        727.29",
                               "    6  1988        727.29    100.00      0.00     7.27     92.73        634.56",
                               "    7  1988        634.56    100.00      0.00     6.35     93.65        540.91",
                               "    8  1988        540.91    100.00      0.00     5.41     94.59        446.32",
                               "    9  1988        446.32    100.00      0.00     4.46     95.54        350.78",
                               "   10  1988        350.78    100.00      0.00     3.51     96.49        254.29",
                               "   11  1988        254.29    100.00      0.00     2.54     97.46        156.83",
                               "   12  1988        156.83    100.00      0.00     1.57     98.43         58.40",
                           });
    expectTotals(*pause[0], "1,000.00", "58.40", "1,000.00", "58.40");
    EXPECT_EQ(pause[0]->cursorRow, 24);
    EXPECT_EQ(pause[0]->cursorCol, 46);

    // Any key but Q goes on: January starts a new page, and the unfinished year gets its
    // totals under it.
    const ScreenModel& end = closing(s);
    expectLines(end, {"    1  1989         58.40     58.98      0.00     0.58     58.40          0.00"});
    expectTotals(end, "58.98", "0.58", "1,058.98", "58.98");
    EXPECT_EQ(cellsAt(end, 24, 0, 40), " " + ClosingPrompt + " [ ]");
}

TEST(AmortSchedule, BiMonthlyFromJanuaryShowsJanuaryToJuneFirst)
{
    Session s;
    enterLoan(s.terminal, {"1200", "", "100", "", "1", "1988", "B", "N", "Y"});
    closeAndExit(s.terminal);
    EXPECT_EQ(s.run(), ExitNormal);
    const ScreenModel& end = closing(s);
    const std::vector<std::string> lines = {
        "    1  1988      1,200.00    100.00      0.00     0.00    100.00      1,100.00",
        "    1  1988      1,100.00    100.00      0.00     0.00    100.00      1,000.00",
        "    2  1988      1,000.00    100.00      0.00     0.00    100.00        900.00",
        "    2  1988        900.00    100.00      0.00     0.00    100.00        800.00",
        "    3  1988        800.00    100.00      0.00     0.00    100.00        700.00",
        "    3  1988        700.00    100.00      0.00     0.00    100.00        600.00",
        "    4  1988        600.00    100.00      0.00     0.00    100.00        500.00",
        "    4  1988        500.00    100.00      0.00     0.00    100.00        400.00",
        "    5  1988        400.00    100.00      0.00     0.00    100.00        300.00",
        "    5  1988        300.00    100.00      0.00     0.00    100.00        200.00",
        "    6  1988        200.00    100.00      0.00     0.00    100.00        100.00",
        "    6  1988        100.00    100.00      0.00     0.00    100.00          0.00",
    };
    expectLines(end, lines);
    expectTotals(end, "1,200.00", "0.00", "1,200.00", "0.00");
    EXPECT_TRUE(pauses(s).empty()) << "the loan ends before the year does";
}

TEST(AmortSchedule, BiMonthlyThenJulyToDecemberAndTheYearOnOnePage)
{
    Session s;
    enterLoan(s.terminal, {"5000", "12", "200", "", "1", "1988", "B", "Y", "Y"}).key(KeyCode::Space);
    closeAndExit(s.terminal);
    EXPECT_EQ(s.run(), ExitNormal);
    auto pause = pauses(s);
    ASSERT_EQ(pause.size(), 1u);
    const std::vector<std::string> secondHalf = {
        "    7  1988      2,841.28    200.00      0.00    14.21    185.79      2,655.49",
        "    7  1988      2,655.49    200.00      0.00    13.28    186.72      2,468.77",
        "    8  1988      2,468.77    200.00      0.00    12.34    187.66      2,281.11",
        "    8  1988      2,281.11    200.00      0.00    11.41    188.59      2,092.52",
        "    9  1988      2,092.52    200.00      0.00    10.46    189.54      1,902.98",
        "    9  1988      1,902.98    200.00      0.00     9.51    190.49      1,712.49",
        "   10  1988      1,712.49    200.00      0.00     8.56    191.44      1,521.05",
        "   10  1988      1,521.05    200.00      0.00     7.61    192.39      1,328.66",
        "   11  1988      1,328.66    200.00      0.00     6.64    193.36      1,135.30",
        "   11  1988      1,135.30    200.00      0.00     5.68    194.32        940.98",
        "   12  1988        940.98    200.00      0.00     4.70    195.30        745.68",
        "   12  1988        745.68    200.00      0.00     3.73    196.27        549.41",
    };
    expectLines(*pause[0], secondHalf);
    expectTotals(*pause[0], "4,800.00", "349.41", "4,800.00", "349.41");

    auto paper = sheets(s.printer.bytes());
    ASSERT_EQ(paper.size(), 4u) << "summary, 1988, 1989, and the head at the top of a fresh sheet";
    const auto& year = paper[1];
    ASSERT_EQ(year.size(), 37u) << "rows 0 to 36";
    EXPECT_EQ(year[1], PaperTitle);
    EXPECT_EQ(year[3], PaperHeading1);
    EXPECT_EQ(year[4], PaperHeading2);
    EXPECT_EQ(year[6], "    1  1988      5,000.00    200.00      0.00    25.00    175.00      4,825.00");
    EXPECT_EQ(year[17], "    6  1988      3,026.15    200.00      0.00    15.13    184.87      2,841.28");
    for (std::size_t i = 0; i < secondHalf.size(); ++i) EXPECT_EQ(year[18 + i], secondHalf[i]) << "row " << 18 + i;
    EXPECT_EQ(year[30], "");
    EXPECT_EQ(year[31], "");
    EXPECT_EQ(year[32], paperTotal(PaidYear, "4,800.00"));
    EXPECT_EQ(year[36], paperTotal(InterestLoan, "349.41"));
    EXPECT_EQ(paper[2][1], PaperTitle) << "January heads the next sheet";
    EXPECT_EQ(paper[2][8], "    2  1989        153.92    154.69      0.00     0.77    153.92          0.00");
    EXPECT_EQ(paper[2][32], paperTotal(PaidYear, "554.69"));
    EXPECT_EQ(paper[3], std::vector<std::string>{""});
}

TEST(AmortSchedule, BiMonthlyFromJulyHeadsASheetThenOneInJanuary)
{
    Session s;
    enterLoan(s.terminal, {"2700", "12", "200", "", "7", "1988", "B", "Y", "N"});
    closeAndExit(s.terminal);
    EXPECT_EQ(s.run(), ExitNormal);
    auto paper = sheets(s.printer.bytes());
    ASSERT_EQ(paper.size(), 4u);
    const auto& first = paper[1];
    ASSERT_EQ(first.size(), 37u);
    EXPECT_EQ(first[1], PaperTitle);
    EXPECT_EQ(first[6].substr(0, 11), "    7  1988");
    EXPECT_EQ(first[17].substr(0, 11), "   12  1988");
    EXPECT_EQ(first[18], "");
    EXPECT_EQ(first[32], paperTotal(PaidYear, "2,400.00"));
    const auto& next = paper[2];
    EXPECT_EQ(next[1], PaperTitle);
    EXPECT_EQ(next[6].substr(0, 11), "    1  1989");
    EXPECT_EQ(next[8], "    2  1989          2.42      2.43      0.00     0.01      2.42          0.00");
    expectLines(closing(s), {
                                "    1  1989        399.41    200.00      0.00     2.00    198.00        201.41",
                                "    1  1989        201.41    200.00      0.00     1.01    198.99          2.42",
                                "    2  1989          2.42      2.43      0.00     0.01      2.42          0.00",
                            });
}

TEST(AmortSchedule, LoanPaidOffInOnePayment)
{
    Session s;
    // Balance plus interest is 1,010.00, less than the 2,050.00 of both payments, so the first
    // line is also the last: it pays 1,010.00, and the entered additional 50.00 is not used.
    enterLoan(s.terminal, {"1000", "12", "2000", "50", "3", "1988", "M", "N", "N"});
    closeAndExit(s.terminal);
    EXPECT_EQ(s.run(), ExitNormal);
    const ScreenModel& end = closing(s);
    expectLines(end, {"    3  1988      1,000.00  1,010.00      0.00    10.00  1,000.00          0.00"});
    expectTotals(end, "1,010.00", "10.00", "1,010.00", "10.00");
}

// The last payment's test weighs the balance plus interest against the payment and the
// additional payment together. Equal to both, the ordinary line keeps the entered payment and
// additional payment; one cent more of additional payment and the last line pays exactly
// the balance plus interest, with no additional payment.
TEST(AmortSchedule, BothPaymentsEqualToBalanceAndInterestAreKept)
{
    struct Case {
        std::string_view addition;
        std::string line;
    };
    const Case cases[] = {
        {"110", "    3  1988      1,000.00    900.00    110.00    10.00  1,000.00          0.00"},
        {"110.01", "    3  1988      1,000.00  1,010.00      0.00    10.00  1,000.00          0.00"},
    };
    for (const Case& c : cases) {
        Session s;
        enterLoan(s.terminal, {"1000", "12", "900", c.addition, "3", "1988", "M", "N", "N"});
        closeAndExit(s.terminal);
        EXPECT_EQ(s.run(), ExitNormal) << c.addition;
        expectLines(closing(s), {c.line});
        expectTotals(closing(s), "1,010.00", "10.00", "1,010.00", "10.00");
    }
}

TEST(AmortSchedule, ExtraPaymentBeyondTheBalanceEndsTheLoanAtZero)
{
    Session s;
    enterLoan(s.terminal, {"1000", "12", "400", "200", "3", "1988", "M", "N", "N"});
    closeAndExit(s.terminal);
    EXPECT_EQ(s.run(), ExitNormal);
    const ScreenModel& end = closing(s);
    expectLines(end, {
                         "    3  1988      1,000.00    400.00    200.00    10.00    590.00        410.00",
                         "    4  1988        410.00    414.10      0.00     4.10    410.00          0.00",
                     });
    expectTotals(end, "1,014.10", "14.10", "1,014.10", "14.10");
}

TEST(AmortSchedule, LastDecemberPaymentShowsTotalsOnceThenPrompt)
{
    Session s;
    enterLoan(s.terminal, {"1000", "", "100", "", "3", "1988", "M", "Y", "Y"}).key(KeyCode::Space);
    closeAndExit(s.terminal);
    EXPECT_EQ(s.run(), ExitNormal);
    auto pause = pauses(s);
    ASSERT_EQ(pause.size(), 1u) << "the last year pauses too";
    expectTotals(*pause[0], "1,000.00", "0.00", "1,000.00", "0.00");
    const ScreenModel& end = closing(s);
    EXPECT_EQ(cellsAt(end, 14, 0, 78),
              "   12  1988        100.00    100.00      0.00     0.00    100.00          0.00");
    expectTotals(end, "1,000.00", "0.00", "1,000.00", "0.00");
    auto paper = sheets(s.printer.bytes());
    ASSERT_EQ(paper.size(), 3u) << "summary, the year, and the head at the top of a fresh sheet";
    EXPECT_EQ(paper[1].size(), 37u) << "one block of totals, at rows 32 to 36";
    EXPECT_EQ(paper[2], std::vector<std::string>{""});
}

TEST(AmortSchedule, BiMonthlyEndOnFirstJanuaryPaymentHasNoTotals)
{
    Session s;
    enterLoan(s.terminal, {"300", "", "100", "", "12", "1988", "B", "Y", "N"});
    closeAndExit(s.terminal);
    EXPECT_EQ(s.run(), ExitNormal);
    const ScreenModel& end = closing(s);
    expectLines(end, {"    1  1989        100.00    100.00      0.00     0.00    100.00          0.00"});
    expectNoTotals(end);
    auto paper = sheets(s.printer.bytes());
    ASSERT_EQ(paper.size(), 3u);
    ASSERT_EQ(paper[2].size(), 7u) << "the last sheet ends with its one line, not ejected";
    EXPECT_EQ(paper[2][6], "    1  1989        100.00    100.00      0.00     0.00    100.00          0.00");
    EXPECT_EQ(s.printer.bytes().back(), '0');
}

TEST(AmortSchedule, QAtAPauseReturnsToTheMenuInEitherCase)
{
    for (std::string_view quit : {"q", "Q"}) {
        Session s;
        // The letter ends the schedule at the December pause, so the last three waits are the
        // pause, the menu and the farewell. There is no closing prompt to answer, hence
        // exitFromMenu.
        enterLoan(s.terminal, {"1000", "12", "100", "", "3", "1988", "M", "Y", "Y"}).type(quit);
        exitFromMenu(s.terminal);
        EXPECT_EQ(s.run(), ExitNormal) << quit;
        const auto& waits = s.terminal.waits();
        ASSERT_GE(waits.size(), 3u);
        EXPECT_TRUE(isPause(waits[waits.size() - 3])) << quit;
        EXPECT_EQ(cellsAt(waits[waits.size() - 3], 24, 45, 3), "[ ]");
        EXPECT_TRUE(isMenu(waits[waits.size() - 2])) << quit;
        EXPECT_EQ(countClosing(s), 0) << quit;
        const std::string& bytes = s.printer.bytes();
        EXPECT_EQ(bytes.substr(bytes.size() - 2), Eject) << "nothing is printed after the year's page";
    }
}

// A month 0 typed is refused with the range message as the field is left, and the 1 typed
// then starts the schedule in January: both payments on the first page and the first sheet.
TEST(AmortEntry, MonthZeroIsRefusedAndJanuaryStartsTheSchedule)
{
    Session s;
    // "0", Enter, the space bar at the range message, then 1 and Enter.
    enterLoan(s.terminal, {"200", "", "100", "", "0\r 1\r", "1988", "M", "Y", "N"});
    closeAndExit(s.terminal);
    EXPECT_EQ(s.run(), ExitNormal);
    int messages = 0;
    for (const ScreenModel& w : s.terminal.waits()) messages += cellsAt(w, 0, 34, 29) == RangeMessage ? 1 : 0;
    EXPECT_EQ(messages, 1);
    const std::vector<std::string> lines = {
        "    1  1988        200.00    100.00      0.00     0.00    100.00        100.00",
        "    2  1988        100.00    100.00      0.00     0.00    100.00          0.00",
    };
    expectLines(closing(s), lines);
    auto paper = sheets(s.printer.bytes());
    ASSERT_EQ(paper.size(), 3u) << "the summary, the year's sheet, nothing after its form feed";
    EXPECT_EQ(paper[2], std::vector<std::string>{""});
    EXPECT_EQ(paper[0][10], "          Starting Month ...................  1");
    EXPECT_EQ(paper[1][1], PaperTitle);
    EXPECT_EQ(paper[1][6], lines[0]);
    EXPECT_EQ(paper[1][7], lines[1]);
}

// ---- Runs that are refused ---------------------------------------------------------------

TEST(AmortSchedule, ZeroLoanIsRefusedWithAMessage)
{
    Session s;
    // The empty amount is answered with Enter and stays zero. The refusal comes after the print
    // and pause questions, so both are still answered, and the Space is for the message's key
    // prompt.
    enterLoan(s.terminal, {"", "12", "100", "", "3", "1988", "M", "N", "N"}).key(KeyCode::Space);
    exitFromMenu(s.terminal);
    EXPECT_EQ(s.run(), ExitNormal);
    const auto& waits = s.terminal.waits();
    ASSERT_GE(waits.size(), 3u);
    const ScreenModel& message = waits[waits.size() - 3];
    EXPECT_TRUE(matchesGolden(message, "tests/calc/golden/amort_zero_loan.screen"));
    EXPECT_EQ(cellsAt(message, 20, 5, 50), "No loan amount was entered - amortization aborted.");
    EXPECT_EQ(cellsAt(message, 24, 0, 28), KeyPrompt);
    EXPECT_TRUE(isMenu(waits[waits.size() - 2]));
    EXPECT_EQ(countClosing(s), 0);
}

TEST(AmortSchedule, PaymentThatDoesNotCoverTheInterestIsRefused)
{
    struct Case {
        LoanInput in;
        const char* what;
    };
    // A month's interest on 1,000.00 at 12 % is 10.00, half a month's 5.00. Equality is refused as
    // well, since the balance would then stay the same for ever.
    const Case cases[] = {
        {{"1000", "12", "10", "", "3", "1988", "M", "Y", "Y"}, "payment equal to the interest"},
        {{"1000", "12", "5", "5", "3", "1988", "M", "Y", "Y"}, "payment and additional payment equal to it"},
        {{"1000", "12", "4", "", "3", "1988", "M", "Y", "Y"}, "payment below it"},
        {{"1000", "12", "5", "", "3", "1988", "B", "Y", "Y"}, "bi-monthly: half a month's interest"},
    };
    // Pausing is chosen so that a schedule that did start would stop at its first year end
    // for want of keys instead of running on for ever.
    for (const Case& c : cases) {
        Session s;
        enterLoan(s.terminal, c.in).key(KeyCode::Space);
        exitFromMenu(s.terminal);
        EXPECT_EQ(s.run(), ExitNormal) << c.what;
        const auto& waits = s.terminal.waits();
        ASSERT_GE(waits.size(), 3u);
        const ScreenModel& message = waits[waits.size() - 3];
        for (int r = 0; r < 24; ++r) {
            std::string expected(80, ' ');
            if (r == 20) expected.replace(5, 59, "Payment does not cover the interest - amortization aborted.");
            EXPECT_EQ(cellsAt(message, r, 0, 80), expected) << c.what << " row " << r;
        }
        EXPECT_EQ(cellsAt(message, 24, 0, 80), KeyPrompt + std::string(52, ' ')) << c.what;
        EXPECT_TRUE(isMenu(waits[waits.size() - 2])) << c.what;
        auto paper = sheets(s.printer.bytes());
        EXPECT_EQ(paper.size(), 2u) << c.what << ": only the summary is printed";
    }
    // A cent above the interest is enough.
    Session s;
    // The interest on 1.00 is 0.01, so a payment of 0.02 takes 0.01 off the balance and the
    // schedule starts.
    enterLoan(s.terminal, {"1", "12", "0.02", "", "3", "1988", "M", "Y", "N"});
    closeAndExit(s.terminal);
    EXPECT_EQ(s.run(), ExitNormal);
    auto paper = sheets(s.printer.bytes());
    ASSERT_GE(paper.size(), 2u);
    ASSERT_GE(paper[1].size(), 7u);
    EXPECT_EQ(paper[1][6], "    3  1988          1.00      0.02      0.00     0.01      0.01          0.99");
}

// ---- Printed pages, byte for byte --------------------------------------------------------

std::string summaryOf(std::string_view amount, std::string_view rate, std::string_view payment, std::string_view month,
                      std::string_view frequency, std::string_view year = "1988")
{
    // Apart from the amount, which right13 aligns, the values must come padded to the width of
    // their fields: " 9.500", "   840.850", " 6". The additional payment is fixed at 0.000, so
    // this fits loans without one.
    return onPaper({
               {1, " LOAN AMORTIZATION RESULTS"},
               {6, "          Loan Amount ...................... " + right13(amount)},
               {7, "          Interest Rate .................... " + std::string(rate)},
               {8, "          Payment Amount ................... " + std::string(payment)},
               {9, "          Additional Payment Amount ........      0.000"},
               {10, "          Starting Month ................... " + std::string(month)},
               {11, "          Starting Year .................... " + std::string(year)},
               {12, "          Monthly/Bi-Monthly ............... " + std::string(frequency)},
           }) +
           Eject;
}

TEST(AmortPrintout, ShortMonthlyScheduleAcrossTheYearEnd)
{
    Session s;
    // Two payments fall in 1988 and two in 1989. The year's totals start again, 5.38 being 4.17 +
    // 1.21, while the loan's run on: 17.10 + 5.38 = 22.48.
    enterLoan(s.terminal, {"1000", "12", "300", "", "11", "1988", "M", "Y", "N"});
    closeAndExit(s.terminal);
    EXPECT_EQ(s.run(), ExitNormal);
    const std::string expected =
        summaryOf("1,000.00", "12.000", "   300.000", "11", "M") +
        onPaper({
            {1, PaperTitle},
            {3, PaperHeading1},
            {4, PaperHeading2},
            {6, "   11  1988      1,000.00    300.00      0.00    10.00    290.00        710.00"},
            {7, "   12  1988        710.00    300.00      0.00     7.10    292.90        417.10"},
            {32, paperTotal(PaidYear, "600.00")},
            {33, paperTotal(InterestYear, "17.10")},
            {35, paperTotal(PaidLoan, "600.00")},
            {36, paperTotal(InterestLoan, "17.10")},
        }) +
        Eject +
        onPaper({
            {1, PaperTitle},
            {3, PaperHeading1},
            {4, PaperHeading2},
            {6, "    1  1989        417.10    300.00      0.00     4.17    295.83        121.27"},
            {7, "    2  1989        121.27    122.48      0.00     1.21    121.27          0.00"},
            {32, paperTotal(PaidYear, "422.48")},
            {33, paperTotal(InterestYear, "5.38")},
            {35, paperTotal(PaidLoan, "1,022.48")},
            {36, paperTotal(InterestLoan, "22.48")},
        }) +
        Eject;
    EXPECT_TRUE(samePrintout(s.printer.bytes(), expected));
}

TEST(AmortPrintout, ShortBiMonthlyScheduleKeepsJulyOnTheSameSheet)
{
    Session s;
    // June to August lies within one year, so one schedule sheet is enough, with July directly
    // below June at row 8. Five payments of 200.00 and a last one of 15.29 make the 1,015.29 paid.
    enterLoan(s.terminal, {"1000", "12", "200", "", "6", "1988", "B", "Y", "N"});
    closeAndExit(s.terminal);
    EXPECT_EQ(s.run(), ExitNormal);
    const std::string expected =
        summaryOf("1,000.00", "12.000", "   200.000", " 6", "B") +
        onPaper({
            {1, PaperTitle},
            {3, PaperHeading1},
            {4, PaperHeading2},
            {6, "    6  1988      1,000.00    200.00      0.00     5.00    195.00        805.00"},
            {7, "    6  1988        805.00    200.00      0.00     4.03    195.97        609.03"},
            {8, "    7  1988        609.03    200.00      0.00     3.05    196.95        412.08"},
            {9, "    7  1988        412.08    200.00      0.00     2.06    197.94        214.14"},
            {10, "    8  1988        214.14    200.00      0.00     1.07    198.93         15.21"},
            {11, "    8  1988         15.21     15.29      0.00     0.08     15.21          0.00"},
            {32, paperTotal(PaidYear, "1,015.29")},
            {33, paperTotal(InterestYear, "15.29")},
            {35, paperTotal(PaidLoan, "1,015.29")},
            {36, paperTotal(InterestLoan, "15.29")},
        }) +
        Eject;
    EXPECT_TRUE(samePrintout(s.printer.bytes(), expected));
    // On the screen July starts a page of its own.
    expectLines(closing(s), {
                                "    7  1988        609.03    200.00      0.00     3.05    196.95        412.08",
                                "    7  1988        412.08    200.00      0.00     2.06    197.94        214.14",
                                "    8  1988        214.14    200.00      0.00     1.07    198.93         15.21",
                                "    8  1988         15.21     15.29      0.00     0.08     15.21          0.00",
                            });
}

// ---- A whole loan against an independent computation -------------------------------------

// Cents as the schedule rounds them: halves away from zero, judged on the product with 100.
double cents(double x)
{
    // 0.584 gives 58.4 and becomes 0.58; 0.125 gives exactly 12.5 and becomes 0.13. The sign is
    // taken off first and put back at the end, so that negative halves move away from zero too.
    double p = std::fabs(x) * 100;
    double whole = std::floor(p);
    if (p - whole >= 0.5) whole += 1;
    double r = whole * 0.01;
    return x < 0 ? -r : r;
}

struct Payoff {
    int payments = 0;
    double last = 0;
    double paid = 0;
    double interest = 0;
};

// Works in doubles and without an additional payment. The payment must exceed the first interest,
// or the balance does not fall and the loop does not end. ratePercent is 9.5 for 9.5 %, and
// perYear is 12 for monthly payments.
Payoff amortize(double balance, double ratePercent, double payment, int perYear)
{
    Payoff o;
    while (balance > 0) {
        double interest = cents(((balance * ratePercent) / perYear) / 100);
        double pay = payment;
        double next = 0;
        // When balance plus interest is exactly the payment, the other branch runs, and it leaves
        // a balance of 0 as well.
        if (balance + interest < payment) pay = balance + interest;
        else next = cents(balance - cents(payment - interest));
        o.paid += pay;
        o.interest += interest;
        o.last = pay;
        ++o.payments;
        balance = next;
    }
    return o;
}

std::string money(double x)
{
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.2f", x);
    std::string_view text = digits;
    std::size_t integer = text.find('.');
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A comma goes before a digit when the number of whole digits still to come is a multiple
        // of three: in "1022.48" the point is at 4, so i = 1 gives "1,022.48". A minus sign would
        // count as a digit, so amounts must not be negative.
        if (i > 0 && i < integer && (integer - i) % 3 == 0) out += ',';
        out += text[i];
    }
    return out;
}

TEST(AmortSchedule, ThirtyYearTotalsMatchAnIndependentComputation)
{
    const Payoff expected = amortize(100000, 9.5, 840.85, 12);
    Session s;
    enterLoan(s.terminal, {"100000", "9.5", "840.85", "", "1", "1990", "M", "N", "N"});
    closeAndExit(s.terminal);
    EXPECT_EQ(s.run(), ExitNormal);
    const ScreenModel& end = closing(s);
    int last = 16;
    while (last >= 5 && cellsAt(end, last, 0, 80) == std::string(80, ' ')) --last;
    ASSERT_GE(last, 5);
    int month = std::stoi(cellsAt(end, last, 3, 2));
    int year = std::stoi(cellsAt(end, last, 7, 4));
    EXPECT_EQ((year - 1990) * 12 + month, expected.payments);
    EXPECT_EQ(cellsAt(end, last, 26, 9), std::string(9 - money(expected.last).size(), ' ') + money(expected.last));
    EXPECT_EQ(cellsAt(end, 21, 40, 13), right13(money(expected.paid)));
    EXPECT_EQ(cellsAt(end, 22, 40, 13), right13(money(expected.interest)));
    EXPECT_EQ(cellsAt(end, last, 65, 13), right13("0.00"));
}

// ---- Long schedules against exact decimal arithmetic --------------------------------------

// A monthly schedule worked in whole cents, each period's interest rounded half up from the
// exact fraction, as a clerk would work it on paper. Any period whose interest falls exactly
// on a half is counted: there the clerk's rounding and the machine's binary product may part.
struct ClerkLine {
    int month = 0;
    int year = 0;
    // Amounts are whole cents: old is the balance before the payment, balance the one after it,
    // and principal the difference between the two.
    long long old = 0;
    long long payment = 0;
    long long interest = 0;
    long long principal = 0;
    long long balance = 0;
};

struct ClerkYear {
    std::vector<ClerkLine> lines;
    long long paid = 0;
    long long interest = 0;
    long long paidToDate = 0;
    long long interestToDate = 0;
};

struct ClerkSchedule {
    std::vector<ClerkYear> years;  // one page per calendar year
    // Zero means that exact and binary rounding met no half on which they could differ, which lets
    // a test compare every line to the cent.
    int halves = 0;
};

// `rateThousandths` is the annual rate in thousandths of a percent: 9.5 % is 9500.
ClerkSchedule clerkSchedule(long long amount, long long rateThousandths, long long payment, int month, int year)
{
    // Twelve months, 100 for the percent and 1000 for its thousandths. 10,000,000 cents at 9500
    // make 95,000,000,000; divided by 1,200,000 that is 79,166.67, so the interest is 791.67.
    constexpr long long PerPeriod = 12LL * 100 * 1000;
    ClerkSchedule out;
    long long paidToDate = 0;
    long long interestToDate = 0;
    // The year bound works for starting months up to 12. From a higher month the year does not
    // advance and the loop ends when the loan is paid, so the payment must exceed the interest
    // there.
    while (amount > 0 && year <= 9999) {
        // Month 1 opens a page. A start at month 14 never comes back to 1, so the whole loan stays
        // on the page opened for its first line.
        if (out.years.empty() || month == 1) out.years.emplace_back();
        long long exact = amount * rateThousandths;
        // The operators run from left to right: the remainder is doubled and compared with the
        // divisor, so a remainder of 600,000 is the exact half.
        if (exact % PerPeriod * 2 == PerPeriod) ++out.halves;
        // Adding half the divisor before the whole-number division rounds a half up. Principal and
        // balance start at 0, and the balance of 0 stands if this turns out to be the last
        // payment.
        ClerkLine line{month, year, amount, payment, (exact + PerPeriod / 2) / PerPeriod, 0, 0};
        if (amount + line.interest < payment) {
            line.payment = amount + line.interest;
            line.principal = amount;
        } else {
            line.principal = payment - line.interest;
            line.balance = amount - line.principal;
        }
        ClerkYear& page = out.years.back();
        page.paid += line.payment;
        page.interest += line.interest;
        paidToDate += line.payment;
        interestToDate += line.interest;
        page.paidToDate = paidToDate;
        page.interestToDate = interestToDate;
        page.lines.push_back(line);
        amount = line.balance;
        if (++month == 13) {
            month = 1;
            ++year;
        }
    }
    return out;
}

// Whole cents as a template with commas and two decimals shows them, right-aligned.
std::string centsText(long long cents, std::size_t length)
{
    // The amount must not be negative, and its text must fit into length: 9444557 with a length of
    // 13 gives four blanks and "94,445.57".
    std::string digits = std::to_string(cents / 100);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%02lld", cents % 100);
    grouped += fraction;
    // The first interest on 9,999,999.99 at 12 % is 100,000.00, ten characters for a column of
    // eight. The unsigned difference would wrap there, so the lines of such a loan must not be
    // built with lineText.
    return std::string(length - grouped.size(), ' ') + grouped;
}

// A schedule line from the left edge, as the screen and the paper show it.
std::string lineText(const ClerkLine& l)
{
    // The "99" template shows a month past 99 as "**".
    char head[32];
    if (l.month > 99) std::snprintf(head, sizeof head, "   **  %4d ", l.year);
    else std::snprintf(head, sizeof head, "   %2d  %4d ", l.month, l.year);
    // The additional payment is fixed at 0.00, as clerkSchedule takes none. The 12 characters of
    // the head and the columns with the blanks between them make 78.
    return head + centsText(l.old, 13) + " " + centsText(l.payment, 9) + " " + centsText(0, 9) + " " +
           centsText(l.interest, 8) + " " + centsText(l.principal, 9) + " " + centsText(l.balance, 13);
}

std::vector<std::string> linesOf(const ClerkYear& y)
{
    std::vector<std::string> out;
    for (const ClerkLine& l : y.lines) out.push_back(lineText(l));
    return out;
}

void expectYearTotals(const ScreenModel& screen, const ClerkYear& y)
{
    expectTotals(screen, centsText(y.paid, 13), centsText(y.interest, 13), centsText(y.paidToDate, 13),
                 centsText(y.interestToDate, 13));
}

// The printed schedule: a sheet per year, its lines from row 6, the totals at rows 32 to 36.
std::string printedSchedule(const ClerkSchedule& schedule)
{
    std::string out;
    for (const ClerkYear& y : schedule.years) {
        std::vector<std::pair<int, std::string>> rows = {{1, PaperTitle}, {3, PaperHeading1}, {4, PaperHeading2}};
        int row = 6;
        // A calendar year of monthly payments has at most twelve lines, so they end at row 17 at
        // the latest and stay above the totals at row 32, as onPaper needs.
        for (const std::string& line : linesOf(y)) rows.emplace_back(row++, line);
        rows.emplace_back(32, paperTotal(PaidYear, centsText(y.paid, 13)));
        rows.emplace_back(33, paperTotal(InterestYear, centsText(y.interest, 13)));
        rows.emplace_back(35, paperTotal(PaidLoan, centsText(y.paidToDate, 13)));
        rows.emplace_back(36, paperTotal(InterestLoan, centsText(y.interestToDate, 13)));
        out += onPaper(rows) + Eject;
    }
    return out;
}

// 100,000 at 9.5 % paying 840.85 a month, pausing at each year end and printing: every year
// page on the screen and on paper, to the cent, from January and from April.
TEST(AmortLongSchedule, ThirtyYearsShowAndPrintEveryPageToTheCent)
{
    struct Case {
        std::string_view month;
        int start;
        std::string_view summaryMonth;
    };
    for (const Case& c : {Case{"1", 1, " 1"}, Case{"4", 4, " 4"}}) {
        SCOPED_TRACE("from month " + std::to_string(c.start));
        const ClerkSchedule expected = clerkSchedule(10000000, 9500, 84085, c.start, 1988);
        ASSERT_EQ(expected.halves, 0);
        Session s;
        enterLoan(s.terminal, {"100000", "9.5", "840.85", "", c.month, "1988", "M", "Y", "Y"});
        int decembers = 0;
        for (const ClerkYear& y : expected.years) decembers += y.lines.back().month == 12 ? 1 : 0;
        for (int i = 0; i < decembers; ++i) s.terminal.key(KeyCode::Space);
        closeAndExit(s.terminal);
        EXPECT_EQ(s.run(), ExitNormal);

        auto pause = pauses(s);
        ASSERT_EQ(pause.size(), static_cast<std::size_t>(decembers));
        for (std::size_t i = 0; i < pause.size(); ++i) {
            SCOPED_TRACE("year " + std::to_string(1988 + i));
            expectLines(*pause[i], linesOf(expected.years[i]));
            expectYearTotals(*pause[i], expected.years[i]);
        }
        const ScreenModel& end = closing(s);
        expectLines(end, linesOf(expected.years.back()));
        expectYearTotals(end, expected.years.back());
        EXPECT_TRUE(
            samePrintout(s.printer.bytes(), summaryOf("100,000.00", " 9.500", "   840.850", c.summaryMonth, "M") +
                                                printedSchedule(expected)));
    }
}

// The figures of the 1994 page as worked by hand: the lines that used to show their cents cut.
TEST(AmortLongSchedule, TheAnchorLoansSeptemberAndOctober1994)
{
    Session s;
    enterLoan(s.terminal, {"100000", "9.5", "840.85", "", "1", "1988", "M", "N", "Y"});
    // Seven Spaces pass the pauses of 1988 to 1994; Q then answers the one of 1995 and leads to
    // the menu without a closing prompt.
    for (int i = 0; i < 7; ++i) s.terminal.key(KeyCode::Space);
    exitFromMenu(s.terminal.type("Q"));
    EXPECT_EQ(s.run(), ExitNormal);
    auto pause = pauses(s);
    ASSERT_GE(pause.size(), 7u);
    // September is the ninth line, at row 5 + 8 = 13. Its interest is 94,537.99 x 9.5 / 1200 =
    // 748.42575, shown as 748.43, and 840.85 less that leaves 92.42 for the principal.
    EXPECT_EQ(cellsAt(*pause[6], 13, 0, 78),
              "    9  1994     94,537.99    840.85      0.00   748.43     92.42     94,445.57");
    EXPECT_EQ(cellsAt(*pause[6], 14, 0, 78),
              "   10  1994     94,445.57    840.85      0.00   747.69     93.16     94,352.41");
}

TEST(AmortLongSchedule, LargeLoansCloseWithTheirTotalsToTheCent)
{
    struct Case {
        std::string_view amount;
        std::string_view rate;
        std::string_view payment;
        long long amountCents;
        long long rateThousandths;
        long long paymentCents;
    };
    const Case cases[] = {
        {"1000000", "10", "8775.72", 100000000, 10000, 877572},
        {"9999999.99", "12", "102861.26", 999999999, 12000, 10286126},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.amount));
        // These loans meet interest of exactly half a cent now and then; the schedule rounds
        // such a half up, as the clerk does.
        const ClerkSchedule expected = clerkSchedule(c.amountCents, c.rateThousandths, c.paymentCents, 1, 1990);
        // Makes sure that the case does meet halves; without one it would say nothing about how
        // they are rounded.
        EXPECT_GT(expected.halves, 0);
        Session s;
        enterLoan(s.terminal, {c.amount, c.rate, c.payment, "", "1", "1990", "M", "N", "N"});
        closeAndExit(s.terminal);
        EXPECT_EQ(s.run(), ExitNormal);
        // The payment and interest columns of the larger loan are too narrow for its figures;
        // the totals are what these loans are read for.
        expectYearTotals(closing(s), expected.years.back());
    }
}

// ---- The year the schedule cannot show -----------------------------------------------------

// A loan at 0 % paid a unit a month from November 9999: the schedule stops once December 9999
// is paid, shows why at row 20, and closes as after a last payment, on the screen and on
// paper. A loan paid off by December 9999 ends as ever.
TEST(AmortSchedule, ScheduleStopsAtTheEndOfTheYear9999)
{
    struct Case {
        std::string_view amount;
        std::string balance;
        bool stopped;
    };
    const std::string Stopped = "Schedule stopped: it would run past the year 9999.";
    // After two payments of 1.00 the first loan still owes 998.00 and is stopped, while the second
    // reaches 0.00 in December and ends by itself.
    for (const Case& c : {Case{"1000", "998.00", true}, Case{"2", "0.00", false}}) {
        SCOPED_TRACE(std::string(c.amount));
        Session s;
        enterLoan(s.terminal, {c.amount, "", "1", "", "11", "9999", "M", "Y", "N"});
        closeAndExit(s.terminal);
        EXPECT_EQ(s.run(), ExitNormal);
        const std::string amount = c.amount == "2" ? "2.00" : "1,000.00";
        const std::string november = c.amount == "2" ? "1.00" : "999.00";
        const std::vector<std::string> lines = {
            "   11  9999 " + right13(amount) + "      1.00      0.00     0.00      1.00 " + right13(november),
            "   12  9999 " + right13(november) + "      1.00      0.00     0.00      1.00 " + right13(c.balance),
        };
        const ScreenModel& end = closing(s);
        expectLines(end, lines);
        expectTotals(end, "2.00", "0.00", "2.00", "0.00");
        // The reason starts at column 5 and has 50 characters, so 25 blanks fill the row. It
        // stands between the two pairs of totals, which end at row 19 and go on at row 21.
        EXPECT_EQ(cellsAt(end, 20, 0, 80), c.stopped ? "     " + Stopped + std::string(25, ' ') : std::string(80, ' '));
        EXPECT_EQ(cellsAt(end, 24, 0, 40), " " + ClosingPrompt + " [ ]");
        EXPECT_EQ(countClosing(s), 1);
        // Apart from the figures the same printout is expected in both cases: the reason for the
        // stop is not printed.
        const std::string expected = summaryOf(amount, " 0.000", "     1.000", "11", "M", "9999") +
                                     onPaper({
                                         {1, PaperTitle},
                                         {3, PaperHeading1},
                                         {4, PaperHeading2},
                                         {6, lines[0]},
                                         {7, lines[1]},
                                         {32, paperTotal(PaidYear, "2.00")},
                                         {33, paperTotal(InterestYear, "0.00")},
                                         {35, paperTotal(PaidLoan, "2.00")},
                                         {36, paperTotal(InterestLoan, "0.00")},
                                     }) +
                                     Eject;
        EXPECT_TRUE(samePrintout(s.printer.bytes(), expected)) << "the year's sheet closes the printout";
    }
}

// ---- The month count a schedule cannot pass --------------------------------------------

// A schedule from a starting month above 12 never reaches a new year: every line goes on the
// first screen page (rows past the last one drawn over the last row) and on the first sheet,
// and the closing totals, above the printer's row by then, take a sheet of their own.
std::string printedYearThatNeverEnds(const ClerkYear& y)
{
    // The lines run on past row 36, so the totals at row 32 cannot be reached by going down; the
    // form feed gives them a new sheet, without headings. This holds for a page of more than 27
    // lines, whose last row is 33 or lower.
    std::vector<std::pair<int, std::string>> rows = {{1, PaperTitle}, {3, PaperHeading1}, {4, PaperHeading2}};
    int row = 6;
    for (const ClerkLine& line : y.lines) rows.emplace_back(row++, lineText(line));
    return onPaper(rows) + Eject +
           onPaper({
               {32, paperTotal(PaidYear, centsText(y.paid, 13))},
               {33, paperTotal(InterestYear, centsText(y.interest, 13))},
               {35, paperTotal(PaidLoan, centsText(y.paidToDate, 13))},
               {36, paperTotal(InterestLoan, centsText(y.interestToDate, 13))},
           }) +
           Eject;
}

// The screen rows 5 to 23 hold the first 19 lines, the totals stand over rows 18 to 22 and
// row 20 holds either the line of its own or, from column 5, the reason for the stop.
void expectUnendingPage(const ScreenModel& screen, const ClerkYear& y, const std::string& row20)
{
    // The loop ends at row 17, the 13th line, because the totals are drawn from row 18 on, over
    // columns 5 to 52 of the lines there. The page must have at least 13 lines.
    for (int r = 5; r <= 17; ++r)
        EXPECT_EQ(cellsAt(screen, r, 0, 80), lineText(y.lines[static_cast<std::size_t>(r - 5)]) + "  ") << "row " << r;
    expectYearTotals(screen, y);
    EXPECT_EQ(cellsAt(screen, 20, 0, 80), row20);
    EXPECT_EQ(cellsAt(screen, 24, 0, 40), " " + ClosingPrompt + " [ ]");
}

// The entry refuses a starting month above 12: the range message stands on row 0 while the
// month shows in its field, then the month is asked again in its place. The keys end there,
// before anything is computed or printed.
void expectEntryRefuses(const LoanInput& in)
{
    Session s;
    toMenu(s.terminal).type("3");
    answer(s.terminal, in.amount, "9,999,999.99");
    answer(s.terminal, in.rate, "99.999");
    answer(s.terminal, in.payment, "999,999.99");
    answer(s.terminal, in.addition, "99,999.99");
    s.terminal.type(in.month).type(" ");  // the month fills its field and is left at once
    EXPECT_EQ(s.run(), ExitAfterError) << "the keys end at the month asked again";
    const auto& waits = s.terminal.waits();
    ASSERT_GE(waits.size(), 2u);
    const ScreenModel& message = waits[waits.size() - 2];
    EXPECT_EQ(cellsAt(message, 0, 34, 29), RangeMessage);
    EXPECT_EQ(cellsAt(message, 15, 15, 2), in.month);
    const ScreenModel& again = waits.back();
    EXPECT_EQ(cellsAt(again, 0, 0, 80), std::string(80, ' '));
    EXPECT_EQ(again.cursorRow, 15);
    EXPECT_EQ(again.cursorCol, 15);
    EXPECT_TRUE(s.printer.bytes().empty());
}

// The inputs of a schedule as the entry stores them (each number in the width and decimals
// of its field's text), for the schedule run alone.
struct StoredLoan {
    double amount;
    double rate;
    double payment;
    int month;
    std::string_view frequency;
};

// The schedule alone, printed and without pauses, handed a starting month that the entry no
// longer takes: the schedule's own stop guards it against any caller. Then the closing
// prompt's key.
void scheduleAlone(Session& s, const StoredLoan& in)
{
    static constexpr ModuleInfo Schedule[] = {{"AMORT1", Amort1}, {"AMORTPRT", Amortprt}};
    s.terminal.type(" ");
    s.status = runAsMain(
        s.runtime,
        [&](Runtime& rt) {
            // The settings of the program's start, as the main module makes them.
            rt.setFlag(BEEP, false);
            rt.setFieldMarks("[]");
            rt.setFlag(FIELD_MARKS, true);
            rt.setFlag(FIELD_HIGHLIGHT, false);
            rt.setColor("W");
            rt.store("w_wait", " ");
            rt.store("w_print", "Y");
            rt.store("w_pause", "N");
            rt.storeUnadjusted("m_amount", number(in.amount, 11, 2));
            rt.storeUnadjusted("m_annual_r", number(in.rate, 6, 3));
            rt.storeUnadjusted("m_payment", number(in.payment, 10, 2));
            rt.store("m_addition", number(0, 5, 3));
            rt.storeUnadjusted("m_month", number(in.month, 2, 0));
            rt.storeUnadjusted("m_year", number(1988, 4, 0));
            rt.store("m_mo_bi", Value::text(in.frequency));
            rt.store("m_paytotal", number(0, 4, 2));
            rt.store("m_inttotal", number(0, 4, 2));
            rt.store("m_paygrand", number(0, 4, 2));
            rt.store("m_intgrand", number(0, 4, 2));
            rt.store("m_interest", number(0, 5, 3));
            rt.store("m_princip", number(0, 5, 3));
            rt.store("m_new_bal", number(0, 5, 3));
            rt.callModule("Amort1");
        },
        Schedule);
}

// 1,000 at 0 % paying a cent from month 99 would take 100,000 payments. The entry refuses
// month 99; the schedule, handed it all the same, stops before the first payment past month
// 9999, says so at row 20 and closes as after a last payment, on the screen and on paper,
// monthly and bi-monthly, without pausing.
TEST(AmortSchedule, ScheduleStopsBeforeTheMonthCountPasses9999)
{
    expectEntryRefuses({"1000", "0", "0.01", "", "99", "1988", "M", "Y", "N"});
    const std::string Stopped = "Schedule stopped: the month count would pass 9999.";
    for (const auto& [frequency, perMonth] : {std::pair{"M", 1}, std::pair{"B", 2}}) {
        SCOPED_TRACE(frequency);
        // Worked in cents: every payment takes one cent off the balance and no interest.
        ClerkYear expected;
        long long balance = 100000;
        for (int month = 99; month <= 9999; ++month) {
            for (int i = 0; i < perMonth; ++i, --balance)
                expected.lines.push_back(ClerkLine{month, 1988, balance, 1, 0, 1, balance - 1});
        }
        expected.paid = expected.paidToDate = static_cast<long long>(expected.lines.size());
        Session s;
        scheduleAlone(s, {1000, 0, 0.01, 99, frequency});
        EXPECT_EQ(s.status, ExitNormal);
        const ScreenModel& end = closing(s);
        const std::string row20 = lineText(expected.lines[15]) + "  ";
        expectUnendingPage(end, expected, row20.substr(0, 5) + Stopped + row20.substr(5 + Stopped.size()));
        EXPECT_EQ(countClosing(s), 1);
        const std::string& printed = s.printer.bytes();
        EXPECT_LT(printed.size(), 3'000'000u);
        EXPECT_TRUE(samePrintout(printed, printedYearThatNeverEnds(expected)));
    }
}

// A thirty-year loan from month 14: the entry refuses the month; the schedule, handed it all
// the same, is paid off long before month 9999 and ends as ever: all its lines on one sheet,
// the closing totals on the next.
TEST(AmortSchedule, ScheduleFromMonth14EndsAsEver)
{
    expectEntryRefuses({"100000", "9.5", "840.85", "", "14", "1988", "M", "Y", "N"});
    const ClerkSchedule expected = clerkSchedule(10000000, 9500, 84085, 14, 1988);
    ASSERT_EQ(expected.halves, 0);
    ASSERT_EQ(expected.years.size(), 1u);
    Session s;
    scheduleAlone(s, {100000, 9.5, 840.85, 14, "M"});
    EXPECT_EQ(s.status, ExitNormal);
    const ClerkYear& y = expected.years[0];
    expectUnendingPage(closing(s), y, lineText(y.lines[15]) + "  ");
    EXPECT_TRUE(samePrintout(s.printer.bytes(), printedYearThatNeverEnds(y)));
}

}  // namespace
}  // namespace kestora::test
