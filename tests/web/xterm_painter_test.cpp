// The page's painter (web/xterm_painter.h) read back by a small terminal of the test's own that
// knows what the painter may send (cursor position, colours and blink, UTF-8 characters):
// after every paint the terminal shows each cell of the model as the terminal build shows it
// (its Unicode character, its ANSI colours in sixteen-colour mode) and the cursor where the
// program put it, and nothing is ever written past the last column.
#include "web/xterm_painter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "runtime/codepage.h"
#include "terminal/cell_style.h"

namespace kestora {
namespace {

// A cell never written keeps '?' and no colours (-1), which tells it apart from a blank the
// painter did send.
struct ShownCell {
    char32_t ch = U'?';
    int foreground = -1;
    int background = -1;
    bool blink = false;
};

// Cells, pen and cursor live on from one take to the next, so a painter that sends only changes is
// checked against what its earlier paints left.
class ReadBack {
public:
    // Each branch returns the index just after what it read. A paint must end on a whole sequence
    // or character, since a cut one makes bytes.at throw.
    void take(std::string_view bytes)
    {
        std::size_t i = 0;
        while (i < bytes.size()) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x1B) {
                i = sequence(bytes, i);
            } else {
                ASSERT_GE(b, 0x20) << "a control byte " << int(b);
                i = character(bytes, i);
            }
        }
    }
    const ShownCell& at(int row, int col) const { return cells_[static_cast<std::size_t>(row * ScreenCols + col)]; }
    int row() const { return row_; }
    int col() const { return col_; }

private:
    // Reads one escape sequence starting at i: digits, ';' and '?' are gathered as parameters, and
    // the first other byte is its final letter.
    std::size_t sequence(std::string_view bytes, std::size_t i)
    {
        EXPECT_EQ(bytes.at(i + 1), '[');
        std::size_t j = i + 2;
        std::string parameters;
        while (j < bytes.size() && (bytes[j] == ';' || bytes[j] == '?' || (bytes[j] >= '0' && bytes[j] <= '9')))
            parameters += bytes[j++];
        const char final = bytes.at(j);
        std::array<int, 8> values{};
        std::size_t count = 0;
        int value = 0;
        // The added ';' closes the last number: "3;6" gives 3 and 6 with count 2, and no
        // parameters at all give a single 0. A '?' spoils the number it stands before, so mouse
        // modes are compared as text below.
        for (char c : parameters + ';') {
            if (c == ';') {
                values.at(count++) = value;
                value = 0;
            } else {
                value = value * 10 + (c - '0');
            }
        }
        if (final == 'H') {
            EXPECT_EQ(count, 2u);
            // The sequence counts from 1 and the model from 0: "11;21" is row 10, column 20.
            row_ = values[0] - 1;
            col_ = values[1] - 1;
            EXPECT_TRUE(row_ >= 0 && row_ < ScreenRows && col_ >= 0 && col_ < ScreenCols);
        } else if (final == 'm') {
            // The pen starts from the defaults at each colour sequence, so no colour carries over
            // from the one before: 0;97;44 leaves foreground 15, background 4 and no blink.
            pen_ = ShownCell{};
            for (std::size_t k = 0; k < count; ++k) {
                const int v = values[k];
                if (v == 0) pen_ = ShownCell{};
                else if (v == 5) pen_.blink = true;
                else if (v >= 30 && v <= 37) pen_.foreground = v - 30;
                else if (v >= 90 && v <= 97) pen_.foreground = v - 90 + 8;
                else if (v >= 40 && v <= 47) pen_.background = v - 40;
                else ADD_FAILURE() << "SGR " << v;
            }
        } else {
            EXPECT_EQ(parameters, "?1000") << "only the mouse modes besides";
        }
        return j + 1;
    }

    // The lead byte gives the length and the top bits, each following byte six more. For e2 95 94
    // the length is 3 and the parts 2, 0x15 and 0x14 make U+2554.
    std::size_t character(std::string_view bytes, std::size_t i)
    {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? b : b & (0x7F >> length);
        for (int k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(bytes.at(i + k)) & 0x3F);
        // A character written where the cursor waits past the last column would wrap.
        EXPECT_LT(col_, ScreenCols) << "a character past the last column";
        // col_ may rest at ScreenCols after the last column is written, until a move follows.
        // EXPECT_LT does not stop the test, so this check keeps a stray character out of the next
        // row, or past the array's end on the last row.
        if (col_ < ScreenCols) {
            ShownCell& cell = cells_[static_cast<std::size_t>(row_ * ScreenCols + col_)];
            // The pen brings its own '?' along, so the character has to be set after it.
            cell = pen_;
            cell.ch = c;
            ++col_;
        }
        return i + static_cast<std::size_t>(length);
    }

