// The longest savings projection the entry screen allows, 99 years with monthly deposits and a
// yearly increase, printed page by page to a file and run without pauses through the menu on
// the virtual terminal: 1,188 month counts, 100 year pages on the screen and on paper.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <stdlib.h>
#include <unistd.h>

#include "bench/scripted_runs.h"

namespace {

void BM_SavingsProjection99YearsPrinted(benchmark::State& state)
{
    std::string path = (std::filesystem::temp_directory_path() / "kestora_int_bench_XXXXXX").string();
    int fd = ::mkstemp(path.data());
    if (fd < 0) {
        state.SkipWithError("no temporary printer file");
        return;
    }
    ::close(fd);
    std::uintmax_t printed = 0;
    for (auto _ : state) {
        kestora::FilePrinterDevice printer(path);
        int status = kestora::bench::runScripted(kestora::bench::projectionScript, printer);
        if (status != kestora::ExitNormal) {
            state.SkipWithError("the projection did not end normally");
            break;
        }
        state.PauseTiming();
        printed = std::filesystem::file_size(path);
        std::filesystem::resize_file(path, 0);
        state.ResumeTiming();
    }
    state.counters["printed_bytes"] = static_cast<double>(printed);
    std::filesystem::remove(path);
}
BENCHMARK(BM_SavingsProjection99YearsPrinted)->Unit(benchmark::kMillisecond);

// The same projection with the printer reduced to counting bytes: the engine's own cost per
// month, screen and printer positioning included.
void BM_SavingsProjectionWithoutPrinterWrites(benchmark::State& state)
{
    for (auto _ : state) {
        kestora::bench::CountingPrinterDevice counting;
        if (kestora::bench::runScripted(kestora::bench::projectionScript, counting) != kestora::ExitNormal ||
            counting.bytes() == 0) {
            state.SkipWithError("the projection did not print its pages");
            break;
        }
        benchmark::DoNotOptimize(counting.bytes());
    }
    state.counters["time_per_month"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kestora::bench::ProjectionMonths,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SavingsProjectionWithoutPrinterWrites)->Unit(benchmark::kMillisecond);

// The same projection shown on the screen only: the core's figure per month.
void BM_SavingsProjectionScreenOnly(benchmark::State& state)
{
    for (auto _ : state) {
        kestora::bench::CountingPrinterDevice counting;
        if (kestora::bench::runScripted(kestora::bench::projectionScreenScript, counting) != kestora::ExitNormal ||
            counting.bytes() != 0) {
            state.SkipWithError("the screen-only run did not end normally without printing");
            break;
        }
    }
    state.counters["time_per_month"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kestora::bench::ProjectionMonths,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SavingsProjectionScreenOnly)->Unit(benchmark::kMillisecond);

}  // namespace
