#include "runtime/console.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runtime/codepage.h"
#include "runtime/errors.h"
#include "runtime/printer.h"

namespace kestora {

namespace {

constexpr std::uint8_t Blank = ' ';
constexpr int LastRow = ScreenRows - 1;
constexpr int LastCol = ScreenCols - 1;

// Box characters of code page 437, in the order horizontal, vertical, top left, top right,
// bottom left, bottom right.
struct BoxChars {
    std::uint8_t horizontal, vertical, topLeft, topRight, bottomLeft, bottomRight;
};
constexpr BoxChars DoubleBox{205, 186, 201, 187, 200, 188};
constexpr BoxChars SingleBox{196, 179, 218, 191, 192, 217};

constexpr std::string_view MainModuleName = "KST";
constexpr std::string_view KeyPromptText = "Press any key to continue...";

// What the key prompt echoes of the key that ends it: a printable character as itself, and
// Backspace and the function keys as the codes below (F1 255 down to F10 246).
constexpr std::uint16_t FirstEchoed = 32;
constexpr std::uint16_t LastEchoed = 126;
struct PauseEcho {
    KeyCode key;
    std::uint8_t echo;
};
constexpr PauseEcho PauseEchoes[] = {
    {KeyCode::Backspace, 127}, {KeyCode::F1, 255}, {KeyCode::F2, 254},  {KeyCode::F3, 253},
    {KeyCode::F4, 252},        {KeyCode::F5, 251}, {KeyCode::F6, 250},  {KeyCode::F7, 249},
    {KeyCode::F8, 248},        {KeyCode::F9, 247}, {KeyCode::F10, 246},
};

// Texts and erased rows go to the screen a block of cells at a time: a schedule line shows
// eight numbers and a projection's month erases a whole row, and a cell at a time those cost
// several instructions a cell. The last block of a run longer than a block overlaps the one
// before it, which writes some cells twice with the same contents.
constexpr std::size_t Block = 8;       // characters of a text looked at or copied at once
constexpr std::size_t FillBlock = 16;  // cells of an erased run stored at once
static_assert(sizeof(Cell) == 2, "a cell is its character byte and its attribute byte");

// Whether any of the 8 characters at `text` is below 32, the only ones that can be controls:
// such a character sets its top bit when 32 is taken from each, and one from 128 on is masked
// out by ~w. A borrow can flag a character only above one that is below 32 itself, so the
// answer for the 8 as a whole is exact.
bool anyBelow32(const char* text)
{
    constexpr std::uint64_t Ones = 0x0101010101010101ull;
    std::uint64_t w;
    std::memcpy(&w, text, sizeof w);
    return ((w - Ones * 32) & ~w & (Ones * 0x80)) != 0;
}

// The count of characters before the first control character, at most n.
std::size_t plainRun(const char* text, std::size_t n)
{
    std::size_t i = 0;
    if (n >= Block) {
        while (i + Block <= n && !anyBelow32(text + i)) i += Block;
        if (i + Block > n && !anyBelow32(text + n - Block)) return n;
    }
    while (i < n && !isControlCharacter(static_cast<std::uint8_t>(text[i]))) ++i;
    return i;
}

// N characters of text into as many cells of one colour, laid out as the cells are (the
// character, then the attribute): the compiler interleaves the two in vector registers.
template <std::size_t N>
void putBlock(Cell* cells, const char* text, std::uint8_t attribute)
{
    std::uint8_t bytes[2 * N];
    for (std::size_t j = 0; j < N; ++j) {
        bytes[2 * j] = static_cast<std::uint8_t>(text[j]);
        bytes[2 * j + 1] = attribute;
    }
    std::memcpy(static_cast<void*>(cells), bytes, sizeof bytes);
}

// The n characters of text into n cells of one colour. A text on the screen lies within one
// row, so the blocks are written one after the other without a loop: inside a loop the
// compiler builds each block's cells a byte at a time instead of in vector registers. Only a
// text longer than a row (never the screen's) takes a loop.
void putCells(Cell* cells, const char* text, std::size_t n, std::uint8_t attribute)
{
    constexpr std::size_t Wide = 2 * Block;
    constexpr auto Row = static_cast<std::size_t>(ScreenCols);
    static_assert(Row <= 5 * Wide, "a row is written in at most five blocks");
    if (n > Row) {
        for (std::size_t i = 0; i < n; ++i) cells[i] = Cell{static_cast<std::uint8_t>(text[i]), attribute};
        return;
    }
    if (n >= Wide) {
        if (n > Wide) putBlock<Wide>(cells, text, attribute);
        if (n > 2 * Wide) putBlock<Wide>(cells + Wide, text + Wide, attribute);
        if (n > 3 * Wide) putBlock<Wide>(cells + 2 * Wide, text + 2 * Wide, attribute);
        if (n > 4 * Wide) putBlock<Wide>(cells + 3 * Wide, text + 3 * Wide, attribute);
        putBlock<Wide>(cells + n - Wide, text + n - Wide, attribute);
    } else if (n >= Block) {
        putBlock<Block>(cells, text, attribute);
        putBlock<Block>(cells + n - Block, text + n - Block, attribute);
    } else if (n >= Block / 2) {
        putBlock<Block / 2>(cells, text, attribute);
        putBlock<Block / 2>(cells + n - Block / 2, text + n - Block / 2, attribute);
    } else {
        for (std::size_t i = 0; i < n; ++i) cells[i] = Cell{static_cast<std::uint8_t>(text[i]), attribute};
    }
}

// n cells set to one cell, FillBlock at a time, the last block overlapping the one before it:
// the whole screen.
void fillCells(Cell* cells, std::size_t n, Cell value)
{
    if (n < FillBlock) {
        std::fill_n(cells, n, value);
        return;
    }
    std::uint8_t bytes[2 * FillBlock];
    for (std::size_t j = 0; j < FillBlock; ++j) {
        bytes[2 * j] = value.ch;
        bytes[2 * j + 1] = value.attr;
    }
    auto store = [&](std::size_t at) { std::memcpy(static_cast<void*>(cells + at), bytes, sizeof bytes); };
    for (std::size_t i = 0; i + FillBlock < n; i += FillBlock) store(i);
    store(n - FillBlock);
}

// N cells set to one cell.
template <std::size_t N>
void fillBlock(Cell* cells, Cell value)
{
    std::uint8_t bytes[2 * N];
    for (std::size_t j = 0; j < N; ++j) {
        bytes[2 * j] = value.ch;
        bytes[2 * j + 1] = value.attr;
    }
    std::memcpy(static_cast<void*>(cells), bytes, sizeof bytes);
}

// n cells of one row (at most a row's) set to one cell: in straight blocks, as putCells writes
// a row's text.
void fillRowCells(Cell* cells, std::size_t n, Cell value)
{
    constexpr auto Row = static_cast<std::size_t>(ScreenCols);
    static_assert(Row <= 5 * FillBlock, "a row is filled in at most five blocks");
    if (n > Row) {
        fillCells(cells, n, value);
    } else if (n >= FillBlock) {
        if (n > FillBlock) fillBlock<FillBlock>(cells, value);
        if (n > 2 * FillBlock) fillBlock<FillBlock>(cells + FillBlock, value);
        if (n > 3 * FillBlock) fillBlock<FillBlock>(cells + 2 * FillBlock, value);
        if (n > 4 * FillBlock) fillBlock<FillBlock>(cells + 3 * FillBlock, value);
        fillBlock<FillBlock>(cells + n - FillBlock, value);
    } else if (n >= FillBlock / 2) {
        fillBlock<FillBlock / 2>(cells, value);
        fillBlock<FillBlock / 2>(cells + n - FillBlock / 2, value);
    } else {
        std::fill_n(cells, n, value);
    }
}

}  // namespace

std::uint8_t parseColorSpec(std::string_view colorSpec)
{
    int colour[2] = {0, 0};  // foreground, background
    int part = 0;
    bool bright = false;
    bool blink = false;
    for (std::size_t i = 0; i < colorSpec.size(); ++i) {
        char c = asciiUpper(colorSpec[i]);
        if (c >= '0' && c <= '9') {
            int n = 0;
            while (i < colorSpec.size() && colorSpec[i] >= '0' && colorSpec[i] <= '9')
                n = n * 10 + (colorSpec[i++] - '0');
            --i;
            colour[part] |= n;
            continue;
        }
        if (c == '/') {
            if (part == 1) break;  // a second "/" ends the text
            part = 1;
            continue;
        }
        switch (c) {
        case 'B':
        case 'U': colour[part] |= 1; break;
        case 'G': colour[part] |= 2; break;
        case 'R': colour[part] |= 4; break;
        case 'W': colour[part] |= 7; break;
        case '+': bright = true; break;
        case '*': blink = true; break;
        default: break;  // any other letter means black
        }
    }
    return static_cast<std::uint8_t>(((bright ? 8 : 0) + colour[0] + (blink ? 128 : 0) + 16 * (colour[1] % 8)) & 0xFF);
}

Console::Console(Terminal& terminal, Printer& printer) : terminal_(terminal), printer_(printer)
{
    for (Cell& cell : screen_.cells) cell = Cell{Blank, StandardStartAttr};
}

void Console::setColor(std::string_view colorSpec)
{
    standard_ = parseColorSpec(colorSpec);
    current_ = standard_;
    // The enhanced colour swaps foreground and background and keeps bright and blink.
    enhanced_ = static_cast<std::uint8_t>((standard_ & 136) + 16 * (standard_ & 7) + ((standard_ / 16) & 7));
    screen_.border = 0;
}

void Console::setColor() { setColor("W"); }

void Console::placeCursor(int row, int col)
{
    row_ = std::clamp(row, 0, LastRow);
    col_ = std::clamp(col, 0, LastCol);
    screen_.cursorRow = row_;
    screen_.cursorCol = col_;
}

void Console::scrollUp()
{
    std::copy(screen_.cells.begin() + ScreenCols, screen_.cells.end(), screen_.cells.begin());
    fillRow(LastRow, 0, LastCol);
}

void Console::lineFeed()
{
    if (row_ < LastRow) ++row_;
    else scrollUp();
}

void Console::writeChar(std::uint8_t c)
{
    switch (c) {
    case '\r': col_ = 0; return;
    case '\n': lineFeed(); return;
    case Bell: terminal_.beep(); return;
    default: break;
    }
    screen_.at(row_, col_) = Cell{c, current_};
    if (col_ < LastCol) {
        ++col_;
        return;
    }
    col_ = 0;
    if (!(scrollSuppressed_ && row_ == LastRow)) lineFeed();
}

void Console::writeText(std::string_view text)
{
    // A text is mostly a label or a number within one row: its plain characters up to the
    // row's last column go straight into their cells, and only a control character (a
    // carriage return, a line feed, the bell) or the last column, which wraps, takes
    // writeChar's way.
    auto room = static_cast<std::size_t>(std::max(LastCol - col_, 0));
    if (text.size() <= room && plainRun(text.data(), text.size()) == text.size()) {
        putCells(&screen_.at(row_, col_), text.data(), text.size(), current_);
        col_ += static_cast<int>(text.size());
        return;
    }
    writeTextInRuns(text);
}

void Console::writePlainText(std::string_view text)
{
    auto room = static_cast<std::size_t>(std::max(LastCol - col_, 0));
    if (text.size() <= room) {
        putCells(&screen_.at(row_, col_), text.data(), text.size(), current_);
        col_ += static_cast<int>(text.size());
        return;
    }
    writeTextInRuns(text);
}

void Console::writeTextInRuns(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        auto room = static_cast<std::size_t>(std::max(LastCol - col_, 0));
        std::size_t run = plainRun(text.data() + i, std::min(text.size() - i, room));
        putCells(&screen_.at(row_, col_), text.data() + i, run, current_);
        col_ += static_cast<int>(run);
        i += run;
        if (i < text.size()) writeChar(static_cast<std::uint8_t>(text[i++]));
    }
}

