#include "tests/support/printer_page.h"

#include <cstdio>
#include <vector>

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
using Page = std::vector<Line>;

struct Paper {
    std::vector<Page> pages{1};
    std::size_t line = 0;
    std::size_t column = 0;

    void strike(char c)
    {
        Page& page = pages.back();
        if (page.size() <= line)
            page.resize(line + 1);
        Line& row = page[line];
        if (row.size() <= column)
            row.resize(column + 1);
        row[column] += c;
    }
};

}  // namespace

std::string renderPage(std::string_view bytes)
{
    Paper paper;
    for (char ch : bytes) {
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case 8:
            if (paper.column > 0)
                --paper.column;
            break;
        case 10: ++paper.line; break;
        case 12:
            paper.pages.emplace_back();
            paper.line = 0;
            break;
        case 13: paper.column = 0; break;
        case ' ': ++paper.column; break;
        default:
            paper.strike(c < 32 || c >= 127 ? '?' : ch);
            ++paper.column;
            break;
        }
    }

    std::string out;
    for (std::size_t p = 0; p < paper.pages.size(); ++p) {
        Page& page = paper.pages[p];
        // The line the head is on is shown even when nothing is printed there yet.
        if (p + 1 == paper.pages.size() && page.size() <= paper.line)
            page.resize(paper.line + 1);
        out += "==== page " + std::to_string(p + 1) + " ====\n";
        for (std::size_t i = 0; i < page.size(); ++i) {
            const Line& row = page[i];
            if (i < 10)
                out += '0';
            out += std::to_string(i) + '|';
            std::size_t depth = 0;
            for (const Cell& cell : row) {
                out += cell.empty() ? ' ' : cell.back();
                depth = cell.size() > depth ? cell.size() : depth;
            }
            out += '\n';
            // What lies under the top character, nearest first.
            for (std::size_t d = 1; d < depth; ++d) {
                out += "^^|";
                for (const Cell& cell : row)
                    out += cell.size() > d ? cell[cell.size() - 1 - d] : ' ';
                while (out.back() == ' ')
                    out.pop_back();
                out += '\n';
            }
        }
    }
    return out;
}

::testing::AssertionResult samePrintout(std::string_view actual, std::string_view expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    return ::testing::AssertionFailure()
           << "printout differs from byte " << at << " on\n"
           << "expected bytes: \"" << visibleBytes(expected) << "\"\n"
           << "actual bytes:   \"" << visibleBytes(actual) << "\"\n"
           << "expected paper:\n"
           << renderPage(expected) << "actual paper:\n"
           << renderPage(actual);
}

}  // namespace kestora::test
