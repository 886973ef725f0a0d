/*
 * Builds the CSV rows of a report from the events a report reader sends. A row is held back when
 * it arrives, because the totals that belong in its later columns come as a separate event; the
 * next row, or the end of the report, sends it to the output. Rows consist of table, totals and
 * inputs columns, whose widths beginReport sets, so it must come before the other events. The
 * inputs must arrive before the first row is sent, since only that row carries them.
 */
#include "export/csv_tables.h"

#include <span>

namespace kestora {

namespace {

// The column names are constant arrays, not vectors: nothing is allocated before main, where a
// start with too little memory could not be told as a shortage of memory.
// clang-format off
constexpr std::string_view AmortizationTable[] = {
    "number", "month", "year", "old balance", "payment", "additional payment", "interest paid",
    "applied principal", "new balance"};
// The order must match that of the figures in yearTotals, as setTotals places them by position
// alone.
constexpr std::string_view AmortizationTotals[] = {
    "paid this year", "interest paid this year", "paid to date", "interest paid to date"};
constexpr std::string_view SavingsTable[] = {"year", "month", "balance"};
constexpr std::string_view SavingsTotalNames[] = {
    "initial deposit", "deposit total", "total deposit", "ending account balance"};
// clang-format on

std::span<const std::string_view> tableOf(ReportKind kind)
{
    switch (kind) {
    case ReportKind::Amortization: return AmortizationTable;
    case ReportKind::Savings: return SavingsTable;
    case ReportKind::LoanPayment: break;
    }
    // A loan payment has no table columns, and no total columns either, so its one row holds the
    // inputs alone.
    return {};
}

std::span<const std::string_view> totalsOf(ReportKind kind)
{
    switch (kind) {
    case ReportKind::Amortization: return AmortizationTotals;
    case ReportKind::Savings: return SavingsTotalNames;
    case ReportKind::LoanPayment: break;
    }
    return {};
}

// A field as RFC 4180 writes it: in quotes, its quotes doubled, when it holds a comma, a quote
// or a line end.
void appendField(std::string& row, std::string_view field)
{
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        row += field;
        return;
    }
    row += '"';
    for (char ch : field) {
        // The field 6" pipe, new is written as "6"" pipe, new".
        if (ch == '"') row += '"';
        row += ch;
    }
    row += '"';
}

void appendRow(std::string& row, const std::vector<std::string_view>& fields)
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) row += ',';
        appendField(row, fields[i]);
    }
    row += "\r\n";
}

std::string cell(const PrintedFigure& figure) { return figure.text; }

}  // namespace

std::vector<std::string_view> CsvTables::columnsOf(ReportKind kind)
{
    // begin and end come from two separate calls, which works because both spans view the same
    // constant array; inputNames has to keep to this too.
    std::vector<std::string_view> names(tableOf(kind).begin(), tableOf(kind).end());
    names.insert(names.end(), totalsOf(kind).begin(), totalsOf(kind).end());
    names.insert(names.end(), inputNames(kind).begin(), inputNames(kind).end());
    return names;
}

void CsvTables::beginReport(std::size_t number, ReportKind kind)
{
    kind_ = kind;
    tableColumns_ = tableOf(kind).size();
    totalColumns_ = totalsOf(kind).size();
    holding_ = false;
    rowWritten_ = false;
    // One blank for each input column, so that rows keep their full width even when no inputs
    // arrive.
    inputs_.assign(inputNames(kind).size(), std::string());
    output_.begin(number, kind);
    row_.clear();
    appendRow(row_, columnsOf(kind));
    output_.write(row_);
}

void CsvTables::inputs(const ReportInputs& inputs)
{
    for (std::size_t i = 0; i < inputs.figures.size() && i < inputs_.size(); ++i) inputs_[i] = cell(inputs.figures[i]);
}

void CsvTables::hold(std::vector<std::string> table)
{
    if (holding_) flush();
    held_ = std::move(table);
    held_.resize(tableColumns_ + totalColumns_);
    holding_ = true;
    totalsSet_ = false;
}

void CsvTables::setTotals(std::vector<std::string> totals)
{
    // Totals with no row of their own before them (a schedule whose lines are lost) get a row.
    if (!holding_ || totalsSet_) hold({});
    // For an amortization the four totals fill fields 9 to 12, after the table's fields 0 to 8.
    // The report's kind must have a column for each total, since held_ is not widened here.
    for (std::size_t i = 0; i < totals.size(); ++i) held_[tableColumns_ + i] = std::move(totals[i]);
    totalsSet_ = true;
}

void CsvTables::flush()
{
    std::vector<std::string_view> fields(held_.begin(), held_.end());
    fields.resize(tableColumns_ + totalColumns_);
    // The fields are views into held_ and inputs_, so the loop takes references, and neither
    // member may change before appendRow has copied the text.
    for (const std::string& input : inputs_) fields.push_back(rowWritten_ ? std::string_view() : input);
    row_.clear();
    appendRow(row_, fields);
    output_.write(row_);
    holding_ = false;
    rowWritten_ = true;
}

void CsvTables::payment(const PaymentLine& line)
{
    hold({std::to_string(line.number), cell(line.month), cell(line.year), cell(line.oldBalance), cell(line.payment),
          cell(line.addition), cell(line.interest), cell(line.principal), cell(line.newBalance)});
}

void CsvTables::yearTotals(const YearTotals& totals)
{
    setTotals({cell(totals.paidThisYear), cell(totals.interestThisYear), cell(totals.paidToDate),
               cell(totals.interestToDate)});
}

void CsvTables::monthBalance(const MonthBalance& balance)
{
    hold({cell(balance.year), std::to_string(balance.month), cell(balance.balance)});
}

void CsvTables::savingsTotals(const SavingsTotals& totals)
{
    setTotals({cell(totals.initialDeposit), cell(totals.depositTotal), cell(totals.totalDeposit),
               cell(totals.endingBalance)});
}

void CsvTables::endReport()
{
    // A report that brought no row still gets one here, to carry its inputs below the header.
    if (!holding_ && !rowWritten_) hold({});
    if (holding_) flush();
    output_.end();
}

}  // namespace kestora
