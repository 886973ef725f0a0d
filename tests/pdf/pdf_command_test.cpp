// kestora --pdf on real printouts: the loan report and a 30-year schedule printed by the whole
// program into a printer file, converted by the built program, and read back with poppler's
// pdfinfo and pdftotext; and the command's failures, each with its line on standard error, its
// status and no file left behind.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/modules.h"
#include "runtime/printer_device.h"
#include "runtime/runtime.h"
#include "tests/support/printer_page.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/virtual_terminal.h"

namespace kestora::test {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t LetterLines = 66;  // 11 inches at 6 lines an inch
constexpr std::size_t A4Lines = 70;      // 297 mm at 6 lines an inch, whole lines

std::string contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// pdftotext is told the printer's character width in points (7.2, 10 to the inch), so that it
// lays the characters out on the printer's columns instead of guessing them from the gaps; a
// hair under it, because it rounds a gap of n columns measured in floating point down to n-1.
const std::string CharacterWidth = "7.19";

std::string quoted(const std::string& text) { return "'" + text + "'"; }

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

class PdfCommand : public ScratchFolderTest {
protected:
    fs::path at(const std::string& name) const { return dir_ / name; }

    // The printer file of a whole run that types `keys` after the title screens.
    std::string print(const std::string& keysAfterTitle)
    {
        VirtualTerminal terminal;
        FilePrinterDevice printer(at("LPT1").string());
        Runtime runtime{terminal, printer};
        terminal.keys({KeyCode::Space, KeyCode::Space}).type(keysAfterTitle);
        EXPECT_EQ(runtime.run(kestoraProgram()), ExitNormal);
        return contents(at("LPT1"));
    }

    // A shell command line run in the test's folder, standard output and error captured.
    Outcome run(const std::string& command)
    {
        std::string line = "cd " + quoted(dir_.string()) + " && { " + command + "\n} >" + quoted(at(".out").string()) +
                           " 2>" + quoted(at(".err").string());
        int raw = std::system(line.c_str());
        Outcome o;
        o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        o.out = contents(at(".out"));
        o.err = contents(at(".err"));
        fs::remove(at(".out"));
        fs::remove(at(".err"));
        return o;
    }

    Outcome kestora(const std::string& args) { return run(quoted(KESTORA_PROGRAM) + " --pdf " + args); }

