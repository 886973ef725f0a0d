// The reader of printouts and its CSV tables under arbitrary printer streams.
//
// Input: the stream itself, fed in pieces whose lengths come from its own first byte, as a pipe
// may hand them.
//
// Checked: every report that begins ends, before the next begins, numbered 1, 2, 3, ... in
// order and counted by the reader; its inputs come once, before its lines; every figure told as
// a number is a decimal without separators ("-", digits, at most one "." with digits after
// it), every overflow is the printed text of its field (no blanks at its ends, nothing but
// printable characters); every CSV row of a table has the header's number of fields, its
// quoted fields closed, and ends in CR LF; the reader's count of lines that are no report's
// names a first one exactly when it is not 0.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "export/csv_tables.h"
#include "export/report_reader.h"

namespace kestora::fuzz {
namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "report_reader_fuzz: %s\n", what);
    std::abort();
}

void checkFigure(const PrintedFigure& f)
{
    switch (f.kind) {
    case PrintedFigure::Kind::Missing:
        if (!f.text.empty()) fail("a missing figure with a text");
        return;
    case PrintedFigure::Kind::Number: {
        std::size_t i = f.text.starts_with('-') ? 1 : 0;
        std::size_t digits = 0;
        for (; i < f.text.size() && f.text[i] >= '0' && f.text[i] <= '9'; ++i) ++digits;
        if (digits == 0) fail("a number without an integer digit");
        if (i < f.text.size()) {
            if (f.text[i] != '.' || i + 1 == f.text.size()) fail("a number with something but a point after it");
            for (++i; i < f.text.size(); ++i)
                if (f.text[i] < '0' || f.text[i] > '9') fail("a number's decimals that are not digits");
        }
        return;
    }
    case PrintedFigure::Kind::Overflow:
    case PrintedFigure::Kind::Text:
        if (f.text.empty() || f.text.front() == ' ' || f.text.back() == ' ') fail("a printed text with blank ends");
        for (char c : f.text)
            if (c < ' ' || c > '~') fail("a printed text with an unprintable character");
        return;
    }
}

// The rows of each table as RFC 4180 has them: the header's number of fields in every row.
class CheckedTables : public TableOutput {
public:
    std::size_t begun = 0;
    bool open = false;

    void begin(std::size_t, ReportKind) override
    {
        if (open) fail("a table begins inside another");
        open = true;
        ++begun;
        fields_ = 0;
        row_.clear();
    }
    void write(std::string_view bytes) override
    {
        if (!open) fail("table bytes outside a table");
        row_ += bytes;
        if (!row_.ends_with("\r\n")) fail("a table written by part rows");
        std::size_t fields = 1;
        bool quoted = false;
        for (std::size_t i = 0; i + 2 < row_.size(); ++i) {
            if (row_[i] == '"') quoted = !quoted;
            else if (row_[i] == ',' && !quoted) ++fields;
            else if ((row_[i] == '\r' || row_[i] == '\n') && !quoted) fail("a line end inside a row");
        }
        if (quoted) fail("a quoted field left open");
        if (fields_ == 0) fields_ = fields;
        else if (fields != fields_) fail("a row of another width than its header");
        row_.clear();
    }
    void end() override
    {
        if (!open) fail("a table ends that never began");
        open = false;
    }

private:
    std::size_t fields_ = 0;
    std::string row_;
};

// The reader's events in their order, passed on to the CSV tables.
class CheckedListener : public ReportListener {
public:
    explicit CheckedListener(CsvTables& csv) : csv_(csv) {}
    std::size_t reports = 0;
    bool open = false;
    bool inputsSeen = false;

    void beginReport(std::size_t number, ReportKind kind) override
    {
        if (open) fail("a report begins before the last one ended");
        if (number != reports + 1) fail("reports out of order");
        reports = number;
        open = true;
        kind_ = kind;
        inputsSeen = false;
        csv_.beginReport(number, kind);
    }
    void inputs(const ReportInputs& in) override
    {
        need();
        if (inputsSeen) fail("a report's inputs told twice");
        inputsSeen = true;
        if (in.figures.size() != inputNames(kind_).size()) fail("inputs of another number than their names");
        for (const PrintedFigure& f : in.figures) checkFigure(f);
        csv_.inputs(in);
    }
    void payment(const PaymentLine& l) override
    {
        lines();
        if (kind_ != ReportKind::Amortization) fail("a payment in another report");
        for (const PrintedFigure* f :
             {&l.month, &l.year, &l.oldBalance, &l.payment, &l.addition, &l.interest, &l.principal, &l.newBalance}) {
            if (f->kind == PrintedFigure::Kind::Missing) fail("a payment line with a figure missing");
            checkFigure(*f);
        }
        csv_.payment(l);
    }
    void yearTotals(const YearTotals& t) override
    {
        lines();
        for (const PrintedFigure* f : {&t.paidThisYear, &t.interestThisYear, &t.paidToDate, &t.interestToDate})
            checkFigure(*f);
        csv_.yearTotals(t);
    }
    void monthBalance(const MonthBalance& b) override
    {
        lines();
        if (kind_ != ReportKind::Savings || b.month < 1 || b.month > 12) fail("a month balance out of place");
        checkFigure(b.year);
        checkFigure(b.balance);
        csv_.monthBalance(b);
    }
    void savingsTotals(const SavingsTotals& t) override
    {
        lines();
        for (const PrintedFigure* f : {&t.initialDeposit, &t.depositTotal, &t.totalDeposit, &t.endingBalance})
            checkFigure(*f);
        csv_.savingsTotals(t);
    }
    void endReport() override
    {
        need();
        if (!inputsSeen) fail("a report ended without its inputs");
        open = false;
        csv_.endReport();
    }

private:
    void need()
    {
        if (!open) fail("an event outside a report");
    }
    void lines()
    {
        need();
        if (!inputsSeen) fail("a report's lines before its inputs");
    }

    CsvTables& csv_;
    ReportKind kind_ = ReportKind::LoanPayment;
};

}  // namespace
}  // namespace kestora::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kestora;
    using namespace kestora::fuzz;
    const std::string_view stream(reinterpret_cast<const char*>(data), size);
    const std::size_t piece = size > 0 ? (data[0] % 64) + 1 : 1;
    CheckedTables tables;
    CsvTables csv(tables);
    CheckedListener listener(csv);
    ReportReader reader(listener);
    for (std::size_t at = 0; at < stream.size(); at += piece) reader.feed(stream.substr(at, piece));
    reader.finish();
    if (listener.open || tables.open) fail("a report left open at the end");
    if (listener.reports != reader.reports() || tables.begun != reader.reports()) fail("reports miscounted");
    if ((reader.unrecognisedLines() == 0) != reader.firstUnrecognised().empty())
        fail("the first line of no report named without a count, or a count without it");
    return 0;
}
