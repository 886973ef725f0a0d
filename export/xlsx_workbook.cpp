/*
 * Turns report events into sheets of a workbook, one row at a time. beginReport() starts the sheet
 * and resets the per-report state, inputs() and the row calls then write downwards from row_, and
 * endReport() adds charts over cells already written. sheet_ is the switch: while it is null,
 * because the report is not wanted or could not be started, those calls do nothing. Rows must be
 * written in order, since constant-memory mode lets go of a row once a later one is begun. A
 * failure waits in error_ until finish(), which closes the workbook and returns its file or -1.
 */
#include "export/xlsx_workbook.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <span>

#include "export/xlsxwriter_library.h"
#include "output/temporary_file.h"

namespace kestora {

namespace {

// Where things stand on a report's sheet (rows and columns from 0).
constexpr std::size_t InputNamesRow = 0;
constexpr std::size_t InputFiguresRow = 1;
// Row 2 stays empty between the inputs and the table.
constexpr std::size_t HeaderRow = 3;
// Must be the row right below HeaderRow: the panes are frozen at it, so rows 0 to 3 stay in view.
constexpr std::size_t FirstRow = 4;
// The charts stand right of the table, one under the other.
constexpr std::size_t ChartRowStep = 18;
constexpr double NarrowestColumn = 12;

// Constant arrays, not vectors: nothing is allocated before main, where a start with too little
// memory could not be told as a shortage of memory.
// clang-format off
constexpr std::string_view AmortizationColumns[] = {
    "number", "month", "year", "old balance", "payment", "additional payment", "interest paid",
    "applied principal", "new balance", "paid to date", "interest paid to date"};
// The positions of the names above, so both must keep the same order: Interest is 6, column G, and
// Principal is 7, column H. The 16-bit base is that of libxlsxwriter's column type.
enum AmortizationColumn : std::uint16_t {
    Number, Month, Year, OldBalance, Payment, Addition, Interest, Principal, NewBalance, PaidToDate, InterestToDate};
// monthBalance() writes by these positions as plain numbers 0 to 2, and the savings chart reads 0
// and 2, so a new order must be carried there too.
constexpr std::string_view SavingsColumns[] = {"year", "month", "balance"};
// In the order of the figures that savingsTotals() puts under them.
constexpr std::string_view SavingsTotalNames[] = {
    "initial deposit", "deposit total", "total deposit", "ending account balance"};
constexpr std::string_view YearColumns[] = {"year", "interest paid", "applied principal"};
// clang-format on

std::string_view sheetKind(ReportKind kind)
{
    switch (kind) {
    case ReportKind::LoanPayment: return "Loan payment";
    case ReportKind::Amortization: return "Amortization";
    case ReportKind::Savings: break;
    }
    return "Savings";
}

// Empty for a loan payment, which has no table: inputs() then writes no header row and freezes
// nothing.
std::span<const std::string_view> tableColumns(ReportKind kind)
{
    switch (kind) {
    case ReportKind::Amortization: return AmortizationColumns;
    case ReportKind::Savings: return SavingsColumns;
    case ReportKind::LoanPayment: break;
    }
    return {};
}

// Reads the number at the start of the text with a point for decimals, whatever the locale.
// Reading ends at the first character that does not fit, so "1234.50" gives 1234.5 but "1,234.50"
// would give 1. Text that starts with no number, or one out of range, gives 0.
double valueOf(const std::string& text)
{
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// A cell's name as a formula writes it: "H17".
std::string cellName(std::size_t row, std::size_t column)
{
    std::string letters;
    // Letters count in base 26 without a zero digit, hence the c - 1 in both places. Column 7
    // starts at c = 8, gives H and ends; column 26 starts at 27, gives A, goes on with c = 1 and
    // gives A again: "AA".
    for (std::size_t c = column + 1; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), char('A' + (c - 1) % 26));
    return letters + std::to_string(row + 1);
}

// A formula that is another cell's figure: "=G17".
std::string reference(std::size_t row, std::size_t column)
{
    std::string formula(1, '=');
    formula += cellName(row, column);
    return formula;
}

auto row(std::size_t r) { return static_cast<lxw_row_t>(r); }
auto col(std::size_t c) { return static_cast<lxw_col_t>(c); }

}  // namespace

// Opens nothing: the library and the temporary file wait for the first report that is kept.
XlsxWorkbook::XlsxWorkbook(std::size_t only) : only_(only) {}

XlsxWorkbook::~XlsxWorkbook()
{
    // The workbook is closed first because closing writes to path_: done after the removal, it
    // would make the file again. After a successful finish() both members are empty and nothing is
    // left to do here.
    if (book_ != nullptr) workbook_close(book_);
    if (!path_.empty()) temporary_file::remove();
}

void XlsxWorkbook::check(int error)
{
    if (error == LXW_ERROR_MEMORY_MALLOC_FAILED) noMemory_ = true;
    // The first message is kept, as later errors are often just its consequences. Writing goes on
    // after it, and finish() refuses the workbook.
    if (error != LXW_NO_ERROR && error_.empty()) error_ = lxw_strerror(static_cast<lxw_error>(error));
}

// Makes the workbook on the first kept report and answers true at once for later ones. A failed
// start is not tried again, because error_ is then set.
bool XlsxWorkbook::open()
{
    if (book_ != nullptr) return true;
    if (failed()) return false;
    // load() answers with an empty string on success, so error_ doubles as the test. No
    // libxlsxwriter function may be called before this line.
    error_ = xlsxwriter_library::load();
    if (failed()) return false;
    const char* temporaries = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; joined as it is, it would put the file in the root
    // directory.
    path_ = std::string(temporaries != nullptr && *temporaries != '\0' ? temporaries : "/tmp") +
            "/.kestora-workbook.XXXXXX";
    // The descriptor serves just to create the file under a name of its own; libxlsxwriter opens
    // it again by that name.
    const int fd = temporary_file::createNamed(path_);
    if (fd < 0) {
        error_ = std::strerror(errno);
        // With no file made, the destructor must find nothing to remove.
        path_.clear();
        return false;
    }
    ::close(fd);
    // In its constant-memory mode libxlsxwriter keeps a file open for every sheet until the
    // workbook is written: a printer file of many runs needs more than the usual soft limit of
    // 1,024, so the limit is raised as far as the system lets the user.
    struct rlimit files {};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // Lets the workbook and the parts inside it grow past the 4 GB limit of the plain zip format.
    options.use_zip64 = LXW_TRUE;
    book_ = workbook_new_opt(path_.c_str(), &options);
    if (book_ == nullptr) {
        // The call gives a null pointer and no error code, so the message is written here. path_
        // is kept for the destructor to remove the file.
        error_ = "libxlsxwriter cannot start a workbook";
        return false;
    }
    // In the order of Style: Money, Rate, Whole. Plain has no entry, and put() must not look it
    // up; other methods use formats_[0] and formats_[2] directly for money and whole numbers.
    const char* numberFormats[] = {"#,##0.00", "0.000", "0"};
    for (std::size_t i = 0; i < std::size(numberFormats); ++i) {
        formats_[i] = workbook_add_format(book_);
        format_set_num_format(formats_[i], numberFormats[i]);
    }
    bold_ = workbook_add_format(book_);
    format_set_bold(bold_);
    return true;
}

// A missing figure leaves the cell blank, which the charts and SUM pass over. A number is stored
// as a number, so the spreadsheet can calculate with it, while overflow marks and text go in as
// they were printed, without a number format.
void XlsxWorkbook::put(std::size_t r, std::size_t c, const PrintedFigure& figure, Style style)
{
    lxw_format* format = style == Style::Plain ? nullptr : formats_[static_cast<std::size_t>(style)];
    switch (figure.kind) {
    case PrintedFigure::Kind::Missing: return;
    case PrintedFigure::Kind::Number:
        check(worksheet_write_number(sheet_, row(r), col(c), valueOf(figure.text), format));
        return;
    case PrintedFigure::Kind::Overflow:
    case PrintedFigure::Kind::Text: check(worksheet_write_string(sheet_, row(r), col(c), figure.text.c_str(), nullptr));
    }
}

void XlsxWorkbook::beginReport(std::size_t number, ReportKind kind)
{
    // Cleared before the tests, so that a report passed over cannot write on the sheet of the one
    // before. The number is tested ahead of open(), so an unwanted report does not start a
    // workbook.
    sheet_ = nullptr;
    if ((only_ != 0 && only_ != number) || !open()) return;
    kind_ = kind;
    sheetName_ = std::string(sheetKind(kind)) + " " + std::to_string(number);
    sheet_ = workbook_add_worksheet(book_, sheetName_.c_str());
    if (sheet_ == nullptr) {
        error_ = "libxlsxwriter cannot add the sheet " + sheetName_;
        return;
    }
    // Every column as wide as the widest name it holds, and no narrower than a figure.
    const std::vector<std::string_view>& inputs = inputNames(kind);
    const std::span<const std::string_view> table = tableColumns(kind);
    // The savings totals are counted for all kinds, so at least four columns get a width; their
    // names widen a column on savings sheets alone.
    const std::size_t columns = std::max({inputs.size(), table.size(), std::size(SavingsTotalNames)});
    for (std::size_t c = 0; c < columns; ++c) {
        std::size_t widest = 0;
        if (c < inputs.size()) widest = std::max(widest, inputs[c].size());
        if (c < table.size()) widest = std::max(widest, table[c].size());
        if (kind == ReportKind::Savings && c < std::size(SavingsTotalNames))
            widest = std::max(widest, SavingsTotalNames[c].size());
        // Two characters of room beside the name: "interest paid to date" has 21 and gets 23,
        // while "number" would get 8 and is raised to 12.
        check(worksheet_set_column(sheet_, col(c), col(c), std::max(NarrowestColumn, double(widest) + 2), nullptr));
    }
    // A string_view need not end in a null character, so a std::string is made to give the C
    // function one; it lives until the call returns.
    for (std::size_t c = 0; c < inputs.size(); ++c)
        check(worksheet_write_string(sheet_, row(InputNamesRow), col(c), std::string(inputs[c]).c_str(), bold_));
    row_ = yearStart_ = FirstRow;
    // A row above FirstRow means no data row yet, which is what endReport() tests.
    lastDataRow_ = 0;
    yearPrincipal_ = 0;
    years_.clear();
    lastYear_.clear();
}

// Comes after beginReport() and before the first table row. The table's header is written here and
// not with the input names, because the figures in row 1 must be written before row 3.
void XlsxWorkbook::inputs(const ReportInputs& inputs)
{
    if (sheet_ == nullptr) return;
    // clang-format off
    static const std::vector<Style> loan = {Style::Money, Style::Rate, Style::Whole, Style::Whole, Style::Plain,
                                            Style::Money};
    static const std::vector<Style> amortization = {Style::Money, Style::Rate, Style::Money, Style::Money,
                                                    Style::Whole, Style::Whole, Style::Plain};
    static const std::vector<Style> savings = {Style::Money, Style::Money, Style::Rate, Style::Rate, Style::Whole,
                                               Style::Whole, Style::Whole};
    // clang-format on
    const std::vector<Style>& styles = kind_ == ReportKind::LoanPayment    ? loan
                                       : kind_ == ReportKind::Amortization ? amortization
                                                                           : savings;
    // Styles go by position, so each list must follow the order of the figures for its kind.
    // Figures beyond the end of the list are not written.
    for (std::size_t c = 0; c < inputs.figures.size() && c < styles.size(); ++c)
        put(InputFiguresRow, c, inputs.figures[c], styles[c]);
    const std::span<const std::string_view> table = tableColumns(kind_);
    for (std::size_t c = 0; c < table.size(); ++c)
        check(worksheet_write_string(sheet_, row(HeaderRow), col(c), std::string(table[c]).c_str(), bold_));
    if (!table.empty()) worksheet_freeze_panes(sheet_, row(FirstRow), 0);
}

void XlsxWorkbook::payment(const PaymentLine& line)
{
    if (sheet_ == nullptr) return;
    // The row just taken is also the last data row so far; the totals rows do not move
    // lastDataRow_, so the charts end at a payment or a balance.
    const std::size_t r = lastDataRow_ = row_++;
    check(worksheet_write_number(sheet_, row(r), Number, double(line.number), formats_[2]));
    put(r, Month, line.month, Style::Whole);
    put(r, Year, line.year, Style::Whole);
    put(r, OldBalance, line.oldBalance, Style::Money);
    put(r, Payment, line.payment, Style::Money);
    put(r, Addition, line.addition, Style::Money);
    put(r, Interest, line.interest, Style::Money);
    put(r, Principal, line.principal, Style::Money);
    put(r, NewBalance, line.newBalance, Style::Money);
    // Added up here because the sum is stored beside the formula in yearTotals(). Figures that are
    // not numbers are left out, as SUM leaves out text and blanks.
    if (line.principal.kind == PrintedFigure::Kind::Number) yearPrincipal_ += valueOf(line.principal.text);
    // A line without a year keeps the year of an earlier line.
    if (line.year.kind != PrintedFigure::Kind::Missing) lastYear_ = line.year.text;
}

void XlsxWorkbook::yearTotals(const YearTotals& totals)
{
    if (sheet_ == nullptr) return;
    const std::size_t r = row_++;
    check(worksheet_write_string(sheet_, row(r), Month, "total", bold_));
    if (!lastYear_.empty()) check(worksheet_write_number(sheet_, row(r), Year, valueOf(lastYear_), formats_[2]));
    put(r, Payment, totals.paidThisYear, Style::Money);
    put(r, Interest, totals.interestThisYear, Style::Money);
    // With no payment since the last totals the range would run backwards, so the cell stays
    // blank. Twelve payments in rows 4 to 15 put the totals in row 16, and the formula in H17 is
    // "=SUM(H5:H16)"; the next year then starts at row 17.
    if (yearStart_ < r) {
        const std::string sum = "=SUM(" + cellName(yearStart_, Principal) + ":" + cellName(r - 1, Principal) + ")";
        // The number goes along as the formula's stored result, for programs that show the file
        // without recalculating.
        check(worksheet_write_formula_num(sheet_, row(r), Principal, sum.c_str(), formats_[0], yearPrincipal_));
    }
    put(r, PaidToDate, totals.paidToDate, Style::Money);
    put(r, InterestToDate, totals.interestToDate, Style::Money);
    const double interest =
        totals.interestThisYear.kind == PrintedFigure::Kind::Number ? valueOf(totals.interestThisYear.text) : 0;
    // Remembers the row, so that endReport() can refer to its cells once the table is complete.
    years_.push_back({lastYear_, r, interest, yearPrincipal_});
    yearStart_ = row_;
    yearPrincipal_ = 0;
}

void XlsxWorkbook::monthBalance(const MonthBalance& balance)
{
    if (sheet_ == nullptr) return;
    const std::size_t r = lastDataRow_ = row_++;
    put(r, 0, balance.year, Style::Whole);
    check(worksheet_write_number(sheet_, row(r), 1, balance.month, formats_[2]));
    put(r, 2, balance.balance, Style::Money);
}

void XlsxWorkbook::savingsTotals(const SavingsTotals& totals)
{
    if (sheet_ == nullptr) return;
    // Leaves one row empty. After twelve balances row_ is 16, so the names go to row 17, the
    // figures to 18, and row_ ends at 19.
    const std::size_t names = ++row_;
    for (std::size_t c = 0; c < std::size(SavingsTotalNames); ++c)
        check(worksheet_write_string(sheet_, row(names), col(c), std::string(SavingsTotalNames[c]).c_str(), bold_));
    const PrintedFigure* figures[] = {&totals.initialDeposit, &totals.depositTotal, &totals.totalDeposit,
                                      &totals.endingBalance};
    for (std::size_t c = 0; c < std::size(figures); ++c) put(names + 1, c, *figures[c], Style::Money);
    row_ = names + 2;
}

void XlsxWorkbook::endReport()
{
    if (sheet_ == nullptr) return;
    // One column is left empty beside the wider of table and inputs: the 11 amortization columns
    // are 0 to 10, which puts the charts at column 12, M, or further right if there are more
    // inputs.
    const std::size_t chartColumn = std::max(tableColumns(kind_).size(), inputNames(kind_).size()) + 1;
    const std::size_t last = lastDataRow_;
    if (kind_ == ReportKind::Amortization && last >= FirstRow) {
        lxw_chart* balance = workbook_add_chart(book_, LXW_CHART_SCATTER_STRAIGHT);
        // The ranges are null here and set by the next calls from row and column numbers, which
        // saves writing them as formulas.
        lxw_chart_series* series = chart_add_series(balance, nullptr, nullptr);
        chart_series_set_categories(series, sheetName_.c_str(), row(FirstRow), Number, row(last), Number);
        chart_series_set_values(series, sheetName_.c_str(), row(FirstRow), NewBalance, row(last), NewBalance);
        chart_series_set_name(series, "new balance");
        chart_title_set_name(balance, "Balance over the payments");
        chart_axis_set_name(balance->x_axis, "payment");
        chart_legend_set_position(balance, LXW_CHART_LEGEND_NONE);
        // The range also runs over the totals rows between the years, where number and new balance
        // are blank; without this the line would break at each of them.
        chart_show_blanks_as(balance, LXW_CHART_BLANKS_AS_CONNECTED);
        // A chart may be placed beside rows already written, as it is not part of the row data.
        check(worksheet_insert_chart(sheet_, row(0), col(chartColumn), balance));
    }
    if (kind_ == ReportKind::Amortization && !years_.empty()) {
        // Each year's interest and principal, a row a year below the table, for its chart.
        const std::size_t header = row_ + 1;
        for (std::size_t c = 0; c < std::size(YearColumns); ++c)
            check(worksheet_write_string(sheet_, row(header), col(c), std::string(YearColumns[c]).c_str(), bold_));
        std::size_t r = header + 1;
        for (const YearRow& year : years_) {
            if (!year.year.empty()) check(worksheet_write_number(sheet_, row(r), 0, valueOf(year.year), formats_[2]));
            // The cells point at the totals row, so a change in the table reaches the chart. With
            // one year of twelve payments the totals are in row 16 and this row is 19: B20 is
            // "=G17" and C20 is "=H17".
            const std::string interest = reference(year.totalsRow, Interest);
            const std::string principal = reference(year.totalsRow, Principal);
            check(worksheet_write_formula_num(sheet_, row(r), 1, interest.c_str(), formats_[0], year.interest));
            check(worksheet_write_formula_num(sheet_, row(r), 2, principal.c_str(), formats_[0], year.principal));
            ++r;
        }
        lxw_chart* chart = workbook_add_chart(book_, LXW_CHART_COLUMN);
        // Columns 1 and 2 are interest and principal, one series each, over the years in column 0.
        // r stands one past the last year, hence r - 1.
        for (std::uint16_t c : {1, 2}) {
            lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
            chart_series_set_categories(series, sheetName_.c_str(), row(header + 1), 0, row(r - 1), 0);
            chart_series_set_values(series, sheetName_.c_str(), row(header + 1), c, row(r - 1), c);
            chart_series_set_name(series, std::string(YearColumns[c]).c_str());
        }
        chart_title_set_name(chart, "Interest and principal each year");
        chart_axis_set_name(chart->x_axis, "year");
        check(worksheet_insert_chart(sheet_, row(ChartRowStep), col(chartColumn), chart));
        row_ = r;
    }
    // The range ends at the last balance, so the totals below it stay out of the chart.
    if (kind_ == ReportKind::Savings && last >= FirstRow) {
        lxw_chart* chart = workbook_add_chart(book_, LXW_CHART_LINE);
        lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
        chart_series_set_categories(series, sheetName_.c_str(), row(FirstRow), 0, row(last), 0);
        chart_series_set_values(series, sheetName_.c_str(), row(FirstRow), 2, row(last), 2);
        chart_series_set_name(series, "balance");
        chart_title_set_name(chart, "Balance over the months");
        chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);
        check(worksheet_insert_chart(sheet_, row(0), col(chartColumn), chart));
    }
    // Events that arrive before the next beginReport() are ignored.
    sheet_ = nullptr;
}

// Ends the workbook, and a successful result can be taken once. On a failure before the file is
// opened, path_ is kept and the destructor removes the file.
int XlsxWorkbook::finish()
{
    if (failed()) return -1;
    if (book_ == nullptr) {
        error_ = "no sheet to write";
        return -1;
    }
    lxw_workbook* book = book_;
    // Cleared before the call, because workbook_close() frees the workbook even when it fails, and
    // the destructor must not close it again.
    book_ = nullptr;
    check(workbook_close(book));
    if (failed()) return -1;
    // Opened before the name is removed: the open descriptor keeps the contents readable
    // afterwards. The caller must close it. errno is read at once, before the removal can change
    // it.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) error_ = std::strerror(errno);
    temporary_file::remove();
    path_.clear();
    return fd;
}

}  // namespace kestora
