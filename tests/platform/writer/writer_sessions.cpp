// Paints the screens of scripted sessions through the terminal writer, for the terminal that
// TERM names and in the locale's encoding, and prints the bytes it wrote beside the screens it
// was given, for writer_replay_test.py to replay through a terminal emulator of its own.
//
// Usage: writer_sessions ROWS COLS NAME=KEYS...
//   ROWS COLS  the terminal's size (at least 25 x 80; the program's screen stands in its
//              middle, or in its top left where KESTORA_SCREEN says "corner"; its dark
//              colours lit where it says "bright")
//   NAME=KEYS  a session: KEYS typed at the virtual terminal ("\r" is Enter, every other byte
//              its character's key) from the title to the farewell; the screens are those the
//              program waited at. The name "palette" takes no keys: its screens are made here,
//              and show every character in every attribute, runs, and blank tails.
// Colours are chosen as the real backend chooses them: none with NO_COLOR set or where the
// terminal has none, sixteen where it has sixteen, otherwise eight.
//
// Output, one line each:
//   mode sixteen|eight|monochrome utf8|ascii
//   session NAME
//   wait ROW COL whole|change HEX   the cursor, how it was painted, the bytes written for it
//   then 25 lines of 80 cells UNICODE:ATTRIBUTE:LINE:ASCII in hex: the character as Unicode,
//   the attribute byte, and the line-drawing glyph (0 for none) and the ASCII character that
//   a terminal without Unicode shows instead.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <langinfo.h>
#include <sys/mman.h>
#include <unistd.h>

#include <ncursesw/curses.h>
#include <term.h>

#include "platform/terminal_writer.h"
#include "runtime/codepage.h"
#include "runtime/keycode.h"
#include "terminal/cell_style.h"
#include "tests/support/session.h"

