#include "runtime/menu_choice.h"

#include "runtime/template_chars.h"

namespace kestora {

namespace {

constexpr std::uint8_t Blank = ' ';
constexpr std::uint8_t Point = '.';

}  // namespace

std::optional<std::uint8_t> menuChoiceAt(const ScreenModel& screen, int row, int col)
{
    if (row < 0 || row >= ScreenRows || col < 0 || col >= ScreenCols) return std::nullopt;
    auto ch = [&](int c) { return c >= 0 && c < ScreenCols ? screen.at(row, c).ch : Blank; };
    // A blank beside a blank lies in a gap, outside every text.
    if (ch(col) == Blank && (ch(col - 1) == Blank || ch(col + 1) == Blank)) return std::nullopt;
    // Back to the text's first character: the one after a gap, or at the row's start.
    int start = col;
    while (start > 0 && !(ch(start - 1) == Blank && ch(start - 2) == Blank)) --start;
    const std::uint8_t key = ch(start);
    if (!isDigit(key) || ch(start + 1) != Point || ch(start + 2) != Blank || ch(start + 3) == Blank)
        return std::nullopt;
    return key;
}

}  // namespace kestora
