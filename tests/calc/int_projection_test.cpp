// Menu choice 1, the savings projection: the month loop and its counting, the year pages on
// the screen and on paper, the year-end pause, the deposit increase and the closing totals,
// in whole runs through the menu. Expected balances come from a computation of the test's
// own in plain double arithmetic that follows the projection's counting rules.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/printer_page.h"
#include "tests/support/session.h"

namespace kestora::test {
namespace {

// Rounding to cents as the program's ROUND does it: a half away from zero, judged on the
// binary product with 100, and the cents turned back by a multiplication with 0.01.
double cents(double x)
{
    double whole = 0;
    double fraction = std::modf(std::fabs(x) * 100.0, &whole);
    if (fraction >= 0.5) whole += 1.0;
    double result = whole * 0.01;
    return std::signbit(x) ? -result : result;
}

struct YearPage {
    int year = 0;
    std::array<double, 12> months{};  // 0: no balance recorded
};

struct Projection {
    double amount = 0;
    double deposit = 0;
    double increase = 0;
    double rate = 0;
    int years = 0;
    int month = 0;
    int year = 0;

    // Every page shown, in order, and the totals.
    std::vector<YearPage> pages{};
    double initial = 0;
    double depositTotal = 0;

    // One count per month and one for every change of year; the change of year computes
    // nothing and carries December's balance over as January's.
    Projection& run()
    {
        YearPage page;
        auto record = [&] {
            if (month >= 1 && month <= 12) page.months[static_cast<std::size_t>(month - 1)] = amount;
        };
        auto show = [&] {
            page.year = year;
            pages.push_back(page);
            page = YearPage{};
        };
        const double factor = (rate / 12.0) / 100.0;
        initial = amount;
        record();
        if (month == 12) {
            show();
            month = 0;
            ++year;
        }
        for (int count = 0; count < years * 12; ++count) {
            ++month;
            if (month < 13) {
                double earned = cents(amount * factor);
                amount = cents((amount + deposit) + earned);
                depositTotal = cents(depositTotal + deposit);
                record();
            } else {
                show();
                if (increase != 0) deposit = cents(deposit * ((increase / 100.0) + 1.0));
                month = 1;
                ++year;
                record();
            }
        }
        if (month < 13) show();
        return *this;
    }
};

// An amount as a template of `length` characters with commas and two decimals shows it.
std::string amountText(double x, int length)
{
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.2f", std::fabs(x));
    std::string s(digits);
    std::string whole = s.substr(0, s.size() - 3);
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
        grouped += whole[i];
    }
    std::string text = (x < 0 ? "-" : "") + grouped + s.substr(s.size() - 3);
    return std::string(static_cast<std::size_t>(length) - text.size(), ' ') + text;
}

std::string yearText(int year)
{
    char text[16];
    std::snprintf(text, sizeof text, "%4d", year);
    return text;
}

struct Line {
    int row;
    int labelColumn;
    const char* screenLabel;
    const char* printedLabel;
    int valueColumn;
};
constexpr std::array<Line, 12> Months = {{
    {6, 1, "January ..... ", "January ..... ", 15},
    {8, 1, "February .... ", "February .... ", 15},
    {10, 1, "March ....... ", "March ....... ", 15},
    {12, 1, "April ....... ", "April ....... ", 15},
    {14, 1, "May ......... ", "May ......... ", 15},
    {16, 1, "June ........ ", "June ....... ", 15},
    {6, 40, "July ........ ", "July ........ ", 55},
    {8, 40, "August ...... ", "August ...... ", 55},
    {10, 40, "September ... ", "September ... ", 55},
    {12, 40, "October ..... ", "October ..... ", 55},
    {14, 40, "November .... ", "November ... ", 55},
    {16, 40, "December .... ", "December ... ", 55},
}};

// The screen shows `page`: its heading, and a line for every month with a balance and none
// for the others.
void expectPage(const ScreenModel& screen, const YearPage& page)
{
    EXPECT_EQ(cellsAt(screen, 2, 20, 35), "MONTHLY ACCOUNT BALANCES FOR - " + yearText(page.year));
    EXPECT_TRUE(attributesAre(screen, 2, 20, 31, 9));
    for (std::size_t m = 0; m < Months.size(); ++m) {
        const Line& line = Months[m];
        const int length = line.valueColumn + 14 - line.labelColumn;
        std::string label = line.screenLabel;
        std::string expected = page.months[m] == 0
                                   ? std::string(static_cast<std::size_t>(length), ' ')
                                   : label + std::string(line.valueColumn - line.labelColumn - label.size(), ' ') +
                                         amountText(page.months[m], 14);
        EXPECT_EQ(cellsAt(screen, line.row, line.labelColumn, length), expected) << page.year << " month " << m + 1;
    }
}

// The closing totals on the screen.
void expectTotals(const ScreenModel& screen, double initial, double deposits, double ending)
{
    EXPECT_EQ(cellsAt(screen, 19, 1, 33), "Initial Deposit ." + amountText(initial, 16));
    EXPECT_EQ(cellsAt(screen, 20, 1, 33), "Deposit Total ..." + amountText(deposits, 16));
    EXPECT_EQ(cellsAt(screen, 21, 18, 16), "================");
    EXPECT_EQ(cellsAt(screen, 22, 1, 79), "Total Deposit ..." + amountText(initial + deposits, 16) + "   " +
                                              "Ending Account Balance .. " + amountText(ending, 17));
}

// A printed page as the print head writes it: rows reached by CR LF pairs, columns by
// blanks, or by backspaces when the column lies left of the head; each page ends in CR FF.
class Paper {
public:
    Paper& at(int row, int col, const std::string& text)
    {
        for (; row_ < row; ++row_) bytes_ += "\r\n", col_ = 0;
        bytes_ += col >= col_ ? std::string(static_cast<std::size_t>(col - col_), ' ')
                              : std::string(static_cast<std::size_t>(col_ - col), '\b');
        bytes_ += text;
        col_ = col + static_cast<int>(text.size());
        return *this;
    }
    Paper& eject()
    {
        bytes_ += "\r\f";
        row_ = col_ = 0;
        return *this;
    }
    // The page of monthly balances, its lines in row order; the year in its own width.
    Paper& yearPage(const YearPage& page, const std::string& shownYear)
    {
        at(2, 1, "MONTHLY ACCOUNT BALANCES FOR - ").at(2, 32, shownYear);
        for (std::size_t m : {0, 6, 1, 7, 2, 8, 3, 9, 4, 10, 5, 11}) {
            const Line& line = Months[m];
            if (page.months[m] == 0) continue;
            at(line.row, line.labelColumn, line.printedLabel)
                .at(line.row, line.valueColumn, amountText(page.months[m], 14));
        }
        return eject();
    }
    Paper& totals(double initial, double deposits, double ending)
    {
        at(2, 1, "Initial Deposit . ").at(2, 18, amountText(initial, 16));
        at(3, 1, "Deposit Total ... ").at(3, 18, amountText(deposits, 16));
        at(4, 18, "================");
        at(5, 1, "Total Deposit ... ").at(5, 18, amountText(initial + deposits, 16));
        at(5, 37, "Ending Account Balance .. ").at(5, 63, amountText(ending, 17));
        return eject();
    }
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
    int row_ = 0;
    int col_ = 0;
};

// The printed sheets of a run, each with its closing form feed.
std::vector<std::string> sheets(const std::string& bytes)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t ff = bytes.find('\f'); ff != std::string::npos; ff = bytes.find('\f', start)) {
        out.push_back(bytes.substr(start, ff + 1 - start));
        start = ff + 1;
    }
    return out;
}

