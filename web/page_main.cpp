// KESTORA in a web page: the whole program on the page's terminal and printer, and what the
// page asks of it besides (the printout, its PDF and CSV, the paper names). The page calls the exported
// functions directly, never through ccall, which breaks Asyncify's saved stack while the
// program waits for a key.
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <emscripten.h>

#include "app/modules.h"
#include "export/csv_tables.h"
#include "export/report_reader.h"
#include "pdf/paper_size.h"
#include "pdf/pdf_writer.h"
#include "pdf/printer_paper.h"
#include "runtime/exit_line.h"
#include "runtime/exit_status.h"
#include "runtime/runtime.h"
#include "web/page_bridge.h"
#include "web/page_printer.h"
#include "web/web_terminal.h"

namespace {

// The name the page saves the printout under.
constexpr const char* PrintoutName = "kestora.prn";

// Outlive main, so that the page can still take the printout after the farewell.
kestora::PagePrinter* printer = nullptr;
std::string* lastPdf = nullptr;
std::string* paperNames = nullptr;

// The CSV tables of the printout so far, one after the other, and where each ends.
struct CsvOfPrintout final : kestora::TableOutput {
    std::string bytes;
    std::vector<std::size_t> ends;
    void begin(std::size_t, kestora::ReportKind) override {}
    void write(std::string_view more) override { bytes += more; }
    void end() override { ends.push_back(bytes.size()); }
};
CsvOfPrintout* lastCsv = nullptr;

// What the terminal build's last line on standard error would say.
std::string endLine(int status, const kestora::Runtime& runtime)
{
    const kestora::RuntimeError& last = runtime.lastError();
    if (status == kestora::ExitAfterError && last.number() != 0) return kestora::exitLine(last, "");
    if (status == kestora::ExitNoMemory) return "kestora: not enough memory";
    return "";
}

// As `kestora --pdf kestora.prn` would tell it: the printout is saved under that name.
kestora::DocumentInfo documentInfo()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char date[32];
    std::strftime(date, sizeof date, "D:%Y%m%d%H%M%SZ", &utc);
    return kestora::DocumentInfo{PrintoutName, std::string("KESTORA ") + KESTORA_VERSION, date};
}

// One run of the program on a terminal and a runtime of its own, printing on the page's
// printer, which keeps what earlier runs printed (as a printer's paper stays in it when the
// program is started again); then the page is told how it ended.
int runProgram()
{
    int status = kestora::ExitAfterError;
    std::string line;
    try {
        kestora::WebTerminal terminal;
        auto runtime = std::make_unique<kestora::Runtime>(terminal, *printer);
        status = runtime->run(kestora::kestoraProgram());
        line = endLine(status, *runtime);
    } catch (const std::bad_alloc&) {
        status = kestora::ExitNoMemory;
        line = "kestora: not enough memory";
    } catch (const std::exception& e) {
        line = std::string("kestora: ") + e.what();
    }
    kestora::page::ended(status, line.c_str());
    return status;
}

}  // namespace

extern "C" {

// The program once more, after it has ended, in the same page: its printout so far stays.
EMSCRIPTEN_KEEPALIVE void kestora_start_again() { runProgram(); }

// The printer's bytes so far.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* kestora_printout() { return printer->bytes().data(); }
EMSCRIPTEN_KEEPALIVE std::size_t kestora_printout_size() { return printer->bytes().size(); }

// The PDF of the printout so far on the paper named `paperName` (the system's paper when it is
// empty or unknown), as `kestora --pdf` makes it; then kestora_pdf_bytes and kestora_pdf_size
// give it. False when no sheet is printed yet or memory runs out.
EMSCRIPTEN_KEEPALIVE int kestora_make_pdf(const char* paperName)
{
    lastPdf->clear();
    try {
        std::string unknown;
        std::optional<kestora::PaperSize> named = kestora::paperNamed(paperName);
        const kestora::PaperSize sheet = named ? *named : kestora::systemPaper(unknown);
        kestora::PdfDocument document(
            sheet,
            [](std::string_view bytes) {
                lastPdf->append(bytes);
                return true;
            },
            documentInfo());
        kestora::PrinterPaper paper(kestora::FormLines, kestora::FormColumns,
                                    [&](const kestora::PrintedSheet& printed) { document.addSheet(printed); });
        const std::vector<std::uint8_t>& bytes = printer->bytes();
        paper.feed(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        paper.finish();
        if (paper.sheetsPrinted() == 0 || !document.finish()) {
            lastPdf->clear();
            return 0;
        }
        return 1;
    } catch (const std::bad_alloc&) {
        lastPdf->clear();
        return 0;
    }
}
EMSCRIPTEN_KEEPALIVE const char* kestora_pdf_bytes() { return lastPdf->data(); }
EMSCRIPTEN_KEEPALIVE std::size_t kestora_pdf_size() { return lastPdf->size(); }

// The CSV tables of the reports printed so far, one a report, as `kestora --csv` makes them; then
// table i (from 0) is kestora_csv_bytes() from kestora_csv_begin(i) to kestora_csv_end(i). The
// number of tables; 0 also when memory runs out.
EMSCRIPTEN_KEEPALIVE int kestora_make_csv()
{
    lastCsv->bytes.clear();
    lastCsv->ends.clear();
    try {
        kestora::CsvTables tables(*lastCsv);
        kestora::ReportReader reader(tables);
        const std::vector<std::uint8_t>& bytes = printer->bytes();
        reader.feed(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        reader.finish();
        return static_cast<int>(lastCsv->ends.size());
    } catch (const std::bad_alloc&) {
        lastCsv->bytes.clear();
        lastCsv->ends.clear();
        return 0;
    }
}
EMSCRIPTEN_KEEPALIVE const char* kestora_csv_bytes() { return lastCsv->bytes.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t kestora_csv_begin(int table)
{
    return table == 0 ? 0 : lastCsv->ends.at(static_cast<std::size_t>(table - 1));
}
EMSCRIPTEN_KEEPALIVE std::size_t kestora_csv_end(int table)
{
    return lastCsv->ends.at(static_cast<std::size_t>(table));
}

// The paper names the PDF knows, separated by ", ", and the browser's own paper first.
EMSCRIPTEN_KEEPALIVE const char* kestora_paper_names()
{
    std::string unknown;
    *paperNames = kestora::systemPaper(unknown).name + ", " + kestora::knownPaperNames();
    return paperNames->c_str();
}

}  // extern "C"

int main()
{
    printer = new kestora::PagePrinter;
    lastPdf = new std::string;
    paperNames = new std::string;
    lastCsv = new CsvOfPrintout;
    return runProgram();
}
