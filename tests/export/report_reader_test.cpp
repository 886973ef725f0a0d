// The reader of printouts on small printouts: each case a few printed sheets and what the
// reader tells of them, one line an event.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "export/report_reader.h"

namespace kestora::test {
namespace {

// Runs small printer streams through ReportReader and compares what it reports with hand-written
// transcripts. The helpers at, total, plus, withTotals and sheets build a stream from lines and
// pages. Transcript, the reader's listener, turns each callback into one line of text by way of
// shown and joined. The first test gives each case its own Transcript and reader, feeds the
// stream, calls finish and only then compares the lines and the count of unrecognised ones. The
// second test skips the stream and checks figureOf on single fields.
std::string shown(const PrintedFigure& f)
{
    // The marks keep the kinds apart in a transcript: an overflowed "**" shows as "!**" and an
    // absent figure as "-". Number and Text both show as their bare text, so a transcript cannot
    // tell those two apart; only the PrintedFigures test compares the kind itself.
    switch (f.kind) {
    case PrintedFigure::Kind::Missing: return "-";
    case PrintedFigure::Kind::Overflow: return "!" + f.text;
    case PrintedFigure::Kind::Number:
    case PrintedFigure::Kind::Text: break;
    }
    return f.text;
}

// Takes pointers so that the figures are not copied into the list; they point into the event being
// told and are used only during the call.
std::string joined(std::initializer_list<const PrintedFigure*> figures)
{
    std::string out;
    // The bar goes in once out holds something. This relies on an absent figure showing as "-" and
    // not as nothing: an empty first text would lose its bar and shift the columns.
    for (const PrintedFigure* f : figures) out += (out.empty() ? "" : "|") + shown(*f);
    return out;
}

// Every event as a line of text.
class Transcript : public ReportListener {
public:
    std::vector<std::string> lines;

