/*
 * Turns a printer stream into report events for a listener. The bytes go to paper_, which hands
 * back sheets; readSheet flattens a sheet to lines holding the character struck last in each
 * place, and readLine offers each line to the recognisers in turn. These match fixed columns, and
 * open a report at a title or where a printout was cut at its front. Figures that belong together
 * (a year's totals, a page of months, the savings totals) wait behind pending flags until their
 * group is complete, or the sheet or report ends. finish has to follow the last feed, since it
 * closes a report still open.
 */
#include "export/report_reader.h"

#include <algorithm>
#include <array>
#include <span>

#include "pdf/pdf_writer.h"

namespace kestora {

namespace {

// ---- The printed shapes ----------------------------------------------------------------------

// clang-format off
constexpr std::string_view LoanTitle         = " LOAN PAYMENT CALCULATION RESULTS";
constexpr std::string_view AmortizationTitle = " LOAN AMORTIZATION RESULTS";
constexpr std::string_view SavingsTitle      = " INTEREST EARNED CALCULATION RESULTS";
constexpr std::string_view ScheduleTitle     = "                     L O A N   A M O R T I Z A T I O N";
constexpr std::string_view ScheduleHeading1  =
    "                    OLD             ADDITIONAL INTEREST   APPLIED       NEW";
constexpr std::string_view ScheduleHeading2  =
    " MONTH YEAR       BALANCE   PAYMENT   PAYMENT    PAID      PRIN.      BALANCE";
constexpr std::string_view YearHeading       = " MONTHLY ACCOUNT BALANCES FOR - ";
constexpr std::string_view DepositRule       = "                  ================";
// clang-format on

// An input line: the label from LabelColumn, dots up to the value, the value in its field.
struct InputShape {
    std::string_view name;   // the figure's name in the tables made from it
    std::string_view label;  // as printed, without its dots
    std::size_t labelColumn;
    std::size_t valueColumn;
    // Also a limit on the line: readInput refuses one that runs on past valueColumn + valueLength.
    std::size_t valueLength;
    bool letter;  // a one-letter answer rather than a number
};

// clang-format off
const InputShape LoanInputs[] = {
    {"loan amount",        "Loan Amount",          10, 35, 12, false},
    {"interest rate",      "Interest Rate",        10, 35,  6, false},
    {"number of payments", "Number of Payments",   10, 35,  3, false},
    {"number of years",    "Number of Years",      10, 35,  2, false},
    {"monthly/bi-monthly", "Monthly/Bi-Monthly",   10, 35,  1, true},
    {"payment",            "The payments will be:", 5, 27,  9, false},
};
const InputShape AmortizationInputs[] = {
    {"loan amount",               "Loan Amount",               10, 45, 13, false},
    {"interest rate",             "Interest Rate",             10, 45,  6, false},
    {"payment amount",            "Payment Amount",            10, 45, 10, false},
    {"additional payment amount", "Additional Payment Amount", 10, 45, 10, false},
    {"starting month",            "Starting Month",            10, 45,  2, false},
    {"starting year",             "Starting Year",             10, 45,  4, false},
    {"monthly/bi-monthly",        "Monthly/Bi-Monthly",        10, 45,  1, true},
};
const InputShape SavingsInputs[] = {
    {"initial starting amount",     "Initial Starting Amount",     10, 45, 12, false},
    {"monthly deposits",            "Monthly Deposits",            10, 45,  9, false},
    {"annual increase of deposits", "Annual Increase of Deposits", 10, 45,  6, false},
    {"interest rate",               "Interest Rate",               10, 45,  6, false},
    {"number of years",             "Number of Years",             10, 45,  2, false},
    {"starting month",              "Starting Month",              10, 45,  2, false},
    {"starting year",               "Starting Year",               10, 45,  4, false},
};

// A payment line: each figure's first column and length; every column between them is blank.
struct Field {
    std::size_t column;
    std::size_t length;
};
// In the order of PaymentLine's figures after its number. The last field covers columns 65 to 77,
// which gives PaymentLineEnd.
constexpr Field PaymentFields[] = {{3, 2}, {7, 4}, {12, 13}, {26, 9}, {36, 9}, {46, 8}, {55, 9}, {65, 13}};
constexpr std::size_t PaymentLineEnd = 78;

// The totals after a year: label at column 5, the value from column 40 over the label's last
// dots, which show through where the value has blanks.
constexpr std::string_view TotalLabels[] = {
    "Total paid this year ", "Total interest paid this year ", "Total paid on loan to date ",
    "Total interest paid to date ",
};
constexpr std::size_t TotalLabelColumn = 5;
constexpr Field TotalValue = {40, 13};

// The month lines of a year page: January to June on the left, July to December on the right.
// On paper June, November and December have a dot fewer than the others.
constexpr std::string_view MonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                           "July",    "August",   "September", "October", "November", "December"};
constexpr std::size_t MonthLabelColumn[] = {1, 40};
constexpr std::size_t MonthValueColumn[] = {15, 55};
constexpr std::size_t MonthValueLength = 14;
// The column where a month line is cut in two. Right-hand positions are taken relative to it:
// label column 40 becomes 1 and value column 55 becomes 16.
constexpr std::size_t RightHalf = 39;

// The savings totals: labels at column 1, values from column 18; the ending balance beside the
// total deposit.
constexpr std::string_view InitialDepositLabel = "Initial Deposit .";
constexpr std::string_view DepositTotalLabel = "Deposit Total ...";
constexpr std::string_view TotalDepositLabel = "Total Deposit ...";
constexpr Field SavingsValue = {18, 16};
constexpr std::string_view EndingLabel = "Ending Account Balance ..";
constexpr std::size_t EndingLabelColumn = 37;
constexpr Field EndingValue = {63, 17};
// clang-format on

std::span<const InputShape> inputShapes(ReportKind kind)
{
    switch (kind) {
    case ReportKind::LoanPayment: return LoanInputs;
    case ReportKind::Amortization: return AmortizationInputs;
    case ReportKind::Savings: break;
    }
    return SavingsInputs;
}

// The columns from `column`, `length` of them, blanks where the line is shorter.
std::string_view columns(std::string_view line, std::size_t column, std::size_t length)
{
    // substr throws when it starts past the end, so a line too short to reach the column gives an
    // empty view here; a length running over the end is merely cut.
    if (column >= line.size()) return {};
    return line.substr(column, length);
}

bool blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }
bool dotsAndBlanks(std::string_view text) { return text.find_first_not_of(". ") == std::string_view::npos; }

