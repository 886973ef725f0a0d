// The printer's counters and moves, byte for byte.
#include "runtime/printer.h"

#include <functional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "runtime/errors.h"
#include "tests/support/memory_printer.h"
#include "tests/support/printer_page.h"

namespace kestora {
namespace {

using test::MemoryPrinterDevice;
using test::samePrintout;

// Runs Printer against a device in memory and compares the exact bytes sent and the row and column
// counters. The table gives the steps, bytes and final counters of each case, and one
// parameterised test plays them on a fresh printer. Moves are worked out from the counters, so
// each expected string depends on the steps before it. Separate tests cover the starting state,
// selection, a refused byte and the page helpers.
constexpr bool FormFeedOn = true;

// A positioned output on the printer: the move, then the text with counting.
void put(Printer& p, int row, int column, std::string_view text)
{
    p.moveTo(row, column, FormFeedOn);
    p.countedText(text);
}

// n must not be negative: the cast would turn it into a huge length.
std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

struct Case {
    const char* name;
    std::function<void(Printer&)> steps;
    std::string expected;
    int row;
    int column;
};

// GoogleTest finds this by the type's namespace and prints the case name instead of the object's
// raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// 39 characters long, and defined before Cases, whose initialiser reads it.
const std::string Label39 = "Total of payments ....................:";

// In CountedTextFollowsCrLfFf, CR sets the column to 0 while LF and FF leave it: "CD" gives 2, E 3
// and F 4. The form feed puts the row back to 0.
const Case Cases[] = {
    {"FirstAtRow1Column1", [](Printer& p) { put(p, 1, 1, "Loan"); }, "\r\n Loan", 1, 5},
    {"LeftOfLabelEndOverprints",
     [](Printer& p) {
         put(p, 2, 5, Label39);
         // The label ends at 5 + 39 = 44, so column 40 takes four backspaces; eight characters
         // then end at 48.
         put(p, 2, 40, "1,234.56");
     },
     "\r\n\r\n" + blanks(5) + Label39 + "\b\b\b\b1,234.56", 2, 48},
    {"RowAboveEjectsFromZero",
     [](Printer& p) {
         put(p, 3, 0, "A");
         // Paper cannot go back up, so row 1 after row 3 ejects the page and counts from zero
         // again.
         put(p, 1, 2, "B");
     },
     "\r\n\r\n\r\nA\r\f\r\n  B", 1, 3},
    {"SamePlaceSendsNothing",
     [](Printer& p) {
         put(p, 1, 1, "AB");
         put(p, 1, 3, "CD");
     },
     "\r\n ABCD", 1, 5},
    {"BackToColumnZeroOfSameRow",
     [](Printer& p) {
         put(p, 0, 10, "X");
         // X at column 10 leaves the counter at 11, hence 11 backspaces.
         put(p, 0, 0, "Y");
     },
     blanks(10) + "X" + std::string(11, '\b') + "Y", 0, 1},
    {"MoveWithoutTextOnlyMoves", [](Printer& p) { p.moveTo(2, 3, FormFeedOn); }, "\r\n\r\n   ", 2, 3},
    {"EjectWithFormFeed",
     [](Printer& p) {
         put(p, 2, 0, "X");
         p.eject(true);
     },
     "\r\n\r\nX\r\f", 0, 0},
    {"EjectWithoutFormFeedCrLf",
     [](Printer& p) {
         put(p, 2, 0, "X");
         p.eject(false);
     },
     "\r\n\r\nX\r\n", 0, 0},
    {"Row1AfterEjectIsLineTwo",
     [](Printer& p) {
         put(p, 2, 0, "X");
         p.eject(false);
         // The eject put the row to 0 on the line it reached, so row 1 is one line feed further.
         put(p, 1, 0, "Y");
     },
     "\r\n\r\nX\r\n\r\nY", 1, 1},
    {"RowAboveFormFeedOffUsesLf",
     [](Printer& p) {
         p.moveTo(2, 0, false);
         // With form feed off, the eject is CR LF: the third line feed here.
         p.moveTo(0, 1, false);
     },
     "\r\n\r\n\r\n ", 0, 1},
    {"ReselectingChangesNothing",
     [](Printer& p) {
         put(p, 2, 4, "Z");
         p.select(OutputDevice::Screen);
         p.select(OutputDevice::Printer);
         put(p, 2, 6, "W");
     },
     "\r\n\r\n    Z W", 2, 7},
    {"CountedTextFollowsCrLfFf", [](Printer& p) { p.countedText("AB\r\nCD\nE\fF"); }, "AB\r\nCD\nE\fF", 0, 4},
    {"RawOutputIsNotCounted",
     [](Printer& p) {
         p.rawOutput('\n');
         p.rawOutput('A');
     },
     "\nA", 0, 0},
    {"MarginFollowsEveryLineFeed",
     [](Printer& p) {
         p.setMargin(3);
         // The counter includes the margin: 3 + 2 + 1 = 6.
         put(p, 1, 2, "M");
     },
     "\r\n" + blanks(3) + blanks(2) + "M", 1, 6},
    {"MarginIsAddedToAMove",
     [](Printer& p) {
         p.setMargin(3);
         put(p, 0, 0, "N");
     },
     blanks(3) + "N", 0, 4},
    {"MarginAfterEjectIsBlanks",
     [](Printer& p) {
         p.setMargin(2);
         put(p, 1, 0, "A");
         p.eject(true);
         // The eject sends no margin blanks; the move sends 2 + 1 = 3.
         put(p, 0, 1, "B");
     },
     "\r\n  A\r\f   B", 0, 4},
    {"ColumnCounterWrapsAt16Bits",
     [](Printer& p) {
         p.moveTo(0, 32767, FormFeedOn);
         // One past 32767 wraps to -32768, and the byte is still sent.
         p.countedOutput('x');
     },
     blanks(32767) + "x", 0, -32768},
};

class PrinterMoves : public ::testing::TestWithParam<Case> {};

TEST_P(PrinterMoves, BytesAndCounts)
{
    const Case& c = GetParam();
    MemoryPrinterDevice device;
    Printer printer(device);
    printer.select(OutputDevice::Printer);
    c.steps(printer);
    EXPECT_TRUE(samePrintout(device.bytes(), c.expected));
    EXPECT_EQ(printer.row(), c.row);
    EXPECT_EQ(printer.column(), c.column);
}

// GoogleTest needs these names unique and made of letters, digits and underscores.
std::string caseName(const ::testing::TestParamInfo<Case>& test) { return test.param.name; }

INSTANTIATE_TEST_SUITE_P(Table, PrinterMoves, ::testing::ValuesIn(Cases), caseName);

TEST(Printer, StartsOnScreenWithCountersAtZero)
{
    MemoryPrinterDevice device;
    Printer printer(device);
    EXPECT_EQ(printer.output(), OutputDevice::Screen);
    EXPECT_EQ(printer.row(), 0);
    EXPECT_EQ(printer.column(), 0);
    EXPECT_EQ(printer.margin(), 0);
    EXPECT_TRUE(device.bytes().empty());
}

TEST(Printer, SelectingDoesNotTouchCountersOrSendAnything)
{
    MemoryPrinterDevice device;
    Printer printer(device);
    put(printer, 3, 7, "abc");
    const std::string before = device.bytes();
    printer.select(OutputDevice::Printer);
    printer.select(OutputDevice::Screen);
    EXPECT_EQ(printer.output(), OutputDevice::Screen);
    printer.select(OutputDevice::Printer);
    EXPECT_EQ(printer.output(), OutputDevice::Printer);
    EXPECT_EQ(printer.row(), 3);
    EXPECT_EQ(printer.column(), 10);
    EXPECT_TRUE(samePrintout(device.bytes(), before));
}

TEST(Printer, RefusedByteStopsTheOutputWithError26)
{
    // The device takes three bytes: CR, LF and the blank before column 1. The 'L' is refused.
    MemoryPrinterDevice device(3);
    Printer printer(device);
    try {
        put(printer, 1, 1, "Loan");
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), error::PrinterWrite);
        EXPECT_EQ(e.detail(), "PRINTER FILE");
    }
    EXPECT_TRUE(samePrintout(device.bytes(), "\r\n "));
}

TEST(PrinterPage, ShowsPagesAndOverprinting)
{
    // "Label" covers columns 2 to 6. Three backspaces lead from 7 to 4, so X and Y strike over b
    // and e, which the ^^ line shows.
    EXPECT_EQ(test::renderPage("\r\n  Label\b\b\bXY\r\fA"),
              "==== page 1 ====\n"
              "00|\n"
              "01|  LaXYl\n"
              "^^|    be\n"
              "==== page 2 ====\n"
              "00|A\n");
    EXPECT_EQ(test::visibleBytes("\r\n\b\f a\x01"), "<CR><LF><BS><FF> a<01>");
}

}  // namespace
}  // namespace kestora