// The keys of a run: "1" at the menu, the entry keys ("\r" is Enter), the print and pause
// answers, `pauses` (one key per year-end pause), then the closing prompt, Enter at the menu
// and a key at the farewell.
struct ProjectionRun {
    Session s;
    std::vector<ScreenModel> pausePages;
    ScreenModel closing;

    ProjectionRun(std::string_view entry, std::string_view answers, std::string_view pauses = "")
    {
        toMenu(s.terminal).type("1").type(entry).type(answers).type(pauses).type(" \r ");
        s.run();
        for (const ScreenModel& w : s.terminal.waits()) {
            if (cellsAt(w, 24, 1, 44) == "Press any key to continue or [Q] to quit .. ") pausePages.push_back(w);
            if (cellsAt(w, 24, 1, 35) == "Press any key to return to menu .. ") closing = w;
        }
    }
};

TEST(SavingsProjection, OneYearFromJanuaryMakesElevenDeposits)
{
    // clang-format off
    ProjectionRun r("1000\r" "100\r" "\r" "6\r" "1\r" "1\r" "2000", "NY", " ");
    // clang-format on
    ASSERT_EQ(r.s.status, ExitNormal);
    Projection p{.amount = 1000, .deposit = 100, .rate = 6, .years = 1, .month = 1, .year = 2000};
    p.run();
    ASSERT_EQ(p.pages.size(), 2u);
    ASSERT_EQ(r.pausePages.size(), 1u);
    expectPage(r.pausePages[0], p.pages[0]);
    EXPECT_EQ(cellsAt(r.pausePages[0], 6, 1, 28), "January .....       1,000.00") << "the initial amount, untouched";
    EXPECT_EQ(cellsAt(r.pausePages[0], 8, 1, 28), "February ....       1,105.00") << "5.00 interest, then the deposit";
    EXPECT_EQ(cellsAt(r.pausePages[0], 24, 0, 48), " Press any key to continue or [Q] to quit .. [ ]");

    expectPage(r.closing, p.pages[1]);
    EXPECT_EQ(cellsAt(r.closing, 6, 15, 14), amountText(p.pages[0].months[11], 14)) << "December's balance";
    EXPECT_EQ(p.depositTotal, 1100);
    expectTotals(r.closing, 1000, 1100, p.amount);
    EXPECT_TRUE(matchesGolden(r.closing, "tests/calc/golden/int_one_year_totals.screen"));
    EXPECT_TRUE(attributesAre(r.closing, 19, 1, 17, 1));
    EXPECT_TRUE(attributesAre(r.closing, 19, 18, 16, 7));
    EXPECT_TRUE(attributesAre(r.closing, 22, 37, 26, 1));
    EXPECT_TRUE(attributesAre(r.closing, 22, 63, 17, 7));
}