std::string_view trimmed(std::string_view text)
{
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A label from `column` followed by dots and blanks up to `valueColumn`, with only blanks
// before it.
bool labelled(std::string_view line, std::size_t column, std::string_view label, std::size_t valueColumn)
{
    // The length is checked first so that the substr calls below stay in range. The label must end
    // at or before valueColumn, because the width of the dots is an unsigned subtraction that
    // would wrap round: "Initial Deposit ." is 17 long at column 1 and ends exactly at 18, leaving
    // no dots to check.
    if (line.size() < column + label.size() || !blank(line.substr(0, column))) return false;
    if (line.substr(column, label.size()) != label) return false;
    return dotsAndBlanks(columns(line, column + label.size(), valueColumn - column - label.size()));
}

bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

// Whether a title stands at its columns, struck last there. A key prompt echoed to the printer
// just before a report leaves the head on the title's line, so the title may share its line
// with the prompt's remains: `alone` tells whether it has the line to itself.
bool titled(std::string_view line, std::string_view title, bool& alone)
{
    if (line.size() < title.size()) return false;
    // The title's blanks strike nothing: what lies under them shows through.
    for (std::size_t i = 0; i < title.size(); ++i)
        if (title[i] != ' ' && line[i] != title[i]) return false;
    // Works as an exact comparison because readSheet has already cut the line's trailing blanks.
    // It is set only on a match; otherwise the caller's value stays.
    alone = line == title;
    return true;
}

}  // namespace

