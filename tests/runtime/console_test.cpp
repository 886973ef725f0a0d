/*
 * Drives a Console over a virtual terminal and a printer kept in memory, and checks the screen
 * cells, cursor, colours, beeps and printed bytes that result. The drawing tests set colour,
 * cursor and scroll suppression first, because the console keeps these from one call to the next.
 * The keyboard tests queue their keys before calling the console: keys typed ahead are picked up
 * by pollKeyboard(), one a call, and the others when the console waits for a key.
 */
#include "runtime/console.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/errors.h"
#include "runtime/printer.h"
#include "runtime/runtime.h"
#include "tests/support/memory_printer.h"
#include "tests/support/screen_text.h"
#include "tests/support/virtual_terminal.h"

namespace kestora::test {
namespace {

// The order of the members matters: the printer is built on the device and the console on the
// terminal and printer, so each must come after what it uses.
struct ConsoleTest : ::testing::Test {
    VirtualTerminal terminal;
    MemoryPrinterDevice device;
    Printer printer{device};
    Console console{terminal, printer};
    const ScreenModel& screen() { return console.screen(); }
};

// The attribute byte has the foreground in bits 0 to 2, bright in bit 3, the background in bits 4
// to 6 and blink in bit 7. The enhanced one swaps the two colours and leaves bright and blink in
// place: "GR+/B" is 0x1E, that is 6 on 1 and bright, and becomes 0x69, 1 on 6 and still bright.
// "*W" goes from 0x87 to 0xF0 in the same way. A third colour, as in "W/B/R", changes neither.
TEST_F(ConsoleTest, ColorSpecsGiveStandardAndEnhancedAttributes)
{
    struct Row {
        const char* colorSpec;
        int standard;
        int enhanced;
    };
    for (Row row : {Row{"W", 7, 112}, Row{"B+", 9, 24}, Row{"B", 1, 16}, Row{"w", 7, 112}, Row{"b+", 9, 24},
                    Row{"GR+/B", 30, 0x69}, Row{"R/W", 0x74, 0x47}, Row{"*W", 0x87, 0xF0}, Row{"X", 0, 0},
                    Row{"4", 4, 0x40}, Row{"W/B/R", 0x17, 0x71}}) {
        // Set to something other than 0 before each call, or the check that setColor() clears the
        // border could not fail.
        console.screen().border = 5;
        console.setColor(row.colorSpec);
        EXPECT_EQ(console.standardAttr(), row.standard) << row.colorSpec;
        EXPECT_EQ(console.currentAttr(), row.standard) << row.colorSpec;
        EXPECT_EQ(console.enhancedAttr(), row.enhanced) << row.colorSpec;
        EXPECT_EQ(console.screen().border, 0) << row.colorSpec;
    }
    // Moves away from the default, so that the call without a colour has something to put back.
    console.setColor("B");
    console.setColor();
    EXPECT_EQ(console.standardAttr(), 7);
    EXPECT_EQ(console.enhancedAttr(), 112);
}

TEST_F(ConsoleTest, OverlappingBoxesKeepSecondCornersOnSharedRow)
{
    console.drawBox(1, 0, 4, 79, BoxStyle::Double);
    // Row 4 is the bottom of the first box and the top of the second. The later box simply writes
    // over it, so the corners there become 201 and 187 in place of 200 and 188, with no joining
    // characters.
    console.drawBox(4, 0, 23, 79, BoxStyle::Double);
    EXPECT_EQ(screen().at(1, 0).ch, 201);
    EXPECT_EQ(screen().at(1, 79).ch, 187);
    EXPECT_EQ(screen().at(4, 0).ch, 201);
    EXPECT_EQ(screen().at(4, 79).ch, 187);
    EXPECT_EQ(screen().at(4, 40).ch, 205);
    EXPECT_EQ(screen().at(23, 0).ch, 200);
    EXPECT_EQ(screen().at(23, 79).ch, 188);
    EXPECT_EQ(screen().at(10, 0).ch, 186);
    EXPECT_EQ(screen().at(10, 79).ch, 186);
    EXPECT_EQ(screen().at(10, 40).ch, ' ') << "a frame never writes its inside";
}

TEST_F(ConsoleTest, FlatBoxesAreLines)
{
    console.drawBox(3, 10, 3, 14, BoxStyle::Single);
    // Seven cells from column 9 take in the blank on either side of the five-cell line, which
    // shows that it neither overruns nor gets corners.
    EXPECT_EQ(cellsAt(screen(), 3, 9, 7), std::string(" \xC4\xC4\xC4\xC4\xC4 "));
    console.drawBox(5, 20, 8, 20, BoxStyle::Double);
    // With both columns equal the box is a vertical line, down to and including its last row.
    for (int r = 5; r <= 8; ++r) EXPECT_EQ(screen().at(r, 20).ch, 186) << r;
    EXPECT_EQ(screen().at(9, 20).ch, ' ');
    EXPECT_EQ(screen().at(4, 20).ch, ' ');
}

TEST_F(ConsoleTest, EraseBoxBlanksItAndLeavesTheCursorAtItsCorner)
{
    console.writeText("XXXXXXXXXX");
    console.setColor("B+");
    console.drawBox(0, 2, 0, 5, BoxStyle::Erase);
    EXPECT_EQ(cellsAt(screen(), 0, 0, 10), "XX    XXXX");
    // The four erased cells take the colour set just before, 9 for "B+", not the one the text was
    // written in.
    EXPECT_TRUE(attributesAre(screen(), 0, 2, 4, 9));
    EXPECT_EQ(console.cursorRow(), 0);
    EXPECT_EQ(console.cursorCol(), 5);
}

TEST_F(ConsoleTest, BoxesOutOfOrderRaiseErrorWithTheirCorners)
{
    struct Row {
        int r1, c1, r2, c2;
        const char* detail;
    };
    // The first row has both pairs reversed, the second starts above the screen, and the third is
    // wrong in its columns alone.
    for (Row row :
         {Row{5, 5, 2, 2, "@ 5,5 to 2,2"}, Row{-1, 0, 3, 3, "@ -1,0 to 3,3"}, Row{1, 9, 3, 8, "@ 1,9 to 3,8"}}) {
        try {
            console.drawBox(row.r1, row.c1, row.r2, row.c2, BoxStyle::Single);
            // Reached only if drawBox() returns without throwing, which would otherwise pass
            // unnoticed.
            ADD_FAILURE() << row.detail;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), 63);
            // The corners are reported as they were passed in, the -1 included, not pulled back to
            // the screen.
            EXPECT_EQ(e.detail(), row.detail);
        }
    }
}

