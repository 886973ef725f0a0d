// kestora --pdf on real printouts: the loan report and a 30-year schedule printed by the whole
// program into a printer file, converted by the built program, and read back with poppler's
// pdfinfo and pdftotext; and the command's failures, each with its line on standard error, its
// status and no file left behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <ctime>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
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

// The printer's form is 66 lines on every paper.
constexpr std::size_t FormLines = 66;

std::string contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// pdftotext is told the printer's character width in points, so that it lays the characters
// out on the printer's columns instead of guessing them from the gaps: 7.2 (10 to the inch)
// times the form's scale on that paper, a hair under, because it rounds a gap of n columns
// measured in floating point down to n-1.
std::string characterWidth(double scale)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.3f", 7.2 * scale - 0.01);
    return text;
}

// The form's scale: 8 by 11 inches inside a quarter inch all round, never enlarged. Letter:
// 11 in of lines in 10.5 in; A4: 8 in of columns in 210 mm less half an inch.
constexpr double LetterScale = 10.5 / 11.0;
constexpr double A4Scale = (210 / 25.4 - 0.5) / 8.0;

std::string quoted(const std::string& text) { return "'" + text + "'"; }

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

struct OutputCase;

class PdfCommand : public ScratchFolderTest {
protected:
    // The system's paper is letter for every run, whatever this machine's is, unless a test
    // says otherwise; and every PDF is made at one moment, so that two runs over one stream
    // make the same bytes.
    void SetUp() override
    {
        ScratchFolderTest::SetUp();
        paperConf_ = (dir_.parent_path() / (dir_.filename().string() + ".papersize")).string();
        std::ofstream(paperConf_) << "letter\n";
        ::setenv("PAPERCONF", paperConf_.c_str(), 1);
        ::unsetenv("PAPERSIZE");
        ::setenv("SOURCE_DATE_EPOCH", MadeAt, 1);
    }
    void TearDown() override
    {
        std::remove(paperConf_.c_str());
        ::unsetenv("SOURCE_DATE_EPOCH");
        ScratchFolderTest::TearDown();
    }
    // 2023-11-14 22:13:20 UTC.
    static constexpr const char* MadeAt = "1700000000";
    std::string paperConf_;

    fs::path at(const std::string& name) const { return dir_ / name; }

