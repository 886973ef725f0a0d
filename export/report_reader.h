#pragma once
// A reader of printouts: a printer stream laid on the same paper as --pdf lays it (overprints,
// carriage returns and form feeds as on paper), one sheet at a time, and on each sheet the
// reports the calculators print, recognised by their headings and the shapes of their lines:
//   - the loan payment report: its inputs and the payment, on one sheet;
//   - the amortization: the sheet of its inputs, then a sheet per year of payment lines, the
//     year's totals and the loan's totals to date after each year (and after the last payment);
//   - the savings projection: the sheet of its inputs, a sheet per year of month-end balances,
//     the sheet of its totals.
// The printer file is appended to by every run, so a stream holds any number of reports: each
// report's title starts a new one, and a heading or line of a kind other than the open
// report's (or after its last sheet) starts one as well, for a printout cut at its front.
//
// The figures are handed on as they were printed, as exact decimal text without thousands
// separators; nothing is kept but the sheet under the head and the report being read, so any
// length is read in the same memory and in time linear in its bytes.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/printer_paper.h"

namespace kestora {

// One printed figure.
struct PrintedFigure {
    enum class Kind {
        Missing,   // not on the paper (a report cut short, a line left out)
        Number,    // `text` is the printed number: "-1264.14", "6.500", "1989"
        Overflow,  // too wide for its field: `text` is what was printed ("**", or the field's text)
        Text,      // a one-letter answer: `text` is the letter ("M", "B")
    };
    Kind kind = Kind::Missing;
    std::string text;

    bool operator==(const PrintedFigure&) const = default;
};

// A field's printed text (its columns, blanks included) as a figure: blanks only are Missing,
// a number with its commas and point is a Number, anything else is an Overflow.
PrintedFigure figureOf(std::string_view field);

enum class ReportKind { LoanPayment, Amortization, Savings };

// "loan payment", "amortization", "savings projection".
std::string_view kindName(ReportKind kind);

// A report's inputs as its first sheet prints them, in the order printed; each kind has its own
// fixed list of names (inputNames), and a report without that sheet has every one Missing.
struct ReportInputs {
    std::vector<PrintedFigure> figures;
};
const std::vector<std::string_view>& inputNames(ReportKind kind);

// One line of the amortization schedule.
struct PaymentLine {
    std::size_t number = 0;  // counted from 1 within the report
    PrintedFigure month, year, oldBalance, payment, addition, interest, principal, newBalance;
};

// The totals printed after a year's last payment (or after the schedule's last payment).
struct YearTotals {
    PrintedFigure paidThisYear, interestThisYear, paidToDate, interestToDate;
};

// One month-end balance of the savings projection.
struct MonthBalance {
    PrintedFigure year;
    int month = 0;  // 1 to 12
    PrintedFigure balance;
};

struct SavingsTotals {
    PrintedFigure initialDeposit, depositTotal, totalDeposit, endingBalance;
};

// What a report holds, told in the order the paper holds it.
class ReportListener {
public:
    virtual ~ReportListener() = default;
    // number counts the reports of the stream from 1.
    virtual void beginReport(std::size_t number, ReportKind kind) = 0;
    // Once for each report, before its lines: the loan payment report's result is its last input.
    virtual void inputs(const ReportInputs& inputs) = 0;
    virtual void payment(const PaymentLine& line) = 0;
    virtual void yearTotals(const YearTotals& totals) = 0;
    virtual void monthBalance(const MonthBalance& balance) = 0;
    virtual void savingsTotals(const SavingsTotals& totals) = 0;
    virtual void endReport() = 0;
};

class ReportReader {
public:
    explicit ReportReader(ReportListener& listener);

    void feed(std::string_view bytes);
    // The end of the stream: the last sheet is read and the open report ends.
    void finish();

    std::size_t reports() const { return reports_; }
    // Printed lines that belong to no report (key prompts echoed to the printer, a stream from
    // elsewhere): how many, and the first of them and where it stood.
    std::size_t unrecognisedLines() const { return unrecognised_; }
    const std::string& firstUnrecognised() const { return firstUnrecognised_; }
    std::size_t firstUnrecognisedSheet() const { return firstUnrecognisedSheet_; }  // from 1
    std::size_t firstUnrecognisedLine() const { return firstUnrecognisedLine_; }    // from 1
    const PrinterPaper& paper() const { return paper_; }

private:
    enum class Part { None, Inputs, Schedule, Year, Totals, Done };
    void readSheet(const PrintedSheet& sheet);
    void readLine(std::string_view line, std::size_t lineNumber);
    bool readTitle(std::string_view line, bool& alone);
    bool readScheduleTitle(std::string_view line, bool& alone);
    bool readInput(std::string_view line);
    bool readScheduleLine(std::string_view line);
    bool readTotalsLine(std::string_view line);
    bool readYearHeading(std::string_view line);
    bool readMonthLine(std::string_view line);
    bool readSavingsTotalsLine(std::string_view line);
    void begin(ReportKind kind, Part part);
    void sendInputs();
    void sendYearTotals();
    void sendYearPage();
    void sendSavingsTotals();
    void endSheet();
    void end();
    void unrecognised(std::string_view line, std::size_t lineNumber);

    ReportListener& listener_;
    PrinterPaper paper_;
    std::size_t sheetNumber_ = 0;
    std::size_t reports_ = 0;
    bool open_ = false;
    ReportKind kind_ = ReportKind::LoanPayment;
    Part part_ = Part::None;
    bool inputsSent_ = false;
    ReportInputs inputs_;
    std::size_t payments_ = 0;
    bool paidOff_ = false;
    YearTotals totals_;
    bool totalsPending_ = false;
    PrintedFigure pageYear_;
    std::vector<PrintedFigure> months_;  // the year page's twelve months, in month order
    bool pagePending_ = false;
    SavingsTotals savingsTotals_;
    bool savingsTotalsPending_ = false;
    std::string line_;
    std::size_t unrecognised_ = 0;
    std::string firstUnrecognised_;
    std::size_t firstUnrecognisedSheet_ = 0;
    std::size_t firstUnrecognisedLine_ = 0;
};

}  // namespace kestora
