// The paper under the printer head: where each byte of a printer stream puts the head, which
// characters it strikes and on which sheet.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "pdf/pdf_writer.h"
#include "pdf/printer_paper.h"

namespace kestora {
namespace {

// The printed sheets as "sheet N: line,column=char ..." in the order of the strikes.
std::string strikesOf(const PrinterPaper& paper)
{
    std::string out;
    for (const PrintedSheet& sheet : paper.sheets()) {
        out += "sheet " + std::to_string(sheet.number) + ":";
        for (const Strike& s : sheet.strikes)
            out += " " + std::to_string(s.line) + "," + std::to_string(s.column) + "=" + s.ch;
        out += "\n";
    }
    return out;
}

struct PaperCase {
    const char* what;
    std::string_view bytes;
    std::size_t sheetLines;
    const char* strikes;
    std::size_t ignored = 0;
};

constexpr std::size_t Endless = PrinterPaper::Endless;

const PaperCase Cases[] = {
    {"CR returns to column 0", "AB\rC", Endless, "sheet 0: 0,0=A 0,1=B 0,0=C\n"},
    {"LF is a new line at the same column", "AB\nC", Endless, "sheet 0: 0,0=A 0,1=B 1,2=C\n"},
    {"BS at column 0 stays there", "\bA\b\bB", Endless, "sheet 0: 0,0=A 0,0=B\n"},
    {"overprint of the same character keeps both", "A\bA", Endless, "sheet 0: 0,0=A 0,0=A\n"},
    {"overprint of a different character keeps both", "AB\bC", Endless, "sheet 0: 0,0=A 0,1=B 0,1=C\n"},
    {"a blank moves over a character without erasing it", "AB\b\b C", Endless, "sheet 0: 0,0=A 0,1=B 0,1=C\n"},
    {"FF at the start leaves the blank first sheet out", "\fA", Endless, "sheet 1: 0,0=A\n"},
    {"two FFs in a row: the blank sheet between is left out", "A\r\f\fB", Endless, "sheet 0: 0,0=A\nsheet 2: 0,0=B\n"},
    {"FF keeps the column, as CR does not come with it", "AB\fC", Endless, "sheet 0: 0,0=A 0,1=B\nsheet 1: 0,2=C\n"},
    {"the eject after the last page starts no sheet", "A\r\f", Endless, "sheet 0: 0,0=A\n"},
    {"a page longer than a sheet goes on at the top of the next", "A\r\nB\r\nC\r\nD", 3,
     "sheet 0: 0,0=A 1,0=B 2,0=C\nsheet 1: 0,0=D\n"},
    {"blank lines run over the end of a sheet too", "A\n\n\nB", 2, "sheet 0: 0,0=A\nsheet 1: 1,1=B\n"},
    {"endless paper never turns a sheet by itself", "\n\n\n\nA", Endless, "sheet 0: 4,0=A\n"},
    {"a full sheet then FF is one sheet, not two", "A\nB\f", 2, "sheet 0: 0,0=A 1,1=B\n"},
    {"other bytes are counted and move nothing", "A\x01\x1b\x7f\x80\xffZ", Endless, "sheet 0: 0,0=A 0,1=Z\n", 5},
    {"control bytes alone print no sheet", "\r\n  \b\f\f\r\n", Endless, ""},
    {"nothing at all prints no sheet", "", Endless, ""},
};

TEST(PrinterPaper, PutsEachByteWhereThePrinterWould)
{
    for (const PaperCase& c : Cases) {
        PrinterPaper paper(c.sheetLines);
        paper.feed(c.bytes);
        EXPECT_EQ(strikesOf(paper), c.strikes) << c.what;
        EXPECT_EQ(paper.ignoredBytes(), c.ignored) << c.what;
    }
}

TEST(PrinterPaper, ASheetIsAsLongAsItsLastPrintedLine)
{
    PrinterPaper paper;
    paper.feed("\r\n\r\nA\r\n\r\n");
    ASSERT_EQ(paper.sheets().size(), 1u);
    EXPECT_EQ(paper.sheets()[0].lines(), 3u);
    EXPECT_EQ(paper.line(), 4u) << "the head goes on below it";
}

struct PaperSizeCase {
    std::string_view name;
    bool known;
    float width;
    float height;
    std::size_t lines;
};

// Letter is 8.5 by 11 inches, A4 210 by 297 mm; 72 points an inch, 6 lines an inch.
const PaperSizeCase Sizes[] = {
    {"letter", true, 612.0f, 792.0f, 66},
    {"a4", true, 595.276f, 841.89f, 70},
    {"A4", false, 0, 0, 0},
    {"legal", false, 0, 0, 0},
    {"", false, 0, 0, 0},
};

TEST(PaperSize, KnownByNameWithItsLinesAtSixAnInch)
{
    for (const PaperSizeCase& c : Sizes) {
        std::optional<PaperSize> paper = paperNamed(c.name);
        ASSERT_EQ(paper.has_value(), c.known) << c.name;
        if (!paper) continue;
        EXPECT_NEAR(paper->width, c.width, 0.01) << c.name;
        EXPECT_NEAR(paper->height, c.height, 0.01) << c.name;
        EXPECT_EQ(linesPerSheet(*paper), c.lines) << c.name;
    }
    EXPECT_EQ(defaultPaper().name, "letter");
}

}  // namespace
}  // namespace kestora
