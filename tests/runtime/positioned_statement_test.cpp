// The positioned statement: show parts, field parts with their marks, the bare erase, and what
// goes to the printer instead of the screen.
#include <gtest/gtest.h>

#include "runtime/runtime.h"
#include "tests/support/memory_printer.h"
#include "tests/support/module_harness.h"
#include "tests/support/printer_page.h"
#include "tests/support/screen_text.h"
#include "tests/support/virtual_terminal.h"

namespace kestora::test {
namespace {

struct PositionedStatementTest : ::testing::Test {
    VirtualTerminal terminal;
    MemoryPrinterDevice printer;
    Runtime rt{terminal, printer};

    // Runs the statements with the program's own field settings and returns the final model.
    const ScreenModel& drawn(std::function<void(Runtime&)> statements)
    {
        runAsMain(rt, [&](Runtime& r) {
            r.setFieldMarks("[]");
            r.setFlag(FIELD_MARKS, true);
            r.setFlag(FIELD_HIGHLIGHT, false);
            statements(r);
            model = r.console().screen();
            fieldTexts.clear();
            for (int i = 0; i < r.fields().size(); ++i) fieldTexts.emplace_back(r.fields()[i].text.view());
        });
        return model;
    }
    ScreenModel model;
    std::vector<std::string> fieldTexts;
};

TEST_F(PositionedStatementTest, NumericFieldsShowThroughTheirTemplateBetweenTheMarks)
{
    struct Row {
        double value;
        const char* fieldTemplate;
        const char* shown;
    };
    for (Row row :
         {Row{0, "9,999,999.99", "[        0.00]"}, Row{1500, "9,999,999.99", "[    1,500.00]"}, Row{0, "9", "[0]"},
          Row{0, "9,999,999", "[        0]"}, Row{0, "99.999", "[ 0.000]"}, Row{1988, "9999", "[1988]"}}) {
        const ScreenModel& screen = drawn([&](Runtime& r) {
            r.store("m_x", number(row.value, 5, 3));
            r.get(4, 14, "m_x", row.fieldTemplate);
        });
        EXPECT_EQ(cellsAt(screen, 4, 14, static_cast<int>(std::strlen(row.shown))), row.shown) << row.fieldTemplate;
    }
}

TEST_F(PositionedStatementTest, MenuFieldPutsItsMarksAroundTheDigit)
{
    const ScreenModel& screen = drawn([](Runtime& r) {
        r.store("w_select", 0);
        r.get(18, 42, "w_select", "9", 0, 7);
    });
    EXPECT_EQ(cellsAt(screen, 18, 41, 5), " [0] ");
    const InputField& field = rt.fields()[0];
    EXPECT_EQ(field.row, 18);
    EXPECT_EQ(field.column, 43);
    EXPECT_TRUE(field.hasRange);
    EXPECT_EQ(field.low, 0);
    EXPECT_EQ(field.high, 7);
    EXPECT_EQ(field.width, 1);
}

TEST_F(PositionedStatementTest, AFieldAfterShownTextLeavesOneColumnUntouched)
{
    const ScreenModel& screen = drawn([](Runtime& r) {
        r.say(24, 0, std::string(80, '#').c_str());
        r.store("w_wait", " ");
        r.sayThenGet(24, 1, "Press any key to return to menu .. ", "w_wait");
    });
    EXPECT_EQ(cellsAt(screen, 24, 1, 35), "Press any key to return to menu .. ");
    EXPECT_EQ(cellsAt(screen, 24, 36, 5), "#[ ]#");
}

TEST_F(PositionedStatementTest, CharacterFieldsKeepTheTailTheirTemplateDoesNotShow)
{
    const ScreenModel& screen = drawn([](Runtime& r) {
        r.store("m_name", "ABCDEF");
        r.get(2, 2, "m_name", "XXX");
        r.store("m_low", "abc");
        r.get(3, 2, "m_low", "!!!");
        r.store("w_one", " ");
        r.get(4, 2, "w_one", Value::text({}));
    });
    EXPECT_EQ(cellsAt(screen, 2, 2, 6), "[ABC]\x20");
    EXPECT_EQ(cellsAt(screen, 3, 2, 5), "[ABC]");
    EXPECT_EQ(cellsAt(screen, 4, 2, 3), "[ ]") << "no template: one X per character";
    ASSERT_EQ(fieldTexts.size(), 3u);
    EXPECT_EQ(fieldTexts[0], "ABCDEF");
    EXPECT_EQ(rt.fields()[0].displayWidth, 3);
}

TEST_F(PositionedStatementTest, AFieldHoldsTheValueOfItsRegistration)
{
    drawn([](Runtime& r) {
        r.store("m_x", 12);
        r.get(1, 1, "m_x", "999");
        r.store("m_x", 99);
    });
    ASSERT_EQ(fieldTexts.size(), 1u);
    EXPECT_EQ(fieldTexts[0], " 12");
}

TEST_F(PositionedStatementTest, BareStatementErasesToTheEndOfTheRow)
{
    const ScreenModel& screen = drawn([](Runtime& r) {
        r.say(24, 0, std::string(80, '#').c_str());
        r.say(23, 0, std::string(80, '#').c_str());
        r.erase(24, 1);
        r.positionedStatement(CLEAR_BELOW, {}, 70, 22);
    });
    EXPECT_EQ(cellsAt(screen, 24, 0, 3), "#  ");
    EXPECT_EQ(cellsAt(screen, 24, 79, 1), " ");
    EXPECT_EQ(cellsAt(screen, 23, 69, 2), "# ") << "the erase covers the rows below";
    EXPECT_EQ(screen.cursorRow, 22);
    EXPECT_EQ(screen.cursorCol, 70);
}

TEST_F(PositionedStatementTest, TextEndingInTheLastCellDoesNotScroll)
{
    const ScreenModel& screen = drawn([](Runtime& r) {
        r.say(0, 0, "TOP");
        r.say(24, 76, "ENDS");
        r.say(24, 0, "X");
    });
    EXPECT_EQ(cellsAt(screen, 0, 0, 3), "TOP");
    EXPECT_EQ(cellsAt(screen, 24, 76, 4), "ENDS");
}

TEST_F(PositionedStatementTest, OnThePrinterTheShowPartPrintsAndTheFieldPartIsIgnored)
{
    drawn([](Runtime& r) {
        r.store("w_wait", " ");
        r.selectDevice(OutputDevice::Printer);
        r.say(1, 1, "TITLE");
        r.sayThenGet(2, 3, "Answer", "w_wait");
        r.get(3, 3, "w_wait", "!");
        r.say(3, 10, number(1234.5, 13, 2), "99,999.99");
        r.selectDevice(OutputDevice::Screen);
    });
    EXPECT_TRUE(rt.fields().empty());
    EXPECT_TRUE(samePrintout(printer.bytes(), "\r\n TITLE\r\n   Answer\r\n" + std::string(10, ' ') + " 1,234.50"));
    EXPECT_EQ(cellsAt(model, 1, 1, 5), "     ") << "nothing reached the screen";
}

}  // namespace
}  // namespace kestora::test
