#pragma once
// Writes the screen to the terminal as the cheapest change from what it shows: cursor moves,
// colour and attribute changes and characters, each taken from the terminal's own terminfo
// strings. It knows what every cell of the terminal shows and where the cursor and the pen
// are, so an update costs only the cells that changed and the few bytes to reach them.
//
// Everything it needs is set up when it is loaded: the output goes through a fixed buffer and
// every parameterised string has been expanded once, so painting never allocates.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/screen.h"
#include "terminal/cell_style.h"
#include "terminal/screen_placement.h"

namespace kestora {

class TerminalWriter {
public:
    // Reads the strings of the terminal set up by setupterm. `fd` is where the bytes go;
    // `bright` lights the dark foreground colours (see styleOf).
    void load(int fd, ColourMode mode, bool utf8, bool bright = false);
    // The terminal's size, and where the program's screen stands on it: every cell and the
    // cursor are placed relative to that corner, and the cells around it are black.
    void setSize(int rows, int cols, ScreenPlacement placement = {});

    // Whether the terminal's description allows colours at all (before NO_COLOR is asked).
    static bool terminalHasColours();
    static int terminalColours();

    // Enters the program's screen: the alternate screen, the line-drawing set enabled, a
    // visible cursor and, when asked, the keypad's application mode. What the terminal shows
    // is unknown afterwards, so the next paint is a whole one.
    void enter(bool keypadTransmit);
    // The bytes that leave the program's screen, for the signal handlers and restore().
    std::string leaveBytes(bool keypadTransmit) const;

    // Paints `screen`: everything when `whole` (after entering, a resize, a size message),
    // otherwise only the cells that differ from what was painted last.
    void paint(const ScreenModel& screen, bool whole);
    // Shows the lines of a message on an otherwise empty screen, the cursor below them.
    void message(const std::string* text, std::size_t count);
    void ring();  // the terminal's bell, or its flash where it has none

    // Sends what is buffered. False when the terminal stopped taking bytes (it has gone).
    bool flush();

private:
    struct Pen {
        CellStyle style;
        bool lineSet = false;  // the line-drawing character set is selected
    };
    struct Glyph {
        char bytes[4] = {};
        unsigned char length = 0;
        bool lineSet = false;
    };

    Glyph glyphOf(Cell cell) const;
    CellStyle styleOfCell(Cell cell) const { return styleOf(cell.attr, mode_, bright_); }
    void put(std::string_view bytes);
    void putCapability(const char* value);
    void setPen(const CellStyle& style, bool lineSet);
    void resetPen();
    void moveTo(int row, int col, const ScreenModel& screen);
    bool canOverwrite(int row, int from, int to, const ScreenModel& screen) const;
    void putGlyph(const Glyph& glyph, int row, int col);
    void clearAll();
    void paintRow(const ScreenModel& screen, int row, bool whole);
    void fillOutside(int top, int left);

    static constexpr std::size_t BufferBytes = 16384;
    // Room kept free in the buffer for one cell's changes: pen, move and character.
    static constexpr std::size_t CellRoom = 256;

    int fd_ = -1;
    ColourMode mode_ = ColourMode::Monochrome;
    bool bright_ = false;
    bool utf8_ = true;
    int rows_ = 0;
    int cols_ = 0;
    int top_ = 0;   // the terminal's row of the screen's first row
    int left_ = 0;  // the terminal's column of the screen's first column

    std::array<char, BufferBytes> buffer_{};
    std::size_t used_ = 0;

    // What each cell of the program's 80x25 screen shows on the terminal.
    std::array<Cell, ScreenRows * ScreenCols> shown_{};
    Pen pen_;
    bool penKnown_ = false;
    int row_ = 0;
    int col_ = 0;
    bool cursorKnown_ = false;  // row_ and col_, relative to the screen, are where the cursor is

    // The terminal's character for each line-drawing glyph, 0 where it has none.
    std::array<char, 16> lineChars_{};
    bool eraseKeepsColour_ = false;   // erasing fills with the current background
    bool resetLeavesLineSet_ = true;  // the attribute reset does not also leave the line set
    bool lastCellScrolls_ = false;    // writing the bottom-right cell scrolls the screen
};

}  // namespace kestora
