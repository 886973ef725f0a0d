#pragma once
// The sheets a PDF page can be, by the names of the system's paper library (libpaper, the one
// the system's printing tools read): letter, legal, a4, a5, executive, tabloid, ledger and the
// rest of its list, any case.
#include <optional>
#include <string>
#include <string_view>

namespace kestora {

struct PaperSize {
    std::string name;  // as the paper library spells it
    float width;       // points
    float height;      // points
};

// The sheet of that name; nullopt for a name the library does not know.
std::optional<PaperSize> paperNamed(std::string_view name);

// The system's paper: PAPERSIZE, then the file PAPERCONF names or /etc/papersize, then letter.
// A name there that the library does not know gives letter, with that name in `unknown`.
PaperSize systemPaper(std::string& unknown);

// Every name paperNamed knows, separated by ", ".
std::string knownPaperNames();

}  // namespace kestora