    // Each case's OUT written, then what is where afterwards.
    void expectOutputs(std::span<const OutputCase> cases);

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

// A page of text as a reader compares it: the lines with anything on them, without the left
// margin they share and without trailing blanks. pdftotext places the text from the leftmost
// character of the page and gives a vertical gap as many blank lines as its guess from the font
// size makes of it, so neither is the printer's to keep: where each line stands on the sheet is
// checked from the boxes of the words (AFullSheetIsInkedAQuarterInchInsideEveryEdge).
std::vector<std::string> trimmed(std::vector<std::string> lines)
{
    for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
    lines.erase(std::remove(lines.begin(), lines.end(), std::string()), lines.end());
    std::size_t margin = std::string::npos;
    for (const std::string& line : lines) margin = std::min(margin, line.find_first_not_of(' '));
    for (std::string& line : lines) line.erase(0, margin);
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
    void expectPagesAsPrinted(const std::string& stream, const std::string& pdf, double scale,
                              const std::string& pageSize)
    {
        std::vector<std::vector<std::string>> sheets = sheetLines(stream, FormLines);
        Outcome info = run("pdfinfo " + pdf);
        ASSERT_EQ(info.status, 0) << info.err;
        EXPECT_EQ(info.err, "") << "the file reads without complaint";
        EXPECT_EQ(field(info.out, "Pages"), std::to_string(sheets.size()));
        EXPECT_EQ(field(info.out, "Page size"), pageSize);
        for (std::size_t p = 0; p < sheets.size(); ++p) {
            std::string n = std::to_string(p + 1);
            Outcome text =
                run("pdftotext -layout -fixed " + characterWidth(scale) + " -f " + n + " -l " + n + " " + pdf + " -");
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
    EXPECT_EQ(sheetLines(stream, FormLines).size(), 1u);
    expectPagesAsPrinted(stream, "report.pdf", LetterScale, "612 x 792 pts (letter)");
}

struct SheetCase {
    const char* paperArgs;
    double scale;
    const char* pageSize;
};

const SheetCase SchedulePapers[] = {
    {"", LetterScale, "612 x 792 pts (letter)"},
    {" --paper a4", A4Scale, "595.276 x 841.89 pts (A4)"},
    {" --paper=Letter", LetterScale, "612 x 792 pts (letter)"},
    {" --paper LEGAL", 1.0, "612 x 1008 pts"},
};

TEST_F(PrintedRun, ThirtyYearsOfScheduleAreTheSummaryAndAPagePerYear)
{
    std::string stream = print(ThirtyYears);
    // The input summary, a page for each of the years 1989 to 2018, and one for January 2019:
    // 840.85 is the level payment rounded down, so 360 payments leave 9.48 to pay.
    ASSERT_EQ(sheetLines(stream, FormLines).size(), 32u);
    for (const SheetCase& c : SchedulePapers) {
        SCOPED_TRACE(c.pageSize);
        Outcome o = kestora(std::string("LPT1 schedule.pdf") + c.paperArgs);
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.err, "");
        expectPagesAsPrinted(stream, "schedule.pdf", c.scale, c.pageSize);
    }
}

TEST_F(PrintedRun, StandardInputToStandardOutputGivesTheSamePdf)
{
    print(LoanReport);
    ASSERT_EQ(kestora("- file.pdf < LPT1").status, 0);
    Outcome piped = kestora("- - < LPT1");
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(piped.out, contents(at("file.pdf")));
}

// ---- The system's paper ---------------------------------------------------------------------

struct PaperRun {
    const char* what;
    const char* environment;  // before the program on the command line
    const char* args;
    int status;
    const char* pageSize;
    const char* err = "";
};

const PaperRun PaperRuns[] = {
    {"PAPERSIZE", "PAPERSIZE=a4", "", 0, "595.276 x 841.89 pts (A4)"},
    {"the system's paper file", "PAPERCONF=a4.conf", "", 0, "595.276 x 841.89 pts (A4)"},
    {"PAPERSIZE before the file", "PAPERCONF=a4.conf PAPERSIZE=letter", "", 0, "612 x 792 pts (letter)"},
    {"--paper before PAPERSIZE", "PAPERSIZE=a4", " --paper letter", 0, "612 x 792 pts (letter)"},
    {"--paper A4", "", " --paper A4", 0, "595.276 x 841.89 pts (A4)"},
    {"--paper Legal", "", " --paper Legal", 0, "612 x 1008 pts"},
    {"--paper tabloid", "", " --paper tabloid", 0, "792 x 1224 pts"},
    {"a system's paper the library does not know", "PAPERSIZE=quarto-ish", "", 0, "612 x 792 pts (letter)",
     "kestora: the system's paper 'quarto-ish' is not known; letter is used\n"},
};

// ---- The document's information --------------------------------------------------------------

// As pdfinfo shows it (in UTF-8, dates in ISO form): the title is IN's own name, without its
// folders; what is not valid UTF-8, and controls, show as U+FFFD.
struct InfoCase {
    const char* what;
    const char* setup;
    const char* args;
    const char* title;
};

const InfoCase Infos[] = {
    {"a file, by its name without its folders", "mkdir d && printf 'A\\r\\f' > d/LPT1", "d/LPT1 out.pdf", "LPT1"},
    {"standard input", "printf 'A\\r\\f' > in", "- out.pdf < in", "standard input"},
    {"parentheses, a backslash and an accent", "printf 'A\\r\\f' > 'a (b) \\ \xC3\xA9.prn'",
     "'a (b) \\ \xC3\xA9.prn' out.pdf", "a (b) \\ \xC3\xA9.prn"},
    {"a byte that is not UTF-8, and an escape", "printf 'A\\r\\f' > \"$(printf 'x\\377\\033y')\"",
     "\"$(printf 'x\\377\\033y')\" out.pdf", "x\xEF\xBF\xBD\xEF\xBF\xBDy"},
};

TEST_F(PdfCommand, TheDocumentInformationNamesInTheProgramAndTheDate)
{
    for (const InfoCase& c : Infos) {
        TearDown();
        SetUp();
        ASSERT_EQ(run(c.setup).status, 0) << c.what;
        Outcome o = kestora(c.args);
        ASSERT_EQ(o.status, 0) << c.what << ": " << o.err;
        Outcome info = run("pdfinfo -isodates out.pdf");
        EXPECT_EQ(info.err, "") << c.what;
        EXPECT_EQ(field(info.out, "Title"), c.title) << c.what;
        EXPECT_EQ(field(info.out, "Producer"), std::string("KESTORA ") + KESTORA_VERSION) << c.what;
        EXPECT_EQ(field(info.out, "CreationDate"), "2023-11-14T22:13:20Z") << c.what << ": SOURCE_DATE_EPOCH";
    }
    // One stream, one SOURCE_DATE_EPOCH: the same bytes, a second apart.
    ASSERT_EQ(run("printf 'A\\r\\f' > in").status, 0);
    ASSERT_EQ(kestora("in again.pdf").status, 0);
    ::usleep(1100000);
    ASSERT_EQ(kestora("in later.pdf").status, 0);
    EXPECT_EQ(contents(at("again.pdf")), contents(at("later.pdf")));
}

// Without SOURCE_DATE_EPOCH the PDF is dated when it is made; a value that is not a count of
// seconds up to the year 9999 is refused, as that convention asks, rather than taken for now.
TEST_F(PdfCommand, ThePdfIsDatedNowOrAtSourceDateEpoch)
{
    ASSERT_EQ(run("printf 'A\\r\\f' > in").status, 0);
    const std::time_t before = std::time(nullptr);
    ASSERT_EQ(run("env -u SOURCE_DATE_EPOCH " + quoted(KESTORA_PROGRAM) + " --pdf in out.pdf").status, 0);
    const std::time_t after = std::time(nullptr);
    std::tm made{};
    const std::string date = field(run("pdfinfo -isodates out.pdf").out, "CreationDate");
    ASSERT_NE(::strptime(date.c_str(), "%Y-%m-%dT%H:%M:%SZ", &made), nullptr) << date;
    EXPECT_GE(::timegm(&made), before) << date;
    EXPECT_LE(::timegm(&made), after) << date;
    fs::remove(at("out.pdf"));
    for (const char* value : {"x1", "-1", "1e9", "17000000000000000000", "253402300800", " 1"}) {
        Outcome o =
            run(std::string("SOURCE_DATE_EPOCH='") + value + "' " + quoted(KESTORA_PROGRAM) + " --pdf in out.pdf");
        EXPECT_EQ(o.status, 1) << value;
        EXPECT_EQ(o.err,
                  std::string("kestora: SOURCE_DATE_EPOCH is not a count of seconds since 1970: '") + value + "'\n");
        EXPECT_EQ(files(), std::vector<std::string>({"in"})) << value;
    }
    Outcome last = run("SOURCE_DATE_EPOCH=253402300799 " + quoted(KESTORA_PROGRAM) + " --pdf in out.pdf");
    EXPECT_EQ(last.status, 0) << last.err;
    EXPECT_EQ(field(run("pdfinfo -isodates out.pdf").out, "CreationDate"), "9999-12-31T23:59:59Z");
}

TEST_F(PdfCommand, TheSheetIsTheSystemsPaperOrTheOneGiven)
{
    ASSERT_EQ(run("printf 'A\\r\\f' > in && echo a4 > a4.conf").status, 0);
    for (const PaperRun& c : PaperRuns) {
        Outcome o = run(std::string(c.environment) + " " + quoted(KESTORA_PROGRAM) + " --pdf in out.pdf" + c.args);
        EXPECT_EQ(o.status, c.status) << c.what;
        EXPECT_EQ(o.err, c.err) << c.what;
        EXPECT_EQ(field(run("pdfinfo out.pdf").out, "Page size"), c.pageSize) << c.what;
    }
}

// A full sheet: 66 lines of 80 characters, each line starting with its number.
std::string fullSheet()
{
    std::string sheet;
    for (int line = 1; line <= 66; ++line) {
        char start[8];
        std::snprintf(start, sizeof start, "L%02d", line);
        sheet += std::string(start) + std::string(77, 'x') + "\r\n";
    }
    return sheet;
}

struct Box {
    double xMin, yMin, xMax, yMax;
};

// The boxes pdftotext -bbox gives the words of the first page, in reading order.
std::vector<Box> wordBoxes(const std::string& xhtml)
{
    std::vector<Box> boxes;
    for (std::string::size_type at = xhtml.find("<word "); at != std::string::npos; at = xhtml.find("<word ", at + 1)) {
        Box box{};
        std::sscanf(xhtml.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &box.xMin,
                    &box.yMin, &box.xMax, &box.yMax);
        boxes.push_back(box);
    }
    return boxes;
}

TEST_F(PdfCommand, AFullSheetIsInkedAQuarterInchInsideEveryEdge)
{
    ASSERT_EQ(run("printf '%s' " + quoted(fullSheet()) + " > in").status, 0);
    struct Sheet {
        const char* paper;
        double width, height;
    };
    for (const Sheet& sheet : {Sheet{"letter", 612, 792}, Sheet{"a4", 210 / 25.4 * 72, 297 / 25.4 * 72}}) {
        ASSERT_EQ(kestora(std::string("in out.pdf --paper ") + sheet.paper).status, 0) << sheet.paper;
        Outcome text = run("pdftotext -bbox out.pdf -");
        std::vector<Box> words = wordBoxes(text.out);
        ASSERT_EQ(words.size(), 66u) << sheet.paper << ": a word a line";
        const double quarter = 18;  // points
        for (const Box& word : words) {
            EXPECT_GE(word.xMin, quarter) << sheet.paper;
            EXPECT_LE(word.xMax, sheet.width - quarter) << sheet.paper;
        }
        EXPECT_GE(words.front().yMin, quarter) << sheet.paper << ": the first line";
        EXPECT_LE(words.back().yMax, sheet.height - quarter) << sheet.paper << ": the last line";
        EXPECT_NEAR(words.front().xMin, sheet.width - words.front().xMax, 1.0) << sheet.paper << ": centred";
        EXPECT_NEAR(words.front().yMin, sheet.height - words.back().yMax, 1.0) << sheet.paper << ": centred";
        // The lines stand at 6 an inch, times the form's scale on that paper.
        const double pitch = 12 * (std::string(sheet.paper) == "letter" ? LetterScale : A4Scale);
        for (std::size_t line = 1; line < words.size(); ++line)
            EXPECT_NEAR(words[line].yMin - words[line - 1].yMin, pitch, 0.01) << sheet.paper << " line " << line;
    }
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
    {"unknown paper", "true", "in out.pdf --paper legal-ish", 64, nullptr},
    {"--paper without a name", "true", "in out.pdf --paper", 64,
     "kestora: --paper needs a paper name; see 'kestora --help'\n"},
    {"an unknown option", "true", "-x in out.pdf", 64,
     "kestora: unknown option '-x' for --pdf; see 'kestora --help'\n"},
    {"no output named", "true", "in", 64, "kestora: --pdf needs an input and an output; see 'kestora --help'\n"},
    {"a third file", "true", "in out.pdf more.pdf", 64,
     "kestora: --pdf takes one input and one output; see 'kestora --help'\n"},
    {"a file named -x after --", "true", "-- -x out.pdf", 1, "kestora: cannot read -x: No such file or directory\n"},
    {"OUT the same path as IN", "printf 'A\\r\\f' > in", "in in", 1,
     "kestora: cannot write in: it is the same file as the input in\n"},
    {"standard output appending to IN", "printf 'A\\r\\f' > in", "in - >> in", 1,
     "kestora: cannot write standard output: it is the same file as the input in\n"},
};

TEST_F(PdfCommand, FailuresSayWhyOnOneLineAndLeaveNoFile)
{
    for (const FailureCase& c : Failures) {
        TearDown();
        SetUp();
        ASSERT_EQ(run(c.setup).status, 0) << c.what;
        std::vector<std::string> before = files();
        const std::string in = contents(at("in"));
        Outcome o = kestora(c.args);
        EXPECT_EQ(o.status, c.status) << c.what;
        if (c.err) {
            EXPECT_EQ(o.err, c.err) << c.what;
        }
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << c.what << ": one line";
        EXPECT_EQ(o.out, "") << c.what;
        EXPECT_EQ(files(), before) << c.what << ": nothing is left behind";
        EXPECT_EQ(contents(at("in")), in) << c.what << ": the input is untouched";
    }
}

TEST_F(PdfCommand, AnUnknownPaperIsToldWithTheNamesKnown)
{
    Outcome o = kestora("in out.pdf --paper 'A4 '");
    EXPECT_EQ(o.status, 64);
    const std::string start = "kestora: unknown paper 'A4 ' (known: a4, letter, ";
    EXPECT_EQ(o.err.substr(0, start.size()), start);
    EXPECT_NE(o.err.find(", legal, "), std::string::npos);
    EXPECT_NE(o.err.find(", tabloid, "), std::string::npos);
    const std::string end = "); see 'kestora --help'\n";
    ASSERT_GE(o.err.size(), end.size());
    EXPECT_EQ(o.err.substr(o.err.size() - end.size()), end);
}

TEST_F(PdfCommand, HelpAnywhereShowsTheHelp)
{
    for (const char* args : {"--help", "a b --help", "--paper nonsense -h", "-x --help"}) {
        Outcome o = kestora(args);
        EXPECT_EQ(o.status, 0) << args;
        EXPECT_EQ(o.err, "") << args;
        EXPECT_EQ(o.out.substr(0, 7), "Usage: ") << args;
        EXPECT_NE(o.out.find("kestora --pdf [--paper NAME] [--] IN OUT"), std::string::npos) << args;
    }
    // After --, --help is a file's name.
    Outcome o = kestora("-- --help out.pdf");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "kestora: cannot read --help: No such file or directory\n");
}

// ---- OUT as the user means it ---------------------------------------------------------------

// A named pipe or a socket has a reader, as a print spooler would be: what it receives lands in
// a file of the folder.
struct OutputCase {
    const char* what;
    const char* setup;
    const char* args;
    int status;
    const char* err;
    const char* pdfAt;    // the file that holds the PDF afterwards, null for none
    const char* inAfter;  // what IN holds afterwards
    const char* check;    // a shell test that must hold afterwards, "true" for none
    const char* files;    // the names in the folder afterwards, space-separated and sorted
};

// IN is "A\r\f" (printf's escapes) in the file in; the PDF is checked by its first five bytes.
const OutputCase Outputs[] = {
    {"a new file", "", "in out.pdf", 0, "", "out.pdf", nullptr, "test \"$(stat -c %a out.pdf)\" = 644", "in out.pdf"},
    {"an existing file of mode 0600 keeps its mode", "echo old > out.pdf && chmod 600 out.pdf", "in out.pdf", 0, "",
     "out.pdf", nullptr, "test \"$(stat -c %a out.pdf)\" = 600", "in out.pdf"},
    {"an existing file keeps its owner and group, where the program may give them (as root)",
     "echo old > out.pdf && chmod 640 out.pdf && { chown 1234:1234 out.pdf 2>/dev/null || true; }", "in out.pdf", 0, "",
     "out.pdf", nullptr,
     "test \"$(stat -c %a out.pdf)\" = 640 && { test \"$(id -u)\" != 0 || test \"$(stat -c %u:%g out.pdf)\" = "
     "1234:1234; }",
     "in out.pdf"},
    {"a symbolic link: its target is written, the link stays", "echo old > real.pdf && ln -s real.pdf out.pdf",
     "in out.pdf", 0, "", "real.pdf", nullptr, "test -L out.pdf && test \"$(readlink out.pdf)\" = real.pdf",
     "in out.pdf real.pdf"},
    {"a dangling symbolic link makes its target", "mkdir d && ln -s d/new.pdf out.pdf", "in out.pdf", 0, "",
     "d/new.pdf", nullptr, "test -L out.pdf && test -f d/new.pdf", "d in out.pdf"},
    {"a named pipe is written into for its reader", "mkfifo pipe && { { cat pipe > part && mv part received; } & }",
     "in pipe && for i in $(seq 100); do test -f received && break; sleep 0.05; done", 0, "", "received", nullptr,
     "test -p pipe", "in pipe received"},
    {"a socket is connected to and written into",
     "python3 -c 'import socket,os,sys\ns=socket.socket(socket.AF_UNIX)\ns.bind(\"sock\")\ns.listen(1)\n"
     "if os.fork(): os._exit(0)\nc,_=s.accept()\nf=open(\"received\",\"wb\")\nwhile True:\n d=c.recv(65536)\n"
     " if not d: break\n f.write(d)\nf.close()\nos.rename(\"received\",\"got\")'",
     "in sock && for i in $(seq 100); do test -f got && break; sleep 0.05; done", 0, "", "got", nullptr, "test -S sock",
     "got in sock"},
    {"a directory is refused", "mkdir out.pdf", "in out.pdf", 1, "kestora: cannot write out.pdf: Is a directory\n",
     nullptr, nullptr, "test -d out.pdf", "in out.pdf"},
    {"OUT the same path as IN is refused", "", "in in", 1,
     "kestora: cannot write in: it is the same file as the input in\n", nullptr, "A\r\f", "true", "in"},
    {"OUT another path to IN is refused", "mkdir d", "d/../in ./in", 1,
     "kestora: cannot write ./in: it is the same file as the input d/../in\n", nullptr, "A\r\f", "true", "d in"},
    {"OUT a hard link of IN is refused", "ln in hard", "in hard", 1,
     "kestora: cannot write hard: it is the same file as the input in\n", nullptr, "A\r\f", "true", "hard in"},
    {"OUT a symbolic link to IN is refused", "ln -s in soft", "in soft", 1,
     "kestora: cannot write soft: it is the same file as the input in\n", nullptr, "A\r\f", "test -L soft", "in soft"},
    {"a file with another hard link is written in place, seen by both",
     "echo old > out.pdf && chmod 640 out.pdf && ln out.pdf other.pdf", "in out.pdf", 0, "", "other.pdf", nullptr,
     "test \"$(stat -c %h:%a out.pdf)\" = 2:640 && cmp -s out.pdf other.pdf", "in other.pdf out.pdf"},
};

// Private copies of the nodes of /dev/null and /dev/full in the test's folder.
const OutputCase DeviceOutputs[] = {
    {"a character device is written straight into", "mknod null c 1 3", "in null", 0, "", nullptr, nullptr,
     "test -c null", "in null"},
    {"a full device is a write error and stays a device", "mknod full c 1 7", "in full", 1,
     "kestora: cannot write full: No space left on device\n", nullptr, nullptr, "test -c full", "full in"},
};

// What only the superuser may do.
constexpr const char* NeedsRootForNodes = "needs root: it makes private device nodes (mknod)";
constexpr const char* NeedsRootForUsers = "needs root: it acts as one user on another user's file";

std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

void PdfCommand::expectOutputs(std::span<const OutputCase> cases)
{
    for (const OutputCase& c : cases) {
        TearDown();
        SetUp();
        ASSERT_EQ(run(std::string("printf 'A\\r\\f' > in") + (*c.setup ? " && " : "") + c.setup).status, 0) << c.what;
        Outcome o = kestora(c.args);
        EXPECT_EQ(o.status, c.status) << c.what;
        EXPECT_EQ(o.err, c.err) << c.what;
        if (c.pdfAt) {
            EXPECT_EQ(contents(at(c.pdfAt)).substr(0, 5), "%PDF-") << c.what;
        }
        EXPECT_EQ(contents(at("in")), c.inAfter ? c.inAfter : "A\r\f") << c.what << ": IN";
        EXPECT_EQ(run(c.check).status, 0) << c.what << ": " << c.check;
        EXPECT_EQ(files(), words(c.files)) << c.what << ": no temporary file is left";
    }
}

// The files the process has open, by the paths they were opened at; a file without a name is
// "…/#1234 (deleted)" in its folder.
std::vector<fs::path> openFiles(pid_t process)
{
    std::vector<fs::path> open;
    std::error_code failed;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(process) + "/fd", failed)) {
        fs::path file = fs::read_symlink(entry.path(), failed);
        if (!failed) open.push_back(std::move(file));
    }
    return open;
}

