#pragma once
// The readable text form of a screen, for golden files and failure messages: a header with
// the cursor, 25 rows of characters between bars (code page 437 shown as Unicode look-alikes)
// and, where colours matter, 25 rows of one legend letter per cell for its attribute.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "runtime/screen.h"

namespace kestora::test {

// The screen's text form, with or without the attribute rows.
std::string screenText(const ScreenModel& screen, bool withAttributes = true);
// One row's characters as UTF-8, without bars.
std::string rowText(const ScreenModel& screen, int row);
// The code page 437 characters of `length` cells from (row, col), as the program wrote them.
std::string cellsAt(const ScreenModel& screen, int row, int col, int length);
// The attribute bytes of the same cells are all `attr`.
bool attributesAre(const ScreenModel& screen, int row, int col, int length, std::uint8_t attr);

// Compares the screen with a golden file (path relative to the source tree). A golden file
// without attribute rows compares characters and cursor only; "?" in an attribute row means
// any attribute. A mismatch writes the actual screen beside the golden file as NAME.actual;
// KESTORA_UPDATE_GOLDEN=1 in the environment rewrites the golden file instead.
::testing::AssertionResult matchesGolden(const ScreenModel& screen, std::string_view goldenPath);

}  // namespace kestora::test
