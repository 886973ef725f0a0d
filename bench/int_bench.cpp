// The longest savings projection the entry screen allows, 99 years with monthly deposits and a
// yearly increase, printed page by page to a file and run without pauses through the menu on
// the virtual terminal: 1,188 month counts, 100 year pages on the screen and on paper.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <stdlib.h>
#include <unistd.h>

#include "app/modules.h"
#include "runtime/printer_device.h"
#include "runtime/runtime.h"
#include "tests/support/virtual_terminal.h"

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
        kestora::test::VirtualTerminal terminal;
        terminal.keepWaits(1);
        terminal.keys({kestora::KeyCode::Space, kestora::KeyCode::Space})
            .type("1")
            .type("5000\r" "200\r" "3\r" "7.5\r" "99" "1\r" "1990")
            .type("YN")
            .type(" \r ");
        kestora::FilePrinterDevice printer(path);
        kestora::Runtime runtime(terminal, printer);
        int status = runtime.run(kestora::kestoraProgram());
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

}  // namespace