TEST(SavingsProjection, AStartInMayShowsMayToDecember)
{
    // clang-format off
    ProjectionRun r("1000\r" "100\r" "\r" "6\r" "1\r" "5\r" "2000", "YY", " ");
    // clang-format on
    ASSERT_EQ(r.s.status, ExitNormal);
    Projection p{.amount = 1000, .deposit = 100, .rate = 6, .years = 1, .month = 5, .year = 2000};
    p.run();
    ASSERT_EQ(r.pausePages.size(), 1u);
    expectPage(r.pausePages[0], p.pages[0]);
    for (int row : {6, 8, 10, 12}) EXPECT_EQ(cellsAt(r.pausePages[0], row, 0, 40), std::string(40, ' ')) << row;
    EXPECT_EQ(cellsAt(r.pausePages[0], 14, 1, 28), "May .........       1,000.00");

    std::vector<std::string> printed = sheets(r.s.printer.bytes());
    ASSERT_EQ(printed.size(), 4u) << "summary, 2000, 2001 and the totals";
    EXPECT_TRUE(samePrintout(printed[1], Paper().yearPage(p.pages[0], "2000").bytes()));
    EXPECT_EQ(printed[1].find("January"), std::string::npos);
    EXPECT_TRUE(samePrintout(printed[2], Paper().yearPage(p.pages[1], "      2001").bytes()));
    // Twelve counts: June to December, the year change, then February to May of 2001.
    EXPECT_EQ(p.depositTotal, 1100);
    expectPage(r.closing, p.pages[1]);
    expectTotals(r.closing, 1000, 1100, p.amount);
}

