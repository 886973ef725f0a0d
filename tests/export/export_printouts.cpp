// The printouts the exports' checks read, each made by whole runs of the program on the virtual
// terminal and written as the printer file would hold them. Usage: export_printouts FOLDER
// FOLDER gets loan.prn (a loan payment report), schedule.prn (a monthly 30-year schedule from
// April 1988), bimonthly.prn (a bi-monthly schedule from July 1990), savings.prn (a 10-year
// projection from December 1990 with a yearly increase) and three.prn (the three runs loan,
// schedule and savings appended in that order, as one printer file holds every run's pages).
// Usage: export_printouts FOLDER long
// FOLDER gets long.prn only: one schedule of 8,335 sheets, 9,999,999.99 at 0 % paid 100.00 a
// month from January 1000, for the benchmarks.
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "tests/support/session.h"

namespace {

using kestora::KeyCode;
using kestora::test::Session;
using kestora::test::toMenu;

std::string printed(void (*keys)(kestora::test::VirtualTerminal&))
{
    Session s;
    keys(s.terminal);
    if (s.run() != kestora::ExitNormal) std::fprintf(stderr, "export_printouts: a run did not end normally\n");
    return s.printer.bytes();
}

void loan(kestora::test::VirtualTerminal& t)
{
    toMenu(t).type("2100000\r9.5\r360").key(KeyCode::Enter).type("MY");
    t.keys({KeyCode::Enter, KeyCode::Space});
}

void schedule(kestora::test::VirtualTerminal& t)
{
    toMenu(t).type("3100000\r9.5\r840.85\r4\r1988MYN");
    t.keys({KeyCode::Space, KeyCode::Enter, KeyCode::Space});
}

void bimonthly(kestora::test::VirtualTerminal& t)
{
    toMenu(t).type("325000\r8\r300\r\r7\r1990BYN");
    t.keys({KeyCode::Space, KeyCode::Enter, KeyCode::Space});
}

void longSchedule(kestora::test::VirtualTerminal& t)
{
    toMenu(t).type("39999999.99\r\r100\r\r1\r1000MYN");
    t.keys({KeyCode::Space, KeyCode::Enter, KeyCode::Space});
}

void savings(kestora::test::VirtualTerminal& t) { toMenu(t).type("11000\r100\r3\r6.5\r10121990YN").type(" \r "); }

bool save(const std::string& folder, std::string_view name, const std::string& bytes)
{
    std::ofstream out(folder + "/" + std::string(name), std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && !(argc == 3 && std::string_view(argv[2]) == "long")) {
        std::fprintf(stderr, "usage: export_printouts FOLDER [long]\n");
        return 64;
    }
    const std::string folder = argv[1];
    if (argc == 3) return save(folder, "long.prn", printed(longSchedule)) ? 0 : 1;
    const std::string l = printed(loan), s = printed(schedule), b = printed(bimonthly), v = printed(savings);
    const bool ok = save(folder, "loan.prn", l) && save(folder, "schedule.prn", s) &&
                    save(folder, "bimonthly.prn", b) && save(folder, "savings.prn", v) &&
                    save(folder, "three.prn", l + s + v);
    return ok ? 0 : 1;
}
