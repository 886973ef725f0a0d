// Turning a printout into a PDF against printing it: the 30-year monthly schedule of 100,000.00
// at 9.5 % is printed once by the whole program on the virtual terminal into a printer file
// (timed), then the benchmark converts that file as `kestora --pdf` does: read, lay on paper,
// draw, write the PDF.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "app/modules.h"
#include "pdf/pdf_writer.h"
#include "pdf/printer_paper.h"
#include "runtime/printer_device.h"
#include "runtime/runtime.h"
#include "tests/support/virtual_terminal.h"

namespace {

// Prints one schedule through the scripted program, then times its conversion again and again. The
// printer file links the two halves: the session writes it once, and each iteration reads it
// whole, feeds it to the paper model and passes the resulting sheets to the PDF document. The
// counters set the two times against each other.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

void BM_PdfOfThirtyYearSchedule(benchmark::State& state)
{
    // A writable array, because mkstemp replaces the X's in place; the PDF's name is derived from
    // the result.
    char printerPath[] = "/tmp/kestora_pdf_bench_XXXXXX";
    int fd = ::mkstemp(printerPath);
    if (fd >= 0) ::close(fd);
    double printSeconds = 0;
    {
        kestora::test::VirtualTerminal terminal;
        terminal.keepWaits(1);
        // The two spaces pass the title and introduction screens. Then 3 picks amortization,
        // followed by 100000, 9.500, 840.85, month 01, year 1989, M for monthly, Y to print and N
        // for no pauses.
        terminal.keys({kestora::KeyCode::Space, kestora::KeyCode::Space}).type("3100000\n9.500840.85\n011989MYN \n ");
        kestora::FilePrinterDevice printer(printerPath);
        kestora::Runtime runtime{terminal, printer};
        auto start = std::chrono::steady_clock::now();
        runtime.run(kestora::kestoraProgram());
        printSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::string pdfPath = std::string(printerPath) + ".pdf";
    std::size_t pages = 0;
    double convertSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        std::ofstream pdf(pdfPath, std::ios::binary);
        kestora::PdfDocument document(*kestora::paperNamed("letter"), [&](std::string_view bytes) {
            pdf.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            return pdf.good();
        });
        kestora::PrinterPaper paper(kestora::FormLines, kestora::FormColumns,
                                    [&](const kestora::PrintedSheet& sheet) { document.addSheet(sheet); });
        // Reading the printer file falls inside the timed span, so it counts as conversion.
        paper.feed(readFile(printerPath));
        // The paper finishes before the document because its callback adds sheets to that
        // document.
        paper.finish();
        document.finish();
        convertSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        pages = document.pages();
    }
    std::remove(printerPath);
    std::remove(pdfPath.c_str());
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["ms_to_print"] = printSeconds * 1e3;
    // Mean conversion time over printing time: 50 ms in 10 iterations against 100 ms of printing
    // gives 0.05.
    state.counters["convert_share_of_print"] =
        printSeconds > 0 ? convertSeconds / static_cast<double>(state.iterations()) / printSeconds : 0;
}
BENCHMARK(BM_PdfOfThirtyYearSchedule)->Unit(benchmark::kMillisecond);

}  // namespace
