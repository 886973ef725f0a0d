#pragma once
// The two long runs that the core benchmarks time, each a whole session through the menu on
// the virtual terminal without pauses, shown on the screen only or also printed to a device
// that only counts its bytes: the schedule's and the projection's own cost, screen and printer
// positioning included, without the operating system's writes.
#include <cstdint>

#include "app/modules.h"
#include "runtime/printer_device.h"
#include "runtime/runtime.h"
#include "tests/support/virtual_terminal.h"

namespace kestora::bench {

// 100,000 at 9.5 % with 420.30 twice a month from January 1990: the last of its 720 payments
// falls on the second December payment of 2019.
constexpr int SchedulePayments = 720;
// 99 years of monthly deposits from January 1990.
constexpr int ProjectionMonths = 99 * 12;

// A printer that takes every byte and keeps only their count.
class CountingPrinterDevice : public PrinterDevice {
public:
    void open() override {}
    void writeByte(std::uint8_t) override { ++bytes_; }
    void close() override {}
    std::uint64_t bytes() const { return bytes_; }

private:
    std::uint64_t bytes_ = 0;
};

// The schedule's entries up to the question whether to print, which `answers` (print, then
// pause) complete.
inline void scheduleEntries(test::VirtualTerminal& t, const char* answers)
{
    t.keepWaits(1);
    t.keys({KeyCode::Space, KeyCode::Space}).type("3");
    t.type("100000").key(KeyCode::Enter);
    t.type("9.5").key(KeyCode::Enter);
    t.type("420.30");
    t.key(KeyCode::Enter);
    t.type("1").key(KeyCode::Enter);
    t.type("1990");
    t.type(answers);
    t.keys({KeyCode::Space, KeyCode::Enter, KeyCode::Space});
}

inline void scheduleScript(test::VirtualTerminal& t) { scheduleEntries(t, "BYN"); }
// The same schedule on the screen only.
inline void scheduleScreenScript(test::VirtualTerminal& t) { scheduleEntries(t, "BNN"); }

// 5,000 with 200 a month, 3 % more each year, at 7.5 %, printed or not by `answers` (print,
// then pause).
inline void projectionEntries(test::VirtualTerminal& t, const char* answers)
{
    t.keepWaits(1);
    // clang-format off
    t.keys({KeyCode::Space, KeyCode::Space})
        .type("1")
        .type("5000\r" "200\r" "3\r" "7.5\r" "99" "1\r" "1990")
        .type(answers)
        .type(" \r ");
    // clang-format on
}

inline void projectionScript(test::VirtualTerminal& t) { projectionEntries(t, "YN"); }
// The same projection on the screen only.
inline void projectionScreenScript(test::VirtualTerminal& t) { projectionEntries(t, "NN"); }

// One whole run; its exit status.
inline int runScripted(void (*script)(test::VirtualTerminal&), PrinterDevice& printer)
{
    test::VirtualTerminal terminal;
    script(terminal);
    Runtime runtime(terminal, printer);
    return runtime.run(kestoraProgram());
}

}  // namespace kestora::bench