namespace {

using namespace kestora;

std::vector<ScreenModel> sessionWaits(std::string_view keys)
{
    auto session = std::make_unique<test::Session>();
    for (char c : keys) {
        const unsigned char byte = static_cast<unsigned char>(c);
        session->terminal.key(byte == '\r' ? KeyCode::Enter : charKey(byte));
    }
    const int status = session->run();
    if (status != ExitNormal || session->terminal.keysLeft() != 0 || session->terminal.exhausted()) {
        std::fprintf(stderr, "writer_sessions: the keys do not run the program to its end (status %d, %zu keys left)\n",
                     status, session->terminal.keysLeft());
        std::exit(1);
    }
    return session->terminal.waits();
}

// Screens that the sessions do not show: every code in every attribute, in an order that
// changes from screen to screen, runs of one cell long and short, and tails of blanks in
// colours, each painted over the one before.
std::vector<ScreenModel> paletteWaits()
{
    std::vector<ScreenModel> screens;
    for (int shift = 0; shift < 3; ++shift) {
        ScreenModel screen;
        for (int i = 0; i < 16 * ScreenCols; ++i) {
            const int code = i % 256;
            const int attr = (i / 256 * 37 + code * (shift + 1) + shift * 11) % 256;
            screen.cells[static_cast<std::size_t>(i)] =
                Cell{static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(attr)};
        }
        for (int row = 16; row < ScreenRows; ++row) {
            const auto fill = static_cast<std::uint8_t>((row * 16 + shift * 5) & 0x7F);
            const int runEnd = 5 + row * (shift + 2) % 60;
            for (int col = 0; col < ScreenCols; ++col) {
                Cell& cell = screen.at(row, col);
                if (col < runEnd) cell = Cell{static_cast<std::uint8_t>(row % 2 ? 205 : 'x' + shift), fill};
                else if (col < runEnd + 3) cell = Cell{static_cast<std::uint8_t>('a' + col % 3), 0x1E};
                else cell = Cell{' ', static_cast<std::uint8_t>(row == 24 && shift == 1 ? 7 : fill)};
            }
        }
        screen.at(24, 79) = Cell{static_cast<std::uint8_t>(shift == 2 ? 219 : ' '), 0x4F};
        screen.cursorRow = 3 + shift * 7;
        screen.cursorCol = 79 - shift * 30;
        screens.push_back(screen);
    }
    // Back to an ordinary screen: mostly blank, in the usual grey on black.
    ScreenModel plain;
    const std::string_view text = "Enter Selection: [0]";
    for (std::size_t i = 0; i < text.size(); ++i)
        plain.at(18, 24 + static_cast<int>(i)) = Cell{static_cast<std::uint8_t>(text[i]), 7};
    plain.cursorRow = 18;
    plain.cursorCol = 42;
    screens.push_back(plain);
    return screens;
}

const char* modeName(ColourMode mode)
{
    switch (mode) {
    case ColourMode::Sixteen: return "sixteen";
    case ColourMode::Eight: return "eight";
    case ColourMode::Monochrome: return "monochrome";
    }
    return "?";
}

void printCells(const ScreenModel& screen)
{
    for (int row = 0; row < ScreenRows; ++row) {
        for (int col = 0; col < ScreenCols; ++col) {
            const Cell cell = screen.at(row, col);
            const std::uint8_t code = cell.ch == 0 ? ' ' : cell.ch;
            const FallbackGlyph fallback = fallbackGlyph(code);
            std::printf("%s%x:%x:%x:%x", col == 0 ? "" : " ", static_cast<unsigned>(unicodeOf(code)),
                        static_cast<unsigned>(cell.attr), static_cast<unsigned>(fallback.line),
                        static_cast<unsigned>(static_cast<unsigned char>(fallback.ascii)));
        }
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s ROWS COLS NAME=KEYS...\n", argv[0]);
        return 2;
    }
    const int rows = std::atoi(argv[1]);
    const int cols = std::atoi(argv[2]);
    if (rows < ScreenRows || cols < ScreenCols) {
        std::fprintf(stderr, "writer_sessions: the terminal must be at least %d x %d\n", ScreenRows, ScreenCols);
        return 2;
    }
    std::setlocale(LC_CTYPE, "");
    const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

    // The bytes go to a file in memory, read back after every wait.
    const int fd = memfd_create("writer_sessions", 0);
    const char* type = std::getenv("TERM");
    int status = 0;
    if (fd < 0 || type == nullptr || setupterm(type, fd, &status) != OK) {
        std::fprintf(stderr, "writer_sessions: cannot set up the terminal type '%s'\n", type == nullptr ? "" : type);
        return 1;
    }
    const char* noColor = std::getenv("NO_COLOR");
    ColourMode mode = ColourMode::Monochrome;
    if ((noColor == nullptr || *noColor == '\0') && TerminalWriter::terminalHasColours())
        mode = TerminalWriter::terminalColours() >= 16 ? ColourMode::Sixteen : ColourMode::Eight;
    std::printf("mode %s %s\n", modeName(mode), utf8 ? "utf8" : "ascii");

    off_t read = 0;
    for (int a = 3; a < argc; ++a) {
        const std::string_view argument(argv[a]);
        const std::size_t equals = argument.find('=');
        if (equals == std::string_view::npos) {
            std::fprintf(stderr, "writer_sessions: '%s' is not NAME=KEYS\n", argv[a]);
            return 2;
        }
        const std::string_view name = argument.substr(0, equals);
        const std::vector<ScreenModel> waits =
            name == "palette" ? paletteWaits() : sessionWaits(argument.substr(equals + 1));
        std::printf("session %.*s\n", static_cast<int>(name.size()), name.data());

        // One writer for each session, as one run of the program has; half way through, the
        // terminal is entered again and painted whole, as after a stop and a continue.
        auto writer = std::make_unique<TerminalWriter>();
        const ScreenPlacement placement = ScreenPlacement::fromEnvironment();
        writer->load(fd, mode, utf8, placement.bright);
        writer->setSize(rows, cols, placement);
        for (std::size_t i = 0; i < waits.size(); ++i) {
            const bool whole = i == 0 || i == waits.size() / 2;
            if (whole) writer->enter(false);
            writer->paint(waits[i], whole);
            if (!writer->flush()) {
                std::fprintf(stderr, "writer_sessions: the write failed\n");
                return 1;
            }
            const off_t end = lseek(fd, 0, SEEK_END);
            std::printf("wait %d %d %s ", waits[i].cursorRow, waits[i].cursorCol, whole ? "whole" : "change");
            std::vector<unsigned char> bytes(static_cast<std::size_t>(end - read));
            if (pread(fd, bytes.data(), bytes.size(), read) != static_cast<ssize_t>(bytes.size())) return 1;
            for (unsigned char byte : bytes) std::printf("%02x", byte);
            std::printf("\n");
            read = end;
            printCells(waits[i]);
        }
    }
    return 0;
}
