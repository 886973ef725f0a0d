#pragma once
// The keys of the two printed runs, as a terminal sends them (Enter is "\r", the Ctrl-J that
// moves on to the next field "\n", every other byte its character's key): the whole program
// from the title to the farewell. print_run prints them into a real path; the browser ring
// types them into the page and compares its printout with the virtual terminal's.
#include <string_view>

namespace kestora::test {

// The loan payment of 100,000.00 at 9.5 % over 360 months, printed.
inline constexpr std::string_view LoanReportKeys = "  2100000\n9.5\n360\rMY\r ";
// The monthly amortization of the same loan, 360 payments of 840.85 from January 1988,
// printed without pauses.
inline constexpr std::string_view ScheduleReportKeys = "  3100000\n9.5\n840.85\n1\n1988MYN \r ";

}  // namespace kestora::test
