#include "web/xterm_painter.h"

#include <algorithm>

#include "runtime/codepage.h"

namespace kestora {

namespace {

void appendNumber(int n, std::string& out)
{
    if (n >= 10) appendNumber(n / 10, out);
    out += static_cast<char>('0' + n % 10);
}

}  // namespace

void XtermPainter::moveTo(int row, int col, std::string& out)
{
    if (cursorKnown_ && row == row_ && col == col_) return;
    out += "\x1b[";
    appendNumber(row + 1, out);
    out += ';';
    appendNumber(col + 1, out);
    out += 'H';
    row_ = row;
    col_ = col;
    cursorKnown_ = true;
}

void XtermPainter::usePen(const CellStyle& style, std::string& out)
{
    if (penKnown_ && style == pen_) return;
    // A full reset first: the pen has only colours and blink, so one sequence says it all.
    out += "\x1b[0";
    if (style.blink) out += ";5";
    out += ';';
    appendNumber(style.foreground < 8 ? 30 + style.foreground : 90 + style.foreground - 8, out);
    out += ';';
    appendNumber(40 + style.background, out);
    out += 'm';
    pen_ = style;
    penKnown_ = true;
}

void XtermPainter::paint(const ScreenModel& screen, std::string& out)
{
    for (int row = 0; row < ScreenRows; ++row) {
        for (int col = 0; col < ScreenCols; ++col) {
            const Cell& cell = screen.at(row, col);
            if (valid_ && cell == shown_.at(row, col)) continue;
            moveTo(row, col, out);
            usePen(styleOf(cell.attr, ColourMode::Sixteen), out);
            out += utf8Of(cell.ch == 0 ? U' ' : unicodeOf(cell.ch)).view();
            shown_.at(row, col) = cell;
            // In the last column the terminal holds the cursor there until the next character.
            if (++col_ == ScreenCols) cursorKnown_ = false;
        }
    }
    valid_ = true;
    moveTo(std::clamp(screen.cursorRow, 0, ScreenRows - 1), std::clamp(screen.cursorCol, 0, ScreenCols - 1), out);
}

}  // namespace kestora
