// The CSV of the printouts the program itself prints: whole runs through the menu on the
// virtual terminal, their printer bytes read back as tables, and every figure of every row set
// against a computation of the test's own in whole cents (each rounding a half up from the
// exact fraction, as a clerk works it), never against the printed text.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "export/csv_tables.h"
#include "export/report_reader.h"
#include "tests/support/session.h"

namespace kestora::test {
namespace {

// ---- The tables, read back ----------------------------------------------------------------

struct Table {
    std::size_t number;
    ReportKind kind;
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
};

class TablesInMemory : public TableOutput {
public:
    std::vector<Table> tables;
    void begin(std::size_t number, ReportKind kind) override
    {
        tables.push_back({number, kind, {}, {}});
        text_.clear();
    }
    void write(std::string_view bytes) override { text_ += bytes; }
    void end() override
    {
        // The figures hold no comma, quote or line end: each line splits at its commas.
        std::size_t at = 0;
        while (at < text_.size()) {
            const std::size_t lineEnd = text_.find("\r\n", at);
            ASSERT_NE(lineEnd, std::string::npos) << "every row ends in CR LF";
            std::vector<std::string> fields;
            std::size_t start = at;
            for (std::size_t comma; (comma = text_.find(',', start)) < lineEnd; start = comma + 1)
                fields.push_back(text_.substr(start, comma - start));
            fields.push_back(text_.substr(start, lineEnd - start));
            if (tables.back().header.empty()) tables.back().header = fields;
            else tables.back().rows.push_back(fields);
            at = lineEnd + 2;
        }
    }

private:
    std::string text_;
};

std::vector<Table> tablesOf(std::string_view printout, std::size_t* unrecognised = nullptr)
{
    TablesInMemory out;
    CsvTables csv(out);
    ReportReader reader(csv);
    reader.feed(printout);
    reader.finish();
    if (unrecognised != nullptr) *unrecognised = reader.unrecognisedLines();
    for (const Table& t : out.tables)
        for (const auto& row : t.rows) EXPECT_EQ(row.size(), t.header.size()) << "a rectangular table";
    return out.tables;
}

// Whole cents as the table writes them: "1264.14".
std::string money(long long cents)
{
    char text[32];
    std::snprintf(text, sizeof text, "%s%lld.%02lld", cents < 0 ? "-" : "", (cents < 0 ? -cents : cents) / 100,
                  (cents < 0 ? -cents : cents) % 100);
    return text;
}

// n / d rounded half up (n >= 0), and whether it was a half.
long long rounded(long long n, long long d, int& halves)
{
    if (n % d * 2 == d) ++halves;
    return (n + d / 2) / d;
}

// ---- Typing a run -------------------------------------------------------------------------

// An answer, ended with Enter unless it fills its field (which the field editor leaves by itself).
void answer(VirtualTerminal& t, std::string_view typed, std::string_view fieldTemplate)
{
    t.type(typed);
    bool full = false;
    const std::size_t point = fieldTemplate.find('.');
    if (point != std::string_view::npos) {
        const std::size_t typedPoint = typed.find('.');
        full =
            typedPoint != std::string_view::npos && typed.size() - typedPoint - 1 >= fieldTemplate.size() - point - 1;
    } else {
        std::size_t positions = 0;
        for (char c : fieldTemplate) positions += c == ',' ? 0 : 1;
        full = !typed.empty() && typed.size() >= positions;
    }
    if (!full) t.key(KeyCode::Enter);
}

// ---- The amortization --------------------------------------------------------------------

struct Loan {
    long long amount;  // cents
    long long rate;    // thousandths of a percent
    long long payment;
    int month;
    int year;
    bool biMonthly;
};

// The expected rows: number, month, year, old, payment, addition, interest, principal, new
// balance, then the totals after a December's (or the last) payment.
std::vector<std::vector<std::string>> schedule(const Loan& loan, int& halves)
{
    const long long perPeriod = (loan.biMonthly ? 24LL : 12LL) * 100 * 1000;
    std::vector<std::vector<std::string>> rows;
    long long balance = loan.amount, paidYear = 0, interestYear = 0, paid = 0, interestPaid = 0;
    int month = loan.month, year = loan.year, half = loan.biMonthly ? 1 : 2;
    while (balance > 0 && year <= 9999) {
        const long long interest = rounded(balance * loan.rate, perPeriod, halves);
        long long payment = loan.payment, principal = 0, after = 0;
        if (balance + interest < payment) {
            payment = balance + interest;
            principal = balance;
        } else {
            principal = payment - interest;
            after = balance - principal;
        }
        paidYear += payment;
        interestYear += interest;
        paid += payment;
        interestPaid += interest;
        std::vector<std::string> row = {std::to_string(rows.size() + 1),
                                        std::to_string(month),
                                        std::to_string(year),
                                        money(balance),
                                        money(payment),
                                        money(0),
                                        money(interest),
                                        money(principal),
                                        money(after)};
        const bool yearEnd = month == 12 && half == 2;
        const bool last = after <= 0 || (yearEnd && year == 9999);
        if (yearEnd || last) {
            for (long long figure : {paidYear, interestYear, paid, interestPaid}) row.push_back(money(figure));
        } else {
            row.resize(13);
        }
        if (yearEnd) paidYear = interestYear = 0;
        rows.push_back(row);
        balance = after;
        if (half == 1) {
            half = 2;
        } else {
            half = loan.biMonthly ? 1 : 2;
            if (++month == 13) {
                month = 1;
                ++year;
            }
        }
    }
    return rows;
}

std::string amortizationRun(VirtualTerminal& t, const Loan& loan, std::string_view amount, std::string_view rate,
                            std::string_view payment, std::string_view month, std::string_view year)
{
    t.type("3");
    answer(t, amount, "9,999,999.99");
    answer(t, rate, "99.999");
    answer(t, payment, "999,999.99");
    answer(t, "", "99,999.99");
    answer(t, month, "99");
    answer(t, year, "9999");
    t.type(loan.biMonthly ? "B" : "M").type("YN");
    t.key(KeyCode::Space);  // the closing prompt
    return {};
}

void expectSchedule(const Table& table, const Loan& loan, std::string_view summary)
{
    int halves = 0;
    const auto expected = schedule(loan, halves);
    ASSERT_EQ(halves, 0) << "a loan whose interest never falls on half a cent";
    ASSERT_EQ(table.kind, ReportKind::Amortization);
    ASSERT_EQ(table.rows.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        std::vector<std::string> figures(table.rows[i].begin(), table.rows[i].begin() + 13);
        EXPECT_EQ(figures, expected[i]) << "row " << i + 1;
    }
    std::string inputs;
    for (std::size_t c = 13; c < table.header.size(); ++c) inputs += table.rows[0][c] + (c + 1 < 20 ? "|" : "");
    EXPECT_EQ(inputs, summary);
}

TEST(ExportFigures, AmortizationsRowForRow)
{
    struct Case {
        Loan loan;
        std::string_view amount, rate, payment, month, year, summary;
    };
    const Case cases[] = {
        {{10000000, 9500, 84085, 1, 1988, false},
         "100000",
         "9.5",
         "840.85",
         "1",
         "1988",
         "100000.00|9.500|840.850|0.000|1|1988|M"},
        {{10000000, 9500, 84085, 4, 1988, false},
         "100000",
         "9.5",
         "840.85",
         "4",
         "1988",
         "100000.00|9.500|840.850|0.000|4|1988|M"},
        {{2500000, 8000, 30000, 7, 1990, true},
         "25000",
         "8",
         "300",
         "7",
         "1990",
         "25000.00|8.000|300.000|0.000|7|1990|B"},
        // Stopped at the end of the year 9999, its balance unpaid.
        {{100000, 0, 100, 11, 9999, false}, "1000", "", "1", "11", "9999", "1000.00|0.000|1.000|0.000|11|9999|M"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.summary));
        Session s;
        toMenu(s.terminal);
        amortizationRun(s.terminal, c.loan, c.amount, c.rate, c.payment, c.month, c.year);
        s.terminal.keys({KeyCode::Enter, KeyCode::Space});
        ASSERT_EQ(s.run(), ExitNormal);
        const std::vector<Table> tables = tablesOf(s.printer.bytes());
        ASSERT_EQ(tables.size(), 1u);
        expectSchedule(tables[0], c.loan, c.summary);
    }
}

// ---- The savings projection ----------------------------------------------------------------

struct Savings {
    long long amount;    // cents
    long long deposit;   // cents
    long long increase;  // thousandths of a percent
    long long rate;      // thousandths of a percent
    int years;
    int month;
    int year;
};

// The expected rows (year, month, balance), the totals on the last, and the pauses met.
std::vector<std::vector<std::string>> projection(const Savings& in, int& halves, int& pauses)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<long long> slots(12, 0);
    long long amount = in.amount, deposit = in.deposit, deposits = 0;
    int month = in.month, year = in.year;
    auto record = [&] {
        if (month >= 1 && month <= 12) slots[static_cast<std::size_t>(month - 1)] = amount;
    };
    auto page = [&] {
        for (std::size_t m = 0; m < 12; ++m)
            if (slots[m] != 0)
                rows.push_back({std::to_string(year), std::to_string(m + 1), money(slots[m]), "", "", "", ""});
        slots.assign(12, 0);
    };
    record();
    if (month == 12) {
        page();
        month = 0;
        ++year;
    }
    for (int count = 0; count < in.years * 12; ++count) {
        if (++month < 13) {
            const long long earned = rounded(amount * in.rate, 12LL * 100 * 1000, halves);
            amount = amount + deposit + earned;
            deposits += deposit;
            record();
        } else {
            page();
            ++pauses;
            if (in.increase != 0) deposit = rounded(deposit * (100000 + in.increase), 100000, halves);
            month = 1;
            ++year;
            record();
        }
    }
    if (month < 13) page();
    rows.back().resize(3);
    for (long long figure : {in.amount, deposits, in.amount + deposits, amount}) rows.back().push_back(money(figure));
    return rows;
}

