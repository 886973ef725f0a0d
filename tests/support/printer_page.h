#pragma once
// Readable pictures of a printer byte stream for test failure messages.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace kestora::test {

// The bytes with CR, LF, BS and FF (and any other control byte, in hex) made visible:
// "<CR><LF> Amount".
std::string visibleBytes(std::string_view bytes);

// The printed paper: CR, LF, BS and FF moved over a page grid, each page under a
// "==== page N ====" line and each line after its row number. Where a character was
// printed over another, the line below (marked "^^|") shows what lies underneath. The paper
// is endless: only form feeds start a page. Blank pages are left out, except the one the head
// is on; bytes the printer does not print are counted at the end.
std::string renderPage(std::string_view bytes);

// Each printed sheet of the paper as its lines of text, the last character struck at each
// place, without trailing blanks: what a reader of the sheet sees.
std::vector<std::vector<std::string>> sheetLines(std::string_view bytes, std::size_t linesPerSheet);

// Byte-exact comparison of a printout whose failure message shows both papers and both
// byte streams.
::testing::AssertionResult samePrintout(std::string_view actual, std::string_view expected);

}  // namespace kestora::test