// Checks the text from left to right and rebuilds it without commas: "1,264.14" becomes "1264.14"
// and ".50" becomes "0.50". Text that breaks the form anywhere is handed back whole as an
// Overflow, so no part of a damaged figure passes for a number.
PrintedFigure figureOf(std::string_view field)
{
    const std::string_view text = trimmed(field);
    if (text.empty()) return {};
    if (text.find_first_not_of('*') == std::string_view::npos)
        return {PrintedFigure::Kind::Overflow, std::string(text)};
    // A number as a template or the plain form prints it: a sign, digits with commas between
    // them, a point and decimals.
    std::size_t i = 0;
    std::string number;
    if (text[i] == '-') {
        number += '-';
        ++i;
    }
    std::string digits;
    bool lastWasDigit = false;
    for (; i < text.size() && (isDigit(text[i]) || text[i] == ','); ++i) {
        if (text[i] == ',') {
            // A comma must follow a digit, so "1,,2" and ",5" are refused. The size of the groups
            // is not checked: "1,2" reads as 12.
            if (!lastWasDigit) return {PrintedFigure::Kind::Overflow, std::string(text)};
            lastWasDigit = false;
            continue;
        }
        digits += text[i];
        lastWasDigit = true;
    }
    // Refuses a comma at the end of the whole part, as in "12," or "1,.5".
    if (!digits.empty() && !lastWasDigit) return {PrintedFigure::Kind::Overflow, std::string(text)};
    std::string decimals;
    bool point = i < text.size() && text[i] == '.';
    if (point) {
        for (++i; i < text.size() && isDigit(text[i]); ++i) decimals += text[i];
    }
    // Three refusals: characters left over after the number, a lone sign or point without digits,
    // and a point without decimals such as "12.".
    if (i != text.size() || (digits.empty() && decimals.empty()) || (point && decimals.empty()))
        return {PrintedFigure::Kind::Overflow, std::string(text)};
    number += digits.empty() ? "0" : digits;
    if (point) number += "." + decimals;
    return {PrintedFigure::Kind::Number, number};
}

std::string_view kindName(ReportKind kind)
{
    switch (kind) {
    case ReportKind::LoanPayment: return "loan payment";
    case ReportKind::Amortization: return "amortization";
    case ReportKind::Savings: break;
    }
    return "savings projection";
}

const std::vector<std::string_view>& inputNames(ReportKind kind)
{
    // Built once, at the first call, from the same shape tables readInput uses, so a name's
    // position here is the position of its figure in ReportInputs. The enum's value is the array
    // index, so a new kind needs a larger array and a place in the loop below.
    static const std::array<std::vector<std::string_view>, 3> names = [] {
        std::array<std::vector<std::string_view>, 3> out;
        for (ReportKind k : {ReportKind::LoanPayment, ReportKind::Amortization, ReportKind::Savings})
            for (const InputShape& shape : inputShapes(k)) out[static_cast<std::size_t>(k)].push_back(shape.name);
        return out;
    }();
    return names[static_cast<std::size_t>(kind)];
}

// The paper's callback holds this reader's address, so the reader has to stay where it was
// constructed for as long as it is fed.
ReportReader::ReportReader(ReportListener& listener)
    : listener_(listener), paper_(FormLines, FormColumns, [this](const PrintedSheet& sheet) { readSheet(sheet); }),
      months_(12)
{
    line_.reserve(FormColumns);
}

void ReportReader::feed(std::string_view bytes) { paper_.feed(bytes); }

void ReportReader::finish()
{
    // The paper goes first: its last sheet may still add lines to the open report, or close it
    // through endSheet, which is why open_ is tested only afterwards.
    paper_.finish();
    if (open_) end();
}

