#include "pdf/printer_paper.h"

#include <algorithm>

namespace kestora {

namespace {

constexpr char Backspace = 8;
constexpr char LineFeed = 10;
constexpr char FormFeed = 12;
constexpr char CarriageReturn = 13;

// The printer's character set: what lies between the blank and DEL strikes a type face.
bool printable(char ch) { return ch > ' ' && ch < 127; }

}  // namespace

void PrintedPlace::strike(char ch)
{
    auto end = strikes_.begin() + count_;
    auto found = std::find(strikes_.begin(), end, ch);
    if (found == end && count_ < MostStrikes) {
        *end = ch;
        ++count_;
        return;
    }
    // Already there, or no room: what lies from there (or the oldest) moves down a place and
    // the character goes to the end, as the one struck last.
    if (found == end) found = strikes_.begin();
    std::rotate(found, found + 1, end);
    strikes_[count_ - 1] = ch;
}

void PrinterPaper::feed(std::string_view bytes)
{
    for (char byte : bytes) feed(byte);
}

void PrinterPaper::feed(char byte)
{
    switch (byte) {
    case CarriageReturn: column_ = 0; break;
    // The paper moves up a line; the head stays at its column.
    case LineFeed:
        if (++line_ == sheetLines_) nextSheet();
        break;
    case Backspace:
        if (column_ > 0) --column_;
        break;
    case FormFeed: nextSheet(); break;
    // A blank moves the head without touching the paper.
    case ' ': ++column_; break;
    default:
        if (printable(byte)) {
            strike(byte);
            ++column_;
        } else {
            ++ignored_;
        }
        break;
    }
}

void PrinterPaper::finish() { nextSheet(); }

void PrinterPaper::strike(char ch)
{
    if (columns_ != Unbounded && column_ >= columns_) {
        ++beyondRightEdge_;
        return;
    }
    std::vector<std::vector<PrintedPlace>>& lines = sheet_.lines;
    if (lines.size() <= line_) lines.resize(line_ + 1);
    std::vector<PrintedPlace>& cells = lines[line_];
    if (cells.size() <= column_) cells.resize(column_ + 1);
    cells[column_].strike(ch);
    printedOn_ = true;
}

void PrinterPaper::nextSheet()
{
    if (printedOn_) {
        ++sheetsPrinted_;
        done_(sheet_);
    }
    printedOn_ = false;
    sheet_.lines.clear();
    ++sheet_.number;
    line_ = 0;
}

}  // namespace kestora
