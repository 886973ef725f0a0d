#include "tests/support/printer_page.h"

#include <cstdio>
#include <vector>

#include "pdf/printer_paper.h"

namespace kestora::test {

std::string visibleBytes(std::string_view bytes)
{
    std::string out;
    for (char ch : bytes) {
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

// A printed position: every character struck there, first to last. A blank strikes nothing.
using Cell = std::string;
using Line = std::vector<Cell>;

std::vector<Line> grid(const PrintedSheet& sheet, std::size_t lines)
{
    std::vector<Line> rows(lines);
    for (const Strike& s : sheet.strikes) {
        Line& row = rows[s.line];
        if (row.size() <= s.column) row.resize(s.column + 1);
        row[s.column] += s.ch;
    }
    return rows;
}

std::string topLine(const Line& row)
{
    std::string out;
    for (const Cell& cell : row) out += cell.empty() ? ' ' : cell.back();
    return out;
}

}  // namespace

std::string renderPage(std::string_view bytes)
{
    PrinterPaper paper;
    paper.feed(bytes);
    std::vector<PrintedSheet> sheets = paper.sheets();
    // The sheet and line the head is on are shown even when nothing is printed there yet.
    if (sheets.empty() || sheets.back().number != paper.sheet()) sheets.push_back(PrintedSheet{paper.sheet(), {}});

    std::string out;
    for (const PrintedSheet& sheet : sheets) {
        std::size_t lines = sheet.lines();
        if (sheet.number == paper.sheet() && lines <= paper.line()) lines = paper.line() + 1;
        out += "==== page " + std::to_string(sheet.number + 1) + " ====\n";
        std::vector<Line> rows = grid(sheet, lines);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Line& row = rows[i];
            if (i < 10) out += '0';
            out += std::to_string(i) + '|' + topLine(row) + '\n';
            std::size_t depth = 0;
            for (const Cell& cell : row) depth = cell.size() > depth ? cell.size() : depth;
            // What lies under the top character, nearest first.
            for (std::size_t d = 1; d < depth; ++d) {
                out += "^^|";
                for (const Cell& cell : row) out += cell.size() > d ? cell[cell.size() - 1 - d] : ' ';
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
    PrinterPaper paper(linesPerSheet);
    paper.feed(bytes);
    std::vector<std::vector<std::string>> out;
    for (const PrintedSheet& sheet : paper.sheets()) {
        std::vector<std::string>& lines = out.emplace_back();
        for (const Line& row : grid(sheet, sheet.lines())) {
            std::string line = topLine(row);
            line.erase(line.find_last_not_of(' ') + 1);
            lines.push_back(line);
        }
    }
    return out;
}

::testing::AssertionResult samePrintout(std::string_view actual, std::string_view expected)
{
    if (actual == expected) return ::testing::AssertionSuccess();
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
