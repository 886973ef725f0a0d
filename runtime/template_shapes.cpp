#include "runtime/template_shapes.h"

#include <cstring>

#include "runtime/short_text.h"
#include "runtime/template_chars.h"

namespace kestora {

TemplateShape templateShape(std::string_view tmpl)
{
    TemplateShape s;
    int positions = 0;
    bool pointSeen = false;
    for (std::size_t i = 0; i < tmpl.size(); ++i) {
        char c = tmpl[i];
        bool digit = templateChar(c).digitPosition;
        if (digit || (!pointSeen && (c == ',' || c == '.'))) {
            s.pattern[s.length] = c;
            s.positions[s.length++] = static_cast<std::uint8_t>(i);
            if (digit) {
                ++positions;
                if (pointSeen) ++s.digits.decimals;
            }
            if (c == '.') pointSeen = true;
        }
    }
    s.digits.width = positions + (s.digits.decimals > 0 ? 1 : 0);
    s.plainDigits = s.length == tmpl.size() && tmpl.find_first_of("$*") == std::string_view::npos;
    if (s.plainDigits) {
        std::size_t point = tmpl.find('.');
        s.integerEnd = point == std::string_view::npos ? tmpl.size() : point;
        std::size_t places = 0;
        for (std::size_t i = tmpl.size(); i-- > 0;) {
            if (tmpl[i] != ',' && tmpl[i] != '.') s.digitPlaces[places++] = static_cast<std::uint8_t>(i);
        }
    }
    return s;
}

std::size_t TemplateShapes::entryOf(std::string_view tmpl)
{
    // The length and the first and last few characters, read as two overlapping words (or
    // half words, for short templates), tell a program's templates apart; two that share an
    // entry only cost each other the working out.
    auto load = [&](std::size_t at, std::size_t size) {
        std::uint64_t w = 0;
        std::memcpy(&w, tmpl.data() + at, size);
        return w;
    };
    std::size_t n = tmpl.size();
    std::uint64_t key = n;
    if (n >= 8) key ^= load(0, 8) * 0x9E3779B97F4A7C15ull ^ load(n - 8, 8);
    else if (n >= 4) key ^= load(0, 4) * 0x9E3779B97F4A7C15ull ^ load(n - 4, 4);
    else if (n > 0) key ^= load(0, n) * 0x9E3779B97F4A7C15ull;
    key *= 0xC2B2AE3D27D4EB4Full;
    return static_cast<std::size_t>(key >> 32) % Entries;
}

const TemplateShape& TemplateShapes::of(std::string_view tmpl)
{
    if (tmpl.size() > TextLength) {
        scratch_ = templateShape(tmpl);
        return scratch_;
    }
    Entry& entry = entries_[entryOf(tmpl)];
    if (entry.length != tmpl.size() || !sameShortText(entry.text, tmpl.data(), tmpl.size())) {
        entry.length = tmpl.size();
        if (!tmpl.empty()) std::memcpy(entry.text, tmpl.data(), tmpl.size());
        entry.shape = templateShape(tmpl);
    }
    return entry.shape;
}

}  // namespace kestora
