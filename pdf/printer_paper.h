#pragma once
// The paper a printer stream comes out on: the head moved by CR, LF, BS and blanks, each
// character struck where the head stands, form feeds and the end of a sheet starting the next
// sheet. It knows nothing of how the sheets are shown; the PDF writer draws them and the tests
// picture them.
#include <cstddef>
#include <string_view>
#include <vector>

namespace kestora {

// One character struck on a sheet. A later strike at the same place overprints an earlier one:
// both stay, as ink on paper does.
struct Strike {
    std::size_t line = 0;
    std::size_t column = 0;
    char ch = ' ';
};

// A sheet with something printed on it, its strikes in the order they were made.
struct PrintedSheet {
    std::size_t number = 0;  // counted from 0 over every sheet the paper went through
    std::vector<Strike> strikes;
    // The lines down to the last one printed on.
    std::size_t lines() const;
};

class PrinterPaper {
public:
    // A sheet length of 0 is endless paper: only form feeds start a new sheet.
    static constexpr std::size_t Endless = 0;

    explicit PrinterPaper(std::size_t sheetLines = Endless) : sheetLines_(sheetLines) {}

    void feed(std::string_view bytes);
    void feed(char byte);

    // Blank sheets are not kept: a form feed that follows the page's eject, or a stream of
    // control bytes alone, leaves no sheet behind.
    const std::vector<PrintedSheet>& sheets() const { return sheets_; }
    // Bytes that are neither printable characters nor CR, LF, BS or FF.
    std::size_t ignoredBytes() const { return ignored_; }
    // Where the head stands now.
    std::size_t sheet() const { return sheet_; }
    std::size_t line() const { return line_; }
    std::size_t column() const { return column_; }

private:
    void strike(char ch);
    void nextSheet();

    std::size_t sheetLines_;
    std::vector<PrintedSheet> sheets_;
    std::size_t ignored_ = 0;
    std::size_t sheet_ = 0;
    std::size_t line_ = 0;
    std::size_t column_ = 0;
};

}  // namespace kestora
