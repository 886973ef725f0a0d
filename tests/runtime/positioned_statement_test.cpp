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

// Draws positioned statements on a virtual terminal and compares the resulting cells, fields and
// printer bytes with what the program should show. The fixture's drawn sets the field marks, runs
// a test's statements as the main module and copies the screen and field texts before the run
// ends. The later tests write each statement twice, with a literal and with the same text as a
// Value, and outcomeOf runs each form on a fresh runtime so that the two outcomes can be compared.
struct PositionedStatementTest : ::testing::Test {
    VirtualTerminal terminal;
    MemoryPrinterDevice printer;
    Runtime rt{terminal, printer};

    // Runs the statements with the program's own field settings and returns the final model.
    const ScreenModel& drawn(std::function<void(Runtime&)> statements)
    {
        runAsMain(rt, [&](Runtime& r) {
            // The marks are set before the statements run, so the fields they register are drawn
            // between brackets. With highlighting off, the brackets are what sets a field apart in
            // the cells.
            r.setFieldMarks("[]");
            r.setFlag(FIELD_MARKS, true);
            r.setFlag(FIELD_HIGHLIGHT, false);
            statements(r);
            // Copied while the module is still running, because the end of the program blanks the
            // screen.
            model = r.console().screen();
            // One test may call drawn several times, and texts from the earlier call would
            // otherwise pile up.
            fieldTexts.clear();
            for (int i = 0; i < r.fields().size(); ++i) fieldTexts.emplace_back(r.fields()[i].text.view());
        });
        // Refers to the fixture's own copy, so the next call of drawn changes what an earlier
        // result shows.
        return model;
    }
    ScreenModel model;
    std::vector<std::string> fieldTexts;
};

TEST_F(PositionedStatementTest, NumbersShowThroughTheirTemplate)
{
    struct Row {
        double value;
        const char* fieldTemplate;
        const char* shown;
    };
    // The template decides the shape, not the 3 decimals the value carries: 1500 through
    // 9,999,999.99 fills twelve places as four blanks and 1,500.00. A comma with no digit before
    // it becomes a blank.
    for (Row row :
         {Row{0, "9,999,999.99", "[        0.00]"}, Row{1500, "9,999,999.99", "[    1,500.00]"}, Row{0, "9", "[0]"},
          Row{0, "9,999,999", "[        0]"}, Row{0, "99.999", "[ 0.000]"}, Row{1988, "9999", "[1988]"}}) {
        const ScreenModel& screen = drawn([&](Runtime& r) {
            r.store("m_x", number(row.value, 5, 3));
            r.get(4, 14, "m_x", row.fieldTemplate);
        });
        // The expected text includes both marks, and the opening one stands in the column given to
        // get.
        EXPECT_EQ(cellsAt(screen, 4, 14, static_cast<int>(std::strlen(row.shown))), row.shown) << row.fieldTemplate;
    }
}

