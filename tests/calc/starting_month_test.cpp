// The starting month of the loan amortization and of the savings projection, as a person meets
// it in whole runs through the menu: a month from 1 to 12 runs as typed; any other month, typed
// or left at the field's 0, is refused with the field editor's range message, and the month is
// asked again in its place before anything is computed.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/session.h"

namespace kestora::test {
namespace {

// One calculator's entry screen: the menu key, the keys of the fields before the month and of
// those after it, the print and pause answers, and where the month's field text stands.
struct Calculator {
    const char* name;
    std::string_view menuKey;
    std::string_view beforeMonth;
    std::string_view afterMonth;
    std::string_view answers;
    int monthRow;
};

// 1,000 at 12 % paying 100 a month from the month typed in 1988, printed, without pauses.
const Calculator Amortization{"amort", "3", "1000\r12\r100\r\r", "1988M", "YN", 15};
// 1,000 with 100 a month at 6 % for a year from the month typed in 2000, printed, no pauses.
const Calculator Savings{"int", "1", "1000\r100\r\r6\r1\r", "2000", "YN", 18};

// The month's text follows the left field mark in column 14.
constexpr int MonthCol = 15;
const std::string RangeMessage = "Range is 1 To 12 (Hit Space) ";

bool showsRange(const ScreenModel& s) { return cellsAt(s, 0, 34, 29) == RangeMessage; }

// When the month is refused: as its field is left, or once the whole entry is done.
enum class Refused { AsLeft, AtTheEnd };

// A whole run: `month` typed into the month's field (all of it, Enter included), `fix` typed
// at the range message (after the space bar that ends it), the other inputs and the answers,
// then the closing prompt, Enter at the menu and a key at the farewell.
struct MonthRun {
    Session s;
    std::vector<std::size_t> messages;  // the waits that show the range message

