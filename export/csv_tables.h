#pragma once
// The reports of a printout as CSV tables (RFC 4180: CRLF line ends, fields with a comma, a
// quote or a line end in quotes), one table a report, each a header row and rows of the same
// number of fields, numbers as printed but without thousands separators:
//   - amortization: a row a payment (number, month, year, old balance, payment, additional
//     payment, interest paid, applied principal, new balance); the totals printed after a
//     year's last payment in four more columns of that payment's row;
//   - savings projection: a row a month-end balance (year, month, balance); the totals in four
//     more columns of the last month's row;
//   - loan payment: one row of the inputs and the payment.
// The report's inputs fill the last columns of its first row. A report without a row of its
// own (its inputs sheet alone) is one row of its inputs. A figure printed as overflow stays as
// printed ("**"); one not printed is an empty field.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "export/report_reader.h"

namespace kestora {

// Where the tables go: each report's bytes between its begin and its end.
class TableOutput {
public:
    virtual ~TableOutput() = default;
    virtual void begin(std::size_t number, ReportKind kind) = 0;
    virtual void write(std::string_view bytes) = 0;
    virtual void end() = 0;
};

class CsvTables : public ReportListener {
public:
    explicit CsvTables(TableOutput& output) : output_(output) {}

    void beginReport(std::size_t number, ReportKind kind) override;
    void inputs(const ReportInputs& inputs) override;
    void payment(const PaymentLine& line) override;
    void yearTotals(const YearTotals& totals) override;
    void monthBalance(const MonthBalance& balance) override;
    void savingsTotals(const SavingsTotals& totals) override;
    void endReport() override;

    // The header row's names of a kind's table, in order.
    static std::vector<std::string_view> columnsOf(ReportKind kind);

private:
    void hold(std::vector<std::string> table);
    void setTotals(std::vector<std::string> totals);
    void flush();

    TableOutput& output_;
    ReportKind kind_ = ReportKind::LoanPayment;
    std::size_t tableColumns_ = 0;
    std::size_t totalColumns_ = 0;
    std::vector<std::string> held_;  // the row not yet written: its totals may follow it
    bool holding_ = false;
    bool totalsSet_ = false;
    bool rowWritten_ = false;
    std::vector<std::string> inputs_;
    std::string row_;
};

}  // namespace kestora