    // The names in the test's folder, the printer file aside.
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            if (entry.path().filename() != "LPT1") names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// A page of text as a reader compares it: the lines from the first to the last with anything on
// them, without the left margin they share, without trailing blanks, and with each run of blank
// lines as one. pdftotext places the text from the leftmost character of the page and gives a
// long vertical gap fewer blank lines than it spans, so neither is the printer's to keep.
std::vector<std::string> trimmed(std::vector<std::string> lines)
{
    lines.erase(std::unique(lines.begin(), lines.end(),
                            [](const std::string& a, const std::string& b) {
                                return a.find_first_not_of(' ') == std::string::npos &&
                                       b.find_first_not_of(' ') == std::string::npos;
                            }),
                lines.end());
    for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    while (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
    std::size_t margin = std::string::npos;
    for (const std::string& line : lines)
        if (!line.empty()) margin = std::min(margin, line.find_first_not_of(' '));
    for (std::string& line : lines)
        if (!line.empty()) line.erase(0, margin);
    return lines;
}

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

std::string field(const std::string& info, const std::string& name)
{
    std::string::size_type at = info.find(name + ":");
    if (at == std::string::npos) return "";
    at = info.find_first_not_of(' ', at + name.size() + 1);
    return info.substr(at, info.find('\n', at) - at);
}

// The loan payment of 100,000.00 at 9.5 % over 360 months, printed.
const std::string LoanReport = "2100000\n9.5\n360\nMY \n ";
// The amortization of 100,000.00 at 9.5 % with the level payment 840.85 from January 1989,
// printed without pauses: thirty years of pages.
const std::string ThirtyYears = "3100000\n9.500840.85\n011989MYN \n ";

class PrintedRun : public PdfCommand {
protected:
    // Each page of the PDF read back by pdftotext is the sheet of the printer stream.
    void expectPagesAsPrinted(const std::string& stream, const std::string& pdf, std::size_t sheetLength,
                              const std::string& pageSize)
    {
        std::vector<std::vector<std::string>> sheets = sheetLines(stream, sheetLength);
        Outcome info = run("pdfinfo " + pdf);
        ASSERT_EQ(info.status, 0) << info.err;
        EXPECT_EQ(field(info.out, "Pages"), std::to_string(sheets.size()));
        EXPECT_EQ(field(info.out, "Page size"), pageSize);
        for (std::size_t p = 0; p < sheets.size(); ++p) {
            std::string n = std::to_string(p + 1);
            Outcome text =
                run("pdftotext -layout -fixed " + CharacterWidth + " -f " + n + " -l " + n + " " + pdf + " -");
            ASSERT_EQ(text.status, 0) << text.err;
            std::string page = text.out;
            if (!page.empty() && page.back() == '\f') page.pop_back();
            EXPECT_EQ(joined(trimmed(splitLines(page))), joined(trimmed(sheets[p]))) << "page " << n;
        }
    }
};

TEST_F(PrintedRun, TheLoanReportIsOneLetterPageWithThePrintedLines)
{
    std::string stream = print(LoanReport);
    ASSERT_FALSE(stream.empty());
    Outcome o = kestora("LPT1 report.pdf");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(sheetLines(stream, LetterLines).size(), 1u);
    expectPagesAsPrinted(stream, "report.pdf", LetterLines, "612 x 792 pts (letter)");
}

struct SheetCase {
    const char* paperArgs;
    std::size_t lines;
    const char* pageSize;
};

const SheetCase SchedulePapers[] = {
    {"", LetterLines, "612 x 792 pts (letter)"},
    {" --paper a4", A4Lines, "595.276 x 841.89 pts (A4)"},
    {" --paper=letter", LetterLines, "612 x 792 pts (letter)"},
};

TEST_F(PrintedRun, ThirtyYearsOfScheduleAreTheSummaryAndAPagePerYear)
{
    std::string stream = print(ThirtyYears);
    // The input summary, a page for each of the years 1989 to 2018, and one for January 2019:
    // 840.85 is the level payment rounded down, so 360 payments leave 9.48 to pay.
    ASSERT_EQ(sheetLines(stream, A4Lines).size(), 32u);
    for (const SheetCase& c : SchedulePapers) {
        SCOPED_TRACE(c.pageSize);
        Outcome o = kestora(std::string("LPT1 schedule.pdf") + c.paperArgs);
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.err, "");
        expectPagesAsPrinted(stream, "schedule.pdf", c.lines, c.pageSize);
    }
}

TEST_F(PrintedRun, StandardInputToStandardOutputGivesTheSamePdf)
{
    print(LoanReport);
    ASSERT_EQ(kestora("LPT1 file.pdf").status, 0);
    Outcome piped = kestora("- - < LPT1");
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(piped.out, contents(at("file.pdf")));
}

// ---- Failures ------------------------------------------------------------------------------

struct FailureCase {
    const char* what;
    const char* setup;  // shell commands run first in the test's folder
    const char* args;
    int status;
    const char* err;
};

const FailureCase Failures[] = {
    {"missing input", "true", "NOPE out.pdf", 1, "kestora: cannot read NOPE: No such file or directory\n"},
    {"input is a folder", "mkdir in", "in out.pdf", 1, "kestora: cannot read in: Is a directory\n"},
    {"output folder missing", "printf 'A\\r\\f' > in", "in gone/out.pdf", 1,
     "kestora: cannot write gone/out.pdf: No such file or directory\n"},
    {"output is a folder", "printf 'A\\r\\f' > in && mkdir out.pdf", "in out.pdf", 1,
     "kestora: cannot write out.pdf: Is a directory\n"},
    {"empty input", ": > in", "in out.pdf", 1, "kestora: no printed pages in in\n"},
    {"control bytes only", "printf '\\r\\n  \\b\\f\\f\\r\\n' > in", "in out.pdf", 1,
     "kestora: no printed pages in in\n"},
    {"empty standard input", "true", "- out.pdf < /dev/null", 1, "kestora: no printed pages in standard input\n"},
    {"unknown paper", "true", "in out.pdf --paper legal", 64,
     "kestora: unknown paper legal (letter or a4)\nusage: kestora --pdf IN OUT [--paper letter|a4]\n"},
    {"no output named", "true", "in", 64,
     "kestora: --pdf needs an input and an output\nusage: kestora --pdf IN OUT [--paper letter|a4]\n"},
    {"a third file", "true", "in out.pdf more.pdf", 64,
     "kestora: one input and one output only\nusage: kestora --pdf IN OUT [--paper letter|a4]\n"},
};

TEST_F(PdfCommand, FailuresSayWhyOnOneLineAndLeaveNoFile)
{
    for (const FailureCase& c : Failures) {
        TearDown();
        SetUp();
        ASSERT_EQ(run(c.setup).status, 0) << c.what;
        std::vector<std::string> before = files();
        Outcome o = kestora(c.args);
        EXPECT_EQ(o.status, c.status) << c.what;
        EXPECT_EQ(o.err, c.err) << c.what;
        EXPECT_EQ(o.out, "") << c.what;
        EXPECT_EQ(files(), before) << c.what << ": nothing is left behind";
    }
}

// libharu is loaded by its file name, which the library path is searched for first: a folder
// on it that holds a file of that name which is no library, or a library that is not libharu,
// makes the load fail without touching the system's copy.
TEST_F(PdfCommand, APdfLibraryThatCannotBeLoadedIsOneLineAndStatusOne)
{
    const std::string name = KESTORA_HARU_NAME;
    ASSERT_EQ(name.find('/'), std::string::npos) << "the library is loaded by its name alone";
    for (const bool standIn : {false, true}) {
        const char* what = standIn ? "a library of that name without libharu's functions"
                                   : "a file of the library's name that is no library";
        TearDown();
        SetUp();
        ASSERT_EQ(run("printf 'A\\r\\f' > in && mkdir lib && : > lib/" + quoted(name)).status, 0) << what;
        const std::string folder = standIn ? std::string(KESTORA_HARU_STAND_IN_DIR) : at("lib").string();
        // The line on standard error, up to the loader's own words where it has some.
        const std::string err =
            standIn ? "kestora: cannot write out.pdf: the PDF library " + name + " lacks a function the program uses\n"
                    : "kestora: cannot write out.pdf: cannot load the PDF library " + name + ": " + folder + "/" +
                          name + ": ";
        const std::vector<std::string> before = files();
        Outcome o = run("LD_LIBRARY_PATH=" + quoted(folder) + " " + quoted(KESTORA_PROGRAM) + " --pdf in out.pdf");
        EXPECT_EQ(o.status, 1) << what;
        EXPECT_EQ(o.err.substr(0, err.size()), err) << what;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << what << ": one line";
        EXPECT_TRUE(!o.err.empty() && o.err.back() == '\n') << what << ": one whole line";
        EXPECT_EQ(o.out, "") << what;
        EXPECT_EQ(files(), before) << what << ": no output is left";
    }
}

TEST_F(PdfCommand, AnOldOutputIsReplacedWholeAndNoTemporaryFileStays)
{
    ASSERT_EQ(run("printf 'A\\r\\f' > in && echo old > out.pdf").status, 0);
    Outcome o = kestora("in out.pdf");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(contents(at("out.pdf")).substr(0, 5), "%PDF-");
    EXPECT_EQ(files(), std::vector<std::string>({"in", "out.pdf"}));
}

TEST_F(PdfCommand, AFullOutputDeviceIsAFailureOfStandardOutput)
{
    ASSERT_EQ(run("printf 'A\\r\\f' > in").status, 0);
    Outcome o = kestora("in - >/dev/full");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "kestora: cannot write standard output: No space left on device\n");
}

TEST_F(PdfCommand, BytesThePrinterDoesNotPrintAreCountedAndTheRestConverted)
{
    ASSERT_EQ(run("printf 'A\\001B\\033\\r\\f' > in").status, 0);
    Outcome o = kestora("in out.pdf");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "kestora: 2 bytes in in are not text, blank, CR, LF, BS or FF and were ignored\n");
    Outcome text = run("pdftotext -layout out.pdf -");
    EXPECT_EQ(text.out, "AB\n\f");
}

}  // namespace
}  // namespace kestora::test