    MonthRun(const Calculator& c, std::string_view month, std::string_view fix = "", Refused refused = Refused::AsLeft)
    {
        toMenu(s.terminal).type(c.menuKey).type(c.beforeMonth).type(month);
        if (!fix.empty() && refused == Refused::AsLeft) s.terminal.type(" ").type(fix);
        s.terminal.type(c.afterMonth);
        if (!fix.empty() && refused == Refused::AtTheEnd) s.terminal.type(" ").type(fix);
        s.terminal.type(c.answers).type(" \r ");
        s.run();
        const auto& waits = s.terminal.waits();
        for (std::size_t i = 0; i < waits.size(); ++i)
            if (showsRange(waits[i])) messages.push_back(i);
    }
    const ScreenModel& wait(std::size_t i) const { return s.terminal.waits().at(i); }
    const ScreenModel& closing() const
    {
        const auto& waits = s.terminal.waits();
        return waits.at(waits.size() - 3);
    }
};

// A month from 1 to 12 runs as it always has (the closing screens kept as golden files); any
// other typed month is refused as its field is left, and the run goes on once 3 is typed there,
// exactly as a run typed with 3 at once.
TEST(StartingMonth, TypedIsTakenFromOneToTwelveOnly)
{
    struct Case {
        std::string_view typed;
        const char* shown;   // the month's field as it is left
        const char* golden;  // nullptr: refused
    };
    const Case cases[] = {
        {"1\r", " 1", "from_january"}, {"12", "12", "from_december"}, {"0\r", " 0", nullptr},
        {"13", "13", nullptr},         {"99", "99", nullptr},
    };
    for (const Calculator* c : {&Amortization, &Savings}) {
        const MonthRun typedThree(*c, "3\r");
        ASSERT_EQ(typedThree.s.status, ExitNormal) << c->name;
        for (const Case& m : cases) {
            SCOPED_TRACE(std::string(c->name) + " month " + std::string(m.typed.substr(0, 2)));
            if (m.golden != nullptr) {
                const MonthRun r(*c, m.typed);
                ASSERT_EQ(r.s.status, ExitNormal);
                EXPECT_EQ(r.s.terminal.keysLeft(), 0u);
                EXPECT_TRUE(r.messages.empty());
                EXPECT_NE(r.s.printer.bytes().find("Starting Month ................... " + std::string(m.shown)),
                          std::string::npos);
                EXPECT_TRUE(matchesGolden(r.closing(),
                                          "tests/calc/golden/" + std::string(c->name) + "_" + m.golden + ".screen"));
                continue;
            }
            const MonthRun r(*c, m.typed, "3\r");
            ASSERT_EQ(r.s.status, ExitNormal);
            ASSERT_EQ(r.messages.size(), 1u);
            const ScreenModel& message = r.wait(r.messages[0]);
            EXPECT_TRUE(attributesAre(message, 0, 34, 29, 7)) << "in the standard colour";
            EXPECT_EQ(cellsAt(message, c->monthRow, MonthCol, 2), m.shown);
            const ScreenModel& again = r.wait(r.messages[0] + 1);
            EXPECT_EQ(cellsAt(again, 0, 0, 80), std::string(80, ' ')) << "the message is gone";
            EXPECT_EQ(again.cursorRow, c->monthRow);
            EXPECT_EQ(again.cursorCol, MonthCol) << "the cursor is back on the month";
            EXPECT_EQ(screenText(r.closing()), screenText(typedThree.closing()));
            EXPECT_EQ(r.s.printer.bytes(), typedThree.s.printer.bytes());
        }
    }
}

TEST(StartingMonth, LeftAtZeroIsRefusedBeforeTheRun)
{
    for (const Calculator* c : {&Amortization, &Savings}) {
        SCOPED_TRACE(c->name);
        const MonthRun typedThree(*c, "3\r");
        // Enter through the month's field: the message comes once the whole entry is done.
        const MonthRun r(*c, "\r", "3\r", Refused::AtTheEnd);
        ASSERT_EQ(r.s.status, ExitNormal);
        ASSERT_EQ(r.messages.size(), 1u);
        const ScreenModel& message = r.wait(r.messages[0]);
        EXPECT_EQ(cellsAt(message, c->monthRow, MonthCol, 2), " 0");
        EXPECT_EQ(cellsAt(message, 24, 0, 80), std::string(80, ' ')) << "before the questions";
        const ScreenModel& again = r.wait(r.messages[0] + 1);
        EXPECT_EQ(cellsAt(again, 0, 0, 80), std::string(80, ' '));
        EXPECT_EQ(again.cursorRow, c->monthRow);
        EXPECT_EQ(again.cursorCol, MonthCol);
        EXPECT_EQ(screenText(r.closing()), screenText(typedThree.closing()));
        EXPECT_EQ(r.s.printer.bytes(), typedThree.s.printer.bytes());
    }
}

TEST(StartingMonth, EscFromTheEntryIsRefusedUntilAMonthIsGiven)
{
    for (const Calculator* c : {&Amortization, &Savings}) {
        SCOPED_TRACE(c->name);
        Session s;
        // Esc at once, Esc again at the month asked again, then 13 and 5.
        toMenu(s.terminal).type(c->menuKey).key(KeyCode::Esc);
        s.terminal.type(" ").key(KeyCode::Esc).type(" 13 5\r");
        if (c == &Amortization) s.terminal.type("M");
        s.terminal.type("NN \r ");
        EXPECT_EQ(s.run(), ExitNormal);
        std::vector<const ScreenModel*> messages;
        for (const ScreenModel& w : s.terminal.waits())
            if (showsRange(w)) messages.push_back(&w);
        ASSERT_EQ(messages.size(), 3u) << "after each Esc and after 13";
        EXPECT_EQ(cellsAt(*messages[2], c->monthRow, MonthCol, 2), "13");
    }
}

}  // namespace
}  // namespace kestora::test