void Console::fillRow(int row, int fromCol, int toCol)
{
    fillRowCells(&screen_.at(row, fromCol), static_cast<std::size_t>(toCol - fromCol + 1), Cell{Blank, current_});
}

void Console::eraseToEndOfLine(bool below)
{
    // From the cursor's column to the end of its row, and with `below` the same columns of
    // every row under it.
    int last = below ? LastRow : row_;
    for (int r = row_; r <= last; ++r) fillRow(r, col_, LastCol);
}

void Console::clearScreen()
{
    fillCells(screen_.cells.data(), screen_.cells.size(), Cell{Blank, current_});
    placeCursor(0, 0);
}

void Console::drawBox(int top, int left, int bottom, int right, BoxStyle style)
{
    if (top < 0 || left < 0 || bottom < 0 || right < 0 || top > bottom || left > right) {
        char detail[48];
        std::snprintf(detail, sizeof detail, "@ %d,%d to %d,%d", top, left, bottom, right);
        throw RuntimeError(error::BadBox, detail);
    }
    // Frames wider or taller than the screen are cut to it.
    bottom = std::min(bottom, LastRow);
    right = std::min(right, LastCol);
    top = std::min(top, bottom);
    left = std::min(left, right);
    if (style == BoxStyle::Erase) {
        for (int r = top; r <= bottom; ++r) fillRow(r, left, right);
        placeCursor(bottom, right);
        return;
    }
    const BoxChars& box = style == BoxStyle::Double ? DoubleBox : SingleBox;
    placeCursor(top, left);
    if (top == bottom) {
        for (int c = left; c <= right; ++c) writeChar(box.horizontal);
        return;
    }
    if (left == right) {
        writeChar(box.vertical);
    } else {
        writeChar(box.topLeft);
        for (int c = left + 1; c < right; ++c) writeChar(box.horizontal);
        writeChar(box.topRight);
    }
    for (int r = top + 1; r < bottom; ++r) {
        placeCursor(r, left);
        writeChar(box.vertical);
        placeCursor(r, right);
        writeChar(box.vertical);
    }
    placeCursor(bottom, left);
    if (left == right) {
        writeChar(box.vertical);
        return;
    }
    // The bottom line is assembled in a buffer of the screen's width before it is written.
    std::array<std::uint8_t, ScreenCols> line{};
    int n = 0;
    line[static_cast<std::size_t>(n++)] = box.bottomLeft;
    for (int c = left + 1; c < right; ++c) line[static_cast<std::size_t>(n++)] = box.horizontal;
    line[static_cast<std::size_t>(n++)] = box.bottomRight;
    for (int i = 0; i < n; ++i) writeChar(line[static_cast<std::size_t>(i)]);
}

