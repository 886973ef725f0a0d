// KESTORA against its peer in the same run: the 720-payment schedule and the 99-year
// projection, each timed as a whole run without printer writes, interleaved with a plain
// Python loop of the same arithmetic that formats every line the same way
// (bench/python_peer.py). Both sides keep their best time, so that a moment of load on the
// machine does not count against either; the figures to read are the ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <string>

#include "bench/scripted_runs.h"

namespace {

// Repetitions of each Python loop per call of the peer script, whose best it reports.
constexpr int PeerRepetitions = 3;

struct PeerTimes {
    double perPayment = 0;
    double perMonth = 0;
};

// Runs the peer script once; false when python3 cannot run it.
bool runPeer(PeerTimes& times)
{
    const std::string command =
        "python3 " KESTORA_SOURCE_DIR "/bench/python_peer.py " + std::to_string(PeerRepetitions);
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    char line[256] = {};
    std::size_t length = std::fread(line, 1, sizeof line - 1, pipe);
    bool ended = ::pclose(pipe) == 0;
    line[length] = 0;
    return ended && std::sscanf(line, "{\"us_per_payment\": %lf, \"us_per_month\": %lf}", &times.perPayment,
                                &times.perMonth) == 2;
}

// Microseconds per unit of one whole scripted run, or a negative figure when it failed.
double microsecondsPer(void (*script)(kestora::test::VirtualTerminal&), int units)
{
    kestora::bench::CountingPrinterDevice counting;
    auto start = std::chrono::steady_clock::now();
    int status = kestora::bench::runScripted(script, counting);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return status == kestora::ExitNormal ? seconds / units * 1e6 : -1;
}

void BM_CoreAgainstPythonPeer(benchmark::State& state)
{
    constexpr double none = std::numeric_limits<double>::infinity();
    PeerTimes best{none, none};
    double payment = none;
    double month = none;
    for (auto _ : state) {
        double p = microsecondsPer(kestora::bench::scheduleScript, kestora::bench::SchedulePayments);
        double m = microsecondsPer(kestora::bench::projectionScript, kestora::bench::ProjectionMonths);
        PeerTimes peer;
        if (p < 0 || m < 0) {
            state.SkipWithError("a scripted run did not end normally");
            return;
        }
        if (!runPeer(peer)) {
            state.SkipWithError("python3 cannot run bench/python_peer.py");
            return;
        }
        payment = std::min(payment, p);
        month = std::min(month, m);
        best.perPayment = std::min(best.perPayment, peer.perPayment);
        best.perMonth = std::min(best.perMonth, peer.perMonth);
    }
    state.counters["kestora_us_per_payment"] = payment;
    state.counters["python_us_per_payment"] = best.perPayment;
    state.counters["payment_ratio"] = payment / best.perPayment;
    state.counters["kestora_us_per_month"] = month;
    state.counters["python_us_per_month"] = best.perMonth;
    state.counters["month_ratio"] = month / best.perMonth;
}
BENCHMARK(BM_CoreAgainstPythonPeer)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