TEST(SavingsProjection, ADecemberStartShowsDecemberAloneFirst)
{
    // clang-format off
    ProjectionRun r("1000\r" "100\r" "5\r" "6\r" "1\r" "12" "2000", "YY");
    // clang-format on
    ASSERT_EQ(r.s.status, ExitNormal);
    Projection p{.amount = 1000, .deposit = 100, .increase = 5, .rate = 6, .years = 1, .month = 12, .year = 2000};
    p.run();
    EXPECT_TRUE(r.pausePages.empty()) << "neither the December page nor the last page pauses";
    ASSERT_EQ(p.pages.size(), 2u);
    std::vector<std::string> printed = sheets(r.s.printer.bytes());
    ASSERT_EQ(printed.size(), 4u);
    EXPECT_TRUE(samePrintout(printed[1], Paper()
                                             .at(2, 1, "MONTHLY ACCOUNT BALANCES FOR - ")
                                             .at(2, 32, "2000")
                                             .at(16, 40, "December ... ")
                                             .at(16, 55, "      1,000.00")
                                             .eject()
                                             .bytes()));
    EXPECT_TRUE(samePrintout(printed[2], Paper().yearPage(p.pages[1], "      2001").bytes()));
    EXPECT_EQ(p.depositTotal, 1200) << "twelve deposits, and the December page raises nothing";
    expectPage(r.closing, p.pages[1]);
    for (std::size_t m = 0; m < 12; ++m) EXPECT_NE(p.pages[1].months[m], 0) << m;
    expectTotals(r.closing, 1000, 1200, p.amount);
}

int rangeMessages(const Session& s)
{
    int n = 0;
    for (const ScreenModel& w : s.terminal.waits())
        n += cellsAt(w, 0, 34, 29) == "Range is 1 To 12 (Hit Space) " ? 1 : 0;
    return n;
}

TEST(SavingsProjection, StartingMonthsOutsideTheYearAreRefused)
{
    // Month 0 left as it is (refused once the entry is done) and month 13 typed (refused as
    // its field is left) each bring the range message; the space bar ends it and 1 is typed
    // in the month's place, which gives the projection from January.
    // clang-format off
    for (const char* entry : {"1000\r" "100\r" "10\r" "6\r" "1\r" "\r" "2000" " 1\r",
                              "1000\r" "100\r" "10\r" "6\r" "1\r" "13" " 1\r" "2000"}) {
        // clang-format on
        ProjectionRun r(entry, "NY", " ");
        ASSERT_EQ(r.s.status, ExitNormal) << entry;
        EXPECT_EQ(rangeMessages(r.s), 1) << entry;
        Projection p{.amount = 1000, .deposit = 100, .increase = 10, .rate = 6, .years = 1, .month = 1, .year = 2000};
        p.run();
        ASSERT_EQ(r.pausePages.size(), 1u) << entry;
        expectPage(r.pausePages[0], p.pages[0]);
        EXPECT_EQ(p.depositTotal, 1100) << "eleven deposits";
        expectPage(r.closing, p.pages.back());
        expectTotals(r.closing, 1000, 1100, p.amount);
    }
}

TEST(SavingsProjection, ZeroYearsShowTheStartingMonthAndNoDeposits)
{
    struct Case {
        const char* entry;
        const char* shownYear;
        int row;
        int column;
        const char* line;  // nullptr: heading only
    };
    // clang-format off
    for (Case c : {Case{"1000\r" "100\r" "\r" "6\r" "\r" "3\r" "2000", "2000", 10, 1, "March .......       1,000.00"},
                   Case{"1000\r" "100\r" "\r" "6\r" "\r" "12" "2000", "2001", 16, 40, nullptr}}) {
        // clang-format on
        ProjectionRun r(c.entry, "NN");
        ASSERT_EQ(r.s.status, ExitNormal) << c.entry;
        EXPECT_EQ(cellsAt(r.closing, 2, 20, 35), std::string("MONTHLY ACCOUNT BALANCES FOR - ") + c.shownYear);
        if (c.line != nullptr) EXPECT_EQ(cellsAt(r.closing, c.row, c.column, 28), c.line);
        else
            for (int row = 3; row < 19; ++row) EXPECT_EQ(cellsAt(r.closing, row, 0, 80), std::string(80, ' ')) << row;
        expectTotals(r.closing, 1000, 0, 1000);
    }
}

