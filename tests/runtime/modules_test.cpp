// Module calls, variables and their lifetimes, the error report and the program's end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/runtime.h"
#include "tests/support/memory_printer.h"
#include "tests/support/module_harness.h"
#include "tests/support/screen_text.h"
#include "tests/support/virtual_terminal.h"

namespace kestora::test {
namespace {

// Runs small modules through the Runtime on a virtual terminal and an in-memory printer, then
// checks what they left behind. Most tests hand runAsMain a lambda that acts as the main module,
// with a table of the modules it may call, and read the returned status, the last error or the
// recorded screens afterwards. Results leave the lambda through variables captured by reference,
// because the module's own variables are released when it returns. Tests that end in an error
// queue a key first, since the error report waits for one. The runtime is built on the terminal
// and printer, so it is declared after them.
struct ModulesTest : ::testing::Test {
    VirtualTerminal terminal;
    MemoryPrinterDevice printer;
    Runtime rt{terminal, printer};
};

// Rows of the screen shown at the last key wait, without trailing blanks, from `first` on.
std::vector<std::string> rowsFrom(const ScreenModel& screen, int first, int last)
{
    std::vector<std::string> rows;
    for (int r = first; r <= last; ++r) {
        std::string row = cellsAt(screen, r, 0, ScreenCols);
        // On a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
        // row is erased and comes back as an empty string.
        row.erase(row.find_last_not_of(' ') + 1);
        rows.push_back(row);
    }
    return rows;
}

// Called from Outer, this finds m_outer already present and changes it in place, while m_inner is
// new and belongs to this call.
void Inner(Runtime& rt)
{
    rt.store("m_outer", "changed by inner");
    rt.store("m_inner", 7);
}

void Outer(Runtime& rt)
{
    rt.store("m_outer", "set by outer");
    rt.callModule("inner");
}

constexpr ModuleInfo CalledModules[] = {{"INNER", Inner}, {"OUTER", Outer}};

TEST_F(ModulesTest, CalledModulesShareVariablesAndReleaseTheirOwn)
{
    Value seenByMain;
    bool innerGone = false;
    bool outerGone = false;
    int status = runAsMain(
        rt,
        [&](Runtime& r) {
            r.store("m_main", 1);
            r.callModule("Outer");
            // Read between the two calls: storing to m_outer in main any earlier would hide
            // whether Outer's own variable had been released.
            outerGone = r.var("m_outer").kind() == Value::Kind::Undefined;
            innerGone = r.var("m_inner").kind() == Value::Kind::Undefined;
            // From here m_outer belongs to main, so the second call changes main's variable
            // instead of creating one, and the value is still there after Outer and Inner return.
            r.store("m_outer", "mine now");
            r.callModule("OUTER");
            seenByMain = r.var("m_outer");
        },
        CalledModules);
    EXPECT_EQ(status, ExitNormal);
    EXPECT_TRUE(outerGone) << "created at level 1, released when level 1 returned";
    EXPECT_TRUE(innerGone) << "created at level 2, released when level 2 returned";
    EXPECT_EQ(seenByMain.chars(), "changed by inner") << "stores go to the caller's variable";
}

TEST_F(ModulesTest, NamesAreFoundInAnyCaseWithoutADirectory)
{
    int calls = 0;
    // A module is a plain function pointer, and a lambda converts to one if it captures nothing.
    // The static pointer lets it reach the local count without a capture, and must be set before
    // the run.
    static int* counter;
    counter = &calls;
    constexpr ModuleInfo counted[] = {{"MSG2", [](Runtime&) { ++*counter; }}};
    runAsMain(
        rt,
        [&](Runtime& r) {
            r.callModule("msg2");
            r.callModule("Msg2");
            // The drive and directory are dropped before the lookup, so this path and the bare
            // drive in the next call both come down to MSG2.
            r.callModule("C:\\KST\\MSG2");
            r.callModule("A:msg2");
        },
        counted);
    EXPECT_EQ(calls, 4);
}

// Which module answered each call "Show": its own mark, in the order of the calls.
std::string shownMarks;
void TableShow(Runtime&) { shownMarks += 'T'; }
void LibraryShow(Runtime&) { shownMarks += 'L'; }
// One call site, so that every call goes through the same literal.
void CallShow(Runtime& rt) { rt.callModule("Show"); }
// With no library active the program's table answers, then LIB's own SHOW does. Activating OTHER
// takes LIB's place, and as OTHER holds no SHOW the call falls back to the program's table.
void ShowThrice(Runtime& rt)
{
    CallShow(rt);
    rt.activateLibrary("Lib");
    CallShow(rt);
    rt.activateLibrary("Other");
    CallShow(rt);
}
constexpr ModuleInfo LibraryProcedures[] = {{"SHOW", LibraryShow}};
// Holds ELSE and no SHOW, so that activating this library leaves the name to the program's table.
constexpr ModuleInfo OtherProcedures[] = {{"ELSE", TableShow}};
constexpr ProcedureLibrary Libraries[] = {{"LIB", LibraryProcedures}, {"OTHER", OtherProcedures}};

TEST_F(ModulesTest, OneCallFindsWhatLibraryAndProgramHoldEachTime)
{
    // The tables differ in what SHOW leads to, while the call goes through the one literal in
    // CallShow. An answer remembered from an earlier library or program would show up as a wrong
    // mark.
    constexpr ModuleInfo Thrice[] = {{"KST", ShowThrice}, {"SHOW", TableShow}};
    constexpr ModuleInfo Once[] = {{"KST", CallShow}, {"SHOW", TableShow}};
    constexpr ModuleInfo OnceMore[] = {{"KST", CallShow}, {"SHOW", LibraryShow}};
    shownMarks.clear();
    EXPECT_EQ(rt.run(Program{ModuleTable(Thrice), Libraries, "KST"}), ExitNormal);
    EXPECT_EQ(shownMarks, "TLT") << "the program's, the library's, the program's again";
    shownMarks.clear();
    // Two runs on one runtime with the marks cleared just before the first: T comes from Once and
    // L from OnceMore, so what SHOW meant in the first program must not last into the second.
    EXPECT_EQ(rt.run(Program{ModuleTable(Once), {}, "KST"}), ExitNormal);
    EXPECT_EQ(rt.run(Program{ModuleTable(OnceMore), {}, "KST"}), ExitNormal);
    EXPECT_EQ(shownMarks, "TL") << "another program on the same runtime";
}

TEST_F(ModulesTest, VariableNamesKeepTenUpperCaseCharacters)
{
    Value a, b, c;
    runAsMain(rt, [&](Runtime& r) {
        // Thirteen characters, kept as M_ABCDEFGH. The name read two lines below differs from the
        // eleventh character on, so it reaches the same variable.
        r.store("m_abcdefghijk", 5);
        a = r.var("M_ABCDEFGH");
        b = r.var("m_abcdefghXYZ");
        r.store("w_x ignored", "blank ends the name");
        c = r.var("W_X");
    });
    EXPECT_EQ(a.num(), 5);
    EXPECT_EQ(b.num(), 5) << "only the first ten characters count";
    EXPECT_EQ(c.chars(), "blank ends the name");
}

TEST_F(ModulesTest, StoresAdjustNumbersAndKeepTheirWidthAndDecimals)
{
    Value adjusted, raw, text;
    runAsMain(rt, [&](Runtime& r) {
        // Given width 5 and 3 decimals, the stored number comes back with width 14 and the same 3
        // decimals. The unadjusted store below keeps its 11 and 2 as they were given.
        r.store("m_a", number(0, 5, 3));
        adjusted = r.var("m_a");
        r.storeUnadjusted("m_b", number(1500, 11, 2));
        raw = r.var("m_b");
        r.store("m_b", "now text");
        text = r.var("m_b");
    });
    EXPECT_EQ(adjusted.width(), 14);
    EXPECT_EQ(adjusted.decimals(), 3);
    EXPECT_EQ(raw.width(), 11);
    EXPECT_EQ(raw.decimals(), 2);
    EXPECT_EQ(text.chars(), "now text") << "a store replaces type and all";
}

TEST_F(ModulesTest, VariableCapacitiesEndInErrorsNineAndEight)
{
    terminal.type(" ");
    // Declared outside the lambda so that the count survives the error that cuts the loop short.
    // It stops at 257: v0 to v256 were stored and the store of v257 failed.
    int created = 0;
    int status = runAsMain(rt, [&](Runtime& r) {
        char name[16];
        for (created = 0; created < 300; ++created) {
            std::snprintf(name, sizeof name, "v%d", created);
            r.store(std::string_view(name), 0);
        }
    });
    EXPECT_EQ(status, ExitAfterError);
    EXPECT_EQ(created, 257);
    EXPECT_EQ(rt.lastError().number(), 9);

    // A second runtime starts with no variables, so this part meets the limit on text space and
    // not the limit on the number of variables reached above.
    VirtualTerminal t2;
    MemoryPrinterDevice p2;
    Runtime rt2{t2, p2};
    t2.type(" ");
    // A text of 255 characters takes 258 bytes. 24 of them need 6192 of the 6256 bytes and a 25th
    // would need 6450, so the store of t24 fails with created at 24.
    const std::string longText(255, 'x');
    status = runAsMain(rt2, [&](Runtime& r) {
        char name[16];
        for (created = 0; created < 100; ++created) {
            std::snprintf(name, sizeof name, "t%d", created);
            r.store(std::string_view(name), Value::text(longText));
        }
    });
    EXPECT_EQ(status, ExitAfterError);
    EXPECT_EQ(rt2.lastError().number(), 8);
    EXPECT_EQ(created, 24) << "6256 bytes hold 24 values of 258 bytes";
}

TEST_F(ModulesTest, CompactionReclaimsReplacedValues)
{
    Value last;
    int status = runAsMain(rt, [&](Runtime& r) {
        // Lengths run from 1 to 200 and average 100.5, so this loop stores about 201,000
        // characters in one variable, far more than the text space holds at once. It can finish
        // only if the space of replaced values is used again.
        for (int i = 0; i < 2000; ++i)
            r.store("w_text", Value::text(std::string(static_cast<std::size_t>(1 + i % 200), 'a')));
        // Stored between the two loops, so that its value has to come through the replacements and
        // compactions of the second one.
        r.store("m_kept", 42);
        for (int i = 0; i < 2000; ++i)
            r.store("w_text", Value::text(std::string(static_cast<std::size_t>(1 + i % 250), 'b')));
        last = r.var("m_kept");
    });
    EXPECT_EQ(status, ExitNormal);
    EXPECT_EQ(last.num(), 42);
}

// Moves the process into a fresh directory for the life of the object, so that the test decides
// which message file is found. As a local object it also restores the old directory when a failed
// ASSERT leaves the test early.
struct InTempDir {
    std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::path dir;
    InTempDir()
    {
        // mkdtemp writes the chosen name over the six X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/kestora-report-XXXXXX";
        dir = mkdtemp(pattern);
        std::filesystem::current_path(dir);
    }
    ~InTempDir()
    {
        // Leave the directory before it is removed, or the process would be left in a current
        // directory that no longer exists.
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
    }
};

// The report of error 5 for a module named "nosuch" when there is no message file.
const std::vector<std::string> UnknownModuleReport = {
    "ERROR 005",
    "@@@@ File : ERROR.TXT or message not found",
    "---> NOSUCH",
    "",
    "          ++++++<<   ABORTING  KST !!   >>++++++",
    "",
    "                    ...Type any key",
};

TEST_F(ModulesTest, UnknownModuleShowsTheReportWithoutMessageFile)
{
    InTempDir here;
    terminal.type("x");
    int status = runAsMain(rt, [](Runtime& r) { r.callModule("nosuch"); });
    EXPECT_EQ(status, ExitAfterError);
    EXPECT_EQ(rowsFrom(terminal.lastWait(), 1, 7), UnknownModuleReport);
    EXPECT_EQ(terminal.beeps(), 1);
    ASSERT_TRUE(terminal.finished());
    EXPECT_EQ(rowsFrom(terminal.finalScreen(), 0, 24), std::vector<std::string>(25, "")) << "the screen is reset";
}

// A message file that is not a regular file counts as none: the report neither waits on it
// nor shows the status report that a message file brings.
struct OddMessageFile {
    const char* what;
    // Creates the entry under the given name in the current directory and returns 0 on success, as
    // mkfifo and mkdir do.
    int (*make)(const char* name);
};

const OddMessageFile OddMessageFiles[] = {
    {"FIFO without a writer", [](const char* name) { return mkfifo(name, 0600); }},
    {"directory", [](const char* name) { return mkdir(name, 0700); }},
};

TEST_F(ModulesTest, MessageFileThatIsNoRegularFileCountsAsNone)
{
    for (const OddMessageFile& odd : OddMessageFiles) {
        SCOPED_TRACE(odd.what);
        // A new directory for each case, so that the name ERROR.TXT is free again for the next
        // kind of entry.
        InTempDir here;
        ASSERT_EQ(odd.make("ERROR.TXT"), 0);
        VirtualTerminal oddTerminal;
        MemoryPrinterDevice oddPrinter;
        // A new runtime and terminal for each case, so that the waits counted below belong to this
        // case alone. Opening the FIFO for reading in the ordinary way would block here, as it has
        // no writer.
        Runtime oddRuntime{oddTerminal, oddPrinter};
        oddTerminal.type("x");
        int status = runAsMain(oddRuntime, [](Runtime& r) { r.callModule("nosuch"); });
        EXPECT_EQ(status, ExitAfterError);
        EXPECT_EQ(rowsFrom(oddTerminal.lastWait(), 1, 7), UnknownModuleReport);
        EXPECT_EQ(oddTerminal.waits().size(), 1u) << "no status report";
    }
}

void Failing(Runtime& rt)
{
    rt.store("m_amount", number(1500, 11, 2));
    // The second corner lies above and to the left of the first, which raises error 63. By then
    // m_amount exists, so the status report can list it under FAILING.
    rt.drawBox(5, 5, 2, 2, BoxStyle::Single);
}

constexpr ModuleInfo FailingModules[] = {{"FAILING", Failing}};

TEST_F(ModulesTest, MessageFileGivesTheMessageAndTheStatusReport)
{
    InTempDir here;
    {
        // The inner block closes the stream, so the records are on disk before the run reads them.
        // The lower-case name is found as well.
        std::ofstream file("error.txt", std::ios::binary);
        for (int k = 1; k <= 70; ++k) {
            std::string record = "message number " + std::to_string(k);
            // Records are 80 bytes with no line ends, so a message is found by position: number 63
            // starts at byte 62 * 80 = 4960.
            record.resize(80, ' ');
            file << record;
        }
    }
    // One key for the error report and one for the status report that follows it.
    terminal.keys({KeyCode{'a'}, KeyCode{'b'}});
    int status = runAsMain(
        rt,
        [](Runtime& r) {
            r.store("w_wait", "Y");
            r.callModule("Failing");
        },
        FailingModules);
    EXPECT_EQ(status, ExitAfterError);
    ASSERT_EQ(terminal.waits().size(), 2u);
    std::vector<std::string> expected = {
        "ERROR 063",
        "message number 63",
        "---> @ 5,5 to 2,2",
        "",
        "Called from - FAILING",
        "Called from - KST",
        "",
        " ******** INTERNAL STATUS REPORT : ",
        "",
        "          type ^P to turn on/off the printer, ^C to abort",
    };
    // rowsFrom strips trailing blanks, so the blank after the colon has to go from the expected
    // row too.
    expected[7].erase(expected[7].find_last_not_of(' ') + 1);
    EXPECT_EQ(rowsFrom(terminal.waits()[0], 1, 10), expected);

    std::string report;
    for (const auto& row : rowsFrom(terminal.waits()[1], 0, 24)) report += row + "\n";
    EXPECT_NE(report.find("Memory variables contents :"), std::string::npos) << report;
    EXPECT_NE(report.find("W_WAIT     Pri C \"Y\"  (KST)"), std::string::npos) << report;
    EXPECT_NE(report.find("M_AMOUNT   Pri N 1500.00  (FAILING)"), std::string::npos) << report;
    EXPECT_NE(report.find("Total :      2"), std::string::npos) << report;
    EXPECT_NE(report.find("            None"), std::string::npos) << report;
    EXPECT_NE(report.find("ABORTING  KST !!"), std::string::npos) << report;
}

TEST_F(ModulesTest, NamesTooLongAndUnknownLibrariesAreErrors)
{
    terminal.type("  ");
    // Nine characters are refused as too long with error 44, where the unknown six-letter name
    // above gave error 5. The detail keeps the name as the caller wrote it.
    runAsMain(rt, [](Runtime& r) { r.callModule("Amortprt9"); });
    EXPECT_EQ(rt.lastError().number(), 44);
    EXPECT_EQ(rt.lastError().detail(), "Amortprt9");
    runAsMain(rt, [](Runtime& r) { r.activateLibrary("Nolib"); });
    EXPECT_EQ(rt.lastError().number(), 3);
}

// A long name is shown whole, running on to the next row of the report.
TEST_F(ModulesTest, ErrorReportShowsAHundredCharacterNameWhole)
{
    InTempDir here;
    std::string name;
    // The running alphabet makes a lost, doubled or shifted character visible where the name
    // breaks between rows.
    for (int i = 0; name.size() < 100; ++i) name += static_cast<char>('A' + i % 26);
    terminal.type("x");
    int status = runAsMain(rt, [&](Runtime& r) { r.callModule(name); });
    EXPECT_EQ(status, ExitAfterError);
    EXPECT_EQ(rt.lastError().number(), 44);
    EXPECT_EQ(rt.lastError().detail(), name);
    // 105 characters with the arrow: 80 fill row 3, the other 25 start row 4, and 55 blanks fill
    // that row up.
    const std::string shown = "---> " + name;
    EXPECT_EQ(cellsAt(terminal.lastWait(), 3, 0, ScreenCols), shown.substr(0, ScreenCols));
    EXPECT_EQ(cellsAt(terminal.lastWait(), 4, 0, ScreenCols),
              shown.substr(ScreenCols) + std::string(2 * ScreenCols - shown.size(), ' '));

    terminal.type("x");
    // The same long name gives error 3 here, so a library name is reported as unknown and not as
    // too long.
    runAsMain(rt, [&](Runtime& r) { r.activateLibrary(name); });
    EXPECT_EQ(rt.lastError().number(), 3);
    EXPECT_EQ(rt.lastError().detail(), name);

    const std::string longest(300, 'N');
    EXPECT_EQ(RuntimeError(44, longest).detail(), longest.substr(0, 255)) << "held up to a character value's length";
}

TEST_F(ModulesTest, ReturnFromLevelZeroLeavesABlankScreen)
{
    // Leaves a colour, text and a switched-off screen stream behind, so the reset at the end has
    // to undo each of them.
    int status = runAsMain(rt, [](Runtime& r) {
        r.setColor("B+");
        r.say(5, 5, "something");
        r.setFlag(STREAM_TO_SCREEN, false);
    });
    EXPECT_EQ(status, ExitNormal);
    ASSERT_TRUE(terminal.finished());
    const ScreenModel& end = terminal.finalScreen();
    EXPECT_EQ(rowsFrom(end, 0, 24), std::vector<std::string>(25, ""));
    EXPECT_TRUE(attributesAre(end, 0, 0, 80, 7));
    EXPECT_EQ(end.cursorRow, 0);
    EXPECT_EQ(end.cursorCol, 0);
    // The printer is opened once even though nothing was printed.
    EXPECT_EQ(printer.opens(), 1);
    EXPECT_GE(printer.closes(), 1);
}

// Stands in for a machine that has no memory to give: the runtime asks for its working area and
// gets a null pointer.
struct NoMemory : WorkingMemory {
    std::byte* obtain(std::size_t) override { return nullptr; }
};

TEST(StartUp, WithoutWorkingMemoryNoModuleRunsAndTheStatusIsTwo)
{
    VirtualTerminal terminal;
    MemoryPrinterDevice printer;
    // Built before the runtime, which is handed a pointer to it.
    NoMemory memory;
    Runtime rt{terminal, printer, &memory};
    bool ran = false;
    int status = runAsMain(rt, [&](Runtime&) { ran = true; });
    EXPECT_EQ(status, ExitNoMemory);
    EXPECT_FALSE(ran);
    EXPECT_EQ(cellsAt(terminal.finalScreen(), 1, 0, 17), "Not enough memory");
    EXPECT_EQ(terminal.beeps(), 1);
}

}  // namespace
}  // namespace kestora::test
