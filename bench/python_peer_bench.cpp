// KESTORA against its peer in the same run: the 720-payment schedule and the 99-year
// projection, each timed as a whole run on the screen only and again printed without printer
// writes, interleaved with a plain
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

// Microseconds per unit of the four runs: schedule and projection, screen only and printed.
struct Times {
    double perPayment = 0;
    double perMonth = 0;
    double perPrintedPayment = 0;
    double perPrintedMonth = 0;
    void keepBest(const Times& other);
};

// Each of the four runs by the name its counters carry (bench/report.sh reads them).
struct Measure {
    const char* unit;
    double Times::*time;
};
constexpr Measure Measures[] = {
    {"payment", &Times::perPayment},
    {"month", &Times::perMonth},
    {"printed_payment", &Times::perPrintedPayment},
    {"printed_month", &Times::perPrintedMonth},
};

void Times::keepBest(const Times& other)
{
    for (const Measure& m : Measures) this->*m.time = std::min(this->*m.time, other.*m.time);
}

// Runs the peer script once; false when python3 cannot run it.
bool runPeer(Times& times)
{
    const std::string command =
        "python3 " KESTORA_SOURCE_DIR "/bench/python_peer.py " + std::to_string(PeerRepetitions);
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    char line[512] = {};
    std::size_t length = std::fread(line, 1, sizeof line - 1, pipe);
    bool ended = ::pclose(pipe) == 0;
    line[length] = 0;
    return ended &&
           std::sscanf(line,
                       "{\"us_per_payment\": %lf, \"us_per_month\": %lf, \"us_per_printed_payment\": %lf, "
                       "\"us_per_printed_month\": %lf}",
                       &times.perPayment, &times.perMonth, &times.perPrintedPayment, &times.perPrintedMonth) == 4;
}

// Microseconds per unit of a whole scripted run, the best of as many runs in a row as the peer
// script makes of each of its loops, or a negative figure when a run failed. Both sides are
// thus timed alike: a first run just after the other side's process ran meets cold caches.
double microsecondsPer(void (*script)(kestora::test::VirtualTerminal&), int units)
{
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < PeerRepetitions; ++i) {
        kestora::bench::CountingPrinterDevice counting;
        auto start = std::chrono::steady_clock::now();
        int status = kestora::bench::runScripted(script, counting);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (status != kestora::ExitNormal) return -1;
        best = std::min(best, seconds);
    }
    return best / units * 1e6;
}

void BM_CoreAgainstPythonPeer(benchmark::State& state)
{
    constexpr double none = std::numeric_limits<double>::infinity();
    Times peerBest{none, none, none, none};
    Times best{none, none, none, none};
    for (auto _ : state) {
        using namespace kestora::bench;
        Times run{microsecondsPer(scheduleScreenScript, SchedulePayments),
                  microsecondsPer(projectionScreenScript, ProjectionMonths),
                  microsecondsPer(scheduleScript, SchedulePayments),
                  microsecondsPer(projectionScript, ProjectionMonths)};
        Times peer;
        if (run.perPayment < 0 || run.perMonth < 0 || run.perPrintedPayment < 0 || run.perPrintedMonth < 0) {
            state.SkipWithError("a scripted run did not end normally");
            return;
        }
        if (!runPeer(peer)) {
            state.SkipWithError("python3 cannot run bench/python_peer.py");
            return;
        }
        best.keepBest(run);
        peerBest.keepBest(peer);
    }
    for (const Measure& m : Measures) {
        const std::string unit = m.unit;
        state.counters["kestora_us_per_" + unit] = best.*m.time;
        state.counters["python_us_per_" + unit] = peerBest.*m.time;
        state.counters[unit + "_ratio"] = best.*m.time / peerBest.*m.time;
    }
}
BENCHMARK(BM_CoreAgainstPythonPeer)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
