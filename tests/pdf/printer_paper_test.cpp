// The paper under the printer head: where each byte of a printer stream puts the head, which
// characters it strikes and on which sheet; the sheet sizes by name and the system's paper; and
// where the printer's form stands on each sheet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "pdf/paper_size.h"
#include "pdf/pdf_writer.h"
#include "pdf/printer_paper.h"
#include "tests/support/scratch_folder.h"

namespace kestora {
namespace {

// The sheets handed on, as "sheet N: line,column=characters ..." place by place, each place's
// characters oldest first.
std::string strikesOf(std::string_view bytes, std::size_t sheetLines, std::size_t columns,
                      std::size_t* ignored = nullptr, std::size_t* beyond = nullptr)
{
    std::string out;
    // The callback appends one line for each sheet handed to it, so the order of the lines is the
    // order in which the paper gives sheets up.
    PrinterPaper paper(sheetLines, columns, [&](const PrintedSheet& sheet) {
        out += "sheet " + std::to_string(sheet.number) + ":";
        for (std::size_t line = 0; line < sheet.lines.size(); ++line)
            for (std::size_t column = 0; column < sheet.lines[line].size(); ++column) {
                const PrintedPlace& cell = sheet.lines[line][column];
                // Places the head only passed over print nothing, which is why a gap in the column
                // numbers stands for blanks.
                if (cell.empty()) continue;
                out += " " + std::to_string(line) + "," + std::to_string(column) + "=";
                for (std::size_t i = 0; i < cell.count(); ++i) out += cell[i];
            }
        out += "\n";
    });
    paper.feed(bytes);
    // The sheet still under the head is handed on here. Without this step "AB\rC" on endless paper
    // would give an empty text, as nothing in it turns the sheet.
    paper.finish();
    if (ignored) *ignored = paper.ignoredBytes();
    if (beyond) *beyond = paper.beyondRightEdge();
    return out;
}

// One printer stream and the strikes it must leave. The bytes come from a plain literal, whose
// length ends at the first zero byte, so a row that needs a zero must build its view with a
// length.
struct PaperCase {
    const char* what;
    std::string_view bytes;
    std::size_t sheetLines;
    const char* strikes;
    // A row that leaves this out also claims that the paper ignored none of its bytes.
    std::size_t ignored = 0;
};

constexpr std::size_t Endless = PrinterPaper::Endless;
constexpr std::size_t Unbounded = PrinterPaper::Unbounded;

const PaperCase Cases[] = {
    {"CR returns to column 0", "AB\rC", Endless, "sheet 0: 0,0=AC 0,1=B\n"},
    {"LF is a new line at the same column", "AB\nC", Endless, "sheet 0: 0,0=A 0,1=B 1,2=C\n"},
    {"BS at column 0 stays there", "\bA\b\bB", Endless, "sheet 0: 0,0=AB\n"},
    {"overprint of the same character adds no ink", "A\bA", Endless, "sheet 0: 0,0=A\n"},
    {"overprint of a different character keeps both", "AB\bC", Endless, "sheet 0: 0,0=A 0,1=BC\n"},
    {"a character struck again moves to the end, as the last", "A\bB\bA", Endless, "sheet 0: 0,0=BA\n"},
    {"past four characters the oldest gives way", "A\bB\bC\bD\bE", Endless, "sheet 0: 0,0=BCDE\n"},
    {"a blank moves over a character without erasing it", "AB\b\b C", Endless, "sheet 0: 0,0=A 0,1=BC\n"},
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
        std::size_t ignored = 0;
        // The count of ignored bytes is written during this call, so its check has to follow.
        EXPECT_EQ(strikesOf(c.bytes, c.sheetLines, Unbounded, &ignored), c.strikes) << c.what;
        EXPECT_EQ(ignored, c.ignored) << c.what;
    }
}

TEST(PrinterPaper, CharactersRightOfTheLastColumnAreCountedNotKept)
{
    std::size_t beyond = 0;
    // On three columns D and E fall at columns 3 and 4 and are counted, which makes 2. The
    // carriage return still brings the head back, so F and G land on the next line as usual.
    EXPECT_EQ(strikesOf("ABCDE\r\nFG", Endless, 3, nullptr, &beyond), "sheet 0: 0,0=A 0,1=B 0,2=C 1,0=F 1,1=G\n");
    EXPECT_EQ(beyond, 2u);
    // A line of a million characters keeps three places.
    EXPECT_EQ(strikesOf(std::string(1'000'000, 'X'), Endless, 3, nullptr, &beyond), "sheet 0: 0,0=X 0,1=X 0,2=X\n");
    // A new paper is made for each call, so the 2 from above is not in this count: 1,000,000 less
    // the 3 kept.
    EXPECT_EQ(beyond, 999'997u);
}

TEST(PrinterPaper, HandsOnEachSheetAsThePaperLeavesIt)
{
    std::vector<std::size_t> handed;
    PrinterPaper paper(2, Unbounded, [&](const PrintedSheet& sheet) { handed.push_back(sheet.number); });
    paper.feed("A\r\n");
    EXPECT_TRUE(handed.empty()) << "the sheet under the head is still being printed";
    paper.feed("B\r\nC");
    EXPECT_EQ(handed, std::vector<std::size_t>({0}));
    EXPECT_EQ(paper.sheetUnderHead().lines.size(), 1u);
    // Sheet 1 is half empty, and finish() hands it on all the same.
    paper.finish();
    EXPECT_EQ(handed, std::vector<std::size_t>({0, 1}));
    EXPECT_EQ(paper.sheetsPrinted(), 2u);
}

TEST(PrinterPaper, ASheetIsAsLongAsItsLastPrintedLine)
{
    PrinterPaper paper(Endless, Unbounded, [](const PrintedSheet&) {});
    paper.feed("\r\n\r\nA\r\n\r\n");
    EXPECT_EQ(paper.sheetUnderHead().lines.size(), 3u);
    EXPECT_EQ(paper.line(), 4u) << "the head goes on below it";
}

// ---- Paper sizes ----------------------------------------------------------------------------

struct PaperSizeCase {
    std::string_view name;
    const char* known;  // the name as the paper library spells it; null when unknown
    // Width and height are in points; for an unknown name they are not looked at.
    float width;
    float height;
};

// 72 points an inch; A4 is 210 by 297 mm and A5 148 by 210 mm, at 25.4 mm an inch.
const PaperSizeCase Sizes[] = {
    {"letter", "letter", 612.0f, 792.0f},
    {"Letter", "letter", 612.0f, 792.0f},
    {"LEGAL", "legal", 612.0f, 1008.0f},
    {"a4", "a4", 210 / 25.4f * 72, 297 / 25.4f * 72},
    {"A4", "a4", 210 / 25.4f * 72, 297 / 25.4f * 72},
    {"a5", "a5", 148 / 25.4f * 72, 210 / 25.4f * 72},
    {"tabloid", "tabloid", 792.0f, 1224.0f},
    {"executive", "executive", 522.0f, 756.0f},
    {"a4x", nullptr, 0, 0},
    {"", nullptr, 0, 0},
};

TEST(PaperSize, KnownByNameInAnyCase)
{
    for (const PaperSizeCase& c : Sizes) {
        std::optional<PaperSize> paper = paperNamed(c.name);
        // This has to stop the test on a mismatch: past the next line the code relies on known not
        // being null.
        ASSERT_EQ(paper.has_value(), c.known != nullptr) << c.name;
        if (!paper) continue;
        EXPECT_EQ(paper->name, c.known);
        // The metric sizes are not whole points (A4 is about 595.28 by 841.89), so they are
        // compared to a hundredth.
        EXPECT_NEAR(paper->width, c.width, 0.01) << c.name;
        EXPECT_NEAR(paper->height, c.height, 0.01) << c.name;
    }
    const std::string names = knownPaperNames();
    // The comma and blank belong to what is searched for, so these names must be followed by
    // another in the list.
    for (const char* name : {"a4, ", "letter, ", "legal, ", "tabloid, "})
        EXPECT_NE(names.find(name), std::string::npos);
}

// Both variables belong to the whole process, so they are cleared after the test; otherwise a
// later test would see the last row's paper.
class SystemPaper : public test::ScratchFolderTest {
protected:
    void TearDown() override
    {
        ::unsetenv("PAPERSIZE");
        ::unsetenv("PAPERCONF");
        // The base class's own clean-up is replaced by this override and must be called by name.
        test::ScratchFolderTest::TearDown();
    }
};

struct SystemPaperCase {
    const char* papersize;  // null: not set
    const char* paperconf;  // the file's text; null: PAPERCONF names no file that is there
    const char* expected;
    // The name that was asked for but not recognised, or empty when there was none.
    const char* unknown;
};

// The first row has both sources, and PAPERSIZE wins over the file. A line starting with # in the
// file is passed over, and the name may be in capitals. An unrecognised name gives letter and is
// reported back.
const SystemPaperCase SystemCases[] = {
    {"a4", "letter\n", "a4", ""},     {"Legal", nullptr, "legal", ""},
    {nullptr, "a4\n", "a4", ""},      {nullptr, "# the site's paper\nA5\n", "a5", ""},
    {nullptr, nullptr, "letter", ""}, {"quarto-ish", nullptr, "letter", "quarto-ish"},
};

TEST_F(SystemPaper, IsPapersizeThenTheConfigurationFileThenLetter)
{
    for (const SystemPaperCase& c : SystemCases) {
        if (c.papersize) ::setenv("PAPERSIZE", c.papersize, 1);
        else ::unsetenv("PAPERSIZE");
        const std::string file = (dir_ / "papersize").string();
        // A file from an earlier row must go, or a row with null text would still find one under
        // PAPERCONF.
        std::remove(file.c_str());
        // The stream is a temporary, closed at the end of the statement, so the text is in the
        // file before systemPaper() reads it.
        if (c.paperconf) std::ofstream(file) << c.paperconf;
        ::setenv("PAPERCONF", file.c_str(), 1);
        std::string unknown;
        EXPECT_EQ(systemPaper(unknown).name, c.expected) << (c.papersize ? c.papersize : "") << "|" << file;
        EXPECT_EQ(unknown, c.unknown);
    }
}

// ---- The form on the sheet -------------------------------------------------------------------

struct LayoutCase {
    const char* paper;
    float scale;  // the largest that fits 8 by 11 inches inside a quarter inch all round, at most 1
};

// Letter: 11 in of lines in 10.5 in; A4: 8 in of columns in 210 mm less half an inch; legal and
// tabloid hold the form at full size.
const LayoutCase Layouts[] = {
    {"letter", 10.5f / 11.0f}, {"a4", (210 / 25.4f - 0.5f) / 8.0f}, {"legal", 1.0f},
    {"tabloid", 1.0f},         {"a5", (148 / 25.4f - 0.5f) / 8.0f},
};

// At full size the form is 80 columns of 7.2 points by 66 lines of 12, which is 576 by 792 points.
// On letter the height decides: 66 lines at 10.5/11 take 756 points, which leaves 18 above and 18
// below the form.
TEST(FormLayout, CentredInAQuarterInchAtTenByTenSixOrScaledDown)
{
    for (const LayoutCase& c : Layouts) {
        // The optional is opened without a check, so a name added to Layouts must be one that
        // paperNamed() knows.
        const PaperSize paper = *paperNamed(c.paper);
        const FormLayout form = formLayout(paper);
        EXPECT_NEAR(form.scale, c.scale, 1e-4) << c.paper;
        EXPECT_NEAR(form.columnPitch, 7.2f * c.scale, 1e-3) << c.paper;
        EXPECT_NEAR(form.linePitch, 12.0f * c.scale, 1e-3) << c.paper;
        EXPECT_NEAR(form.fontSize, 12.0f * c.scale, 1e-3) << c.paper;
        const float right = paper.width - (form.left + 80 * form.columnPitch);
        // The top is measured upwards from the lower edge of the sheet, so going down 66 lines
        // means subtracting.
        const float bottom = form.top - 66 * form.linePitch;
        EXPECT_NEAR(form.left, right, 1e-2) << c.paper << ": centred across";
        EXPECT_NEAR(paper.height - form.top, bottom, 1e-2) << c.paper << ": centred down";
        // A quarter inch is 18 points. The small allowance is for float rounding, since on letter
        // the bottom margin is exactly that.
        EXPECT_GE(form.left, 18.0f - 1e-3) << c.paper;
        EXPECT_GE(bottom, 18.0f - 1e-3) << c.paper;
    }
}

}  // namespace
}  // namespace kestora
