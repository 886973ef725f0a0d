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

std::size_t PrintedSheet::lines() const
{
    std::size_t deepest = 0;
    for (const Strike& s : strikes) deepest = std::max(deepest, s.line + 1);
    return deepest;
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

void PrinterPaper::strike(char ch)
{
    if (sheets_.empty() || sheets_.back().number != sheet_) sheets_.push_back(PrintedSheet{sheet_, {}});
    sheets_.back().strikes.push_back(Strike{line_, column_, ch});
}

void PrinterPaper::nextSheet()
{
    ++sheet_;
    line_ = 0;
}

}  // namespace kestora
