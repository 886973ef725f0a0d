/*
 * Checks which settings a text of words yields, and where a screen of 25 rows and 80 columns
 * starts in a terminal of a given size. Both checks read their cases from tables, so a new case is
 * a new row.
 */
#include "terminal/screen_placement.h"

#include <gtest/gtest.h>

namespace kestora {
namespace {

struct SettingCase {
    const char* text;  // KESTORA_SCREEN
    bool centred;
    bool mayResize;
    bool bright;
};

// clang-format off
const SettingCase SettingCases[] = {
    {"",                  true,  true,  false},
    {"corner",            false, true,  false},
    {"noresize",          true,  false, false},
    {"corner,noresize",   false, false, false},
    {" noresize  corner", false, false, false},
    {"bright",            true,  true,  true},
    {"noresize,bright",   true,  false, true},
    {"centre",            true,  true,  false},  // a word it does not know changes nothing
    {"corners",           true,  true,  false},
    {"Corner",            true,  true,  false},  // the words are lower case
    {"brighter",          true,  true,  false},
};
// clang-format on

class Settings : public ::testing::TestWithParam<SettingCase> {};

TEST_P(Settings, AreReadFromTheWords)
{
    const ScreenPlacement placement = ScreenPlacement::fromText(GetParam().text);
    EXPECT_EQ(placement.centred, GetParam().centred);
    EXPECT_EQ(placement.mayResize, GetParam().mayResize);
    EXPECT_EQ(placement.bright, GetParam().bright);
}

// Makes one test of each table row; without it the TEST_P body has no cases to run.
INSTANTIATE_TEST_SUITE_P(ScreenPlacement, Settings, ::testing::ValuesIn(SettingCases));

struct OriginCase {
    int rows, cols;
    // For 83 columns, 3 / 2 gives 1. A terminal one short each way, 24 by 79, still expects 0, as
    // C++ division takes -1 / 2 to zero.
    int top, left;  // (rows - 25) / 2 and (cols - 80) / 2, rounded down
};

// clang-format off
const OriginCase OriginCases[] = {
    {25, 80, 0, 0}, {40, 120, 7, 20}, {30, 100, 2, 10}, {26, 81, 0, 0}, {27, 83, 1, 1}, {24, 79, 0, 0},
};
// clang-format on

TEST(ScreenPlacement, CentredOrInTheCorner)
{
    for (const OriginCase& c : OriginCases) {
        // A default placement is expected to centre; the streamed size tells which case of the
        // loop failed.
        EXPECT_EQ(ScreenPlacement{}.top(c.rows), c.top) << c.rows;
        EXPECT_EQ(ScreenPlacement{}.left(c.cols), c.left) << c.cols;
        EXPECT_EQ(ScreenPlacement::fromText("corner").top(c.rows), 0);
        EXPECT_EQ(ScreenPlacement::fromText("corner").left(c.cols), 0);
    }
}

}  // namespace
}  // namespace kestora