void ReportReader::readSheet(const PrintedSheet& sheet)
{
    sheetNumber_ = sheet.number;
    for (std::size_t n = 0; n < sheet.lines.size(); ++n) {
        const std::vector<PrintedPlace>& places = sheet.lines[n];
        // line_ is reused for each line, so the views passed on from here last only until the next
        // one; what is kept must be copied into strings.
        line_.assign(places.size(), ' ');
        for (std::size_t c = 0; c < places.size(); ++c)
            if (!places[c].empty()) line_[c] = places[c].last();
        // Trailing blanks are cut because the title and heading comparisons need it. On a line of
        // blanks find_last_not_of gives npos, and npos + 1 is 0, so the whole line is erased.
        line_.erase(line_.find_last_not_of(' ') + 1);
        if (!line_.empty()) readLine(line_, n);
    }
    endSheet();
}

void ReportReader::readLine(std::string_view line, std::size_t lineNumber)
{
    bool alone = true;
    // Titles come first because they are recognised whatever report is open, while most of the
    // other readers depend on the current kind and part.
    if (readTitle(line, alone) || readScheduleTitle(line, alone)) {
        // What else the title's line holds is no report's, and is told as such.
        if (!alone) unrecognised(line, lineNumber);
        return;
    }
    // The first reader to accept the line ends the chain. A reader that returns false has left the
    // report's state as it was, so the next one can try; keep to that when adding another.
    if (readInput(line) || readScheduleLine(line) || readTotalsLine(line) || readYearHeading(line) ||
        readMonthLine(line) || readSavingsTotalsLine(line))
        return;
    unrecognised(line, lineNumber);
}

void ReportReader::unrecognised(std::string_view line, std::size_t lineNumber)
{
    // Only the first such line is copied; later ones are just counted. Sheets and lines count from
    // 0 inside and are told from 1.
    if (unrecognised_++ == 0) {
        firstUnrecognised_ = std::string(trimmed(line));
        firstUnrecognisedSheet_ = sheetNumber_ + 1;
        firstUnrecognisedLine_ = lineNumber + 1;
    }
}

bool ReportReader::readTitle(std::string_view line, bool& alone)
{
    // A title opens a new report even when one of the same kind is open; begin ends the old one
    // first.
    if (titled(line, LoanTitle, alone)) begin(ReportKind::LoanPayment, Part::Inputs);
    else if (titled(line, AmortizationTitle, alone)) begin(ReportKind::Amortization, Part::Inputs);
    else if (titled(line, SavingsTitle, alone)) begin(ReportKind::Savings, Part::Inputs);
    else return false;
    return true;
}

bool ReportReader::readScheduleTitle(std::string_view line, bool& alone)
{
    if (!titled(line, ScheduleTitle, alone)) return false;
    // A schedule goes on over its sheets until its loan is paid off; a heading after that, or
    // under another report, is a printout whose inputs sheet is missing.
    const bool amortizing = open_ && kind_ == ReportKind::Amortization && part_ != Part::Done;
    // A report opened here has no inputs sheet, so the sendInputs below hands on a full list of
    // Missing figures. For a schedule already under way that call does nothing.
    if (!amortizing || paidOff_) begin(ReportKind::Amortization, Part::Schedule);
    sendInputs();
    part_ = Part::Schedule;
    return true;
}

void ReportReader::begin(ReportKind kind, Part part)
{
    // The old report has to end before the resets below, because end still sends its pending
    // figures from these same members.
    if (open_) end();
    open_ = true;
    kind_ = kind;
    part_ = part;
    ++reports_;
    inputsSent_ = false;
    // One Missing figure for each name, so the listener gets a list of full length even when input
    // lines are absent.
    inputs_.figures.assign(inputNames(kind).size(), PrintedFigure{});
    payments_ = 0;
    paidOff_ = false;
    totalsPending_ = false;
    totals_ = {};
    pagePending_ = false;
    savingsTotalsPending_ = false;
    savingsTotals_ = {};
    listener_.beginReport(reports_, kind);
}

