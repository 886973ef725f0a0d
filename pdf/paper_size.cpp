/*
 * Looks up sheets in the system's paper library and copies each result into a PaperSize, so
 * callers hold none of the library's own records. Each public function starts the library first,
 * and the system's paper goes through the same lookup as a name the user gives.
 */
#include "pdf/paper_size.h"

#include <paper.h>

#include <cstdlib>
#include <memory>

namespace kestora {

namespace {

// Must be a name the library's table holds: systemPaper takes this lookup as found.
constexpr const char* FallbackPaper = "letter";

// The library's table is read once; its lookups compare names without regard to case.
void startLibrary()
{
    static const bool started = [] {
        paperinit();
        return true;
    }();
    (void)started;
}

PaperSize sizeOf(const struct paper* paper)
{
    return PaperSize{papername(paper), static_cast<float>(paperpswidth(paper)),
                     static_cast<float>(paperpsheight(paper))};
}

}  // namespace

std::optional<PaperSize> paperNamed(std::string_view name)
{
    startLibrary();
    // paperinfo needs a terminating null, which a string_view need not have, hence the copy.
    const struct paper* paper = paperinfo(std::string(name).c_str());
    if (paper == nullptr) return std::nullopt;
    return sizeOf(paper);
}

PaperSize systemPaper(std::string& unknown)
{
    startLibrary();
    // The name comes from malloc and is the caller's to free.
    std::unique_ptr<char, decltype(&std::free)> name(systempapername(), &std::free);
    if (name != nullptr) {
        if (std::optional<PaperSize> paper = paperNamed(name.get())) return *paper;
        unknown = name.get();
    }
    return *paperNamed(FallbackPaper);
}

std::string knownPaperNames()
{
    startLibrary();
    std::string names;
    for (const struct paper* paper = paperfirst(); paper != nullptr; paper = papernext(paper))
        names += (names.empty() ? "" : ", ") + std::string(papername(paper));
    return names;
}

}  // namespace kestora
