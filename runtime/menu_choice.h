#pragma once
// A menu choice as the screen shows it: its key, a point, a blank and its name, as in
// "1. IRA/Savings Projections". A click on such a line types the choice's key into a
// one-key field, as a user of a menu expects; the screen is the only record of the choices,
// so they are read from it.
#include <cstdint>
#include <optional>

#include "runtime/screen.h"

namespace kestora {

// The key (a digit) of the choice whose text covers the cell at `row`, `col`, if any. A
// choice's text runs from its key to its name's last character; a single blank stays inside
// it, two blanks end it.
std::optional<std::uint8_t> menuChoiceAt(const ScreenModel& screen, int row, int col);

}  // namespace kestora
