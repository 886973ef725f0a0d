// The loan payment calculator, menu choice 2, run through the menu as a person would.
#include <gtest/gtest.h>

#include "tests/support/printer_page.h"
#include "tests/support/session.h"

namespace kestora::test {
namespace {

struct LoanInput {
    const char* amount;
    const char* rate;
    const char* payments;  // a full "999" field leaves by itself
    const char* years;     // a full "99" field leaves by itself
    const char* frequency;
};

// Types one loan into the entry screen: Enter leaves a field that is not full (a field whose
// digit positions are all typed is left at once).
void typeLoan(VirtualTerminal& t, const LoanInput& in)
{
    toMenu(t).type("2");
    for (const char* field : {in.amount, in.rate, in.payments, in.years}) {
        t.type(field);
        std::size_t full = field == in.amount ? 7 : field == in.payments ? 3 : field == in.years ? 2 : 99;
        if (std::strlen(field) < full) t.key(KeyCode::Enter);
    }
    t.type(in.frequency);
}

// The screen after the entry screen's editing and the frequency loop: the one that asks
// whether to print.
const ScreenModel& printQuestion(const Session& s) { return s.terminal.waits()[s.terminal.waits().size() - 3]; }

std::string runLoan(const LoanInput& in, std::string_view answer = "N")
{
    Session s;
    typeLoan(s.terminal, in);
    s.terminal.type(answer).keys({KeyCode::Enter, KeyCode::Space});
    s.run();
    EXPECT_EQ(s.status, ExitNormal);
    return cellsAt(printQuestion(s), 21, 27, 9);
}

TEST(Loan, PaymentsFromAmountRateAndTerm)
{
    struct Row {
        LoanInput in;
        const char* payment;
    };
    // clang-format off
    for (Row row : {
             Row{{"100000", "9.5", "360", "", "M"}, "   840.85"},
             Row{{"100000", "9.5", "", "30", "M"}, "   840.85"},
             Row{{"100000", "9.5", "360", "30", "m"}, "   840.85"},
             Row{{"100000", "9.5", "120", "30", "M"}, "   840.85"},  // the years win
             Row{{"100000", "9.5", "360", "", "B"}, "   420.28"},  // rate / 24, payments doubled
             Row{{"100000", "9.5", "", "30", "b"}, "   420.28"},
             Row{{"25000", "7.25", "48", "", "M"}, "   601.56"},
             Row{{"12000", "0", "12", "", "M"}, " 1,000.00"},   // interest-free: equal parts
             Row{{"12000", "", "", "1", "M"}, " 1,000.00"},
             Row{{"12000", "", "", "1", "B"}, "   500.00"},
             Row{{"12000", "8", "", "", "M"}, "     0.00"},  // no payments, no years
             Row{{"", "8", "12", "", "M"}, "     0.00"},
             Row{{"9999999", "12", "1", "", "M"}, " 10099999"},  // too wide: no commas, fewer decimals
         }) {
        // clang-format on
        EXPECT_EQ(runLoan(row.in), row.payment) << row.in.amount << " at " << row.in.rate << " for " << row.in.payments
                                                << "/" << row.in.years << row.in.frequency;
    }
}

TEST(Loan, EntryScreenAndResultLine)
{
    Session s;
    typeLoan(s.terminal, {"100000", "9.5", "360", "", "M"});
    s.terminal.type("N").keys({KeyCode::Enter, KeyCode::Space});
    s.run();
    const auto& waits = s.terminal.waits();
    EXPECT_TRUE(matchesGolden(waits[3], "tests/calc/golden/loan_entry.screen"));
    EXPECT_TRUE(matchesGolden(printQuestion(s), "tests/calc/golden/loan_result.screen"));
    EXPECT_TRUE(s.printer.bytes().empty()) << "N prints nothing";
}

TEST(Loan, FrequencyAndPrintAnswersAreAskedAgainUntilAcceptable)
{
    Session s;
    typeLoan(s.terminal, {"100000", "9.5", "360", "", "x"});
    s.terminal.keys({KeyCode::Space, KeyCode::Enter}).type("7m");
    s.terminal.type("q").keys({KeyCode::Enter}).type("n").keys({KeyCode::Enter, KeyCode::Space});
    s.run();
    EXPECT_EQ(s.status, ExitNormal);
    const auto& waits = s.terminal.waits();
    // After the entry screen's editing ended on "X", the frequency field is asked again at
    // row 15, column 22, as often as needed.
    int reopened = 0;
    for (const ScreenModel& w : waits) {
        if (w.cursorRow == 15 && w.cursorCol == 23) ++reopened;
    }
    EXPECT_GE(reopened, 4);
    EXPECT_EQ(cellsAt(printQuestion(s), 21, 27, 9), "   840.85");
    int asked = 0;
    for (const ScreenModel& w : waits) {
        if (w.cursorRow == 24 && w.cursorCol == 56) ++asked;
    }
    EXPECT_EQ(asked, 3) << "the question, then Q, then Q left unchanged by Enter";
    EXPECT_TRUE(s.printer.bytes().empty());
}

std::string reportLine(int blanksBefore, std::string_view text)
{
    return "\r\n" + std::string(static_cast<std::size_t>(blanksBefore), ' ') + std::string(text);
}

TEST(Loan, PrintedReportShowsTheInputsAsTyped)
{
    struct Row {
        LoanInput in;
        std::string expected;
    };
    const std::string title = "\r\n LOAN PAYMENT CALCULATION RESULTS";
    const std::string skipTo6 = "\r\n\r\n\r\n\r\n\r\n" + std::string(10, ' ');
    for (const Row& row : {
             Row{{"100000", "9.5", "360", "", "M"},
                 title + skipTo6 + "Loan Amount ............   100,000.00" +
                     reportLine(10, "Interest Rate ..........  9.500") +
                     reportLine(10, "Number of Payments ..... 360") + reportLine(10, "Monthly/Bi-Monthly ..... M") +
                     "\r\n\r\n\r\n\r\n     The payments will be:    840.85\r\f"},
             Row{{"100000", "9.5", "", "30", "B"},
                 title + skipTo6 + "Loan Amount ............   100,000.00" +
                     reportLine(10, "Interest Rate ..........  9.500") + reportLine(10, "Number of Years ........ 30") +
                     reportLine(10, "Monthly/Bi-Monthly ..... B") +
                     "\r\n\r\n\r\n\r\n     The payments will be:    420.28\r\f"},
             Row{{"100000", "9.5", "360", "30", "M"},
                 title + skipTo6 + "Loan Amount ............   100,000.00" +
                     reportLine(10, "Interest Rate ..........  9.500") +
                     reportLine(10, "Number of Payments ..... 360") + reportLine(10, "Monthly/Bi-Monthly ..... M") +
                     "\r\n\r\n\r\n\r\n     The payments will be:    840.85\r\f"},
         }) {
        Session s;
        typeLoan(s.terminal, row.in);
        s.terminal.type("y").keys({KeyCode::Enter, KeyCode::Space});
        s.run();
        EXPECT_EQ(s.status, ExitNormal);
        EXPECT_TRUE(samePrintout(s.printer.bytes(), row.expected));
    }
}

}  // namespace
}  // namespace kestora::test
