// The browser page's paper table (web/paper_table.h, for a page that has no paper library) is
// the paper library's own: every sheet, in its order, by the same name and of the same size in
// points as `kestora --pdf` gets it from the library.
#include "web/paper_table.h"

#include <paper.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace kestora {
namespace {

TEST(PaperTable, HoldsTheLibrarysSheetsInItsOrder)
{
    paperinit();
    std::vector<std::string> library;
    std::size_t i = 0;
    for (const struct paper* paper = paperfirst(); paper != nullptr; paper = papernext(paper), ++i) {
        library.push_back(papername(paper));
        ASSERT_LT(i, std::size(paper_table::Sheets)) << "the table lacks " << papername(paper);
        const paper_table::Sheet& sheet = paper_table::Sheets[i];
        EXPECT_EQ(sheet.name, std::string_view(papername(paper)));
        EXPECT_EQ(sheet.width, static_cast<float>(paperpswidth(paper))) << sheet.name;
        EXPECT_EQ(sheet.height, static_cast<float>(paperpsheight(paper))) << sheet.name;
    }
    EXPECT_EQ(i, std::size(paper_table::Sheets));
    paperdone();
}

TEST(PaperTable, LetterIsTheAmericasPaper)
{
    for (std::string_view region : {"US", "CA", "MX"})
        EXPECT_NE(std::find(std::begin(paper_table::LetterRegions), std::end(paper_table::LetterRegions), region),
                  std::end(paper_table::LetterRegions))
            << region;
    for (std::string_view region : {"GB", "DE", "FR", "JP", "AU"})
        EXPECT_EQ(std::find(std::begin(paper_table::LetterRegions), std::end(paper_table::LetterRegions), region),
                  std::end(paper_table::LetterRegions))
            << region;
}

}  // namespace
}  // namespace kestora