TEST(SavingsProjection, ZeroYearsFromMonth13AreRefusedAtTheMonth)
{
    // Month 13 brings the range message; 3 typed in its place shows March as any zero-year
    // projection from March does.
    // clang-format off
    ProjectionRun r("1000\r" "100\r" "\r" "6\r" "\r" "13" " 3\r" "2000", "NN");
    // clang-format on
    ASSERT_EQ(r.s.status, ExitNormal);
    EXPECT_EQ(rangeMessages(r.s), 1);
    EXPECT_EQ(cellsAt(r.closing, 2, 20, 35), "MONTHLY ACCOUNT BALANCES FOR - 2000");
    EXPECT_EQ(cellsAt(r.closing, 10, 1, 28), "March .......       1,000.00");
    expectTotals(r.closing, 1000, 0, 1000);
}

TEST(SavingsProjection, TheIncreaseTakesEffectInFebruary)
{
    // Without interest every balance is the sum of the deposits made.
    // clang-format off
    ProjectionRun r("1000\r" "100\r" "10\r" "\r" "2\r" "1\r" "2000", "NY", "  ");
    // clang-format on
    ASSERT_EQ(r.s.status, ExitNormal);
    ASSERT_EQ(r.pausePages.size(), 2u);
    const ScreenModel& second = r.pausePages[1];
    EXPECT_EQ(cellsAt(second, 2, 51, 4), "2001");
    EXPECT_EQ(cellsAt(r.pausePages[0], 16, 40, 29), "December ....        2,100.00");
    EXPECT_EQ(cellsAt(second, 6, 1, 28), "January .....       2,100.00") << "December's balance, no deposit";
    EXPECT_EQ(cellsAt(second, 8, 1, 28), "February ....       2,210.00") << "the raised deposit";
    EXPECT_EQ(cellsAt(second, 16, 40, 29), "December ....        3,310.00");
    EXPECT_EQ(cellsAt(r.closing, 6, 1, 28), "January .....       3,310.00");
    expectTotals(r.closing, 1000, 2310, 3310);
}

TEST(SavingsProjection, QAtAPauseReturnsToTheMenuWithoutTotals)
{
    Session s;
    // clang-format off
    toMenu(s.terminal).type("1").type("1000\r" "100\r" "\r" "6\r" "3\r" "1\r" "2000" "YY" "q").type("\r ");
    // clang-format on
    s.run();
    EXPECT_EQ(s.status, ExitNormal);
    const auto& waits = s.terminal.waits();
    ASSERT_GE(waits.size(), 3u);
    const ScreenModel& afterQuit = waits[waits.size() - 2];
    EXPECT_EQ(cellsAt(afterQuit, 8, 25, 7), "0. EXIT") << "straight back at the menu";
    EXPECT_EQ(cellsAt(waits[waits.size() - 3], 24, 45, 3), "[ ]") << "the pause was the last wait before it";
    std::vector<std::string> printed = sheets(s.printer.bytes());
    EXPECT_EQ(printed.size(), 2u) << "the summary and the first year only";
    EXPECT_EQ(s.printer.bytes().find("Initial Deposit"), std::string::npos);
}

TEST(SavingsProjection, NegativeBalancesShowOnlyZeroIsLeftOut)
{
    // clang-format off
    ProjectionRun r("900\r" "-300\r" "\r" "\r" "1\r" "1\r" "2000", "NY", " ");
    // clang-format on
    ASSERT_EQ(r.s.status, ExitNormal);
    ASSERT_EQ(r.pausePages.size(), 1u);
    const ScreenModel& page = r.pausePages[0];
    EXPECT_EQ(cellsAt(page, 10, 1, 28), "March .......         300.00");
    EXPECT_EQ(cellsAt(page, 12, 1, 28), std::string(28, ' ')) << "April's balance is 0";
    EXPECT_EQ(cellsAt(page, 14, 1, 28), "May .........        -300.00");
    EXPECT_EQ(cellsAt(page, 16, 40, 29), "December ....       -2,400.00");
    expectTotals(r.closing, 900, -3300, -2400);
}