TEST_F(ConsoleTest, LastCellScrollsOnlyOutsidePositionedStatements)
{
    console.placeCursor(0, 0);
    console.writeText("TOP");
    // While this is on, a character in the last cell stays there and the cursor goes to the start
    // of the same row, so TOP remains on row 0.
    console.setScrollSuppressed(true);
    console.placeCursor(24, 79);
    console.writeChar('Z');
    EXPECT_EQ(screen().at(24, 79).ch, 'Z');
    EXPECT_EQ(cellsAt(screen(), 0, 0, 3), "TOP");
    EXPECT_EQ(console.cursorRow(), 24);
    EXPECT_EQ(console.cursorCol(), 0);

    console.setScrollSuppressed(false);
    console.placeCursor(24, 79);
    console.writeChar('Y');
    // With scrolling allowed, Y is written at 24,79 and then moves up with everything else, and
    // row 0 is lost. The cursor ends at 24,0 in both cases.
    EXPECT_EQ(screen().at(23, 79).ch, 'Y') << "the screen scrolled up one row";
    EXPECT_EQ(cellsAt(screen(), 0, 0, 3), "   ");
    EXPECT_EQ(console.cursorRow(), 24);
    EXPECT_EQ(console.cursorCol(), 0);
}

TEST_F(ConsoleTest, TextPastTheRightEdgeContinuesOnTheNextRow)
{
    console.setScrollSuppressed(true);
    console.placeCursor(3, 78);
    console.writeText("ABCD");
    EXPECT_EQ(cellsAt(screen(), 3, 78, 2), "AB");
    EXPECT_EQ(cellsAt(screen(), 4, 0, 2), "CD");
    console.placeCursor(24, 78);
    console.writeText("EFGH");
    // E and F fill columns 78 and 79. There is no row below and scrolling is off, so G and H go to
    // the start of row 24 itself.
    EXPECT_EQ(cellsAt(screen(), 24, 0, 2), "GH") << "row 24 wraps onto itself";
}

