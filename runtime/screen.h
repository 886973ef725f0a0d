#pragma once
// The 80x25 model of the text screen: what the program has drawn, which a terminal backend shows.
#include <array>
#include <cstdint>

namespace kestora {

constexpr int ScreenRows = 25;
constexpr int ScreenCols = 80;

// A character of code page 437 and its attribute byte: bits 0-2 foreground, bit 3 bright,
// bits 4-6 background, bit 7 blink.
struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 7;
    friend bool operator==(const Cell&, const Cell&) = default;
};

struct ScreenModel {
    std::array<Cell, ScreenRows * ScreenCols> cells{};
    // The visible cursor: moved to the logical cursor by positioning and before every key wait.
    int cursorRow = 0;
    int cursorCol = 0;
    std::uint8_t border = 0;

    Cell& at(int row, int col) { return cells[static_cast<std::size_t>(row * ScreenCols + col)]; }
    const Cell& at(int row, int col) const { return cells[static_cast<std::size_t>(row * ScreenCols + col)]; }
};

}  // namespace kestora