void Console::streamChar(std::uint8_t c)
{
    std::uint8_t mask = settings_.destinations();
    if (mask & ToScreen) writeChar(c);
    if (mask & ToPrinter) printer_.countedOutput(c);
}

void Console::streamText(std::string_view text)
{
    for (char c : text) streamChar(static_cast<std::uint8_t>(c));
    pollKeyboard();
}

void Console::streamNewLine()
{
    streamChar('\r');
    streamChar('\n');
}

void Console::enqueue(KeyCode key)
{
    int capacity = settings_.test(ESC_BREAK) ? TypeAheadSetting : TypeAheadCapacityNoBreak;
    if (typeAheadCount_ >= capacity) {
        beep();
        return;
    }
    typeAhead_[static_cast<std::size_t>((typeAheadHead_ + typeAheadCount_) % TypeAheadSetting)] = key;
    ++typeAheadCount_;
}

void Console::pollKeyboard()
{
    KeyCode key = terminal_.showAndPoll(screen_);
    // A click is aimed at what the screen shows when it is made; the program is busy and will
    // have moved on, so it is not typed ahead.
    if (key == KeyCode::None || isClick(key)) return;
    bool escBreak = settings_.test(ESC_BREAK);
    if (key == KeyCode::CtrlP) {
        settings_.set(STREAM_TO_PRINTER, !settings_.test(STREAM_TO_PRINTER));
    } else if (key == KeyCode::CtrlS && escBreak) {
        for (;;) {
            KeyCode k = waitKeyboard();
            if (k != KeyCode::CtrlP) break;
            settings_.set(STREAM_TO_PRINTER, !settings_.test(STREAM_TO_PRINTER));
        }
    } else if (key == KeyCode::Esc && escBreak) {
        discardTypeAhead();
        terminatePrompt();
    } else {
        enqueue(key);
    }
}