TEST_F(ConsoleTest, EraseToEndOfLineLeavesColumnsLeftOfTheCursor)
{
    for (int r = 22; r < 25; ++r) {
        console.placeCursor(r, 0);
        // One short of a full row: an eightieth character on row 24 would fill the last cell and
        // scroll the screen.
        console.writeText(std::string(79, 'x'));
    }
    console.placeCursor(23, 1);
    console.eraseToEndOfLine(false);
    EXPECT_EQ(cellsAt(screen(), 23, 0, 3), "x  ");
    EXPECT_EQ(cellsAt(screen(), 24, 0, 3), "xxx");
    EXPECT_EQ(console.cursorRow(), 23);
    EXPECT_EQ(console.cursorCol(), 1);
    console.placeCursor(22, 5);
    console.eraseToEndOfLine(true);
    EXPECT_EQ(cellsAt(screen(), 22, 3, 3), "xx ");
    // The rows below are erased from the cursor's column too, not from column 0: with the cursor
    // at column 5, columns 3 and 4 of row 24 keep their x.
    EXPECT_EQ(cellsAt(screen(), 24, 3, 3), "xx ");
}

// A text written at once leaves the screen and the cursor as its characters written one by
// one: plain characters of every kind (below 32, above 127), the carriage return, the line
// feed and the bell at every place of texts short and long, from columns that leave room to
// spare, just enough room and none.
TEST(ConsoleText, ATextLandsAsItsCharactersOneByOne)
{
    VirtualTerminal terminal;
    MemoryPrinterDevice device;
    Printer printer{device};
    // The consoles share a terminal but have a screen and a cursor each, so their results can be
    // compared.
    Console whole{terminal, printer};
    Console byChar{terminal, printer};
    Console plain{terminal, printer};  // writePlainText, for the texts without a control character
    std::string plainChars;
    // Zero is left out as well as the three control characters.
    for (int c = 1; c < 256; ++c)
        if (c != '\r' && c != '\n' && c != Bell) plainChars += static_cast<char>(c);
    int texts = 0;
    // The lengths sit on, just below and just above 4, 8, 16, 32, 48, 64 and 80, the last being a
    // full row; 200 runs over several rows.
    for (int length :
         {0, 1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 40, 47, 48, 49, 63, 64, 65, 78, 79, 80, 81, 200}) {
        // -1 stands for a text without a control character; the other values put one at each place
        // in turn.
        for (int control = -1; control < length; ++control) {
            for (char controlChar : {'\r', '\n', static_cast<char>(Bell)}) {
                std::string text;
                for (int i = 0; i < length; ++i)
                    text += plainChars[static_cast<std::size_t>(texts * 7 + i * 13) % plainChars.size()];
                if (control >= 0) text[static_cast<std::size_t>(control)] = controlChar;
                // Some lengths end exactly at the right edge from these columns: 8 from column 72,
                // or 16 from column 64.
                for (int col : {0, 3, 64, 71, 72, 78, 79}) {
                    ++texts;
                    auto attribute = static_cast<std::uint8_t>(texts % 256);
                    for (Console* console : {&whole, &byChar, &plain}) {
                        // The colours are given as numbers: attribute 53 gives "5/3". They change
                        // with the count of texts, so a cell left over from an earlier text
                        // usually shows by its colour too.
                        console->setColor(std::to_string(attribute % 8) + "/" + std::to_string(attribute / 16 % 8));
                        // Every other text runs with scrolling off, so both ways of leaving the
                        // last cell are covered.
                        console->setScrollSuppressed(texts % 2 == 0);
                        console->placeCursor(texts % 25, col);
                    }
                    whole.writeText(text);
                    for (char c : text) byChar.writeChar(static_cast<std::uint8_t>(c));
                    // An assertion that stops is needed, since each text lands on what the ones
                    // before it left and one difference would carry on into the rest.
                    ASSERT_TRUE(whole.screen().cells == byChar.screen().cells)
                        << "length " << length << ", control at " << control << ", column " << col;
                    ASSERT_EQ(whole.cursorRow(), byChar.cursorRow());
                    ASSERT_EQ(whole.cursorCol(), byChar.cursorCol());
                    if (control < 0) {
                        plain.writePlainText(text);
                        ASSERT_TRUE(plain.screen().cells == byChar.screen().cells)
                            << "written as plain, length " << length << ", column " << col;
                        ASSERT_EQ(plain.cursorRow(), byChar.cursorRow());
                        ASSERT_EQ(plain.cursorCol(), byChar.cursorCol());
                    } else {
                        // writePlainText() is not given texts with a control character, so its
                        // console takes over the reference screen and cursor and starts the next
                        // text level with the others.
                        plain.screen().cells = byChar.screen().cells;
                        plain.placeCursor(byChar.cursorRow(), byChar.cursorCol());
                    }
                }
                // Without a control character to place, the other two values of controlChar would
                // add nothing new.
                if (control < 0) break;
            }
        }
    }
}