bool ReportReader::readInput(std::string_view line)
{
    if (!open_ || part_ != Part::Inputs) return false;
    std::span<const InputShape> shapes = inputShapes(kind_);
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const InputShape& shape = shapes[i];
        // The label must be followed only by dots and blanks up to the value, so a longer label
        // that merely starts the same does not match.
        if (!labelled(line, shape.labelColumn, shape.label, shape.valueColumn)) continue;
        if (line.size() > shape.valueColumn + shape.valueLength) continue;
        std::string_view value = columns(line, shape.valueColumn, shape.valueLength);
        PrintedFigure figure;
        // A blank value leaves the figure Missing, for a number through figureOf and for a letter
        // by skipping the assignment. The line still counts as recognised.
        if (!shape.letter) figure = figureOf(value);
        else if (!blank(value)) figure = {PrintedFigure::Kind::Text, std::string(trimmed(value))};
        // The loan payment report prints the number of payments or the number of years on the
        // same line: the label tells which.
        inputs_.figures[i] = std::move(figure);
        return true;
    }
    return false;
}

void ReportReader::sendInputs()
{
    // Called from several places that may each be the first to need the inputs out; the flag makes
    // the listener hear them once for each report.
    if (inputsSent_) return;
    inputsSent_ = true;
    listener_.inputs(inputs_);
}

bool ReportReader::readScheduleLine(std::string_view line)
{
    const bool amortizing = open_ && kind_ == ReportKind::Amortization && part_ != Part::Done;
    // The column headings carry no figures. Outside an amortization they open nothing and are left
    // to be counted as unrecognised.
    if (line == ScheduleHeading1 || line == ScheduleHeading2) return amortizing;
    if (line.size() > PaymentLineEnd || line.size() < PaymentFields[2].column) return false;
    std::array<PrintedFigure, std::size(PaymentFields)> figures;
    std::size_t at = 0;
    for (std::size_t i = 0; i < figures.size(); ++i) {
        const Field& field = PaymentFields[i];
        // Checks the gap before each field: columns 0 to 2 before the month, 5 and 6 before the
        // year, column 11 before the old balance, and so on.
        if (!blank(columns(line, at, field.column - at))) return false;
        figures[i] = figureOf(columns(line, field.column, field.length));
        // All eight figures must be there for a payment line. An Overflow such as "***" counts as
        // there, so a figure too wide for its field does not lose the row.
        if (figures[i].kind == PrintedFigure::Kind::Missing) return false;
        at = field.column + field.length;
    }
    // A payment after the balance reached zero, or with no amortization open, belongs to another
    // printout cut at its front.
    if (!amortizing || paidOff_) begin(ReportKind::Amortization, Part::Schedule);
    sendInputs();
    // Totals still waiting were printed above this line, so they go out before its payment.
    if (totalsPending_) sendYearTotals();
    part_ = Part::Schedule;
    PaymentLine payment{++payments_, figures[0], figures[1], figures[2], figures[3],
                        figures[4],  figures[5], figures[6], figures[7]};
    const PrintedFigure& balance = payment.newBalance;
    // Paid off means a number without a digit from 1 to 9: "0.00" qualifies, "0.01" does not. An
    // Overflow balance tells nothing, so the schedule counts as going on.
    paidOff_ =
        balance.kind == PrintedFigure::Kind::Number && balance.text.find_first_of("123456789") == std::string::npos;
    listener_.payment(payment);
    return true;
}

