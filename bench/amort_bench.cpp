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

#include "bench/scripted_runs.h"

namespace {

using kestora::bench::CountingPrinterDevice;

constexpr int Payments = kestora::bench::SchedulePayments;
// Every payment prints a line of 78 characters at least.
constexpr std::uint64_t MinimumPrintedBytes = Payments * 78;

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
    return kestora::bench::runScripted(kestora::bench::scheduleScript, printer);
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
    state.counters["time_per_payment"] = benchmark::Counter(static_cast<double>(state.iterations()) * Payments,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AmortScheduleWithoutPrinterWrites)->Unit(benchmark::kMillisecond);

// The same schedule shown on the screen only, as a user follows it without paper: the core's
// figure per payment.
void BM_AmortScheduleScreenOnly(benchmark::State& state)
{
    for (auto _ : state) {
        CountingPrinterDevice counting;
        if (kestora::bench::runScripted(kestora::bench::scheduleScreenScript, counting) != kestora::ExitNormal ||
            counting.bytes() != 0) {
            state.SkipWithError("the screen-only run did not end normally without printing");
            break;
        }
    }
    state.counters["time_per_payment"] = benchmark::Counter(static_cast<double>(state.iterations()) * Payments,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AmortScheduleScreenOnly)->Unit(benchmark::kMillisecond);

}  // namespace
