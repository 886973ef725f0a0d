// The virtual terminal's side of the browser ring: runs scripted sessions of the whole program
// and prints, as one JSON object, what the terminal build shows at every key wait and what it
// prints, for browser_ring.mjs to compare with the page cell by cell.
//
// Usage: browser_sessions [NAME=KEYS]...
//   NAME=KEYS  a session typed one byte a key ("\r" is Enter), as the key scripts of the
//              terminal tests are written (scripted_keys.py reads them out of those tests);
//   and always the sessions of this file's table: the printed runs, the golden screens, clicks
//   on the menu and keys typed ahead.
//
// Every key is given as the bytes a terminal sends for it and read by the terminal build's own
// key decoder, as the page reads what it is typed; a click is the mouse report of its cell.
// Output:
//   {"sessions": [{"name", "keys": [hex of each key's bytes], "aheadFrom": index or null,
//     "status", "beeps", "printout": hex of the printer's bytes,
//     "waits": [{"cursor": [row, col], "cursorVisible", "text": 25 rows of 80 characters as
//       the terminal build draws them in UTF-8, "fg", "bg": 25 rows of 80 hex digits, the
//       sixteen-colour terminal's colour numbers (ANSI order), "blink": 25 rows of 0 and 1}],
//     "final": the screen the program ended on, in the same form}]}
// A session whose golden screen is not among its waits, or whose keys do not take the
// program to its end, stops the tool with status 1: the ring would compare the wrong thing.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/codepage.h"
#include "runtime/exit_status.h"
#include "terminal/cell_style.h"
#include "terminal/key_decoder.h"
#include "tests/support/printed_runs.h"
#include "tests/support/screen_text.h"
#include "tests/support/session.h"