// An erase blanks the cells from the cursor's column on, in the current colour, and nothing
// else, for every column and every row count.
TEST_F(ConsoleTest, EraseBlanksExactlyTheCellsFromTheCursorOn)
{
    console.setScrollSuppressed(true);  // the last cell is filled too
    for (bool below : {false, true}) {
        for (int col = 0; col < ScreenCols; ++col) {
            console.setColor("W");
            for (int r = 0; r < ScreenRows; ++r) {
                console.placeCursor(r, 0);
                console.writeText(std::string(79, 'x'));
                // The y marks column 79, so a row that had shifted would show.
                console.writeChar('y');
            }
            // Other than the fill colour, so that erased cells can be told from kept ones by
            // colour as well as by character.
            console.setColor("GR+/B");
            // Runs from 20 down to 16, which leaves rows above and below the cursor to be checked.
            const int row = 20 - col % 5;
            console.placeCursor(row, col);
            console.eraseToEndOfLine(below);
            for (int r = 0; r < ScreenRows; ++r) {
                for (int c = 0; c < ScreenCols; ++c) {
                    // With the cursor at 17,3 and below set, columns 3 to 79 of rows 17 to 24 are
                    // blank, and columns 0 to 2 keep their x.
                    bool erased = c >= col && (r == row || (below && r > row));
                    Cell expected = erased ? Cell{' ', console.currentAttr()}
                                           : Cell{static_cast<std::uint8_t>(c == 79 ? 'y' : 'x'), 7};
                    ASSERT_EQ(screen().at(r, c), expected)
                        << "erase from " << row << "," << col << (below ? " and below" : "") << " at " << r << "," << c;
                }
            }
            EXPECT_EQ(console.cursorRow(), row);
            EXPECT_EQ(console.cursorCol(), col);
        }
    }
}

