/*
 * Turns a screen into text and checks it against a stored golden file in the same format.
 * screenText writes the format and parseGolden reads it back, so a change to one needs the
 * matching change in the other. matchesGolden ties them together: it reads and parses the file,
 * renders the actual screen, then either rewrites the file or collects the differences. Characters
 * are compared as Unicode code points and colours as attribute bytes, so the legend letters of the
 * two texts need not agree.
 */
#include "tests/support/screen_text.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "runtime/codepage.h"

namespace kestora::test {

namespace {

// One entry per character, so that an index into the result is a screen column; byte offsets in a
// golden row would drift after the first non-ASCII character.
std::vector<char32_t> decodeUtf8(std::string_view s)
{
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        // The lead byte tells how many bytes follow. Example: 0xC3 0xA9 has one, giving (0x03 <<
        // 6) | 0x29 = 0xE9, an e acute.
        int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        // The bound on s.size() ends a character cut short by the end of the row; it still yields
        // one entry.
        for (int k = 1; k <= extra && i + static_cast<std::size_t>(k) < s.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// Letters for the attributes the program uses; others get the next free letter.
const std::map<std::uint8_t, char> PreferredLetters = {
    {0x07, 'w'}, {0x0F, 'W'}, {0x09, 'B'}, {0x01, 'b'}, {0x70, 'r'}, {0x00, 'k'}, {0x18, 'e'}, {0x10, 'u'},
};

// `rows` holds UTF-8 without the bars. `legend` maps letter to attribute, the reverse of the map
// screenText builds.
struct Golden {
    int cursorRow = -1;
    int cursorCol = -1;
    std::vector<std::string> rows;
    bool hasAttributes = false;
    std::map<char, std::uint8_t> legend;
    std::vector<std::string> attributeRows;
};

// False means the text does not have the expected form; `g` may then be partly filled and must not
// be compared.
bool parseGolden(const std::string& text, Golden& g)
{
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || std::sscanf(line.c_str(), "cursor %d,%d", &g.cursorRow, &g.cursorCol) != 2)
        return false;
    for (int r = 0; r < ScreenRows; ++r) {
        // Only the bars are checked here. The byte length varies with UTF-8, so matchesGolden
        // checks the width after decoding.
        if (!std::getline(in, line) || line.size() < 2 || line.front() != '|' || line.back() != '|') return false;
        g.rows.push_back(line.substr(1, line.size() - 2));
    }
    // A file that ends after the character rows is complete: it asks for no attribute check.
    if (!std::getline(in, line)) return true;
    if (line.rfind("attributes", 0) != 0) return false;
    g.hasAttributes = true;
    // 10 is the length of "attributes"; entries such as "w=07" follow, the value in hex.
    std::istringstream legend(line.substr(10));
    std::string entry;
    while (legend >> entry) {
        if (entry.size() >= 3 && entry[1] == '=')
            g.legend[entry[0]] = static_cast<std::uint8_t>(std::strtoul(entry.c_str() + 2, nullptr, 16));
    }
    for (int r = 0; r < ScreenRows; ++r) {
        // Legend letters take one byte each, so here the byte length must be exactly the columns
        // plus two bars.
        if (!std::getline(in, line) || line.size() != ScreenCols + 2) return false;
        g.attributeRows.push_back(line.substr(1, ScreenCols));
    }
    return true;
}

// A missing file and an empty one both give "", which matchesGolden treats as unparsed.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

std::string rowText(const ScreenModel& screen, int row)
{
    std::string out;
    for (int c = 0; c < ScreenCols; ++c) out += utf8Of(unicodeOf(screen.at(row, c).ch)).view();
    return out;
}

// Stops at the right edge, so the result can be shorter than `length`. The bytes are raw codes,
// one per cell, unlike rowText's UTF-8.
std::string cellsAt(const ScreenModel& screen, int row, int col, int length)
{
    std::string out;
    for (int i = 0; i < length && col + i < ScreenCols; ++i) out += static_cast<char>(screen.at(row, col + i).ch);
    return out;
}

// Does not stop at the right edge: the caller keeps col + length within ScreenCols. A length of 0
// gives true.
bool attributesAre(const ScreenModel& screen, int row, int col, int length, std::uint8_t attr)
{
    for (int i = 0; i < length; ++i) {
        if (screen.at(row, col + i).attr != attr) return false;
    }
    return true;
}

std::string screenText(const ScreenModel& screen, bool withAttributes)
{
    std::string out = "cursor " + std::to_string(screen.cursorRow) + "," + std::to_string(screen.cursorCol) + "\n";
    for (int r = 0; r < ScreenRows; ++r) out += "|" + rowText(screen, r) + "|\n";
    if (!withAttributes) return out;
    std::map<std::uint8_t, char> letters;
    std::string used;
    // Letters are handed out in the order attributes first appear in the cells, so the same screen
    // gives the same text.
    for (const Cell& cell : screen.cells) {
        if (letters.count(cell.attr)) continue;
        auto preferred = PreferredLetters.find(cell.attr);
        char letter = preferred != PreferredLetters.end() ? preferred->second : 0;
        if (letter == 0 || used.find(letter) != std::string::npos) {
            for (char c = 'a'; c <= 'z'; ++c) {
                bool taken = used.find(c) != std::string::npos;
                // Preferred letters stay reserved even when their attribute is absent: the first
                // unlisted attribute gets 'a', the second 'c', since 'b' belongs to 0x01.
                for (auto& [attr, l] : PreferredLetters) taken = taken || l == c;
                if (!taken) {
                    letter = c;
                    break;
                }
            }
        }
        letters[cell.attr] = letter;
        used += letter;
    }
    out += "attributes";
    char entry[8];
    for (auto& [attr, letter] : letters) {
        std::snprintf(entry, sizeof entry, " %c=%02X", letter, attr);
        out += entry;
    }
    out += "\n";
    for (int r = 0; r < ScreenRows; ++r) {
        out += "|";
        for (int c = 0; c < ScreenCols; ++c) out += letters[screen.at(r, c).attr];
        out += "|\n";
    }
    return out;
}

::testing::AssertionResult matchesGolden(const ScreenModel& screen, std::string_view goldenPath)
{
    std::string path = std::string(KESTORA_SOURCE_DIR) + "/" + std::string(goldenPath);
    std::string text = readFile(path);
    Golden golden;
    bool parsed = !text.empty() && parseGolden(text, golden);
    // An update keeps an existing file's choice of having attribute rows or not; a new or
    // unreadable file gets them.
    bool withAttributes = !parsed || golden.hasAttributes;
    std::string actual = screenText(screen, withAttributes);
    const char* update = std::getenv("KESTORA_UPDATE_GOLDEN");
    // Comes before the parse check, so that an update can also create a missing golden file.
    // Nothing is compared.
    if (update != nullptr && std::string_view(update) == "1") {
        std::ofstream(path, std::ios::binary) << actual;
        return ::testing::AssertionSuccess();
    }
    if (!parsed) {
        std::ofstream(path + ".actual", std::ios::binary) << actual;
        return ::testing::AssertionFailure()
               << "golden screen " << goldenPath << " missing or unreadable; actual written to " << path << ".actual\n"
               << actual;
    }
    std::ostringstream diff;
    if (golden.cursorRow != screen.cursorRow || golden.cursorCol != screen.cursorCol)
        diff << "cursor: expected " << golden.cursorRow << "," << golden.cursorCol << " got " << screen.cursorRow << ","
             << screen.cursorCol << "\n";
    for (int r = 0; r < ScreenRows; ++r) {
        std::vector<char32_t> expected = decodeUtf8(golden.rows[static_cast<std::size_t>(r)]);
        std::string marker(ScreenCols, ' ');
        // A row of the wrong width is reported even if its visible columns match; characters past
        // the last column get no '^'.
        bool differs = expected.size() != ScreenCols;
        for (int c = 0; c < ScreenCols; ++c) {
            char32_t want =
                static_cast<std::size_t>(c) < expected.size() ? expected[static_cast<std::size_t>(c)] : U'\0';
            if (unicodeOf(screen.at(r, c).ch) != want) {
                marker[static_cast<std::size_t>(c)] = '^';
                differs = true;
            }
        }
        if (differs)
            diff << "row " << r << " expected |" << golden.rows[static_cast<std::size_t>(r)] << "|\n       actual |"
                 << rowText(screen, r) << "|\n              " << marker << "\n";
    }
    if (golden.hasAttributes) {
        for (int r = 0; r < ScreenRows; ++r) {
            const std::string& row = golden.attributeRows[static_cast<std::size_t>(r)];
            for (int c = 0; c < ScreenCols; ++c) {
                char letter = row[static_cast<std::size_t>(c)];
                if (letter == '?') continue;
                auto it = golden.legend.find(letter);
                // A letter the legend does not define counts as a mismatch, not as a wildcard;
                // only '?' skips a cell.
                if (it == golden.legend.end() || it->second != screen.at(r, c).attr) {
                    char buf[96];
                    std::snprintf(buf, sizeof buf, "attribute at row %d, column %d: expected %c, got %02X\n", r, c,
                                  letter, screen.at(r, c).attr);
                    diff << buf;
                }
            }
        }
    }
    if (diff.str().empty()) return ::testing::AssertionSuccess();
    std::ofstream(path + ".actual", std::ios::binary) << actual;
    return ::testing::AssertionFailure() << "screen differs from " << goldenPath << " (actual written to " << path
                                         << ".actual):\n"
                                         << diff.str();
}

}  // namespace kestora::test