    void beginReport(std::size_t number, ReportKind kind) override
    {
        lines.push_back("begin " + std::to_string(number) + " " + std::string(kindName(kind)));
    }
    void inputs(const ReportInputs& in) override
    {
        std::string out = "inputs ";
        // The bar depends on the index here, unlike in joined, because out already starts with the
        // word "inputs" and is never empty.
        for (std::size_t i = 0; i < in.figures.size(); ++i) out += (i > 0 ? "|" : "") + shown(in.figures[i]);
        lines.push_back(out);
    }
    void payment(const PaymentLine& l) override
    {
        // l.number is the reader's own count, which no sheet prints, and it starts at 1 again in
        // each report. The eight figures follow in the order of the printed columns.
        lines.push_back("payment " + std::to_string(l.number) + " " +
                        joined({&l.month, &l.year, &l.oldBalance, &l.payment, &l.addition, &l.interest, &l.principal,
                                &l.newBalance}));
    }
    void yearTotals(const YearTotals& t) override
    {
        // This year's pair comes first, then the pair to date, the same order as the value
        // parameters of withTotals.
        lines.push_back("totals " + joined({&t.paidThisYear, &t.interestThisYear, &t.paidToDate, &t.interestToDate}));
    }
    void monthBalance(const MonthBalance& b) override
    {
        // The month is a plain number that the reader works out from the printed name, so June
        // 1990 shows as "1990/6"; year and balance are printed figures and may show as "-" or "!".
        lines.push_back("month " + shown(b.year) + "/" + std::to_string(b.month) + " " + shown(b.balance));
    }
    void savingsTotals(const SavingsTotals& t) override
    {
        lines.push_back("savings " + joined({&t.initialDeposit, &t.depositTotal, &t.totalDeposit, &t.endingBalance}));
    }
    void endReport() override { lines.push_back("end"); }
};

// A printed line: each text at its column, blanks between (a text over a label's last blank
// takes its place).
std::string at(std::initializer_list<std::pair<std::size_t, std::string_view>> texts)
{
    std::string line;
    for (const auto& [column, text] : texts) {
        // Columns count from 0, and resize cuts as well as pads. "Deposit Total ... " is 18
        // characters from column 1 and so ends at 19; placing the value at 18 drops its last
        // blank. Texts must therefore come in rising columns, or a later one cuts away an earlier
        // one.
        line.resize(column, ' ');
        line += text;
    }
    return line;
}

// Sheets of lines as the printer gets them: CR LF between lines, a form feed after each sheet.
std::string sheets(std::initializer_list<std::vector<std::string>> pages)
{
    std::string out;
    for (const std::vector<std::string>& page : pages) {
        for (const std::string& line : page) out += line + "\r\n";
        out += "\f";
    }
    return out;
}

// clang-format off
const std::vector<std::string> LoanSheet = {
    " LOAN PAYMENT CALCULATION RESULTS", "", "", "", "",
    at({{10, "Loan Amount ............ "}, {35, "  100,000.00"}}),
    at({{10, "Interest Rate .......... "}, {35, " 9.500"}}),
    at({{10, "Number of Payments ..... "}, {35, "360"}}),
    at({{10, "Monthly/Bi-Monthly ..... "}, {35, "M"}}),
    "", "", "",
    at({{5, "The payments will be: "}, {27, "   840.85"}}),
};
// Values start at column 45 here, against 35 on the loan sheet. The expected inputs keep the
// decimals as printed, so the payment stays "840.850" and only blanks and grouping commas go.
const std::vector<std::string> AmortizationInputs = {
    " LOAN AMORTIZATION RESULTS", "", "", "", "",
    at({{10, "Loan Amount ...................... "}, {45, "   100,000.00"}}),
    at({{10, "Interest Rate .................... "}, {45, " 9.500"}}),
    at({{10, "Payment Amount ................... "}, {45, "   840.850"}}),
    at({{10, "Additional Payment Amount ........ "}, {45, "     0.000"}}),
    at({{10, "Starting Month ................... "}, {45, "11"}}),
    at({{10, "Starting Year .................... "}, {45, "1994"}}),
    at({{10, "Monthly/Bi-Monthly ............... "}, {45, "M"}}),
};
// Cases that start with this heading, with no input sheet before it, still expect an amortization
// to begin, with all seven inputs shown as "-".
const std::vector<std::string> ScheduleHeading = {
    at({{21, "L O A N   A M O R T I Z A T I O N"}}), "",
    at({{1, "                   OLD"}, {36, "ADDITIONAL INTEREST   APPLIED       NEW"}}),
    at({{1, "MONTH YEAR       BALANCE   PAYMENT   PAYMENT"}, {49, "PAID      PRIN.      BALANCE"}}),
    "",
};
// The figures agree with each other: 94,537.99 at 9.5 % a year gives 748.43 interest for a month,
// 840.85 less that is 92.42, and the new balance 94,445.57 is the old balance of December.
const std::string November = "   11  1994     94,537.99    840.85      0.00   748.43     92.42     94,445.57";
const std::string December = "   12  1994     94,445.57    840.85      0.00   747.69     93.16     94,352.41";
// clang-format on

// A totals line as the printer strikes it: the label, then back to column 40 for the value.
std::string total(std::string_view label, std::string_view value)
{
    // Each label is 39 characters from column 5, so its dots reach column 42 and the first three
    // places of the value fall on dots. In "12,345,678.90" the "12," is struck over them; a
    // shorter value has blanks there, through which the dots still show.
    return at({{5, label}}) + "\r" + std::string(40, ' ') + std::string(value);
}

std::vector<std::string> withTotals(std::vector<std::string> page, std::string_view paid, std::string_view interest,
                                    std::string_view paidToDate, std::string_view interestToDate)
{
    // Puts the totals at a fixed place, from the 33rd line on. Five heading lines and two payments
    // make 7, so 25 empty lines are added; a page of more than 32 lines would be cut.
    page.resize(32);
    page.push_back(total("Total paid this year ................. ", paid));
    page.push_back(total("Total interest paid this year ........ ", interest));
    page.push_back("");
    page.push_back(total("Total paid on loan to date ........... ", paidToDate));
    page.push_back(total("Total interest paid to date .......... ", interestToDate));
    return page;
}

// Works on its own copy of the page, so the shared constant sheets stay as they are for the other
// cases.
std::vector<std::string> plus(std::vector<std::string> page, std::initializer_list<std::string> more)
{
    page.insert(page.end(), more);
    return page;
}

struct Case {
    const char* name;
    std::string stream;
    std::vector<std::string> told;
    // A case that leaves out this and the next field claims that the reader recognised every line
    // with text on it.
    std::size_t unrecognised = 0;
    std::string firstUnrecognised = "";
};

// Six figures from a sheet that prints five: the fourth has no line on the loan sheet and is
// expected as "-".
const std::string LoanTold = "inputs 100000.00|9.500|360|-|M|840.85";

std::vector<Case> cases()
{
    // A blank struck over a character leaves it showing. In the title over the key prompt, the "P"
    // of "Press" stays in column 0 and a dot of "continue..." in column 25, between the last two
    // words, giving "PLOAN PAYMENT CALCULATION.RESULTS"; the report must begin all the same. Empty
    // lines are not counted, so the letter has two unrecognised lines. In the savings case July is
    // printed above June, yet June must be told first.
    return {
        {"a loan payment report", sheets({LoanSheet}), {"begin 1 loan payment", LoanTold, "end"}},
        {"an amortization over two sheets, the value run into its label's dots",
         sheets({AmortizationInputs, withTotals(plus(ScheduleHeading, {November, December}), "     1,681.70",
                                                "     1,496.12", "12,345,678.90", "   202,715.56")}),
         {"begin 1 amortization", "inputs 100000.00|9.500|840.850|0.000|11|1994|M",
          "payment 1 11|1994|94537.99|840.85|0.00|748.43|92.42|94445.57",
          "payment 2 12|1994|94445.57|840.85|0.00|747.69|93.16|94352.41",
          "totals 1681.70|1496.12|12345678.90|202715.56", "end"}},
        {"overflowing fields are told as printed",
         sheets({plus(ScheduleHeading,
                      {"   **  1994     94,537.99  123456.0      0.00 ********     92.42     94,445.57"})}),
         {"begin 1 amortization", "inputs -|-|-|-|-|-|-",
          "payment 1 !**|1994|94537.99|123456.0|0.00|!********|92.42|94445.57", "end"}},
        {"a schedule goes on over a sheet without a heading",
         sheets({plus(ScheduleHeading, {November}), {December}}),
         {"begin 1 amortization", "inputs -|-|-|-|-|-|-",
          "payment 1 11|1994|94537.99|840.85|0.00|748.43|92.42|94445.57",
          "payment 2 12|1994|94445.57|840.85|0.00|747.69|93.16|94352.41", "end"}},
        {"an echoed key prompt is counted, not read",
         "\r\nPress any key to continue...x\r\f" + sheets({LoanSheet}),
         {"begin 1 loan payment", LoanTold, "end"},
         1,
         "Press any key to continue...x"},
        {"a title on the line of a key prompt echoed just before it",
         "\r\nPress any key to continue...x\r" + sheets({LoanSheet}),
         {"begin 1 loan payment", LoanTold, "end"},
         1,
         "PLOAN PAYMENT CALCULATION.RESULTS"},
        {"three reports are numbered in order",
         sheets({LoanSheet, LoanSheet}) + sheets({AmortizationInputs}),
         {"begin 1 loan payment", LoanTold, "end", "begin 2 loan payment", LoanTold, "end", "begin 3 amortization",
          "inputs 100000.00|9.500|840.850|0.000|11|1994|M", "end"}},
        {"a paid-off schedule ends its report: the next heading starts another",
         sheets(
             {plus(ScheduleHeading, {"    1  2000          9.48      9.56      0.00     0.08      9.48          0.00"}),
              plus(ScheduleHeading, {November})}),
         {"begin 1 amortization", "inputs -|-|-|-|-|-|-", "payment 1 1|2000|9.48|9.56|0.00|0.08|9.48|0.00", "end",
          "begin 2 amortization", "inputs -|-|-|-|-|-|-",
          "payment 1 11|1994|94537.99|840.85|0.00|748.43|92.42|94445.57", "end"}},
        {"a savings projection: the months in order, June and December a dot short",
         sheets({{" INTEREST EARNED CALCULATION RESULTS", "", "", "", "",
                  at({{10, "Initial Starting Amount .......... "}, {45, "    1,000.00"}}),
                  at({{10, "Monthly Deposits ................. "}, {45, "   100.00"}}),
                  at({{10, "Annual Increase of Deposits ...... "}, {45, " 0.000"}}),
                  at({{10, "Interest Rate .................... "}, {45, " 6.500"}}),
                  at({{10, "Number of Years .................. "}, {45, " 1"}}),
                  at({{10, "Starting Month ................... "}, {45, " 6"}}),
                  at({{10, "Starting Year .................... "}, {45, "1990"}})},
                 {"", " MONTHLY ACCOUNT BALANCES FOR -       1990", "", "", "", "",
                  at({{40, "July ........ "}, {55, "      1,105.42"}}), "", "", "", "", "", "", "", "", "",
                  at({{1, "June ....... "}, {15, "      1,000.00"}, {40, "December ... "}, {55, "      1,634.22"}})},
                 {"", at({{1, "Initial Deposit . "}, {18, "        1,000.00"}}),
                  at({{1, "Deposit Total ... "}, {18, "          600.00"}}), at({{18, "================"}}),
                  at({{1, "Total Deposit ... "},
                      {18, "        1,600.00"},
                      {37, "Ending Account Balance .. "},
                      {63, "         1,634.22"}})}}),
         {"begin 1 savings projection", "inputs 1000.00|100.00|0.000|6.500|1|6|1990", "month 1990/6 1000.00",
          "month 1990/7 1105.42", "month 1990/12 1634.22", "savings 1000.00|600.00|1600.00|1634.22", "end"}},
        {"overprinted characters read as the last one struck",
         sheets({{" LOAN PAYMENT CALCULATION RESULTS", "", "", "", "",
                  at({{10, "Loan Amount ............ "}, {35, "  100,000.00"}}) + "\b\b\b\b\b\b\b\b\b\b\b\b" +
                      "  200,000.00"}}),
         {"begin 1 loan payment", "inputs 200000.00|-|-|-|-|-", "end"}},
        {"a stream from elsewhere holds no report",
         "Dear Sir,\r\n\r\nYour order has been shipped.\f",
         {},
         2,
         "Dear Sir,"},
    };
}

TEST(ReportReader, SmallPrintouts)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        Transcript transcript;
        ReportReader reader(transcript);
        // Fed a byte at a time, as a pipe may hand them: the sheets are the same.
        for (char byte : c.stream) reader.feed(std::string_view(&byte, 1));
        // A schedule may go on over the next sheet, so a form feed alone does not show that a
        // report is over. Comparing before this call could miss the last events.
        reader.finish();
        EXPECT_EQ(transcript.lines, c.told);
        EXPECT_EQ(reader.unrecognisedLines(), c.unrecognised);
        EXPECT_EQ(reader.firstUnrecognised(), c.firstUnrecognised);
    }
}

