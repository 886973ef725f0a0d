/*
 * Turns printer bytes into text that a test can compare or show. Both paper views feed the bytes
 * to a PrinterPaper and build on the sheets its callback receives, with topLine reducing a row to
 * what was struck last; visibleBytes works on the raw bytes alone. samePrintout compares bytes and
 * builds the pictures only for a mismatch.
 */
#include "tests/support/printer_page.h"

#include <cstdio>
#include <vector>

#include "pdf/printer_paper.h"

namespace kestora::test {

std::string visibleBytes(std::string_view bytes)
{
    std::string out;
    for (char ch : bytes) {
        // Unsigned, so that 0x9B becomes "<9B>" and not a sign-extended number.
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case 8: out += "<BS>"; break;
        case 10: out += "<LF>"; break;
        case 12: out += "<FF>"; break;
        case 13: out += "<CR>"; break;
        default:
            if (c < 32 || c >= 127) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "<%02X>", c);
                out += hex;
            } else {
                out += ch;
            }
        }
    }
    return out;
}

namespace {

using Line = std::vector<PrintedPlace>;

std::string topLine(const Line& row)
{
    std::string out;
    // An unstruck place gives a blank, which keeps later characters in their columns.
    for (const PrintedPlace& cell : row) out += cell.empty() ? ' ' : cell.last();
    return out;
}

}  // namespace

std::string renderPage(std::string_view bytes)
{
    std::vector<PrintedSheet> sheets;
    PrinterPaper paper(PrinterPaper::Endless, PrinterPaper::Unbounded,
                       [&](const PrintedSheet& sheet) { sheets.push_back(sheet); });
    paper.feed(bytes);
    // The sheet and line the head is on are shown even when nothing is printed there yet.
    sheets.push_back(paper.sheetUnderHead());

    std::string out;
    for (PrintedSheet& sheet : sheets) {
        if (sheet.number == paper.sheet() && sheet.lines.size() <= paper.line()) sheet.lines.resize(paper.line() + 1);
        out += "==== page " + std::to_string(sheet.number + 1) + " ====\n";
        for (std::size_t i = 0; i < sheet.lines.size(); ++i) {
            const Line& row = sheet.lines[i];
            if (i < 10) out += '0';
            out += std::to_string(i) + '|' + topLine(row) + '\n';
            std::size_t depth = 0;
            // The place struck most often sets how many "^^|" lines follow: three strikes give
            // two.
            for (const PrintedPlace& cell : row) depth = cell.count() > depth ? cell.count() : depth;
            // What lies under the top character, nearest first.
            for (std::size_t d = 1; d < depth; ++d) {
                // The bar also stops the trimming of blanks below, so a line is never cut past its
                // mark.
                out += "^^|";
                // With A, B and C struck in turn, d = 1 gives B and d = 2 gives A; places with
                // fewer strikes give a blank.
                for (const PrintedPlace& cell : row) out += cell.count() > d ? cell[cell.count() - 1 - d] : ' ';
                while (out.back() == ' ') out.pop_back();
                out += '\n';
            }
        }
    }
    if (paper.ignoredBytes() > 0) out += "==== " + std::to_string(paper.ignoredBytes()) + " other bytes ignored ====\n";
    return out;
}

std::vector<std::vector<std::string>> sheetLines(std::string_view bytes, std::size_t linesPerSheet)
{
    std::vector<std::vector<std::string>> out;
    PrinterPaper paper(linesPerSheet, PrinterPaper::Unbounded, [&](const PrintedSheet& sheet) {
        std::vector<std::string>& lines = out.emplace_back();
        for (const Line& row : sheet.lines) {
            std::string line = topLine(row);
            // For an all-blank line find_last_not_of returns npos, and npos + 1 wraps to 0, so the
            // whole line is erased.
            line.erase(line.find_last_not_of(' ') + 1);
            lines.push_back(line);
        }
    });
    paper.feed(bytes);
    paper.finish();
    return out;
}

::testing::AssertionResult samePrintout(std::string_view actual, std::string_view expected)
{
    if (actual == expected) return ::testing::AssertionSuccess();
    // Ends at the first differing index, or at the shorter length when one printout begins the
    // other: "AB" against "ABC" gives 2.
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    return ::testing::AssertionFailure() << "printout differs from byte " << at << " on\n"
                                         << "expected bytes: \"" << visibleBytes(expected) << "\"\n"
                                         << "actual bytes:   \"" << visibleBytes(actual) << "\"\n"
                                         << "expected paper:\n"
                                         << renderPage(expected) << "actual paper:\n"
                                         << renderPage(actual);
}

}  // namespace kestora::test