KeyCode Console::waitKeyOrClick()
{
    screen_.cursorRow = row_;
    screen_.cursorCol = col_;
    return terminal_.showAndWait(screen_);
}

KeyCode Console::waitKeyboard()
{
    for (;;) {
        KeyCode key = waitKeyOrClick();
        if (!isClick(key)) return key;
    }
}

KeyCode Console::readKeyOrClick()
{
    if (typeAheadCount_ > 0) {
        KeyCode key = typeAhead_[static_cast<std::size_t>(typeAheadHead_)];
        typeAheadHead_ = (typeAheadHead_ + 1) % TypeAheadSetting;
        --typeAheadCount_;
        return key;
    }
    return waitKeyOrClick();
}

KeyCode Console::readKey()
{
    for (;;) {
        KeyCode key = readKeyOrClick();
        if (!isClick(key)) return key;
    }
}

void Console::setFunctionKeyMacro(int n, std::string_view text)
{
    if (n < 1 || n > FunctionKeys) return;
    Macro& macro = macros_[static_cast<std::size_t>(n - 1)];
    macro.length = static_cast<std::uint8_t>(std::min<std::size_t>(text.size(), MacroLength));
    std::copy_n(text.begin(), macro.length, macro.text.begin());
}

std::string_view Console::functionKeyMacro(KeyCode key) const
{
    int n = (codeOf(key) >> 8) - (codeOf(KeyCode::F1) >> 8) + 1;
    if ((codeOf(key) & 0xFF) != 0 || n < 1 || n > FunctionKeys) return {};
    const Macro& macro = macros_[static_cast<std::size_t>(n - 1)];
    return {macro.text.data(), macro.length};
}

