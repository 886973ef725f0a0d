// The cost of a long amortization schedule: a 30-year bi-monthly loan of 720 payments, run
// through the menu on the virtual terminal, printed and without pauses. The printer is a
// temporary file, written a byte at a time as the real device is; the same run against a
// printer that only counts its bytes tells how much of the time goes to those writes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "app/modules.h"
#include "runtime/printer_device.h"
#include "runtime/runtime.h"
#include "tests/support/virtual_terminal.h"

namespace {

using kestora::KeyCode;
using kestora::test::VirtualTerminal;

// 100,000 at 9.5 % with 420.30 twice a month from January 1990: the last of its 720 payments
// falls on the second December payment of 2019.
constexpr int Payments = 720;
// Every payment prints a line of 78 characters at least.
constexpr std::uint64_t MinimumPrintedBytes = Payments * 78;

void script(VirtualTerminal& t)
{
    t.keepWaits(1);
    t.keys({KeyCode::Space, KeyCode::Space}).type("3");
    t.type("100000").key(KeyCode::Enter);
    t.type("9.5").key(KeyCode::Enter);
    t.type("420.30");
    t.key(KeyCode::Enter);
    t.type("1").key(KeyCode::Enter);
    t.type("1990");
    t.type("BYN");
    t.keys({KeyCode::Space, KeyCode::Enter, KeyCode::Space});
}

// A printer that takes every byte and keeps only their count.
class CountingPrinterDevice : public kestora::PrinterDevice {
public:
    void open() override {}
    void writeByte(std::uint8_t) override { ++bytes_; }
    void close() override {}
    std::uint64_t bytes() const { return bytes_; }

private:
    std::uint64_t bytes_ = 0;
};

std::string temporaryPrinterPath()
{
    char path[] = "/tmp/kestora_amort_bench_XXXXXX";
    int fd = ::mkstemp(path);
    if (fd >= 0) ::close(fd);
    return path;
}

// One whole run; its exit status.
int runOnce(kestora::PrinterDevice& printer)
{
    VirtualTerminal terminal;
    script(terminal);
    kestora::Runtime runtime(terminal, printer);
    return runtime.run(kestora::kestoraProgram());
}

double secondsOf(kestora::PrinterDevice& printer, int& status)
{
    auto start = std::chrono::steady_clock::now();
    status = runOnce(printer);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_AmortScheduleToPrinterFile(benchmark::State& state)
{
    const std::string path = temporaryPrinterPath();
    double withWrites = 0;
    double withoutWrites = 0;
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        // A fresh file each time, so that every run writes the same pages.
        if (::truncate(path.c_str(), 0) != 0) {
            state.SkipWithError("the printer file cannot be emptied");
            break;
        }
        int status = 0;
        {
            kestora::FilePrinterDevice file(path);
            withWrites += secondsOf(file, status);
        }
        if (status != kestora::ExitNormal) {
            state.SkipWithError("the run did not end normally");
            break;
        }
        state.PauseTiming();
        CountingPrinterDevice counting;
        withoutWrites += secondsOf(counting, status);
        bytes = counting.bytes();
        state.ResumeTiming();
        if (bytes < MinimumPrintedBytes) {
            state.SkipWithError("the schedule was not printed");
            break;
        }
    }
    ::unlink(path.c_str());
    const double runs = static_cast<double>(state.iterations());
    if (runs == 0) return;
    state.counters["us_per_payment"] = withWrites / runs / Payments * 1e6;
    state.counters["us_per_payment_without_writes"] = withoutWrites / runs / Payments * 1e6;
    state.counters["printer_write_share"] = withWrites > 0 ? (withWrites - withoutWrites) / withWrites : 0;
    state.counters["printed_bytes"] = static_cast<double>(bytes);
    state.counters["us_per_printed_byte"] =
        bytes > 0 ? (withWrites - withoutWrites) / runs / static_cast<double>(bytes) * 1e6 : 0;
}
BENCHMARK(BM_AmortScheduleToPrinterFile)->Unit(benchmark::kMillisecond);

// The same run with the printer reduced to counting bytes: the schedule's own cost, screen
// and printer positioning included, without the operating system's writes.
void BM_AmortScheduleWithoutPrinterWrites(benchmark::State& state)
{
    for (auto _ : state) {
        CountingPrinterDevice counting;
        if (runOnce(counting) != kestora::ExitNormal || counting.bytes() < MinimumPrintedBytes) {
            state.SkipWithError("the run did not print its schedule");
            break;
        }
        benchmark::DoNotOptimize(counting.bytes());
    }
    state.counters["time_per_payment"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * Payments,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AmortScheduleWithoutPrinterWrites)->Unit(benchmark::kMillisecond);

}  // namespace