TEST_F(ConsoleTest, ClearScreenBlanksInTheCurrentColourAndHomes)
{
    // The loop fills all 2000 cells; with scrolling on, the last one would push the screen up and
    // leave a blank row.
    console.setScrollSuppressed(true);
    console.placeCursor(0, 0);
    for (int i = 0; i < ScreenRows * ScreenCols; ++i) console.writeChar('x');
    console.setColor("R/G");
    // Away from the corner, so that the return to 0,0 can be seen.
    console.placeCursor(12, 40);
    console.clearScreen();
    for (const Cell& cell : screen().cells) ASSERT_EQ(cell, (Cell{' ', console.currentAttr()}));
    EXPECT_EQ(console.cursorRow(), 0);
    EXPECT_EQ(console.cursorCol(), 0);
}

TEST_F(ConsoleTest, PositionsBeyondTheScreenArePulledBack)
{
    console.placeCursor(30, 100);
    EXPECT_EQ(console.cursorRow(), 24);
    EXPECT_EQ(console.cursorCol(), 79);
}

TEST_F(ConsoleTest, SixteenthTypedAheadKeyBeepsAndIsLost)
{
    // With this setting off the queue holds 15 keys instead of 20.
    console.settings().set(ESC_BREAK, false);
    terminal.typeAheadText("ABCDEFGHIJKLMNOP");
    // Each poll takes one key from the terminal, so the sixteenth finds the queue full: it beeps
    // and P is lost, while the first 15 keep their order.
    for (int i = 0; i < 16; ++i) console.pollKeyboard();
    EXPECT_EQ(console.typeAheadCount(), 15);
    EXPECT_EQ(terminal.beeps(), 1);
    std::string read;
    for (int i = 0; i < 15; ++i) read += static_cast<char>(codeOf(console.readKey()));
    EXPECT_EQ(read, "ABCDEFGHIJKLMNO");
}

TEST_F(ConsoleTest, TypeAheadHoldsTwentyWhileEscCanBreak)
{
    terminal.typeAheadText("ABCDEFGHIJKLMNOPQRSTU");
    // The setting is left on here, and the twenty-first key is the one that is lost.
    for (int i = 0; i < 21; ++i) console.pollKeyboard();
    EXPECT_EQ(console.typeAheadCount(), 20);
    EXPECT_EQ(terminal.beeps(), 1);
}

TEST_F(ConsoleTest, CtrlPTogglesPrinterEchoOfTheKeyPrompt)
{
    struct Row {
        int ctrlPs;
        bool echoed;
    };
    // An even number of presses leaves the echo off. Each row gets a console and printer of its
    // own, so no echo or printed bytes carry over.
    for (Row row : {Row{0, false}, Row{1, true}, Row{2, false}}) {
        VirtualTerminal t;
        MemoryPrinterDevice d;
        Printer p{d};
        Console c{t, p};
        c.settings().set(ESC_BREAK, false);
        for (int i = 0; i < row.ctrlPs; ++i) t.typeAhead({KeyCode::CtrlP});
        for (int i = 0; i < row.ctrlPs; ++i) c.pollKeyboard();
        t.type("x");
        c.waitForKey();
        // The echo holds the new line before the prompt, the prompt and the key typed. That single
        // line feed is why the printer's row is 1.
        EXPECT_EQ(d.bytes(), row.echoed ? "\r\nPress any key to continue...x" : "") << row.ctrlPs;
        EXPECT_EQ(p.row(), row.echoed ? 1 : 0);
    }
}

TEST_F(ConsoleTest, KeyPromptEchoesPrintablesBackspaceAndFKeys)
{
    struct Row {
        KeyCode key;
        int echo;  // -1: nothing
    };
    // The function keys in the table echo as 256 less their number: F1 gives 255 and F10 gives
    // 246. Codes above 127 such as 200 are not echoed, nor are Enter and the arrow.
    for (Row row : {Row{KeyCode{'a'}, 'a'}, Row{KeyCode{'~'}, '~'}, Row{KeyCode::Backspace, 127}, Row{KeyCode::F1, 255},
                    Row{KeyCode::F10, 246}, Row{KeyCode::Enter, -1}, Row{KeyCode::Up, -1}, Row{KeyCode{200}, -1}}) {
        VirtualTerminal t;
        MemoryPrinterDevice d;
        Printer p{d};
        Console c{t, p};
        c.settings().set(ESC_BREAK, false);
        c.placeCursor(23, 1);
        t.key(row.key);
        c.waitForKey();
        EXPECT_EQ(cellsAt(c.screen(), 24, 0, 28), "Press any key to continue...");
        EXPECT_EQ(t.lastWait().cursorRow, 24);
        // The prompt is 28 characters long and starts at column 0 of the row below the cursor, so
        // the console waits at column 28, and that is where the echo goes.
        EXPECT_EQ(t.lastWait().cursorCol, 28);
        EXPECT_EQ(c.screen().at(24, 28).ch, row.echo < 0 ? ' ' : row.echo) << codeOf(row.key);
    }
}

