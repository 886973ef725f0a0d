/*
 * Sends bytes to the printer device while tracking the print head's row and column, so that moveTo
 * can turn a target position into line feeds, blanks and backspaces.
 */
#include "runtime/printer.h"

namespace kestora {

namespace {

constexpr std::uint8_t Backspace = 8;
constexpr std::uint8_t LineFeed = 10;
constexpr std::uint8_t FormFeed = 12;
constexpr std::uint8_t CarriageReturn = 13;
constexpr std::uint8_t Blank = ' ';

std::int16_t wrap16(int value) { return static_cast<std::int16_t>(value); }

}  // namespace

Printer::Printer(PrinterDevice& device) : out_(device) {}

void Printer::rawOutput(std::uint8_t c) { out_.writeByte(c); }

void Printer::countedOutput(std::uint8_t c)
{
    rawOutput(c);
    switch (c) {
    case CarriageReturn: column_ = 0; break;
    case LineFeed:
        for (int i = 0; i < margin_; ++i) rawOutput(Blank);
        // The head keeps its column on a line feed, so the margin's blanks add to it; after a
        // carriage return it stands at margin_.
        column_ = wrap16(column_ + margin_);
        row_ = wrap16(row_ + 1);
        break;
    case FormFeed: row_ = 0; break;
    default: column_ = wrap16(column_ + 1); break;
    }
}

void Printer::countedText(std::string_view text)
{
    for (char c : text) countedOutput(static_cast<std::uint8_t>(c));
}

void Printer::eject(bool formFeed)
{
    countedOutput(CarriageReturn);
    // The raw line feed writes no margin and leaves column_ at 0.
    if (formFeed) countedOutput(FormFeed);
    else rawOutput(LineFeed);
    row_ = 0;
}

void Printer::moveTo(int row, int column, bool ejectFormFeed)
{
    if (row < row_) eject(ejectFormFeed);

    // The number of lines is taken once, so a row counter that wraps on the way cannot
    // change how far the paper moves.
    const int lines = row - row_;
    for (int i = 0; i < lines; ++i) {
        countedOutput(CarriageReturn);
        countedOutput(LineFeed);
    }

    // With margin 5, going from row 2 to row 4, column 10 feeds two lines, leaving column_ at 5,
    // then writes ten blanks to reach 15.
    const int target = column + margin_;
    const int steps = target - column_;
    const std::uint8_t step = steps > 0 ? Blank : Backspace;
    // Sent raw because countedOutput would count a backspace as a step forward.
    for (int i = steps > 0 ? steps : -steps; i > 0; --i) rawOutput(step);
    column_ = wrap16(target);
}

}  // namespace kestora
