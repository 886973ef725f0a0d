// The cost of the texts that every number on a screen or printed page goes through.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <string_view>

#include "runtime/templates.h"

namespace {

struct Shown {
    double x;
    int width;
    int decimals;
};

// Amounts, rates, balances and years as the calculators hold them.
constexpr std::array<Shown, 12> Values = {{
    {150000, 10, 2},
    {1234.56, 13, 2},
    {-1234.5, 13, 2},
    {0, 13, 2},
    {937.5, 16, 5},
    {24567.5, 13, 2},
    {1398.8198742, 24, 5},
    {8.25, 6, 3},
    {0.006875, 9, 3},
    {1988, 4, 0},
    {360, 10, 0},
    {12345678901.23, 25, 5},
}};

// clang-format off
constexpr std::array<std::string_view, 13> Templates = {
    "99,999,999,999.99", "9,999,999,999.99", "999,999,999.99", "99,999,999.99", "9,999,999.99",
    "999,999.99",        "99,999.999",       "99,999.99",      "9,999.99",      "99.999",
    "9999",              "999",              "99",
};
// clang-format on

void BM_Plain(benchmark::State& state)
{
    std::size_t i = 0;
    for (auto _ : state) {
        const Shown& v = Values[i % Values.size()];
        benchmark::DoNotOptimize(kestora::plain(v.x, v.width, v.decimals));
        ++i;
    }
}
BENCHMARK(BM_Plain);

void BM_TemplatedNumber(benchmark::State& state)
{
    std::size_t i = 0;
    for (auto _ : state) {
        const Shown& v = Values[i % Values.size()];
        std::string_view tmpl = Templates[(i / Values.size()) % Templates.size()];
        benchmark::DoNotOptimize(kestora::templatedNumber(v.x, v.width, v.decimals, tmpl));
        ++i;
    }
}
BENCHMARK(BM_TemplatedNumber);

// The commonest case of the pages: a cents amount through a wide amount template.
void BM_TemplatedAmount(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(kestora::templatedNumber(1234.56, 13, 2, "99,999,999.99"));
    }
}
BENCHMARK(BM_TemplatedAmount);

}  // namespace
