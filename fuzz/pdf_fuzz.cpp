// The printer paper and the PDF writer under arbitrary printer streams.
//
// Input: a selector byte, a shape byte, a title, then the stream. The selector's low two bits
// pick the paper (letter, A4, legal, A5); from 0x80 on, the sink refuses the file's bytes once
// it has taken a number of them set by the selector's other bits, as a full disk would. The
// shape's low three bits give the pages a node of the page tree holds (1 to 7, or the
// command's 1,024 for 7), so that a few pages reach every shape of the tree; its other bits
// eight times the length of the title that follows (IN's name, any bytes).
//
// The pages are stored rather than compressed, as PdfMaking allows for runs that keep no
// document: compression took most of each run, and it is zlib's, not ours.
//
// Checked: each sheet handed on has at most 66 lines of at most 80 places, each place at most
// four characters, none twice, all of them printable; the sheets come in increasing number; a
// stream with a sheet printed makes a file that starts with the PDF header and ends with
// %%EOF, whose cross-reference table has an entry for every object and every entry points at
// that object's "N 0 obj"; the document information holds the title as a string that reads
// back as the title (plain ASCII) or as whole UTF-16 (anything else), then the producer; a
// refusing sink fails the document, which then takes nothing more.
#include <algorithm>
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
        char expected[32];
        const int length = std::snprintf(expected, sizeof expected, "%zu 0 obj\n", object);
        if (file.compare(offset, static_cast<std::size_t>(length), expected) != 0)
            fail("an entry that misses its object");
    }
}

// The title's string in the document information, from just after "/Title "; where it ends.
std::size_t checkTitle(const std::string& file, std::size_t at, std::string_view title)
{
    const bool plain = std::all_of(title.begin(), title.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    if (plain) {
        if (file[at] != '(') fail("a plain title not in parentheses");
        std::string read;
        for (++at; at < file.size() && file[at] != ')'; ++at) {
            if (file[at] == '\\') ++at;
            if (at < file.size()) read += file[at];
        }
        if (read != title) fail("a title that reads back otherwise");
        return at + 1;
    }
    if (file.compare(at, 5, "<FEFF") != 0) fail("a title that is neither plain nor UTF-16");
    std::size_t end = file.find('>', at);
    if (end == std::string::npos) fail("a title without its end");
    const std::string_view hex(file.data() + at + 5, end - at - 5);
    if (hex.size() % 4 != 0 || hex.find_first_not_of("0123456789ABCDEF") != std::string_view::npos)
        fail("a title that is not whole UTF-16");
    bool high = false;
    for (std::size_t i = 0; i < hex.size(); i += 4) {
        const unsigned long unit = std::strtoul(std::string(hex.substr(i, 4)).c_str(), nullptr, 16);
        const bool isHigh = unit >= 0xD800 && unit < 0xDC00;
        const bool isLow = unit >= 0xDC00 && unit < 0xE000;
        if (isLow != high || (high && isHigh)) fail("a title with a lone surrogate");
        if (unit < 0x20 || (unit >= 0x202A && unit <= 0x202E)) fail("a title with a control");
        high = isHigh;
    }
    if (high) fail("a title ending in half a character");
    return end + 1;
}

void checkInfo(const std::string& file, std::string_view title)
{
    constexpr std::string_view Start = "4 0 obj\n<<";
    constexpr std::string_view Title = " /Title ";
    constexpr std::string_view Rest = " /Producer (KESTORA fuzz) /CreationDate (D:20231114221320Z) >>\nendobj\n";
    std::size_t at = file.find(Start);
    if (at == std::string::npos) fail("no document information");
    at += Start.size();
    if (!title.empty()) {
        if (file.compare(at, Title.size(), Title) != 0) fail("no title");
        at = checkTitle(file, at + Title.size(), title);
    }
    if (file.compare(at, Rest.size(), Rest) != 0) fail("no producer and date after the title");
    if (file.rfind("/Info 4 0 R") < at) fail("a trailer without the information");
}

}  // namespace
}  // namespace kestora::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kestora;
    if (size < 2) return 0;
    static const PaperSize papers[] = {*paperNamed("letter"), *paperNamed("a4"), *paperNamed("legal"),
                                       *paperNamed("a5")};
    const std::uint8_t selector = data[0];
    const bool refusing = selector >= 0x80;
    const std::size_t takes = static_cast<std::size_t>(selector & 0x7c) * 64;
    const std::uint8_t shape = data[1];
    const std::size_t pagesANode = (shape & 7) == 7 ? 1024 : 1 + (shape & 7);
    const std::size_t titleLength = std::min<std::size_t>(static_cast<std::size_t>(shape >> 3) * 8, size - 2);
    const std::string title(reinterpret_cast<const char*>(data + 2), titleLength);
    const std::string_view stream(reinterpret_cast<const char*>(data + 2 + titleLength), size - 2 - titleLength);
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
        DocumentInfo{title, "KESTORA fuzz", "D:20231114221320Z"}, PdfMaking{PageCompression::Stored, pagesANode});
    std::size_t lastNumber = 0;
    bool first = true;
    PrinterPaper paper(FormLines, FormColumns, [&](const PrintedSheet& sheet) {
        fuzz::checkSheet(sheet, lastNumber, first);
        document.addSheet(sheet);
    });
    paper.feed(stream);
    paper.finish();
    const bool finished = document.finish();
    if (paper.sheetsPrinted() != document.pages() && !document.failed()) fuzz::fail("a sheet without its page");
    if (refused && (finished || !document.failed())) fuzz::fail("a refused file counted as written");
    if (finished) {
        fuzz::checkFile(file);
        fuzz::checkInfo(file, title);
    }
    if (!refused && paper.sheetsPrinted() > 0 && !finished) fuzz::fail("a document that failed by itself");
    return 0;
}