TEST_F(PositionedStatementTest, MenuFieldPutsItsMarksAroundTheDigit)
{
    const ScreenModel& screen = drawn([](Runtime& r) {
        r.store("w_select", 0);
        // The opening mark takes column 42, the digit 43 and the closing mark 44, which is why the
        // field's own column is one more than the one asked for. The last two arguments are the
        // range.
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

TEST_F(PositionedStatementTest, AFieldAfterTextLeavesOneColumnAlone)
{
    const ScreenModel& screen = drawn([](Runtime& r) {
        // Filling the row first shows which cells the next statement leaves untouched.
        r.say(24, 0, std::string(80, '#').c_str());
        r.store("w_wait", " ");
        // The text is 35 characters from column 1, so it ends in column 35. Column 36 keeps its
        // fill, the field with its marks takes 37 to 39, and the fill goes on at 40.
        r.sayThenGet(24, 1, "Press any key to return to menu .. ", "w_wait");
    });
    EXPECT_EQ(cellsAt(screen, 24, 1, 35), "Press any key to return to menu .. ");
    EXPECT_EQ(cellsAt(screen, 24, 36, 5), "#[ ]#");
}

TEST_F(PositionedStatementTest, CharacterFieldsKeepTheirHiddenTail)
{
    const ScreenModel& screen = drawn([](Runtime& r) {
        r.store("m_name", "ABCDEF");
        // Three X's show three of the six characters. The field still holds ABCDEF, so the part
        // out of sight is not lost.
        r.get(2, 2, "m_name", "XXX");
        r.store("m_low", "abc");
        // Each exclamation mark shows a letter in upper case, so abc appears as ABC.
        r.get(3, 2, "m_low", "!!!");
        r.store("w_one", " ");
        // An empty template counts as none, and the field takes its width from the value, here one
        // character.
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
        // Changing the variable after the field was registered leaves the field at 12,
        // right-aligned in the three places of its template.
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
        // The column comes before the row here. From row 22 down, columns 70 to the right edge are
        // cleared, so row 23 keeps its fill up to column 69, and the cursor stays at the starting
        // point.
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
        // Four characters from column 76 end in the last cell of the screen. A scroll would push
        // TOP off row 0.
        r.say(24, 76, "ENDS");
        // More output after the last cell was filled, so that a scroll put off until the next
        // character would show as well.
        r.say(24, 0, "X");
    });
    EXPECT_EQ(cellsAt(screen, 0, 0, 3), "TOP");
    EXPECT_EQ(cellsAt(screen, 24, 76, 4), "ENDS");
}

TEST_F(PositionedStatementTest, OnThePrinterOnlyTheShowPartPrints)
{
    drawn([](Runtime& r) {
        r.store("w_wait", " ");
        r.selectDevice(OutputDevice::Printer);
        r.say(1, 1, "TITLE");
        r.sayThenGet(2, 3, "Answer", "w_wait");
        // A field alone prints nothing and does not move the paper, so the amount below still
        // starts at column 10 of row 3.
        r.get(3, 3, "w_wait", "!");
        // Printed through nine places, one blank and 1,234.50, after the ten blanks that reach
        // column 10.
        r.say(3, 10, number(1234.5, 13, 2), "99,999.99");
        r.selectDevice(OutputDevice::Screen);
    });
    EXPECT_TRUE(rt.fields().empty());
    EXPECT_TRUE(samePrintout(printer.bytes(), "\r\n TITLE\r\n   Answer\r\n" + std::string(10, ' ') + " 1,234.50"));
    EXPECT_EQ(cellsAt(model, 1, 1, 5), "     ") << "nothing reached the screen";
}

}  // namespace
}  // namespace kestora::test

namespace kestora::test {
namespace {

// A shown statement written with a literal label or template shows what it shows with the
// same text as a character value: on the screen (the cells, the cursor, the bell, the last
// cell that does not scroll) and on the printer.
struct LiteralOrValue {
    // The same statement in two forms, both run against a Runtime that outcomeOf supplies.
    std::function<void(Runtime&)> literal;
    std::function<void(Runtime&)> value;
};
// A macro pastes the text into both calls, so the first still sees a literal. Handed on as a const
// char*, it would lose its array length.
#define KESTORA_SAY_BOTH(row, col, text)                                                                               \
    LiteralOrValue                                                                                                     \
    {                                                                                                                  \
        [](Runtime& r) { r.say(row, col, text); }, [](Runtime& r) { r.say(row, col, Value(text)); }                    \
    }
// The shown expression may use r, as in r.var("m_amount"), because it is evaluated inside the
// lambda once the variables are stored.
#define KESTORA_SAY_THROUGH_BOTH(row, col, shown, tmpl)                                                                \
    LiteralOrValue                                                                                                     \
    {                                                                                                                  \
        [](Runtime& r) { r.say(row, col, shown, tmpl); }, [](Runtime& r) { r.say(row, col, shown, Value(tmpl)); }      \
    }

// What a statement leaves behind, copied out so that it outlives the runtime that produced it.
struct Outcome {
    ScreenModel screen;
    int beeps = 0;
    std::string printed;
};

Outcome outcomeOf(const std::function<void(Runtime&)>& statement, bool onPrinter, bool globalDecimals)
{
    VirtualTerminal terminal;
    MemoryPrinterDevice printer;
    // A new runtime for each outcome, so nothing kept from the literal form can help or spoil the
    // value form.
    Runtime rt{terminal, printer};
    Outcome out;
    runAsMain(rt, [&](Runtime& r) {
        // Negative and seven digits long, so that a template such as 9,999 is too short for it and
        // a longer one has to place the sign.
        r.store("m_amount", number(-1234567.125, 13, 3));
        r.store("m_small", number(0.5, 4, 2));
        r.store("m_name", "abcdefghij");
        r.store("m_truth", Value::logical(true));
        r.setFlag(GLOBAL_DECIMALS, globalDecimals);
        if (onPrinter) r.selectDevice(OutputDevice::Printer);
        // Twice: the second time the shapes come from what the first kept.
        statement(r);
        statement(r);
        // Back to the screen before the copy, after both runs of the statement have gone to the
        // chosen device.
        r.selectDevice(OutputDevice::Screen);
        out.screen = r.console().screen();
    });
    out.beeps = terminal.beeps();
    out.printed = printer.bytes();
    return out;
}

TEST(LiteralStatements, ShowWhatTheSameTextAsAValueShows)
{
    // Besides plain labels, the cases include an empty text, text ending in or running past the
    // last cell, control characters, an embedded NUL, positions off the screen, templates too
    // short or very long, and a variable that was not stored.
    const LiteralOrValue statements[] = {
        KESTORA_SAY_BOTH(3, 4, ""),
        KESTORA_SAY_BOTH(3, 4, "a"),
        KESTORA_SAY_BOTH(3, 4, "Total paid this year ................. "),
        KESTORA_SAY_BOTH(24, 76, "ENDS"),
        KESTORA_SAY_BOTH(24, 70, "past the last cell"),
        KESTORA_SAY_BOTH(10, 0, "12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
        KESTORA_SAY_BOTH(5, 75, "wraps\ronto\nrows\a"),
        KESTORA_SAY_BOTH(5, 5, "up to\0 the NUL"),
        KESTORA_SAY_BOTH(-3, 200, "pulled back"),
        KESTORA_SAY_THROUGH_BOTH(6, 10, r.var("m_amount"), "99,999,999.99"),
        KESTORA_SAY_THROUGH_BOTH(6, 10, r.var("m_amount"), "9,999"),
        KESTORA_SAY_THROUGH_BOTH(6, 10, r.var("m_amount"), "$$$,$$9.99*"),
        KESTORA_SAY_THROUGH_BOTH(6, 10, r.var("m_amount"), "9,999,999,999,999,999,999,999,999,999,999,999.99"),
        KESTORA_SAY_THROUGH_BOTH(6, 70, r.var("m_amount"), "99,999,999.99"),
        KESTORA_SAY_THROUGH_BOTH(6, 10, r.var("m_small"), "99\n99.99"),
        KESTORA_SAY_THROUGH_BOTH(6, 10, r.var("m_small"), "9999"),
        KESTORA_SAY_THROUGH_BOTH(6, 10, r.var("m_small"), ""),
        KESTORA_SAY_THROUGH_BOTH(6, 10, r.var("m_name"), "!!!XX"),
        KESTORA_SAY_THROUGH_BOTH(6, 10, r.var("m_truth"), "99"),
        KESTORA_SAY_THROUGH_BOTH(6, 10, r.var("m_missing"), "99"),
    };
    int n = 0;
    // Twenty statements, each on two devices and with the flag off and on, make 80 comparisons and
    // 160 runs.
    for (const LiteralOrValue& statement : statements) {
        for (bool onPrinter : {false, true}) {
            for (bool globalDecimals : {false, true}) {
                Outcome literal = outcomeOf(statement.literal, onPrinter, globalDecimals);
                Outcome value = outcomeOf(statement.value, onPrinter, globalDecimals);
                // The test compares the two forms with each other and not with a fixed text, so it
                // holds whatever the shared result is. A failure gives the statement's place in
                // the table, counted from 0.
                EXPECT_TRUE(literal.screen.cells == value.screen.cells) << "statement " << n;
                EXPECT_EQ(literal.screen.cursorRow, value.screen.cursorRow) << "statement " << n;
                EXPECT_EQ(literal.screen.cursorCol, value.screen.cursorCol) << "statement " << n;
                EXPECT_EQ(literal.beeps, value.beeps) << "statement " << n;
                EXPECT_EQ(literal.printed, value.printed) << "statement " << n;
            }
        }
        // Counted once per statement, outside the inner loops, so its four combinations report the
        // same number.
        ++n;
    }
}

#undef KESTORA_SAY_BOTH
#undef KESTORA_SAY_THROUGH_BOTH

}  // namespace
}  // namespace kestora::test
