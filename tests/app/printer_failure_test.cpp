// A printer that cannot be opened or stops taking bytes ends the program with the error
// report, never with output silently lost.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "runtime/printer_device.h"
#include "tests/support/device_node.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/session.h"

namespace kestora::test {
namespace {

// The rows of a screen, without trailing blanks, joined by new lines.
std::string screenLines(const ScreenModel& screen)
{
    std::string out;
    for (int r = 0; r < ScreenRows; ++r) {
        std::string row = cellsAt(screen, r, 0, ScreenCols);
        row.erase(row.find_last_not_of(' ') + 1);
        out += row + "\n";
    }
    return out;
}

TEST(PrinterFailure, AnUnopenablePrinterEndsTheStartWithError22)
{
    VirtualTerminal terminal;
    FilePrinterDevice printer((std::filesystem::temp_directory_path() / "kestora-no-such-dir" / "LPT1").string());
    Runtime runtime{terminal, printer};
    terminal.type(" ");
    EXPECT_EQ(runtime.run(kestoraProgram()), ExitAfterError);
    EXPECT_EQ(runtime.lastError().number(), 22);
    std::string shown = screenLines(terminal.lastWait());
    EXPECT_NE(shown.find("ERROR 022"), std::string::npos) << shown;
    EXPECT_NE(shown.find("---> PRINTER FILE"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("KESTORA"), std::string::npos) << "no module ran";
}

TEST(PrinterFailure, AFullDeviceEndsTheReportWithError26)
{
    // A private node like the machine's /dev/full, which only root may make.
    ScratchFolder folder;
    const std::string full = folder.path("full");
    ASSERT_FALSE(full.empty()) << "no scratch folder";
    if (std::string why = makeDeviceLike(full, "full"); !why.empty()) GTEST_SKIP() << why;
    VirtualTerminal terminal;
    FilePrinterDevice printer(full);
    Runtime runtime{terminal, printer};
    // Ctrl-J, typed as a new line, leaves a field as Enter does.
    toMenu(terminal).type("2100000\n9.5\n360").keys({KeyCode::Enter}).type("MY").keys({KeyCode::Space});
    EXPECT_EQ(runtime.run(kestoraProgram()), ExitAfterError);
    EXPECT_EQ(runtime.lastError().number(), 26);
    std::string shown = screenLines(terminal.lastWait());
    EXPECT_NE(shown.find("ERROR 026"), std::string::npos) << shown;
    EXPECT_NE(shown.find("---> PRINTER FILE"), std::string::npos) << shown;
    EXPECT_NE(shown.find("...Type any key"), std::string::npos) << shown;
    EXPECT_TRUE(terminal.finished());
}

TEST(PrinterFailure, GoingOffLineMidPageEndsWithTheReport)
{
    VirtualTerminal terminal;
    MemoryPrinterDevice offLine(40);
    Runtime runtime{terminal, offLine};
    toMenu(terminal).type("2100000\n9.5\n360").keys({KeyCode::Enter}).type("MY").keys({KeyCode::Space});
    EXPECT_EQ(runtime.run(kestoraProgram()), ExitAfterError);
    EXPECT_EQ(runtime.lastError().number(), 26);
    EXPECT_EQ(offLine.bytes().size(), 40u);
}

// With Ctrl-P the report is echoed to the printer too. A printer that fails under that echo,
// even when Ctrl-P typed ahead switches the echo on again during the report, must still leave
// every line of the report on the screen, each on its own row.
TEST(PrinterFailure, FailingUnderCtrlPEchoLeavesTheWholeReport)
{
    for (int ctrlPs : {1, 2, 3, 5}) {
        SCOPED_TRACE(ctrlPs);
        VirtualTerminal terminal;
        MemoryPrinterDevice offLine(40);
        Runtime runtime{terminal, offLine};
        toMenu(terminal).type("2100000\n9.5\n360").keys({KeyCode::Enter}).type("MY");
        for (int i = 0; i < ctrlPs; ++i) terminal.typeAhead({KeyCode::CtrlP});
        terminal.keys({KeyCode::Space});
        EXPECT_EQ(runtime.run(kestoraProgram()), ExitAfterError);
        EXPECT_EQ(runtime.lastError().number(), 26);
        const ScreenModel& shown = terminal.lastWait();
        int row = 0;
        while (row < ScreenRows && cellsAt(shown, row, 0, 9) != "ERROR 026") ++row;
        ASSERT_LT(row + 2, ScreenRows) << screenLines(shown);
        EXPECT_EQ(cellsAt(shown, row + 1, 0, 42), "@@@@ File : ERROR.TXT or message not found") << screenLines(shown);
        EXPECT_EQ(cellsAt(shown, row + 2, 0, 18), "---> PRINTER FILE ") << screenLines(shown);
    }
}

// With Ctrl-P echo on, the program's last new line goes to the printer too. A printer that
// fails on it has lost bytes like anywhere else: the report and status 1, not a normal end.
TEST(PrinterFailure, FailingOnTheEchosLastNewLineEndsWithTheReport)
{
    auto leaveWithEcho = [](VirtualTerminal& terminal) {
        toMenu(terminal).typeAhead({KeyCode::CtrlP}).type("0");
        terminal.keys({KeyCode::Space, KeyCode::Space});
    };
    VirtualTerminal workingTerminal;
    MemoryPrinterDevice working;
    Runtime workingRuntime{workingTerminal, working};
    leaveWithEcho(workingTerminal);
    ASSERT_EQ(workingRuntime.run(kestoraProgram()), ExitNormal);
    const std::string echoed = working.bytes();
    ASSERT_TRUE(echoed.ends_with("continue... \r\n")) << echoed;

    for (std::size_t failAt : {echoed.size() - 2, echoed.size() - 1}) {
        SCOPED_TRACE(failAt);
        VirtualTerminal terminal;
        MemoryPrinterDevice offLine(failAt);
        Runtime runtime{terminal, offLine};
        leaveWithEcho(terminal);
        EXPECT_EQ(runtime.run(kestoraProgram()), ExitAfterError);
        EXPECT_EQ(runtime.lastError().number(), 26);
        EXPECT_EQ(offLine.bytes(), echoed.substr(0, failAt));
        std::string shown = screenLines(terminal.lastWait());
        EXPECT_NE(shown.find("ERROR 026"), std::string::npos) << shown;
        EXPECT_TRUE(terminal.finished());
    }
}

}  // namespace
}  // namespace kestora::test