bool ReportReader::readTotalsLine(std::string_view line)
{
    if (!open_ || kind_ != ReportKind::Amortization || part_ == Part::Inputs || part_ == Part::Done) return false;
    for (std::size_t i = 0; i < std::size(TotalLabels); ++i) {
        if (!labelled(line, TotalLabelColumn, TotalLabels[i], TotalValue.column)) continue;
        if (line.size() > TotalValue.column + TotalValue.length) continue;
        // The label's dots under the value's blanks are the label's, not the value's.
        std::string_view value = columns(line, TotalValue.column, TotalValue.length);
        const std::size_t figureStart = value.find_first_not_of(". ");
        // A field of dots and blanks alone becomes an empty view, which figureOf returns as
        // Missing.
        PrintedFigure figure = figureOf(figureStart == std::string_view::npos ? "" : value.substr(figureStart));
        // In the order of TotalLabels, since i indexes both.
        PrintedFigure* slots[] = {&totals_.paidThisYear, &totals_.interestThisYear, &totals_.paidToDate,
                                  &totals_.interestToDate};
        // A total whose slot is already filled starts a second group, so the first group is sent
        // before it can be overwritten.
        if (totalsPending_ && slots[i]->kind != PrintedFigure::Kind::Missing) sendYearTotals();
        *slots[i] = std::move(figure);
        totalsPending_ = true;
        // The last label completes the group. If that line is absent, the next payment, the end of
        // the sheet or the end of the report sends what was read.
        if (i + 1 == std::size(TotalLabels)) sendYearTotals();
        return true;
    }
    return false;
}

void ReportReader::sendYearTotals()
{
    totalsPending_ = false;
    listener_.yearTotals(totals_);
    // Emptied so that a line absent from the next group shows as Missing rather than repeating
    // this group's figure.
    totals_ = {};
}

bool ReportReader::readYearHeading(std::string_view line)
{
    if (!line.starts_with(YearHeading)) return false;
    PrintedFigure year = figureOf(line.substr(YearHeading.size()));
    if (year.kind == PrintedFigure::Kind::Missing) return false;
    // A balance page without an open savings projection, or after its totals, starts a report of
    // its own; sendInputs below then tells its inputs as Missing.
    if (!open_ || kind_ != ReportKind::Savings || part_ == Part::Done) begin(ReportKind::Savings, Part::Year);
    // The page before must go out now, because pageYear_ and months_ are reused for the new one.
    if (pagePending_) sendYearPage();
    sendInputs();
    part_ = Part::Year;
    pageYear_ = std::move(year);
    std::fill(months_.begin(), months_.end(), PrintedFigure{});
    pagePending_ = true;
    return true;
}

bool ReportReader::readMonthLine(std::string_view line)
{
    // Month lines carry no year, so they count only under a year heading whose page has not yet
    // been sent.
    if (!pagePending_) return false;
    std::array<PrintedFigure, 2> found;
    std::array<int, 2> month{};
    for (std::size_t half = 0; half < 2; ++half) {
        std::string_view part = half == 0 ? columns(line, 0, RightHalf) : columns(line, RightHalf, std::string::npos);
        const std::size_t offset = half == 0 ? 0 : RightHalf;
        // A blank half is allowed and keeps month 0; a half with text must match one of its six
        // months or the whole line is refused.
        if (blank(part)) continue;
        for (int m = 0; m < 6; ++m) {
            // The right half adds 6: its third name has index 8, September, and is stored as month
            // 9.
            const int index = static_cast<int>(half) * 6 + m;
            const std::string_view name = MonthNames[index];
            const std::size_t labelColumn = MonthLabelColumn[half] - offset;
            const std::size_t valueColumn = MonthValueColumn[half] - offset;
            if (!labelled(part, labelColumn, name, valueColumn) ||
                !blank(columns(part, valueColumn + MonthValueLength, std::string_view::npos)))
                continue;
            found[half] = figureOf(columns(part, valueColumn, MonthValueLength));
            if (found[half].kind == PrintedFigure::Kind::Missing) return false;
            month[half] = index + 1;
        }
        if (month[half] == 0) return false;
    }
    if (month[0] == 0 && month[1] == 0) return false;
    // Stored only after both halves have passed, so a refused line leaves the page untouched.
    for (std::size_t half = 0; half < 2; ++half)
        if (month[half] != 0) months_[static_cast<std::size_t>(month[half] - 1)] = std::move(found[half]);
    return true;
}

