// The least a terminal session can cost: runs a key script through the whole program on the
// test suite's virtual terminal, then shows only the screens it waited at, in order, on the
// real backend, one key from the terminal per screen, and gives the terminal back. The bytes
// this writes to the terminal are the floor for the same session run by kestora itself.
//
// Usage: kestora_paint_waits KEYS          paint the waits on /dev/tty (one key per screen)
//        kestora_paint_waits --list KEYS   print the number of waits and their text to stdout
//        kestora_paint_waits --cells KEYS  print every wait's cells to stdout: a line "wait N ROW COL"
//                                          (the cursor), then 25 lines of 80 "CODEPOINT:ATTRIBUTE"
//                                          pairs in hex, for an encoder of its own to paint
// KEYS are the bytes typed at the terminal: "\r" is Enter, every other byte is its character's
// key. bench/terminal/terminal_output.py drives it in a pseudo-terminal and counts the bytes.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/terminfo_terminal.h"
#include "runtime/codepage.h"
#include "tests/support/screen_text.h"
#include "tests/support/session.h"

namespace {

using namespace kestora;

void script(test::VirtualTerminal& terminal, std::string_view keys)
{
    for (char c : keys) {
        const unsigned char byte = static_cast<unsigned char>(c);
        terminal.key(byte == '\r' ? KeyCode::Enter : charKey(byte));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const bool list = argc == 3 && std::strcmp(argv[1], "--list") == 0;
    const bool cells = argc == 3 && std::strcmp(argv[1], "--cells") == 0;
    if (argc != 2 && !list && !cells) {
        std::fprintf(stderr, "usage: %s [--list|--cells] KEYS\n", argv[0]);
        return 2;
    }
    auto session = std::make_unique<test::Session>();
    script(session->terminal, argv[argc - 1]);
    const int status = session->run();
    const auto& waits = session->terminal.waits();
    if (status != ExitNormal || session->terminal.keysLeft() != 0 || session->terminal.exhausted()) {
        std::fprintf(stderr,
                     "the key script does not run the program to its end: status %d, %zu waits, %zu keys left\n",
                     status, waits.size(), session->terminal.keysLeft());
        return 1;
    }
    if (list) {
        std::printf("%zu waits\n", waits.size());
        for (std::size_t i = 0; i < waits.size(); ++i)
            std::printf("--- wait %zu\n%s", i + 1, test::screenText(waits[i], false).c_str());
        return 0;
    }

    if (cells) {
        for (std::size_t i = 0; i < waits.size(); ++i) {
            const ScreenModel& screen = waits[i];
            std::printf("wait %zu %d %d\n", i + 1, screen.cursorRow, screen.cursorCol);
            for (int row = 0; row < ScreenRows; ++row) {
                for (int col = 0; col < ScreenCols; ++col) {
                    const Cell cell = screen.cells[static_cast<std::size_t>(row * ScreenCols + col)];
                    std::printf("%s%x:%x", col == 0 ? "" : " ",
                                static_cast<unsigned>(unicodeOf(cell.ch == 0 ? ' ' : cell.ch)),
                                static_cast<unsigned>(cell.attr));
                }
                std::printf("\n");
            }
        }
        return 0;
    }

    std::string error;
    std::unique_ptr<TerminfoTerminal> terminal = TerminfoTerminal::open(error);
    if (!terminal) {
        std::fprintf(stderr, "kestora_paint_waits: %s\n", error.c_str());
        return 1;
    }
    try {
        for (const ScreenModel& screen : waits) terminal->showAndWait(screen);
    } catch (const TerminalLost& lost) {
        terminal->restore();
        std::fprintf(stderr, "kestora_paint_waits: %s\n", lost.what());
        return 1;
    }
    terminal->restore();
    return 0;
}
