#pragma once
// The reports of a printout as one workbook, written by libxlsxwriter in its constant-memory
// mode (each row goes to the sheet's file as the next one starts, so a printout of any length
// is written in the same memory). A sheet a report, named by its kind and number
// ("Amortization 1"): the inputs in its first two rows (names, then figures), the table's header
// row below them and frozen with them, money as #,##0.00, columns as wide as their names and
// figures; and the workbook's own charts, which the spreadsheet keeps live:
//   - amortization: a row a payment; after each year's last payment a row of the year's totals
//     (paid, interest, and the principal as the sum of the year's lines) and the totals to
//     date; below the table a row a year of interest against principal; a chart of the new
//     balance over the payments and one of each year's interest against principal;
//   - savings projection: a row a month-end balance, the totals below the table, and a chart
//     of the balance over the months;
//   - loan payment: its inputs and the payment.
// The workbook is made in a temporary file, whose name no way the command ends leaves behind,
// and handed on open once complete.
#include <cstddef>
#include <string>
#include <vector>

#include "export/report_reader.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace kestora {

class XlsxWorkbook : public ReportListener {
public:
    // only: the one report kept (its number from 1), or 0 for all of them.
    explicit XlsxWorkbook(std::size_t only);
    ~XlsxWorkbook() override;
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    void beginReport(std::size_t number, ReportKind kind) override;
    void inputs(const ReportInputs& inputs) override;
    void payment(const PaymentLine& line) override;
    void yearTotals(const YearTotals& totals) override;
    void monthBalance(const MonthBalance& balance) override;
    void savingsTotals(const SavingsTotals& totals) override;
    void endReport() override;

    // The workbook complete, open for reading from its start (its name already removed), or -1
    // with error() saying why.
    int finish();
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

private:
    enum class Style { Money, Rate, Whole, Plain };
    struct YearRow {
        std::string year;
        std::size_t totalsRow;
        double interest;
        double principal;
    };
    bool open();
    void put(std::size_t row, std::size_t column, const PrintedFigure& figure, Style style);
    void check(int error);

    std::size_t only_;
    std::string path_;
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;  // the report's, while one is being written
    std::string sheetName_;
    lxw_format* formats_[4] = {};
    lxw_format* bold_ = nullptr;
    ReportKind kind_ = ReportKind::LoanPayment;
    std::size_t row_ = 0;          // the next row of the table
    std::size_t lastDataRow_ = 0;  // the table's last row of a payment or a balance
    std::size_t yearStart_ = 0;    // the first row of the year's payments
    double yearPrincipal_ = 0;
    std::string lastYear_;
    std::vector<YearRow> years_;
    std::string error_;
};

}  // namespace kestora