// The page is held back so that the balances go out in calendar order: its lines pair January with
// July, and sending them as read would mix the half-years. Months not printed are skipped.
void ReportReader::sendYearPage()
{
    pagePending_ = false;
    for (std::size_t m = 0; m < months_.size(); ++m) {
        if (months_[m].kind == PrintedFigure::Kind::Missing) continue;
        listener_.monthBalance({pageYear_, static_cast<int>(m + 1), months_[m]});
    }
}

bool ReportReader::readSavingsTotalsLine(std::string_view line)
{
    if (!open_ || kind_ != ReportKind::Savings || part_ == Part::Inputs || part_ == Part::Done) return false;
    // The rule above the sum is accepted so that it is not counted as unrecognised; it holds no
    // figure.
    if (line == DepositRule) return true;
    const auto value = [&](std::size_t width) {
        return figureOf(columns(line, SavingsValue.column, std::min(width, SavingsValue.length)));
    };
    if (labelled(line, 1, InitialDepositLabel, SavingsValue.column) &&
        line.size() <= SavingsValue.column + SavingsValue.length) {
        savingsTotals_.initialDeposit = value(SavingsValue.length);
    } else if (labelled(line, 1, DepositTotalLabel, SavingsValue.column) &&
               line.size() <= SavingsValue.column + SavingsValue.length) {
        savingsTotals_.depositTotal = value(SavingsValue.length);
    } else if (labelled(line, 1, TotalDepositLabel, SavingsValue.column) &&
               line.size() <= EndingValue.column + EndingValue.length &&
               blank(columns(line, SavingsValue.column + SavingsValue.length,
                             EndingLabelColumn - SavingsValue.column - SavingsValue.length)) &&
               columns(line, EndingLabelColumn, EndingLabel.size()) == EndingLabel &&
               dotsAndBlanks(columns(line, EndingLabelColumn + EndingLabel.size(),
                                     EndingValue.column - EndingLabelColumn - EndingLabel.size()))) {
        // This line carries two figures, the total deposit in columns 18 to 33 and the ending
        // balance in 63 to 79. It completes the totals, so they are sent at once.
        savingsTotals_.totalDeposit = value(SavingsValue.length);
        savingsTotals_.endingBalance = figureOf(columns(line, EndingValue.column, EndingValue.length));
        if (pagePending_) sendYearPage();
        sendSavingsTotals();
        return true;
    } else {
        return false;
    }
    // The initial deposit and the deposit total only wait here. The last page of balances goes out
    // first, since the listener should hear it before the totals.
    if (pagePending_) sendYearPage();
    savingsTotalsPending_ = true;
    return true;
}

void ReportReader::sendSavingsTotals()
{
    savingsTotalsPending_ = false;
    listener_.savingsTotals(savingsTotals_);
    // After this, further totals lines are refused, and a year heading opens a new report.
    part_ = Part::Done;
}

// Nothing pending is carried over to the next sheet, so a group cut short by the sheet's end is
// sent with its absent figures Missing.
void ReportReader::endSheet()
{
    if (!open_) return;
    if (pagePending_) sendYearPage();
    if (totalsPending_) sendYearTotals();
    if (savingsTotalsPending_) sendSavingsTotals();
    // The inputs sheet is over. Moving on to Schedule or Year stops readInput from taking later
    // lines and lets the totals readers accept theirs.
    if (part_ == Part::Inputs) {
        sendInputs();
        // The loan payment report is its one sheet; the others go on with their schedules.
        if (kind_ == ReportKind::LoanPayment) end();
        else part_ = kind_ == ReportKind::Amortization ? Part::Schedule : Part::Year;
    }
}

void ReportReader::end()
{
    if (pagePending_) sendYearPage();
    if (totalsPending_) sendYearTotals();
    if (savingsTotalsPending_) sendSavingsTotals();
    // Still needed for a report cut off on its inputs sheet by another title. Where figures were
    // pending above, the inputs had already been sent, so the listener's order holds.
    sendInputs();
    open_ = false;
    part_ = Part::None;
    listener_.endReport();
}

}  // namespace kestora