    std::array<ShownCell, ScreenRows * ScreenCols> cells_{};
    ShownCell pen_{};
    int row_ = 0;
    int col_ = 0;
};

// An empty cell (0) must show as a space. The cursor check also catches a missing last move: after
// the last column is written col_ is ScreenCols, which is no column of the model.
void expectShown(const ReadBack& terminal, const ScreenModel& model)
{
    for (int row = 0; row < ScreenRows; ++row) {
        for (int col = 0; col < ScreenCols; ++col) {
            const Cell& cell = model.at(row, col);
            const CellStyle style = styleOf(cell.attr, ColourMode::Sixteen);
            const ShownCell& shown = terminal.at(row, col);
            ASSERT_EQ(shown.ch, cell.ch == 0 ? U' ' : unicodeOf(cell.ch)) << row << "," << col;
            ASSERT_EQ(shown.foreground, style.foreground) << row << "," << col;
            ASSERT_EQ(shown.background, style.background) << row << "," << col;
            ASSERT_EQ(shown.blink, style.blink) << row << "," << col;
        }
    }
    EXPECT_EQ(terminal.row(), model.cursorRow);
    EXPECT_EQ(terminal.col(), model.cursorCol);
}

TEST(XtermPainter, EveryPaintLeavesTheModelOnTheTerminal)
{
    // A fixed seed gives the same screens in each run, so a failure can be repeated.
    std::mt19937 random(34);
    XtermPainter painter;
    ReadBack terminal;
    ScreenModel model;
    for (int paint = 0; paint < 60; ++paint) {
        // Some cells changed each time, every character and attribute byte among them, the last
        // cell of the screen often; the cursor anywhere.
        const int changes = paint == 0 ? 0 : static_cast<int>(random() % 300);
        for (int k = 0; k < changes; ++k) {
            // Every seventh change falls on the last three cells of the bottom row: k = 0 takes
            // the last, 7 the one before it, 14 the one before that.
            Cell& cell = k % 7 == 0 ? model.at(ScreenRows - 1, ScreenCols - 1 - k % 3)
                                    : model.cells[random() % model.cells.size()];
            // Braces evaluate from left to right, so the character is drawn before the attribute
            // whatever the compiler.
            cell = Cell{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random())};
        }
        model.cursorRow = static_cast<int>(random() % ScreenRows);
        model.cursorCol = static_cast<int>(random() % ScreenCols);
        std::string bytes;
        painter.paint(model, bytes);
        terminal.take(bytes);
        expectShown(terminal, model);
    }
}

TEST(XtermPainter, AnUnchangedScreenSendsNothingButTheCursor)
{
    XtermPainter painter;
    ScreenModel model;
    model.at(3, 4) = Cell{'A', 0x1E};
    std::string bytes;
    painter.paint(model, bytes);
    bytes.clear();
    painter.paint(model, bytes);
    EXPECT_EQ(bytes, "");
    model.cursorRow = 10;
    model.cursorCol = 20;
    // bytes needs no clearing here, as it was just found empty.
    painter.paint(model, bytes);
    EXPECT_EQ(bytes, "\x1b[11;21H");
}

TEST(XtermPainter, OneChangedCellIsOneMoveOnePenAndItsCharacter)
{
    XtermPainter painter;
    ScreenModel model;
    std::string bytes;
    painter.paint(model, bytes);
    bytes.clear();
    model.at(2, 5) = Cell{0xC9, 0x1F};  // ╔ bright white on blue
    painter.paint(model, bytes);
    // Row 2, column 5 goes out as 3;6. Attribute 0x1F is foreground 15, sent as 97, on blue, which
    // is 1 in the attribute but 4 in ANSI, so 44. The last move takes the cursor back to the
    // model's 0,0.
    EXPECT_EQ(bytes, "\x1b[3;6H\x1b[0;97;44m\xe2\x95\x94\x1b[1;1H");
}

// The second paint goes to a new terminal full of '?', so it passes only if it does not lean on
// the first.
TEST(XtermPainter, AfterForgettingThePaintIsWhole)
{
    XtermPainter painter;
    ScreenModel model;
    std::string bytes;
    painter.paint(model, bytes);
    painter.forget();
    bytes.clear();
    painter.paint(model, bytes);
    ReadBack terminal;
    terminal.take(bytes);
    expectShown(terminal, model);
}

}  // namespace
}  // namespace kestora