TEST(ExportFigures, SavingsProjectionsRowForRow)
{
    struct Case {
        Savings in;
        std::string_view entry;
        bool pausing;
    };
    const Case cases[] = {
        {{100000, 10000, 0, 6500, 1, 1, 1990}, "1000\r100\r\r6.5\r1\r1\r1990", false},
        {{100000, 10000, 3000, 6500, 10, 1, 1990}, "1000\r100\r3\r6.5\r101\r1990", true},
        {{100000, 10000, 3000, 6500, 10, 12, 1990}, "1000\r100\r3\r6.5\r10121990", false},
        {{100000, 10000, 0, 6500, 40, 1, 1990}, "1000\r100\r\r6.5\r401\r1990", true},
        {{100000, 10000, 0, 6500, 40, 12, 1990}, "1000\r100\r\r6.5\r40121990", false},
        {{100000, 10000, 0, 6500, 1, 12, 1990}, "1000\r100\r\r6.5\r1\r121990", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry));
        int halves = 0;
        int pauses = 0;
        const auto expected = projection(c.in, halves, pauses);
        // A half cent is where the clerk's rounding and the machine's binary product may part.
        ASSERT_EQ(halves, 0);
        Session s;
        toMenu(s.terminal).type("1").type(c.entry).type(c.pausing ? "YY" : "YN");
        if (c.pausing) s.terminal.type(std::string(static_cast<std::size_t>(pauses), ' '));
        s.terminal.type(" \r ");
        ASSERT_EQ(s.run(), ExitNormal);
        const std::vector<Table> tables = tablesOf(s.printer.bytes());
        ASSERT_EQ(tables.size(), 1u);
        ASSERT_EQ(tables[0].kind, ReportKind::Savings);
        ASSERT_EQ(tables[0].rows.size(), expected.size())
            << tables[0].rows.back()[0] << "/" << tables[0].rows.back()[1];
        for (std::size_t i = 0; i < expected.size(); ++i) {
            std::vector<std::string> figures(tables[0].rows[i].begin(), tables[0].rows[i].begin() + 7);
            EXPECT_EQ(figures, expected[i]) << "row " << i + 1;
        }
    }
}

