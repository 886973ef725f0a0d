#pragma once
// The bytes that bring the page's terminal (xterm.js, exactly 80x25) from what it shows to the
// screen model: the cells that changed, each in its colours and as its Unicode character, then
// the cursor where the program put it. The colours are the terminal's palette indices 0 to 15
// in ANSI order (terminal/cell_style's sixteen-colour mode), which the page sets to the PC's
// colours. Pure, so it is tested without a browser.
#include <string>

#include "runtime/screen.h"
#include "terminal/cell_style.h"

namespace kestora {

class XtermPainter {
public:
    // What the page's terminal is told once, before the first screen: mouse clicks reported in
    // the SGR form, the same the real terminal asks for.
    static constexpr const char* StartBytes = "\x1b[?1000h\x1b[?1006h";

    // Appends to `out` the bytes from the last painted state to `screen`; the first call, and
    // the first after forget(), paints every cell.
    void paint(const ScreenModel& screen, std::string& out);
    // The terminal's state is no longer known (it was reset): the next paint is whole.
    void forget()
    {
        valid_ = false;
        penKnown_ = false;
        cursorKnown_ = false;
    }

private:
    void moveTo(int row, int col, std::string& out);
    void usePen(const CellStyle& style, std::string& out);

    ScreenModel shown_{};
    bool valid_ = false;
    CellStyle pen_{};
    bool penKnown_ = false;
    int row_ = 0;
    int col_ = 0;
    bool cursorKnown_ = false;
};

}  // namespace kestora
