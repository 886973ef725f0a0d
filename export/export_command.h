#pragma once
// `kestora --csv [--report N] [--] IN [OUT]` and `kestora --xlsx [--report N] [--] IN OUT`: the
// reports of a printer stream (IN, "-" for standard input) as tables, without the full-screen
// program. OUT goes where --pdf's OUT goes, by the same rules.
#include <span>

namespace kestora {

enum class ExportFormat { Csv, Xlsx };

inline constexpr const char* CsvOption = "--csv";
inline constexpr const char* XlsxOption = "--xlsx";
// The commands' lines in the program's usage text.
inline constexpr const char* CsvUsage = "kestora --csv [--report N] [--] IN [OUT]";
inline constexpr const char* XlsxUsage = "kestora --xlsx [--report N] [--] IN OUT";

// The commands' paragraph at the end of the program's help.
inline constexpr const char* ExportHelp =
    "\n"
    "CSV AND XLSX: the figures of the reports printed into IN (kestora --csv LPT1\n"
    "schedule.csv), each report a table: an amortization a row a payment, a savings\n"
    "projection a row a month-end balance, a loan payment one row; the totals in\n"
    "the columns after a row's figures, the inputs in the last columns of the first\n"
    "row. --csv writes standard output without OUT, and a file a report where IN\n"
    "holds several (OUT's name numbered: schedule-1.csv, schedule-2.csv, ...);\n"
    "--xlsx writes one workbook, a sheet a report, with charts. --report N takes the\n"
    "Nth report only. OUT is written as --pdf writes it.\n";

// format: which of the two; args: what follows --csv or --xlsx. Returns the exit status: 0 when
// the tables are written, 1 when they cannot be (one line on standard error says why), 2 when
// memory runs out, 64 for a command line it does not take.
int runExportCommand(ExportFormat format, std::span<char* const> args);

}  // namespace kestora
