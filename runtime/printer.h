#pragma once
// The printer side of positioned output: the output device switch, the printer's row and
// column (PROW, PCOL), and how a row and column are reached on a printer whose head only
// moves forward by line feeds and sideways by blanks and backspaces.
#include <cstdint>
#include <string_view>

#include "runtime/printer_device.h"

namespace kestora {

// Where positioned output goes; SCREEN at start.
enum class OutputDevice { Screen = 0, Printer = 1 };

class Printer {
public:
    explicit Printer(PrinterDevice& device);

    OutputDevice output() const { return output_; }
    // Only switches where positioned output goes: the row and column stay as they are, and
    // nothing is sent.
    void select(OutputDevice output) { output_ = output; }

    int row() const { return row_; }        // PROW
    int column() const { return column_; }  // PCOL
    int margin() const { return margin_; }
    // Blanks put at the start of every new line. The application leaves it at 0.
    void setMargin(int margin) { margin_ = static_cast<std::int16_t>(margin); }

    // Sends c and keeps the row and column in step with it: CR goes to column 0, LF starts
    // the next line after the margin, FF starts a page at row 0, anything else is one column.
    void countedOutput(std::uint8_t c);
    void countedText(std::string_view text);
    // Sends c without counting.
    void rawOutput(std::uint8_t c);

    // The move of a positioned output to row and column. A row above the current one ejects
    // the page first; rows are reached by CR LF pairs, the column by blanks or, left of the
    // head, by backspaces, so that what follows overprints the line.
    void moveTo(int row, int column, bool ejectFormFeed);
    // Ends the page: CR, then FF (counted) when formFeed is set, else a raw LF; row 0.
    void eject(bool formFeed);

private:
    PrinterDevice& out_;
    OutputDevice output_ = OutputDevice::Screen;
    // 16-bit counters: they wrap as the printer's own counters do.
    std::int16_t row_ = 0;
    std::int16_t column_ = 0;
    std::int16_t margin_ = 0;
};

}  // namespace kestora