TEST(SavingsProjection, PrintedYearKeepsItsOwnWidth)
{
    // Typed through "9999" the year has four digits on the first page; the year change's
    // store gives it width 10. A year left at 0 has width 10 from the start.
    struct Case {
        const char* entry;
        const char* firstYear;
        const char* secondYear;
    };
    // clang-format off
    for (Case c : {Case{"1000\r" "\r" "\r" "\r" "1\r" "1\r" "1999", "1999", "      2000"},
                   Case{"1000\r" "\r" "\r" "\r" "1\r" "1\r" "\r", "         0", "         1"}}) {
        // clang-format on
        ProjectionRun r(c.entry, "YN");
        ASSERT_EQ(r.s.status, ExitNormal);
        std::vector<std::string> printed = sheets(r.s.printer.bytes());
        ASSERT_EQ(printed.size(), 4u);
        EXPECT_EQ(printed[1].substr(0, 4 + 32 + std::string(c.firstYear).size()),
                  std::string("\r\n\r\n MONTHLY ACCOUNT BALANCES FOR - ") + c.firstYear);
        EXPECT_EQ(printed[2].substr(0, 4 + 32 + std::string(c.secondYear).size()),
                  std::string("\r\n\r\n MONTHLY ACCOUNT BALANCES FOR - ") + c.secondYear);
    }
}

TEST(SavingsProjection, TwoYearPrintoutByteForByte)
{
    // clang-format off
    ProjectionRun r("1000\r" "100\r" "10\r" "6\r" "2\r" "1\r" "2000", "YN");
    // clang-format on
    ASSERT_EQ(r.s.status, ExitNormal);
    Projection p{.amount = 1000, .deposit = 100, .increase = 10, .rate = 6, .years = 2, .month = 1, .year = 2000};
    p.run();
    ASSERT_EQ(p.pages.size(), 3u);
    Paper expected;
    expected.at(1, 1, "INTEREST EARNED CALCULATION RESULTS")
        .at(6, 10, "Initial Starting Amount .......... ")
        .at(6, 45, "    1,000.00")
        .at(7, 10, "Monthly Deposits ................. ")
        .at(7, 45, "   100.00")
        .at(8, 10, "Annual Increase of Deposits ...... ")
        .at(8, 45, "10.000")
        .at(9, 10, "Interest Rate .................... ")
        .at(9, 45, " 6.000")
        .at(10, 10, "Number of Years .................. ")
        .at(10, 45, " 2")
        .at(11, 10, "Starting Month ................... ")
        .at(11, 45, " 1")
        .at(12, 10, "Starting Year .................... ")
        .at(12, 45, "2000")
        .eject();
    expected.yearPage(p.pages[0], "2000").yearPage(p.pages[1], "      2001").yearPage(p.pages[2], "      2002");
    expected.totals(1000, p.depositTotal, p.amount);
    EXPECT_TRUE(samePrintout(r.s.printer.bytes(), expected.bytes()));
    EXPECT_EQ(p.depositTotal, 2310);
}

TEST(SavingsProjection, FortyYearsMatchAnIndependentComputation)
{
    // clang-format off
    ProjectionRun r("5000\r" "200\r" "3\r" "7.5\r" "40" "1\r" "1990", "NN");
    // clang-format on
    ASSERT_EQ(r.s.status, ExitNormal);
    Projection p{.amount = 5000, .deposit = 200, .increase = 3, .rate = 7.5, .years = 40, .month = 1, .year = 1990};
    p.run();
    ASSERT_EQ(p.pages.size(), 41u);
    expectPage(r.closing, p.pages.back());
    EXPECT_EQ(cellsAt(r.closing, 2, 51, 4), "2030");
    expectTotals(r.closing, 5000, p.depositTotal, p.amount);
}

// ---- Long projections against exact decimal arithmetic ------------------------------------

// The projection worked in whole cents, each month's interest and each raised deposit
// rounded half up from the exact fraction, with the projection's counting of months. Any
// rounding that falls exactly on a half is counted: there the clerk's decimal rounding and
// the machine's binary product may part.
struct ClerkProjection {
    long long amount = 0;    // cents
    long long deposit = 0;   // cents
    long long increase = 0;  // percent of the deposit, in `scale` units
    long long rate = 0;      // annual percent, in `scale` units
    long long scale = 1;     // 10 for rates such as 7.5
    int years = 0;
    int month = 0;
    int year = 0;

    std::vector<YearPage> pages{};
    long long depositTotal = 0;
    int halves = 0;

    long long roundedShare(long long value, long long numerator, long long denominator)
    {
        long long exact = value * numerator;
        if (exact % denominator * 2 == denominator) ++halves;
        return (exact + denominator / 2) / denominator;
    }

