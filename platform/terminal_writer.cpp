#include "platform/terminal_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

// terminfo defines macros (lines, columns, ...) that clash with ordinary names, so it is
// included last and used only here and in the backend.
#include <ncursesw/curses.h>
#include <term.h>

#include "platform/terminfo_capability.h"
#include "runtime/codepage.h"

namespace kestora {

namespace {

std::size_t lengthOf(const char* value) { return value == nullptr ? 0 : std::strlen(value); }

// A move costs at most this much; a string longer than this is never the cheapest.
constexpr std::size_t Unaffordable = 1000;

// The VT100 line-drawing characters that the terminal's acsc string maps to its own, in the
// order of LineGlyph.
constexpr std::array<char, 14> Vt100Lines = {0, 'q', 'x', 'l', 'k', 'm', 'j', 't', 'u', 'w', 'v', 'n', 'a', '0'};

// The older setf/setb strings number the colours in the PC's order, not the ANSI one.
constexpr std::array<int, 8> PcOfAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

// The bytes tputs gives are appended here; tputs takes a plain function, so the target is a
// variable of the file. Only one writer paints at a time.
char* tputsBuffer = nullptr;
std::size_t* tputsUsed = nullptr;
std::size_t tputsLimit = 0;
int appendByte(int c)
{
    if (*tputsUsed < tputsLimit) tputsBuffer[(*tputsUsed)++] = static_cast<char>(c);
    return c;
}

std::string capabilityBytes(const char* value)
{
    std::string bytes;
    if (value == nullptr) return bytes;
    char room[512];
    std::size_t used = 0;
    tputsBuffer = room;
    tputsUsed = &used;
    tputsLimit = sizeof room;
    tputs(value, 1, appendByte);
    bytes.assign(room, used);
    return bytes;
}

bool isBlank(Cell cell) { return cell.ch == ' ' || cell.ch == 0; }

}  // namespace

bool TerminalWriter::terminalHasColours()
{
    const bool ansi = capability(set_a_foreground) != nullptr && capability(set_a_background) != nullptr;
    const bool older = capability(set_foreground) != nullptr && capability(set_background) != nullptr;
    return (ansi || older) && max_colors >= 8 && max_pairs > 1;
}

int TerminalWriter::terminalColours() { return max_colors; }

void TerminalWriter::load(int fd, ColourMode mode, bool utf8, bool bright)
{
    fd_ = fd;
    mode_ = mode;
    bright_ = bright;
    utf8_ = utf8;
    eraseKeepsColour_ = back_color_erase || mode == ColourMode::Monochrome;
    const char* reset = capability(exit_attribute_mode);
    const char* leaveLines = capability(exit_alt_charset_mode);
    resetLeavesLineSet_ = !(reset != nullptr && leaveLines != nullptr && std::strstr(reset, leaveLines) != nullptr);

    lineChars_.fill(0);
    if (const char* map = capability(acs_chars); map != nullptr && capability(enter_alt_charset_mode) != nullptr) {
        for (std::size_t i = 0; map[i] != '\0' && map[i + 1] != '\0'; i += 2) {
            for (std::size_t g = 1; g < Vt100Lines.size(); ++g)
                if (Vt100Lines[g] == map[i]) lineChars_[g] = map[i + 1];
        }
    }

    // Each parameterised string once, with the largest arguments, so that the expansion's own
    // buffers are as large as they will get before the first paint.
    const char* moves[] = {capability(column_address), capability(row_address), capability(parm_right_cursor),
                           capability(parm_left_cursor)};
    for (const char* move : moves)
        if (move != nullptr) tiparm(move, ScreenCols - 1);
    if (const char* address = capability(cursor_address)) tiparm(address, ScreenRows - 1, ScreenCols - 1);
    if (const char* repeat = capability(repeat_char)) tiparm(repeat, 'x', ScreenCols);
    if (const char* down = capability(parm_down_cursor)) tiparm(down, ScreenRows - 1);
    if (const char* up = capability(parm_up_cursor)) tiparm(up, ScreenRows - 1);
    for (int c = 0; c < 16; ++c) {
        if (const char* f = capability(set_a_foreground)) tiparm(f, c);
        else if (const char* g = capability(set_foreground)) tiparm(g, PcOfAnsi[c & 7]);
        if (const char* b = capability(set_a_background)) tiparm(b, c);
        else if (const char* g = capability(set_background)) tiparm(g, PcOfAnsi[c & 7]);
    }
    penKnown_ = false;
    cursorKnown_ = false;
}

void TerminalWriter::setSize(int rows, int cols, ScreenPlacement placement)
{
    rows_ = rows;
    cols_ = cols;
    top_ = placement.top(rows);
    left_ = placement.left(cols);
    // Without the glitch that holds the cursor in the last column, a character written in the
    // bottom-right corner of a screen with automatic margins scrolls the whole screen up.
    lastCellScrolls_ = auto_right_margin && !eat_newline_glitch && rows == ScreenRows && cols == ScreenCols;
}

void TerminalWriter::put(std::string_view bytes)
{
    if (used_ + bytes.size() > buffer_.size()) flush();
    const std::size_t n = std::min(bytes.size(), buffer_.size() - used_);
    std::memcpy(buffer_.data() + used_, bytes.data(), n);
    used_ += n;
}

void TerminalWriter::putCapability(const char* value)
{
    if (value == nullptr) return;
    if (used_ + CellRoom > buffer_.size()) flush();
    tputsBuffer = buffer_.data();
    tputsUsed = &used_;
    tputsLimit = buffer_.size();
    tputs(value, 1, appendByte);
}

bool TerminalWriter::flush()
{
    const char* data = buffer_.data();
    std::size_t left = used_;
    used_ = 0;
    // A terminal that does not read holds this write; a signal that ends the program is not
    // held meanwhile, and its handler gives the terminal back without waiting for it.
    while (left > 0) {
        const ssize_t n = ::write(fd_, data, left);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

void TerminalWriter::enter(bool keypadTransmit)
{
    putCapability(capability(enter_ca_mode));
    putCapability(capability(ena_acs));
    if (keypadTransmit) putCapability(capability(keypad_xmit));
    putCapability(capability(cursor_normal));
    penKnown_ = false;
    cursorKnown_ = false;
}

std::string TerminalWriter::leaveBytes(bool keypadTransmit) const
{
    std::string bytes = capabilityBytes(capability(exit_attribute_mode));
    bytes += capabilityBytes(capability(exit_alt_charset_mode));
    if (keypadTransmit) bytes += capabilityBytes(capability(keypad_local));
    bytes += capabilityBytes(capability(cursor_normal));
    if (const char* leave = capability(exit_ca_mode)) {
        bytes += capabilityBytes(leave);
    } else if (const char* move = capability(cursor_address)) {
        bytes += capabilityBytes(tiparm(move, std::max(rows_, 1) - 1, 0));
    }
    return bytes;
}

TerminalWriter::Glyph TerminalWriter::glyphOf(Cell cell) const
{
    Glyph glyph;
    if (utf8_) {
        const Utf8Bytes utf8 = utf8Of(cell.ch == 0 ? U' ' : unicodeOf(cell.ch));
        std::memcpy(glyph.bytes, utf8.bytes, utf8.length);
        glyph.length = utf8.length;
        return glyph;
    }
    const FallbackGlyph fallback = fallbackGlyph(cell.ch);
    const char line = lineChars_[static_cast<std::size_t>(fallback.line)];
    glyph.length = 1;
    if (fallback.line != LineGlyph::None && line != 0) {
        glyph.bytes[0] = line;
        glyph.lineSet = true;
    } else {
        glyph.bytes[0] = fallback.ascii;
    }
    return glyph;
}

void TerminalWriter::resetPen()
{
    // The reset may leave the line-drawing set selected; then it is left first.
    if ((!penKnown_ || pen_.lineSet) && resetLeavesLineSet_) putCapability(capability(exit_alt_charset_mode));
    putCapability(capability(exit_attribute_mode));
    pen_ = Pen{};
    penKnown_ = true;
}

void TerminalWriter::setPen(const CellStyle& style, bool lineSet)
{
    const CellStyle& now = pen_.style;
    if (!penKnown_ || (now.bold && !style.bold) || (now.blink && !style.blink) || (now.reverse && !style.reverse))
        resetPen();
    if (style.bold && !pen_.style.bold) putCapability(capability(enter_bold_mode));
    if (style.blink && !pen_.style.blink) putCapability(capability(enter_blink_mode));
    if (style.reverse && !pen_.style.reverse) putCapability(capability(enter_reverse_mode));
    if (style.foreground >= 0 && style.foreground != pen_.style.foreground) {
        if (const char* f = capability(set_a_foreground)) putCapability(tiparm(f, style.foreground));
        else putCapability(tiparm(capability(set_foreground), PcOfAnsi[style.foreground & 7]));
    }
    if (style.background >= 0 && style.background != pen_.style.background) {
        if (const char* b = capability(set_a_background)) putCapability(tiparm(b, style.background));
        else putCapability(tiparm(capability(set_background), PcOfAnsi[style.background & 7]));
    }
    if (lineSet != pen_.lineSet) putCapability(capability(lineSet ? enter_alt_charset_mode : exit_alt_charset_mode));
    pen_.style = style;
    pen_.lineSet = lineSet;
}

// Whether the cells from `from` up to `to` of `row` can simply be written again to move the
// cursor over them: they already show what the screen has, in the pen's colours.
bool TerminalWriter::canOverwrite(int row, int from, int to, const ScreenModel& screen) const
{
    for (int col = from; col < to; ++col) {
        const std::size_t i = static_cast<std::size_t>(row * ScreenCols + col);
        const Cell cell = screen.cells[i];
        if (!(shown_[i] == cell)) return false;
        if (!(styleOfCell(cell) == pen_.style)) return false;
        const Glyph glyph = glyphOf(cell);
        if (glyph.lineSet != pen_.lineSet) return false;
    }
    return true;
}

namespace {

// One step of a move, copied out of terminfo's expansion buffer (which the next expansion
// reuses): nothing, one string, or two sent one after the other. It is not usable where the
// terminal lacks a string or the move does not apply (a null string).
class MoveStep {
public:
    static constexpr std::size_t Room = 48;

    static MoveStep none() { return MoveStep("", ""); }
    MoveStep() = default;
    explicit MoveStep(const char* first, const char* second = "")
    {
        if (first == nullptr || second == nullptr) return;
        const std::size_t a = std::strlen(first);
        const std::size_t b = std::strlen(second);
        if (a + b >= Room) return;
        std::memcpy(bytes_, first, a);
        std::memcpy(bytes_ + a, second, b);
        bytes_[a + b] = '\0';
        length_ = a + b;
    }

    bool usable() const { return length_ != Unusable; }
    std::size_t length() const { return length_; }
    const char* bytes() const { return bytes_; }

private:
    static constexpr std::size_t Unusable = static_cast<std::size_t>(-1);
    char bytes_[Room];
    std::size_t length_ = Unusable;
};

// A string where the move applies, null otherwise; expanded with its argument first.
const char* when(bool applies, const char* value) { return applies ? value : nullptr; }
const char* expanded(bool applies, const char* value, int a)
{
    return applies && value != nullptr ? tiparm(value, a) : nullptr;
}

}  // namespace

void TerminalWriter::moveTo(int row, int col, const ScreenModel& screen)
{
    if (cursorKnown_ && row == row_ && col == col_) return;
    const int down = row - row_;
    const int right = col - col_;
    const int line = top_ + row;
    const int column = left_ + col;
    const char* address = capability(cursor_address);
    const MoveStep absolute(address == nullptr ? nullptr : tiparm(address, line, column));
    // The ways to the row from the cursor's row, and to the column from its column, each
    // costed by its length; the absolute address works from anywhere. Earlier entries win ties.
    // A line feed is not a way down: the output modes may turn it into a carriage return too.
    const char* lineDown = capability(cursor_down);
    const bool byLineDown = lineDown != nullptr && lineDown[0] != '\n';
    const char* ret = capability(carriage_return);
    const bool known = cursorKnown_;
    const bool vertical = known && down != 0;
    const bool horizontal = known && right != 0;
    // clang-format off
    const MoveStep verticals[] = {
        known && down == 0 ? MoveStep::none() : MoveStep(),
        MoveStep(expanded(vertical,                 capability(row_address), line)),
        MoveStep(expanded(vertical && down > 0,     capability(parm_down_cursor), down)),
        MoveStep(when(known && down == 1 && byLineDown, lineDown)),
        MoveStep(expanded(vertical && down < 0,     capability(parm_up_cursor), -down)),
        MoveStep(when(known && down == -1,          capability(cursor_up))),
    };
    const MoveStep horizontals[] = {
        known && right == 0 ? MoveStep::none() : MoveStep(),
        MoveStep(expanded(horizontal,                capability(column_address), column)),
        MoveStep(when(horizontal && column == 0,     ret)),
        MoveStep(when(horizontal && column != 0,     ret), expanded(horizontal && column != 0,
                                                                    capability(parm_right_cursor), column)),
        MoveStep(when(known && right == 1,           capability(cursor_right))),
        MoveStep(expanded(horizontal && right > 0,   capability(parm_right_cursor), right)),
        MoveStep(when(known && right == -1,          capability(cursor_left))),
        MoveStep(expanded(horizontal && right < 0,   capability(parm_left_cursor), -right)),
    };
    // clang-format on
    const MoveStep* bestVertical = &absolute;
    const MoveStep* bestHorizontal = nullptr;
    std::size_t bestCost = absolute.usable() ? absolute.length() : Unaffordable;
    for (const MoveStep& v : verticals) {
        if (!v.usable()) continue;
        for (const MoveStep& h : horizontals) {
            if (!h.usable() || v.length() + h.length() >= bestCost) continue;
            bestCost = v.length() + h.length();
            bestVertical = &v;
            bestHorizontal = &h;
        }
    }
    // On the same line, writing the cells in between again costs their characters' bytes.
    bool overwrite = false;
    if (known && down == 0 && right > 0 && static_cast<std::size_t>(right) < bestCost &&
        canOverwrite(row, col_, col, screen)) {
        std::size_t cost = 0;
        for (int c = col_; c < col; ++c)
            cost += glyphOf(screen.cells[static_cast<std::size_t>(row * ScreenCols + c)]).length;
        overwrite = cost < bestCost;
    }
    if (overwrite) {
        for (int c = col_; c < col; ++c) {
            const Glyph glyph = glyphOf(screen.cells[static_cast<std::size_t>(row * ScreenCols + c)]);
            put(std::string_view(glyph.bytes, glyph.length));
        }
    } else if (bestCost < Unaffordable) {
        putCapability(bestVertical->bytes());
        if (bestHorizontal != nullptr) putCapability(bestHorizontal->bytes());
    }
    row_ = row;
    col_ = col;
    cursorKnown_ = true;
}

void TerminalWriter::putGlyph(const Glyph& glyph, int row, int col)
{
    put(std::string_view(glyph.bytes, glyph.length));
    col_ = col + 1;
    row_ = row;
    // In the last column the cursor waits there or wraps, as the terminal does it: from here
    // the next move is an absolute one.
    if (left_ + col_ >= cols_) cursorKnown_ = false;
}

void TerminalWriter::clearAll()
{
    putCapability(capability(clear_screen));
    // The clear leaves the cursor in the terminal's corner, above and left of a centred screen.
    row_ = -top_;
    col_ = -left_;
    cursorKnown_ = capability(clear_screen) != nullptr;
    shown_.fill(Cell{' ', 7});
}

void TerminalWriter::paintRow(const ScreenModel& screen, int row, bool whole)
{
    const std::size_t base = static_cast<std::size_t>(row * ScreenCols);
    auto at = [&](int col) { return screen.cells[base + static_cast<std::size_t>(col)]; };
    auto changed = [&](int col) { return whole || !(shown_[base + static_cast<std::size_t>(col)] == at(col)); };
    const char* erase = capability(clr_eol);
    const std::size_t eraseCost = lengthOf(erase);
    int col = 0;
    while (col < ScreenCols) {
        if (!changed(col)) {
            ++col;
            continue;
        }
        const Cell cell = at(col);
        const Glyph glyph = glyphOf(cell);
        const CellStyle style = styleOfCell(cell);
        // The run of this same cell, and the part of it that needs painting.
        int full = col + 1;
        while (full < ScreenCols && at(full) == cell) ++full;
        int end = col + 1;
        int changedCount = 0;
        for (int c = col; c < full; ++c)
            if (changed(c)) {
                end = c + 1;
                ++changedCount;
            }
        // A blank run to the end of the line is an erase, when the erase keeps the colours
        // and reaches only black cells beyond the program's screen.
        if (full == ScreenCols && isBlank(cell) && !style.reverse && eraseKeepsColour_ && erase != nullptr &&
            (left_ + ScreenCols == cols_ || styleOfCell(Cell{' ', 7}) == style) &&
            (eraseCost < static_cast<std::size_t>(end - col) || changedCount < end - col)) {
            moveTo(row, col, screen);
            setPen(style, pen_.lineSet);
            putCapability(erase);
            for (int c = col; c < full; ++c) shown_[base + static_cast<std::size_t>(c)] = cell;
            col = full;
            continue;
        }
        if (lastCellScrolls_ && row == ScreenRows - 1 && full == ScreenCols) {
            // The corner cell is left unpainted where painting it would scroll the screen.
            shown_[base + ScreenCols - 1] = cell;
            full = ScreenCols - 1;
            end = std::min(end, full);
            if (end <= col) break;
        }
        moveTo(row, col, screen);
        setPen(style, glyph.lineSet);
        // The terminal's repeat, costed for the whole run, for a printable ASCII byte only (in
        // the line-drawing set too, where that byte stands for a line): what a terminal repeats
        // after a character of several bytes differs from one that claims to be xterm to the
        // next (tmux repeats nothing, or an earlier character).
        const char* repeat = capability(repeat_char);
        const bool repeatable = glyph.length == 1 && glyph.bytes[0] >= ' ' && glyph.bytes[0] <= '~';
        const char* repeated =
            repeat != nullptr && repeatable && full - col > 2 ? tiparm(repeat, 'x', full - col) : nullptr;
        const bool useRepeat =
            repeated != nullptr && repeated[0] == 'x' && std::strlen(repeated) < static_cast<std::size_t>(end - col);
        if (useRepeat) {
            put(std::string_view(glyph.bytes, glyph.length));
            putCapability(repeated + 1);
            end = full;
            col_ = end;
            if (left_ + col_ >= cols_) cursorKnown_ = false;
        } else {
            for (int c = col; c < end; ++c) putGlyph(glyph, row, c);
        }
        for (int c = col; c < end; ++c) shown_[base + static_cast<std::size_t>(c)] = cell;
        col = end;
        if (used_ + CellRoom > buffer_.size()) flush();
    }
}

void TerminalWriter::fillOutside(int top, int left)
{
    // Everything around the program's screen is black; a terminal whose erase does not keep
    // the colours gets it as written blanks.
    const Glyph blank = glyphOf(Cell{' ', 7});
    const char* address = capability(cursor_address);
    auto fill = [&](int row, int from, int to) {
        if (from >= to) return;
        putCapability(tiparm(address, row, from));
        for (int col = from; col < to; ++col) {
            put(std::string_view(blank.bytes, blank.length));
            if (used_ + CellRoom > buffer_.size()) flush();
        }
        cursorKnown_ = false;
    };
    for (int row = 0; row < rows_; ++row) {
        if (row < top || row >= top + ScreenRows) {
            fill(row, 0, cols_);
            continue;
        }
        fill(row, 0, std::min(left, cols_));
        fill(row, left + ScreenCols, cols_);
    }
}

void TerminalWriter::paint(const ScreenModel& screen, bool whole)
{
    if (whole) {
        setPen(styleOfCell(Cell{' ', 7}), false);
        clearAll();
        if (!eraseKeepsColour_) {
            fillOutside(top_, left_);
        } else {
            whole = false;  // the erase left every cell blank in the pen's colours
        }
    }
    for (int row = 0; row < ScreenRows; ++row) paintRow(screen, row, whole);
    moveTo(std::clamp(screen.cursorRow, 0, ScreenRows - 1), std::clamp(screen.cursorCol, 0, ScreenCols - 1), screen);
}

void TerminalWriter::message(const std::string* text, std::size_t count)
{
    setPen(styleOfCell(Cell{' ', 7}), false);
    clearAll();
    if (!eraseKeepsColour_) fillOutside(0, 0);
    int row = 0;
    const char* address = capability(cursor_address);
    for (std::size_t i = 0; i < count && row < rows_; ++i, ++row) {
        putCapability(tiparm(address, row, 0));
        put(std::string_view(text[i]).substr(0, static_cast<std::size_t>(std::max(cols_, 0))));
    }
    putCapability(tiparm(address, std::min(row, rows_ - 1), 0));
    cursorKnown_ = false;
}

void TerminalWriter::ring()
{
    putCapability(capability(bell) ? capability(bell) : capability(flash_screen));
    flush();
}

}  // namespace kestora