namespace {

using namespace kestora;

// A golden screen of the terminal tests that the session waits at: the wait's index, from the
// end where negative.
struct GoldenWait {
    int wait;
    const char* path;
};

struct Script {
    std::string name;
    std::vector<std::string> keys;
    // The key from which on the rest is typed at once: the page gets them all while it waits
    // at this key, and draws what follows with the others already typed.
    std::optional<std::size_t> aheadFrom;
    std::vector<GoldenWait> goldens;
};

// One byte, one key.
std::vector<std::string> bytesAsKeys(std::string_view text)
{
    std::vector<std::string> keys;
    for (char c : text) keys.emplace_back(1, c);
    return keys;
}

// A left click on the screen's cell, as the mouse report (SGR form) of a terminal.
std::string clickKey(int row, int col)
{
    return "\x1b[<0;" + std::to_string(col + 1) + ";" + std::to_string(row + 1) + "M";
}

std::vector<std::string> operator+(std::vector<std::string> keys, const std::vector<std::string>& more)
{
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

constexpr std::string_view LongScheduleKeys = "  39999999.99\r1\r\r1\r1988MNN \r ";

// The sessions that only this ring types. The golden screens are those the program's tests
// hold, reached by the same keys as there.
std::vector<Script> ownScripts()
{
    const auto k = bytesAsKeys;
    // clang-format off
    return {
        {"printed loan", k(test::LoanReportKeys), {}, {}},
        {"printed schedule", k(test::ScheduleReportKeys), {}, {}},
        {"golden shell", k("  0 "), {}, {{0, "tests/app/golden/title.screen"},
            {1, "tests/app/golden/introduction.screen"}, {2, "tests/app/golden/menu.screen"},
            {3, "tests/app/golden/farewell.screen"}}},
        {"golden savings entry", k("  1\x1b 3\rNN \r "), {}, {{3, "tests/calc/golden/int_entry.screen"}}},
        {"golden savings year", k("  11000\r100\r\r6\r1\r1\r2000NY  \r "), {},
            {{-3, "tests/calc/golden/int_one_year_totals.screen"}}},
        {"golden loan", k("  2100000\r9.5\r360\rMN\r "), {}, {{3, "tests/calc/golden/loan_entry.screen"},
            {-3, "tests/calc/golden/loan_result.screen"}}},
        {"golden amortization entry", k("  3\x1b 3\rMNN \r "), {}, {{3, "tests/calc/golden/amort_entry.screen"}}},
        {"golden amortization pause", k("  31000\r12\r100\r\r3\r1988MNY  \r "), {},
            {{-4, "tests/calc/golden/amort_monthly_pause.screen"}}},
        {"golden zero loan", k("  3\r12\r100\r\r3\r1988MNN \r "), {},
            {{-3, "tests/calc/golden/amort_zero_loan.screen"}}},
        // Clicks on the menu's lines: a choice's line is its digit, the title's line nothing.
        {"click menu lines", k("  ") + std::vector{clickKey(2, 30), clickKey(10, 26)} + k("\x1bMN\r") +
            std::vector{clickKey(18, 30), clickKey(8, 25)} + k(" "), {},
            {{3, "tests/app/golden/menu.screen"}, {4, "tests/calc/golden/loan_entry.screen"}}},
        // Clicks on the fields of the loan's entry screen: the rate, then back to the amount.
        {"click loan fields", k("  2") + std::vector{clickKey(7, 18)} + k("7.25\r") +
            std::vector{clickKey(4, 15)} + k("50000\r\r\r12M N\r "), {}, {}},
        // Typed while a screen is drawn: the whole short session at the title, the loan's
        // entries at the menu, and the closing keys while the schedule is printed.
        {"ahead shell", k("  0 "), 0, {}},
        {"ahead loan", k(test::LoanReportKeys), 2, {}},
        {"ahead schedule", k(test::ScheduleReportKeys), test::ScheduleReportKeys.size() - 4, {}},
        // 9,999,999.99 at 0 % paid 1.00 a month from 1988, shown without pauses until the
        // schedule stops at the year 9999: long enough for keys typed at once to come while
        // the page still computes.
        {"ahead long schedule", k(LongScheduleKeys), LongScheduleKeys.size() - 4, {}},
    };
    // clang-format on
}

KeyCode decodedKey(const std::string& bytes)
{
    KeyDecoder decoder;
    std::vector<KeyCode> keys;
    decoder.feed(bytes, keys);
    decoder.expire(keys);
    if (keys.size() != 1) {
        std::fprintf(stderr, "browser_sessions: a key's bytes make %zu keys\n", keys.size());
        std::exit(1);
    }
    return keys.front();
}

void printHex(std::string_view bytes)
{
    std::putchar('"');
    for (char c : bytes) std::printf("%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
    std::putchar('"');
}

// A code point as UTF-8 inside a JSON string.
void printCharacter(char32_t c)
{
    if (c == '"' || c == '\\') std::printf("\\%c", static_cast<char>(c));
    else if (c < 0x20) std::printf("\\u%04x", static_cast<unsigned>(c));
    else {
        const Utf8Bytes utf8 = utf8Of(c);
        std::fwrite(utf8.bytes, 1, utf8.length, stdout);
    }
}

// Rows of one digit a cell, from what `digit` makes of each cell.
template <typename Digit>
void printRows(const ScreenModel& screen, Digit digit)
{
    std::putchar('[');
    for (int row = 0; row < ScreenRows; ++row) {
        std::printf("%s\"", row == 0 ? "" : ",");
        for (int col = 0; col < ScreenCols; ++col) std::putchar("0123456789abcdef"[digit(screen.at(row, col)) & 15]);
        std::putchar('"');
    }
    std::putchar(']');
}

// A wait as the sixteen-colour terminal build in a UTF-8 locale draws it.
void printWait(const ScreenModel& screen)
{
    std::printf("{\"cursor\":[%d,%d],\"cursorVisible\":true,\"text\":[", screen.cursorRow, screen.cursorCol);
    for (int row = 0; row < ScreenRows; ++row) {
        std::printf("%s\"", row == 0 ? "" : ",");
        for (int col = 0; col < ScreenCols; ++col) {
            const std::uint8_t code = screen.at(row, col).ch;
            printCharacter(unicodeOf(code == 0 ? ' ' : code));
        }
        std::putchar('"');
    }
    std::printf("],\"fg\":");
    printRows(screen, [](Cell c) { return styleOf(c.attr, ColourMode::Sixteen).foreground; });
    std::printf(",\"bg\":");
    printRows(screen, [](Cell c) { return styleOf(c.attr, ColourMode::Sixteen).background; });
    std::printf(",\"blink\":");
    printRows(screen, [](Cell c) { return styleOf(c.attr, ColourMode::Sixteen).blink ? 1 : 0; });
    std::putchar('}');
}

bool runAndPrint(const Script& script, bool first)
{
    auto session = std::make_unique<test::Session>();
    for (std::size_t i = 0; i < script.keys.size(); ++i) {
        const KeyCode key = decodedKey(script.keys[i]);
        if (script.aheadFrom && i > *script.aheadFrom) session->terminal.typeAhead({key});
        else session->terminal.key(key);
    }
    const int status = session->run();
    if (status != ExitNormal || session->terminal.keysLeft() != 0 || session->terminal.exhausted()) {
        std::fprintf(stderr, "browser_sessions: the keys of \"%s\" do not take the program to its end (status %d)\n",
                     script.name.c_str(), status);
        return false;
    }
    const auto& waits = session->terminal.waits();
    for (const GoldenWait& golden : script.goldens) {
        const int index = golden.wait < 0 ? static_cast<int>(waits.size()) + golden.wait : golden.wait;
        if (index < 0 || index >= static_cast<int>(waits.size()) ||
            !test::matchesGolden(waits[static_cast<std::size_t>(index)], golden.path)) {
            std::fprintf(stderr, "browser_sessions: \"%s\" does not wait at %s (wait %d)\n", script.name.c_str(),
                         golden.path, golden.wait);
            return false;
        }
    }

    std::printf("%s{\"name\":\"%s\",\"keys\":[", first ? "" : ",\n", script.name.c_str());
    for (std::size_t i = 0; i < script.keys.size(); ++i) {
        if (i > 0) std::putchar(',');
        printHex(script.keys[i]);
    }
    std::printf("],\"aheadFrom\":");
    if (script.aheadFrom) std::printf("%zu", *script.aheadFrom);
    else std::printf("null");
    std::printf(",\"status\":%d,\"beeps\":%d,\"printout\":", status, session->terminal.beeps());
    printHex(session->printer.bytes());
    std::printf(",\"waits\":[");
    for (std::size_t i = 0; i < waits.size(); ++i) {
        if (i > 0) std::printf(",\n");
        printWait(waits[i]);
    }
    std::printf("],\n\"final\":");
    printWait(session->terminal.finalScreen());
    std::printf("}");
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<Script> scripts;
    for (int a = 1; a < argc; ++a) {
        const std::string_view argument(argv[a]);
        const std::size_t equals = argument.find('=');
        if (equals == std::string_view::npos) {
            std::fprintf(stderr, "usage: browser_sessions [NAME=KEYS]...\n");
            return 2;
        }
        scripts.push_back({std::string(argument.substr(0, equals)), bytesAsKeys(argument.substr(equals + 1)), {}, {}});
    }
    for (Script& own : ownScripts()) scripts.push_back(std::move(own));

    std::printf("{\"sessions\":[\n");
    for (std::size_t i = 0; i < scripts.size(); ++i)
        if (!runAndPrint(scripts[i], i == 0)) return 1;
    std::printf("]}\n");
    return 0;
}