KeyCode Console::readEditorKey()
{
    // A macro's characters follow one by one before the keyboard is looked at again; ";"
    // stands for Enter.
    auto deliver = [this]() {
        char c = pendingMacro_.front();
        pendingMacro_.remove_prefix(1);
        return c == ';' ? KeyCode::Enter : charKey(static_cast<unsigned char>(c));
    };
    if (!pendingMacro_.empty()) return deliver();
    KeyCode key = readKeyOrClick();
    if (codeOf(key) < codeOf(KeyCode::F1) || codeOf(key) > codeOf(KeyCode::F10)) return key;
    pendingMacro_ = functionKeyMacro(key);
    if (pendingMacro_.empty()) return KeyCode::None;
    return deliver();
}

void Console::terminatePrompt()
{
    beep();
    SettingFlags saved = settings_;
    settings_.set(STREAM_TO_SCREEN, true);
    settings_.set(ESC_BREAK, false);
    streamNewLine();
    streamText("Terminate ");
    streamText(MainModuleName);
    streamText(" (Y/N) ");
    for (;;) {
        KeyCode key = readKey();
        if (key == KeyCode{'Y'} || key == KeyCode{'y'}) {
            streamText("Yes");
            throw NormalEnd();
        }
        if (key == KeyCode{'N'} || key == KeyCode{'n'}) {
            streamText("No");
            streamNewLine();
            settings_ = saved;
            return;
        }
        beep();
    }
}

void Console::waitForKey()
{
    streamNewLine();
    streamText(KeyPromptText);
    KeyCode key = readKey();
    if (key == KeyCode::Esc && settings_.test(ESC_BREAK)) terminatePrompt();
    std::uint16_t code = codeOf(key);
    if (code >= FirstEchoed && code <= LastEchoed) {
        streamChar(static_cast<std::uint8_t>(code));
        return;
    }
    for (const PauseEcho& entry : PauseEchoes) {
        if (entry.key == key) {
            streamChar(entry.echo);
            return;
        }
    }
}

}  // namespace kestora