    ClerkProjection& run()
    {
        YearPage page;
        auto record = [&] {
            if (month >= 1 && month <= 12)
                page.months[static_cast<std::size_t>(month - 1)] = static_cast<double>(amount) / 100;
        };
        auto show = [&] {
            page.year = year;
            pages.push_back(page);
            page = YearPage{};
        };
        record();
        if (month == 12) {
            show();
            month = 0;
            ++year;
        }
        for (int count = 0; count < years * 12; ++count) {
            if (++month < 13) {
                amount += deposit + roundedShare(amount, rate, 1200 * scale);
                depositTotal += deposit;
                record();
            } else {
                show();
                deposit = roundedShare(deposit, 100 * scale + increase, 100 * scale);
                month = 1;
                ++year;
                record();
            }
        }
        if (month < 13) show();
        return *this;
    }
};

// The printed year pages and the totals page, after the summary sheet.
std::string printedPages(const ClerkProjection& p, double initial)
{
    Paper paper;
    for (std::size_t i = 0; i < p.pages.size(); ++i) {
        std::string year = std::to_string(p.pages[i].year);
        paper.yearPage(p.pages[i], i == 0 ? year : std::string(10 - year.size(), ' ') + year);
    }
    paper.totals(initial, static_cast<double>(p.depositTotal) / 100, static_cast<double>(p.amount) / 100);
    return paper.bytes();
}

std::string afterSummary(const std::string& bytes) { return bytes.substr(bytes.find('\f') + 1); }

// 10,000 with 200 a month at 6 % for 8 years from January 2000, printing and pausing: every
// page on the screen and on paper.
TEST(SavingsLongProjection, EightYearsShowAndPrintEveryPage)
{
    ClerkProjection p{.amount = 1000000, .deposit = 20000, .rate = 6, .years = 8, .month = 1, .year = 2000};
    p.run();
    ASSERT_EQ(p.halves, 0);
    ASSERT_EQ(p.pages.size(), 9u);
    // clang-format off
    ProjectionRun r("10000\r" "200\r" "\r" "6\r" "8\r" "1\r" "2000", "YY", "        ");
    // clang-format on
    ASSERT_EQ(r.s.status, ExitNormal);
    ASSERT_EQ(r.pausePages.size(), 8u);
    for (std::size_t i = 0; i < r.pausePages.size(); ++i) expectPage(r.pausePages[i], p.pages[i]);
    // The 2007 page as worked by hand.
    EXPECT_EQ(cellsAt(r.pausePages[7], 14, 1, 28), "May .........      34,889.53");
    EXPECT_EQ(cellsAt(r.pausePages[7], 16, 1, 28), "June ........      35,263.98");
    EXPECT_EQ(cellsAt(r.pausePages[7], 6, 40, 29), "July ........       35,640.30");
    expectPage(r.closing, p.pages.back());
    expectTotals(r.closing, 10000, static_cast<double>(p.depositTotal) / 100, static_cast<double>(p.amount) / 100);
    EXPECT_TRUE(samePrintout(afterSummary(r.s.printer.bytes()), printedPages(p, 10000)));
}

// Forty years with a yearly deposit increase, printed: every page to the cent.
TEST(SavingsLongProjection, FortyYearPrintoutMatchesEveryPage)
{
    ClerkProjection p{.amount = 500000,
                      .deposit = 20000,
                      .increase = 30,
                      .rate = 75,
                      .scale = 10,
                      .years = 40,
                      .month = 1,
                      .year = 1990};
    p.run();
    ASSERT_EQ(p.pages.size(), 41u);
    // clang-format off
    ProjectionRun r("5000\r" "200\r" "3\r" "7.5\r" "40" "1\r" "1990", "YN");
    // clang-format on
    ASSERT_EQ(r.s.status, ExitNormal);
    // Raised deposits land on exact halves now and then; the projection rounds them up, as
    // the clerk does.
    EXPECT_GT(p.halves, 0);
    EXPECT_TRUE(samePrintout(afterSummary(r.s.printer.bytes()), printedPages(p, 5000)));
    expectTotals(r.closing, 5000, static_cast<double>(p.depositTotal) / 100, static_cast<double>(p.amount) / 100);
}

}  // namespace
}  // namespace kestora::test