// ---- Several runs in one printout -----------------------------------------------------------

// A loan payment, an amortization and a savings projection printed by three runs into one
// printer file, the first with the key prompts of the title and the introduction echoed to the
// printer by Ctrl-P: three tables, numbered in order, and the echoed lines counted as no
// report's.
TEST(ExportFigures, ThreeRunsAndEchoedPromptsInOnePrintout)
{
    std::string printout;
    {
        Session s;
        s.terminal.typeAhead({KeyCode::CtrlP});
        toMenu(s.terminal).type("2100000\r9.5\r360").key(KeyCode::Enter).type("MY");
        s.terminal.keys({KeyCode::Enter, KeyCode::Space});
        ASSERT_EQ(s.run(), ExitNormal);
        printout += s.printer.bytes();
    }
    const Loan loan{2500000, 8000, 30000, 7, 1990, true};
    {
        Session s;
        toMenu(s.terminal);
        amortizationRun(s.terminal, loan, "25000", "8", "300", "7", "1990");
        s.terminal.keys({KeyCode::Enter, KeyCode::Space});
        ASSERT_EQ(s.run(), ExitNormal);
        printout += s.printer.bytes();
    }
    {
        Session s;
        toMenu(s.terminal).type("1").type("1000\r100\r\r6.5\r1\r1\r1990").type("YN").type(" \r ");
        ASSERT_EQ(s.run(), ExitNormal);
        printout += s.printer.bytes();
    }
    std::size_t unrecognised = 0;
    const std::vector<Table> tables = tablesOf(printout, &unrecognised);
    ASSERT_EQ(tables.size(), 3u);
    EXPECT_EQ(tables[0].kind, ReportKind::LoanPayment);
    EXPECT_EQ(tables[1].kind, ReportKind::Amortization);
    EXPECT_EQ(tables[2].kind, ReportKind::Savings);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(tables[i].number, i + 1);
    // 100,000 at 9.5 % over 360 months by the annuity formula is 840.85 (worked by hand).
    EXPECT_EQ(tables[0].rows,
              (std::vector<std::vector<std::string>>{{"100000.00", "9.500", "360", "", "M", "840.85"}}));
    expectSchedule(tables[1], loan, "25000.00|8.000|300.000|0.000|7|1990|B");
    EXPECT_GT(unrecognised, 0u) << "the echoed key prompts";
}

}  // namespace
}  // namespace kestora::test