// Whether the process has a file of `folder` open other than `except`: the temporary file it
// writes, with a name or without one.
bool writesIn(pid_t process, const fs::path& folder, const fs::path& except)
{
    for (const fs::path& file : openFiles(process))
        if (file.parent_path() == folder && file != except) return true;
    return false;
}

TEST_F(PdfCommand, OutIsWrittenAsTheUserMeansIt) { expectOutputs(Outputs); }

TEST_F(PdfCommand, ADeviceIsWrittenStraightIntoAsItIs)
{
    if (::geteuid() != 0) GTEST_SKIP() << NeedsRootForNodes;
    expectOutputs(DeviceOutputs);
}

// A terminal named by its path: a private copy of the node of /dev/tty (the controlling
// terminal of whoever opens it), opened by the program in a session whose controlling terminal
// is a pseudo-terminal of the test's own. It is refused once open, before a byte of the PDF
// reaches the terminal.
TEST_F(PdfCommand, ATerminalNamedByItsPathIsRefused)
{
    if (::geteuid() != 0) GTEST_SKIP() << NeedsRootForNodes;
    ASSERT_EQ(run("printf 'A\\r\\f' > in").status, 0);
    ASSERT_EQ(::mknod(at("tty").c_str(), S_IFCHR | 0600, ::makedev(5, 0)), 0) << std::strerror(errno);
    int terminal = -1;
    int program = -1;
    ASSERT_EQ(::openpty(&terminal, &program, nullptr, nullptr, nullptr), 0);
    const std::string err = at(".err").string();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (::chdir(dir_.c_str()) != 0 || errFd < 0 || ::setsid() < 0 || ::ioctl(program, TIOCSCTTY, 0) != 0 ||
            ::dup2(errFd, STDERR_FILENO) < 0)
            ::_exit(126);
        ::execl(KESTORA_PROGRAM, KESTORA_PROGRAM, "--pdf", "in", "tty", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int raw = 0;
    ASSERT_EQ(::waitpid(child, &raw, 0), child);
    pollfd shown{terminal, POLLIN, 0};
    const int arrived = ::poll(&shown, 1, 200);
    ::close(program);
    ::close(terminal);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << raw;
    EXPECT_EQ(contents(err), "kestora: cannot write tty: it is a terminal, which cannot show a PDF\n");
    fs::remove(err);
    EXPECT_EQ(arrived, 0) << "nothing reached the terminal";
    EXPECT_EQ(files(), std::vector<std::string>({"in", "tty"}));
}

// The temporary name is OUT's name and eight bytes more: the longest names the folder takes
// (255 bytes here) work all the same, new or over an existing file; a longer one is the
// folder's own refusal.
TEST_F(PdfCommand, OutNamesAsLongAsTheFolderTakesWork)
{
    for (std::size_t length : {248, 251, 255}) {
        for (const char* existing : {"", " && echo old > "}) {
            TearDown();
            SetUp();
            const std::string name = std::string(length - 4, 'n') + ".pdf";
            const std::string what = std::to_string(length) + " bytes" + (*existing ? ", existing" : ", new");
            ASSERT_EQ(run("printf 'A\\r\\f' > in" + (*existing ? existing + name : "")).status, 0) << what;
            Outcome o = kestora("in " + name);
            EXPECT_EQ(o.status, 0) << what;
            EXPECT_EQ(o.err, "") << what;
            EXPECT_EQ(contents(at(name)).substr(0, 5), "%PDF-") << what;
            EXPECT_EQ(files(), std::vector<std::string>({"in", name})) << what;
        }
    }
    TearDown();
    SetUp();
    ASSERT_EQ(run("printf 'A\\r\\f' > in").status, 0);
    Outcome o = kestora("in " + std::string(252, 'n') + ".pdf");
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(o.err.ends_with(": File name too long\n")) << o.err;
    EXPECT_EQ(files(), std::vector<std::string>({"in"}));
}

// Writers in place (OUT has another hard link) take a lock on OUT, so two at once never write
// into each other: a run waits while another writer holds the file, then writes its PDF whole;
// and of two runs at once, again and again, the file is one of the two PDFs whole, the one
// written last, in which qpdf finds nothing wrong.
TEST_F(PdfCommand, WritersInPlaceTakeTurnsAndTheLastPdfIsWhole)
{
    const std::string program = quoted(KESTORA_PROGRAM);
    ASSERT_EQ(run("for i in $(seq 3000); do printf 'First run, sheet %05d\\r\\f' $i; done > a && "
                  "for i in $(seq 3000); do printf 'Other run, sheet %05d\\r\\f' $i; done > b && " +
                  program + " --pdf a a.pdf && " + program +
                  " --pdf b b.pdf && echo old > out.pdf && ln out.pdf other.pdf")
                  .status,
              0);

    const int held = ::open(at("out.pdf").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::chdir(dir_.c_str()) != 0) ::_exit(126);
        ::execl(KESTORA_PROGRAM, KESTORA_PROGRAM, "--pdf", "a", "out.pdf", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Until the run has its PDF ready and OUT open to write it (or has ended without waiting).
    int raw = 0;
    pid_t ended = 0;
    for (int wait = 0; wait < 10000 && ended == 0; ++wait) {
        ended = ::waitpid(child, &raw, WNOHANG);
        const std::vector<fs::path> open = openFiles(child);
        if (ended == 0 && std::find(open.begin(), open.end(), at("out.pdf")) != open.end()) break;
        ::usleep(1000);
    }
    if (ended == 0) ::usleep(100000);
    EXPECT_EQ(contents(at("out.pdf")), "old\n") << "nothing is written while another writer holds the file";
    ::close(held);
    if (ended == 0) {
        ASSERT_EQ(::waitpid(child, &raw, 0), child);
    }
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << raw;
    EXPECT_EQ(contents(at("out.pdf")), contents(at("a.pdf"))) << "then it is written whole";

    constexpr int Rounds = 12;
    int whole = 0;
    for (int round = 0; round < Rounds; ++round) {
        Outcome o = run(program + " --pdf a out.pdf & first=$!; " + program +
                        " --pdf b out.pdf; second=$?; wait $first && test $second = 0");
        EXPECT_EQ(o.status, 0) << "round " << round << ": " << o.err;
        const bool checked = run("qpdf --check out.pdf").status == 0;
        const std::string pdf = contents(at("out.pdf"));
        if (checked && (pdf == contents(at("a.pdf")) || pdf == contents(at("b.pdf"))) &&
            pdf == contents(at("other.pdf")))
            ++whole;
    }
    EXPECT_EQ(whole, Rounds) << "rounds that left one PDF whole";
    EXPECT_EQ(files(), std::vector<std::string>({"a", "a.pdf", "b", "b.pdf", "other.pdf", "out.pdf"}));
}

// Another user's file that this user may write, in a sticky folder (mode 1777, as /tmp): only
// its owner may rename over it, so it is written in place from the start, and stays that
// user's file.
TEST_F(PdfCommand, AnotherUsersFileInAStickyFolderIsWrittenInPlace)
{
    if (::geteuid() != 0) GTEST_SKIP() << NeedsRootForUsers;
    ASSERT_EQ(run("chmod 755 . && printf 'A\\r\\f' > in && chmod 644 in && mkdir -m 1777 shared && "
                  "echo old > shared/out.pdf && chown 1234:1234 shared/out.pdf && chmod 666 shared/out.pdf")
                  .status,
              0);
    struct stat before {};
    ASSERT_EQ(::stat(at("shared/out.pdf").c_str(), &before), 0);
    Outcome o =
        run("setpriv --reuid=4321 --regid=4321 --clear-groups " + quoted(KESTORA_PROGRAM) + " --pdf in shared/out.pdf");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(contents(at("shared/out.pdf")).substr(0, 5), "%PDF-");
    struct stat after {};
    ASSERT_EQ(::stat(at("shared/out.pdf").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file";
    EXPECT_EQ(after.st_uid, 1234u) << "its owner's still";
    EXPECT_EQ(after.st_mode & 07777, 0666u);
    std::vector<std::string> shared;
    for (const auto& entry : fs::directory_iterator(at("shared"))) shared.push_back(entry.path().filename());
    EXPECT_EQ(shared, std::vector<std::string>({"out.pdf"})) << "no temporary file is left";
}

TEST_F(PdfCommand, AFileSizeLimitIsAWriteErrorLeavingNoTemporary)
{
    // Enough sheets for a PDF of several hundred kilobytes, over a limit of 100 KB.
    ASSERT_EQ(run("for i in $(seq 2000); do printf 'Sheet %d\\r\\f' $i; done > in && echo old > out.pdf").status, 0);
    Outcome o = run("prlimit --fsize=100000 " + quoted(KESTORA_PROGRAM) + " --pdf in out.pdf");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "kestora: cannot write out.pdf: File too large\n");
    EXPECT_EQ(contents(at("out.pdf")), "old\n") << "the old file stays as it was";
    EXPECT_EQ(files(), std::vector<std::string>({"in", "out.pdf"}));
}

// The limits run from just above what the system's loader needs to start the program to
// plenty; a limit under which the loader itself cannot start it is no run of the program's.
// Standard output on a terminal: the program's standard output is the terminal side of a
// pseudo-terminal of the test's own.
TEST_F(PdfCommand, APdfIsNotWrittenOnATerminal)
{
    ASSERT_EQ(run("printf 'A\\r\\f' > in").status, 0);
    int terminal = -1;
    int program = -1;
    ASSERT_EQ(::openpty(&terminal, &program, nullptr, nullptr, nullptr), 0);
    const std::string err = at(".err").string();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (::chdir(dir_.c_str()) != 0 || errFd < 0 || ::dup2(program, STDOUT_FILENO) < 0 ||
            ::dup2(errFd, STDERR_FILENO) < 0)
            ::_exit(126);
        ::execl(KESTORA_PROGRAM, KESTORA_PROGRAM, "--pdf", "in", "-", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int raw = 0;
    ASSERT_EQ(::waitpid(child, &raw, 0), child);
    ::close(program);
    ::close(terminal);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1);
    EXPECT_EQ(contents(err), "kestora: cannot write standard output: it is a terminal, which cannot show a PDF\n");
    fs::remove(err);
}

// A child about to run the program as a shell would start it: every signal at its default
// and none blocked, whatever this test was started with (a runner that ignores SIGPIPE).
void startedAsUsual()
{
    for (int signal = 1; signal < NSIG; ++signal) std::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// The program is stopped while it writes: its input is a named pipe fed a thousand sheets and
// held open, so the PDF is part written into its temporary file when the signal comes. Every
// signal whose default is to end the program, SIGKILL too: it ends by that signal, and no file
// is left beside OUT, neither the temporary file nor a core dump.
TEST_F(PdfCommand, ASignalWhileThePdfIsWrittenLeavesNoTemporaryFile)
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU, SIGVTALRM,
                       SIGPROF, SIGPWR, SIGSTKFLT, SIGRTMIN, SIGRTMAX, SIGKILL}) {
        TearDown();
        SetUp();
        ASSERT_EQ(run("mkfifo in").status, 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const struct rlimit noCore {};
            if (::chdir(dir_.c_str()) != 0 || ::setrlimit(RLIMIT_CORE, &noCore) != 0) ::_exit(126);
            startedAsUsual();
            ::execl(KESTORA_PROGRAM, KESTORA_PROGRAM, "--pdf", "in", "out.pdf", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        const int feed = ::open(at("in").c_str(), O_WRONLY);
        ASSERT_GE(feed, 0);
        std::string sheets;
        for (int i = 0; i < 1000; ++i) sheets += "Sheet " + std::to_string(i) + "\r\n" + std::string(70, 'x') + "\r\f";
        ASSERT_EQ(::write(feed, sheets.data(), sheets.size()), static_cast<ssize_t>(sheets.size()));
        bool writing = false;
        for (int wait = 0; wait < 500 && !writing; ++wait) {
            writing = writesIn(child, dir_, at("in"));
            if (!writing) ::usleep(10000);
        }
        EXPECT_TRUE(writing) << strsignal(signal) << ": the temporary file is being written";
        ::kill(child, signal);
        int raw = 0;
        // A program that outlives the signal is a failure, not a test that never ends.
        pid_t ended = 0;
        for (int wait = 0; wait < 1000 && ended == 0; ++wait) {
            ended = ::waitpid(child, &raw, WNOHANG);
            if (ended == 0) ::usleep(10000);
        }
        if (ended == 0) {
            ::kill(child, SIGKILL);
            ended = ::waitpid(child, &raw, 0);
        }
        ASSERT_EQ(ended, child);
        ::close(feed);
        EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == signal) << strsignal(signal) << ": ends by the signal";
        EXPECT_EQ(files(), std::vector<std::string>({"in"})) << strsignal(signal);
    }
}

TEST_F(PdfCommand, TooLittleMemoryIsAPdfOrOneLineAndStatusTwo)
{
#ifdef KESTORA_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve more address space than any of these limits";
#endif
    const std::string make = "for i in $(seq 3000); do printf 'Sheet %d\\r\\n%081d\\r\\f' $i 0; done > in";
    for (const char* limit : {"4600000", "4800000", "5000000", "5200000", "5400000", "6000000", "16000000"}) {
        TearDown();
        SetUp();
        ASSERT_EQ(run(make).status, 0);
        Outcome o = run(std::string("prlimit --as=") + limit + " " + quoted(KESTORA_PROGRAM) + " --pdf in out.pdf");
        if (o.status == 127 && o.err.find("error while loading shared libraries") != std::string::npos) continue;
        if (o.status == 0) {
            EXPECT_EQ(o.err, "kestora: 3,000 characters in in lie right of column 80 and were not drawn\n") << limit;
            EXPECT_EQ(contents(at("out.pdf")).substr(0, 5), "%PDF-") << limit;
            EXPECT_EQ(files(), std::vector<std::string>({"in", "out.pdf"})) << limit;
        } else {
            EXPECT_EQ(o.status, 2) << limit << ": " << o.err;
            EXPECT_EQ(o.err, "kestora: not enough memory\n") << limit;
            EXPECT_EQ(files(), std::vector<std::string>({"in"})) << limit;
        }
    }
}

// Counted as the printer's lines count their bytes: grouped by thousands, one in the singular.
struct UndrawnCase {
    const char* make;  // a shell command that writes the stream to standard output
    const char* err;
    const char* text;  // the PDF's text, as pdftotext lays it out
};

const UndrawnCase Undrawn[] = {
    {"printf 'A\\001B\\033\\r\\f'", "kestora: 2 bytes in in are not text, blank, CR, LF, BS or FF and were ignored\n",
     "AB\n\f"},
    {"printf 'A\\001B\\r\\f'", "kestora: 1 byte in in is not text, blank, CR, LF, BS or FF and was ignored\n",
     "AB\n\f"},
    {"printf 'A'; head -c 1234 /dev/zero; printf 'B\\r\\f'",
     "kestora: 1,234 bytes in in are not text, blank, CR, LF, BS or FF and were ignored\n", "AB\n\f"},
    {"printf '%081d\\r\\f' 0", "kestora: 1 character in in lies right of column 80 and was not drawn\n",
     "00000000000000000000000000000000000000000000000000000000000000000000000000000000\n\f"},
    {"printf 'A'; head -c 20971519 /dev/zero | tr '\\0' X; printf '\\r\\f'",
     "kestora: 20,971,440 characters in in lie right of column 80 and were not drawn\n", nullptr},
};

TEST_F(PdfCommand, UnprintedBytesAreCountedAndTheRestConverted)
{
    for (const UndrawnCase& c : Undrawn) {
        ASSERT_EQ(run(std::string("{ ") + c.make + "; } > in").status, 0) << c.make;
        Outcome o = kestora("in out.pdf");
        EXPECT_EQ(o.status, 0) << c.make;
        EXPECT_EQ(o.err, c.err) << c.make;
        if (c.text) {
            EXPECT_EQ(run("pdftotext -layout out.pdf -").out, c.text) << c.make;
        }
    }
}

// Streams of every shape: many sheets, one endless line, one line overprinted again and again.
struct ShapeCase {
    const char* what;
    const char* make;  // a shell command that writes the stream to standard output
    const char* pages;
    const char* err;
};

const ShapeCase Shapes[] = {
    {"32,768 sheets, past one node of a page tree", "yes 'A' | head -n 32768 | sed 's/$/\\r\\f/'", "32768", ""},
    {"a line of 2 MB", "head -c 2000000 /dev/zero | tr '\\0' X", "1",
     "kestora: 1,999,920 characters in in lie right of column 80 and were not drawn\n"},
    {"20,000 overprints of one line", "yes 'The quick brown fox' | head -n 20000 | tr '\\n' '\\r'", "1", ""},
};

TEST_F(PdfCommand, StreamsOfAnyShapeConvert)
{
    for (const ShapeCase& c : Shapes) {
        ASSERT_EQ(run(std::string(c.make) + " > in").status, 0) << c.what;
        Outcome o = kestora("in out.pdf");
        EXPECT_EQ(o.status, 0) << c.what;
        EXPECT_EQ(o.err, c.err) << c.what;
        Outcome info = run("pdfinfo out.pdf");
        EXPECT_EQ(info.err, "") << c.what;
        EXPECT_EQ(field(info.out, "Pages"), c.pages) << c.what;
    }
    Outcome text = run("pdftotext -layout out.pdf -");
    EXPECT_EQ(text.out, "The quick brown fox\n\f");
}

}  // namespace
}  // namespace kestora::test
