// A small program on the real terminal backend, for the checks in tmux: it draws boxes, colours
// and the code page 437 characters into a screen model, then shows every key it receives as
// its hex code. Ctrl-T ends it with status 0; Tab rings the bell; Ctrl-\ crashes it on purpose.
//
//   terminal_demo [--poll] [--app-cursor]
//     --poll        compute between keys: read keys with showAndPoll and count loop passes
//     --app-cursor  put the terminal's cursor keys in application mode
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/terminfo_terminal.h"
#include "runtime/screen.h"

using namespace kestora;

namespace {

// These are compared with codeOf(key). Ctrl with a letter gives the low five bits of the letter's
// code, so 'T' (0x54) becomes 0x14.
constexpr std::uint16_t QuitKey = 0x14;   // Ctrl-T: no field editor key
constexpr std::uint16_t BellKey = 0x09;   // Tab
constexpr std::uint16_t CrashKey = 0x1C;  // Ctrl-backslash

// Writes one cell for each byte and cuts the text at the right edge instead of wrapping it. The
// row and the starting column are taken as given, so callers must keep them on the screen.
void put(ScreenModel& screen, int row, int col, const std::string& text, std::uint8_t attr)
{
    for (char c : text) {
        if (col >= ScreenCols) break;
        screen.at(row, col++) = Cell{static_cast<std::uint8_t>(c), attr};
    }
}

void box(ScreenModel& screen, int top, int left, int bottom, int right, bool doubleLine, std::uint8_t attr)
{
    // The line pieces are code page 437 codes: horizontal and vertical here, then the four
    // corners.
    const std::uint8_t h = doubleLine ? 205 : 196, v = doubleLine ? 186 : 179;
    const std::uint8_t tl = doubleLine ? 201 : 218, tr = doubleLine ? 187 : 191;
    const std::uint8_t bl = doubleLine ? 200 : 192, br = doubleLine ? 188 : 217;
    // Both loops leave out the corner cells, which get their own glyphs at the end. Cells inside
    // the frame keep what they had.
    for (int c = left + 1; c < right; ++c) {
        screen.at(top, c) = Cell{h, attr};
        screen.at(bottom, c) = Cell{h, attr};
    }
    for (int r = top + 1; r < bottom; ++r) {
        screen.at(r, left) = Cell{v, attr};
        screen.at(r, right) = Cell{v, attr};
    }
    screen.at(top, left) = Cell{tl, attr};
    screen.at(top, right) = Cell{tr, attr};
    screen.at(bottom, left) = Cell{bl, attr};
    screen.at(bottom, right) = Cell{br, attr};
}

std::string hex(std::uint16_t value)
{
    // Four digits and the terminator need five bytes, since a 16-bit value never exceeds FFFF.
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

// Fills only the model; nothing reaches the terminal until main hands the screen to showAndPoll or
// showAndWait.
void draw(ScreenModel& screen)
{
    for (Cell& cell : screen.cells) cell = Cell{' ', 7};
    put(screen, 0, 0, std::string(80, ' '), 0x1F);
    put(screen, 0, 2, "KESTORA terminal check", 0x1F);
    box(screen, 2, 0, 8, 39, true, 0x07);
    put(screen, 4, 3, "Double box, light grey on black", 0x07);
    put(screen, 6, 3, "Enhanced:", 0x07);
    put(screen, 6, 13, " black on light grey ", 0x70);
    box(screen, 2, 41, 8, 79, false, 0x0E);
    put(screen, 4, 44, "Single box, yellow", 0x0E);
    put(screen, 6, 44, "Blinking red", 0x8C);
    put(screen, 6, 57, "B+", 0x09);
    put(screen, 6, 60, "B", 0x01);
    put(screen, 6, 62, "B+ enh.", 0x18);
    // Every foreground on black, then every background under white.
    for (int colour = 0; colour < 16; ++colour) {
        // substr(2) keeps the last two of four digits, so colour 10 shows as " 0A ". Four
        // characters on a pitch of five end at column 78, which fits all sixteen on the row.
        put(screen, 10, colour * 5, " " + hex(static_cast<std::uint16_t>(colour)).substr(2) + " ",
            static_cast<std::uint8_t>(colour));
    }
    for (int colour = 0; colour < 8; ++colour) {
        // The shift binds before the or: colour 3 gives 0x3F. Stopping at 7 keeps bit 7 clear, the
        // bit that makes the 0x8C sample above blink.
        put(screen, 11, colour * 10, "  bg " + std::to_string(colour) + "   ",
            static_cast<std::uint8_t>(0x0F | colour << 4));
    }
    // The code page: control glyphs and 127, then 128 to 255.
    for (int code = 1; code < 32; ++code) screen.at(13, code - 1) = Cell{static_cast<std::uint8_t>(code), 0x07};
    screen.at(13, 31) = Cell{127, 0x07};
    for (int code = 128; code < 256; ++code) {
        const int i = code - 128;
        // The upper 128 codes take two rows of 64: code 200 has i = 72 and lands on row 15, column
        // 8.
        screen.at(14 + i / 64, i % 64) = Cell{static_cast<std::uint8_t>(code), 0x07};
    }
    put(screen, 23, 0, "Ctrl-T ends, Tab rings the bell", 0x07);
}

void showKey(ScreenModel& screen, std::uint16_t code, long count, std::string& log)
{
    put(screen, 20, 0, "Key " + hex(code) + " count " + std::to_string(count) + "   ", 0x07);
    // The newest key goes in front. An entry is five characters, so the limit of 75 holds fifteen
    // whole keys and the oldest drops off the end.
    log = hex(code) + " " + log;
    if (log.size() > 75) log.resize(75);
    put(screen, 21, 0, log, 0x07);
    // The cursor rests on the first digit of the code, just after "Key ".
    screen.cursorRow = 20;
    screen.cursorCol = 4;
}

}  // namespace

// Returns 0 after Ctrl-T, 1 when the terminal cannot be opened, 2 for an unknown option and 3 when
// the terminal is lost.
int main(int argc, char** argv)
{
    TerminfoTerminal::Options options;
    bool polling = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--poll") == 0) polling = true;
        else if (std::strcmp(argv[i], "--app-cursor") == 0) options.applicationCursorKeys = true;
        else {
            std::fprintf(stderr, "terminal_demo: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    std::string error;
    auto terminal = TerminfoTerminal::open(error, options);
    if (!terminal) {
        std::fprintf(stderr, "terminal_demo: %s\n", error.c_str());
        return 1;
    }
    ScreenModel screen;
    draw(screen);
    put(screen, 20, 0, "Key ---- count 0", 0x07);
    screen.cursorRow = 20;
    screen.cursorCol = 4;
    long count = 0;
    long passes = 0;
    std::string log;
    try {
        for (;;) {
            KeyCode key = KeyCode::None;
            if (polling) {
                key = terminal->showAndPoll(screen);
                // The number moves once in 100000 passes, so most passes leave the screen model as
                // it was. The text is shown by the next call of showAndPoll.
                put(screen, 22, 0, "Passes " + std::to_string(++passes / 100000), 0x07);
                if (key == KeyCode::None) continue;
            } else {
                key = terminal->showAndWait(screen);
            }
            const std::uint16_t code = codeOf(key);
            if (code == QuitKey) break;
            // Tab goes on to showKey, so it is counted and logged as well as heard; Ctrl-T has
            // already left the loop.
            if (code == BellKey) terminal->beep();
            if (code == CrashKey) {
                volatile int* nowhere = nullptr;
                *nowhere = 1;
            }
            showKey(screen, code, ++count, log);
        }
    } catch (const TerminalLost& lost) {
        // The terminal is restored before the message is written, because stderr may be this same
        // terminal.
        terminal->restore();
        std::fprintf(stderr, "terminal_demo: %s\n", lost.what());
        return 3;
    }
    terminal->finish(screen);
    return 0;
}
