// The printer paper and the PDF writer under arbitrary printer streams.
//
// Input: a selector byte, then the stream. The selector's low two bits pick the paper (letter,
// A4, legal, A5); from 0x80 on, the sink refuses the file's bytes once it has taken a number of
// them set by the selector's other bits, as a full disk would.
//
// Checked: each sheet handed on has at most 66 lines of at most 80 places, each place at most
// four characters, none twice, all of them printable; the sheets come in increasing number; a
// stream with a sheet printed makes a file that starts with the PDF header and ends with
// %%EOF, whose cross-reference table has an entry for every object and every entry points at
// that object's "N 0 obj"; a refusing sink fails the document, which then takes nothing more.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pdf/paper_size.h"
#include "pdf/pdf_writer.h"
#include "pdf/printer_paper.h"

namespace kestora::fuzz {
namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "pdf_fuzz: %s\n", what);
    std::abort();
}

void checkSheet(const PrintedSheet& sheet, std::size_t& lastNumber, bool& first)
{
    if (!first && sheet.number <= lastNumber) fail("sheets out of order");
    first = false;
    lastNumber = sheet.number;
    if (sheet.lines.size() > FormLines) fail("a sheet longer than the form");
    bool printed = false;
    for (const std::vector<PrintedPlace>& line : sheet.lines) {
        if (line.size() > FormColumns) fail("a line wider than the form");
        for (const PrintedPlace& place : line) {
            if (place.count() > PrintedPlace::MostStrikes) fail("a place with too many characters");
            for (std::size_t i = 0; i < place.count(); ++i) {
                if (place[i] <= ' ' || place[i] >= 127) fail("a character that does not print");
                for (std::size_t j = 0; j < i; ++j)
                    if (place[j] == place[i]) fail("a character twice in one place");
            }
            printed = printed || !place.empty();
        }
    }
    if (!printed) fail("a blank sheet handed on");
}

void checkFile(const std::string& file)
{
    if (file.rfind("%PDF-1.4\n", 0) != 0) fail("no header");
    if (file.size() < 6 || file.compare(file.size() - 6, 6, "%%EOF\n") != 0) fail("no end");
    const std::size_t start = file.rfind("startxref\n");
    if (start == std::string::npos) fail("no startxref");
    const std::size_t table = std::strtoull(file.c_str() + start + 10, nullptr, 10);
    if (file.compare(table, 5, "xref\n") != 0) fail("startxref does not point at the table");
    std::size_t objects = 0;
    if (std::sscanf(file.c_str() + table, "xref\n0 %zu\n", &objects) != 1 || objects < 2) fail("no table size");
    const std::size_t entries = file.find('\n', table + 5) + 1 + 20;  // after the free entry
    for (std::size_t object = 1; object < objects; ++object) {
        const std::size_t offset = std::strtoull(file.c_str() + entries + (object - 1) * 20, nullptr, 10);
        const std::string expected = std::to_string(object) + " 0 obj\n";
        if (file.compare(offset, expected.size(), expected) != 0) fail("an entry that misses its object");
    }
}

}  // namespace
}  // namespace kestora::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kestora;
    if (size == 0) return 0;
    static const PaperSize papers[] = {*paperNamed("letter"), *paperNamed("a4"), *paperNamed("legal"),
                                       *paperNamed("a5")};
    const std::uint8_t selector = data[0];
    const bool refusing = selector >= 0x80;
    const std::size_t takes = static_cast<std::size_t>(selector & 0x7c) * 64;
    std::string file;
    bool refused = false;
    PdfDocument document(
        papers[selector & 3],
        [&](std::string_view bytes) {
            if (refused) fuzz::fail("bytes after a refusal");
            if (refusing && file.size() + bytes.size() > takes) {
                refused = true;
                return false;
            }
            file += bytes;
            return true;
        },
        DocumentInfo{}, PdfMaking{PageCompression::Stored});
    std::size_t lastNumber = 0;
    bool first = true;
    PrinterPaper paper(FormLines, FormColumns, [&](const PrintedSheet& sheet) {
        fuzz::checkSheet(sheet, lastNumber, first);
        document.addSheet(sheet);
    });
    paper.feed(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    paper.finish();
    const bool finished = document.finish();
    if (paper.sheetsPrinted() != document.pages() && !document.failed()) fuzz::fail("a sheet without its page");
    if (refused && (finished || !document.failed())) fuzz::fail("a refused file counted as written");
    if (finished) fuzz::checkFile(file);
    if (!refused && paper.sheetsPrinted() > 0 && !finished) fuzz::fail("a document that failed by itself");
    return 0;
}
