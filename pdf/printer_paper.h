#pragma once
// The paper a printer stream comes out on: the head moved by CR, LF, BS and blanks, each
// character struck where the head stands, form feeds and the end of a sheet starting the next
// sheet. It knows nothing of how the sheets are shown; the PDF writer draws them and the tests
// picture them.
//
// The paper holds one sheet at a time and hands each finished sheet on, so its memory is one
// sheet's cells whatever the length of the stream: a stream of any number of sheets, lines or
// overprints is laid out in time linear in its bytes.
#include <array>
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace kestora {

// A place on the sheet and what was struck there. Overprinting a character already there adds
// no ink, so a place keeps each character once, the one struck last at the end; past a few
// different characters the place is a blot, and the oldest gives way to the newest.
class PrintedPlace {
public:
    static constexpr std::size_t MostStrikes = 4;

    void strike(char ch);
    bool empty() const { return count_ == 0; }
    std::size_t count() const { return count_; }
    // The characters, oldest first.
    char operator[](std::size_t i) const { return strikes_[i]; }
    char last() const { return strikes_[count_ - 1]; }

private:
    std::array<char, MostStrikes> strikes_{};
    unsigned char count_ = 0;
};

// A sheet with something printed on it: its lines down to the last one printed on, each line
// its cells up to the last one printed on.
struct PrintedSheet {
    std::size_t number = 0;  // counted from 0 over every sheet the paper went through
    std::vector<std::vector<PrintedPlace>> lines;
};

class PrinterPaper {
public:
    // A sheet length of 0 is endless paper: only form feeds start a new sheet.
    static constexpr std::size_t Endless = 0;
    // Columns without a right edge: the tests' pictures show whatever was struck.
    static constexpr std::size_t Unbounded = 0;
    // Called with each printed sheet once the paper leaves it; blank sheets are not handed on.
    using SheetDone = std::function<void(const PrintedSheet&)>;

    PrinterPaper(std::size_t sheetLines, std::size_t columns, SheetDone done)
        : sheetLines_(sheetLines), columns_(columns), done_(std::move(done))
    {}

    void feed(std::string_view bytes);
    void feed(char byte);
    // The end of the stream: the sheet under the head is handed on if anything is printed on it.
    void finish();

    // Bytes that are neither printable characters nor CR, LF, BS or FF.
    std::size_t ignoredBytes() const { return ignored_; }
    // Characters struck right of the last column: counted, not kept.
    std::size_t beyondRightEdge() const { return beyondRightEdge_; }
    std::size_t sheetsPrinted() const { return sheetsPrinted_; }
    // Where the head stands now, and the sheet under it so far.
    std::size_t sheet() const { return sheet_.number; }
    std::size_t line() const { return line_; }
    std::size_t column() const { return column_; }
    const PrintedSheet& sheetUnderHead() const { return sheet_; }

private:
    void strike(char ch);
    void nextSheet();

    std::size_t sheetLines_;
    std::size_t columns_;
    SheetDone done_;
    PrintedSheet sheet_;
    bool printedOn_ = false;
    std::size_t ignored_ = 0;
    std::size_t beyondRightEdge_ = 0;
    std::size_t sheetsPrinted_ = 0;
    std::size_t line_ = 0;
    std::size_t column_ = 0;
};

}  // namespace kestora