TEST_F(ConsoleTest, KeyPromptOnTheLastRowScrollsTheScreen)
{
    console.placeCursor(0, 0);
    console.writeText("GONE");
    // There is no row below this one, so the prompt's new line scrolls the screen: GONE leaves at
    // the top and the prompt stands on row 24 again.
    console.placeCursor(24, 3);
    terminal.type(" ");
    console.waitForKey();
    EXPECT_EQ(cellsAt(screen(), 0, 0, 4), "    ");
    EXPECT_EQ(cellsAt(screen(), 24, 0, 5), "Press");
}

TEST_F(ConsoleTest, FunctionKeyMacrosDeliverTheirTextIfAny)
{
    terminal.keys({KeyCode::F3, KeyCode::F2, KeyCode{'z'}});
    // F3 has no macro yet; the key is used up and gives None, so the next read gets F2.
    EXPECT_EQ(console.readEditorKey(), KeyCode::None);
    console.setFunctionKeyMacro(2, "ab;");
    EXPECT_EQ(console.readEditorKey(), KeyCode{'a'});
    EXPECT_EQ(console.readEditorKey(), KeyCode{'b'});
    // The semicolon in a macro is delivered as Enter. Only when the text is used up does the next
    // typed key, z, come through.
    EXPECT_EQ(console.readEditorKey(), KeyCode::Enter);
    EXPECT_EQ(console.readEditorKey(), KeyCode{'z'});
}

TEST_F(ConsoleTest, EscWithBreakOnAsksToTerminate)
{
    terminal.typeAhead({KeyCode::Esc});
    // The x is not an answer, so it beeps and the question stays; the n declines, and
    // pollKeyboard() returns as usual.
    terminal.type("xn");
    console.pollKeyboard();
    EXPECT_NE(rowText(screen(), 1).find("Terminate KST (Y/N) No"), std::string::npos) << rowText(screen(), 1);
    EXPECT_EQ(terminal.beeps(), 2) << "one on the prompt, one on the wrong key";
    EXPECT_TRUE(console.settings().test(ESC_BREAK)) << "the settings come back";

    terminal.typeAhead({KeyCode::Esc});
    terminal.type("Y");
    // Agreeing does not return to the caller: the end of the program is raised as an exception.
    EXPECT_THROW(console.pollKeyboard(), NormalEnd);
}

TEST(CharacterValues, SpacesAndCharFromCode)
{
    // 254 is the longest run of blanks; one more gives an empty text, as a negative count does,
    // and not a shortened one.
    EXPECT_EQ(Runtime::spaces(255).chars(), "");
    EXPECT_EQ(Runtime::spaces(-1).chars(), "");
    EXPECT_EQ(Runtime::spaces(3).chars(), "   ");
    EXPECT_EQ(Runtime::spaces(254).chars().size(), 254u);
    EXPECT_EQ(Runtime::charFromCode(186).chars(), "\xBA");
    EXPECT_EQ(Runtime::charFromCode(0).chars(), "");
    // Codes wrap at 256, so 321 gives the character 65.
    EXPECT_EQ(Runtime::charFromCode(256 + 65).chars(), "A");
}

}  // namespace
}  // namespace kestora::test
