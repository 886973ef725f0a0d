#include "pdf/paper_size.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "web/page_bridge.h"
#include "web/paper_table.h"

// The PDF's paper in the page, which has no paper library: the library's own table
// (web/paper_table.h), and the browser's language region in place of the system's setting.
namespace kestora {

namespace {

bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::optional<PaperSize> paperNamed(std::string_view name)
{
    for (const paper_table::Sheet& sheet : paper_table::Sheets)
        if (sameName(sheet.name, name)) return PaperSize{std::string(sheet.name), sheet.width, sheet.height};
    return std::nullopt;
}

PaperSize systemPaper(std::string&)
{
    char region[16];
    const std::string_view shown(region, page::region(region, sizeof region));
    const bool letter = std::any_of(std::begin(paper_table::LetterRegions), std::end(paper_table::LetterRegions),
                                    [&](std::string_view r) { return sameName(r, shown); });
    return *paperNamed(letter ? "letter" : "a4");
}

std::string knownPaperNames()
{
    std::string names;
    for (const paper_table::Sheet& sheet : paper_table::Sheets)
        names += (names.empty() ? "" : ", ") + std::string(sheet.name);
    return names;
}

}  // namespace kestora