TEST(ReportReader, PrintedFigures)
{
    // Blanks and well-placed commas go, and a bare "-.50" gains its zero. Missing commas are
    // accepted, as in "123456789.5", but misplaced ones are not: "1,,000" counts as Overflow and
    // keeps its text unchanged. A blank field must equal a default PrintedFigure.
    const std::pair<std::string_view, PrintedFigure> rows[] = {
        {"    1,264.14", {PrintedFigure::Kind::Number, "1264.14"}},
        {" 6.500", {PrintedFigure::Kind::Number, "6.500"}},
        {"    -5.00", {PrintedFigure::Kind::Number, "-5.00"}},
        {" -.50", {PrintedFigure::Kind::Number, "-0.50"}},
        {"  123456789.5", {PrintedFigure::Kind::Number, "123456789.5"}},
        {"      1989", {PrintedFigure::Kind::Number, "1989"}},
        {"**", {PrintedFigure::Kind::Overflow, "**"}},
        {"....12", {PrintedFigure::Kind::Overflow, "....12"}},
        {"1,,000", {PrintedFigure::Kind::Overflow, "1,,000"}},
        {"     ", {}},
    };
    // The brackets make leading and trailing blanks of the field visible in a failure message.
    for (const auto& [field, figure] : rows) EXPECT_EQ(figureOf(field), figure) << "[" << field << "]";
}

}  // namespace
}  // namespace kestora::test
