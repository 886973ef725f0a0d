/*
 * Works out the shape of a numeric template and stores it for the lookups that miss in line. A
 * short template replaces whatever its hash entry held, a long one the scratch shape. A returned
 * reference therefore describes its template only until a later lookup refills the same place.
 */
#include "runtime/template_shapes.h"

#include <cstring>

#include "runtime/template_chars.h"

namespace kestora {

namespace {

// How the digit positions and commas in front of a plain template's point lie.
TemplateShape::DigitRuns integerRuns(std::string_view integer)
{
    if (integer.find(',') == std::string_view::npos) return TemplateShape::DigitRuns::OneRun;
    std::size_t group = 0;
    for (std::size_t i = integer.size(); i-- > 0;) {
        if (integer[i] != ',') {
            ++group;
            continue;
        }
        // Counted from the right, "99,99" meets its comma after two positions, so its digits are
        // placed one by one.
        if (group != 3) return TemplateShape::DigitRuns::Scattered;
        group = 0;
    }
    return group >= 1 && group <= 3 ? TemplateShape::DigitRuns::GroupsOfThree : TemplateShape::DigitRuns::Scattered;
}

}  // namespace

TemplateShape templateShape(std::string_view tmpl)
{
    TemplateShape s;
    int positions = 0;
    bool pointSeen = false;
    for (std::size_t i = 0; i < tmpl.size(); ++i) {
        char c = tmpl[i];
        bool digit = templateChar(c).digitPosition;
        // After the first point a comma or another point stays out of the pattern, which also
        // keeps plainDigits false below.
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
    // "999.99" has five positions and two decimals, so width 6; "999." has no decimals and stays
    // at 3.
    s.digits.width = positions + (s.digits.decimals > 0 ? 1 : 0);
    s.plainDigits = s.length == tmpl.size() && tmpl.find_first_of("$*") == std::string_view::npos;
    if (s.plainDigits) {
        std::size_t point = tmpl.find('.');
        s.integerEnd = point == std::string_view::npos ? tmpl.size() : point;
        std::size_t places = 0;
        for (std::size_t i = tmpl.size(); i-- > 0;) {
            // "9,999.99" gives the places 7, 6, 4, 3, 2, 0.
            if (tmpl[i] != ',' && tmpl[i] != '.') s.digitPlaces[places++] = static_cast<std::uint8_t>(i);
        }
        s.digitRuns = integerRuns(tmpl.substr(0, s.integerEnd));
    }
    return s;
}

const TemplateShape& TemplateShapes::workedOut(std::string_view tmpl)
{
    if (tmpl.size() > ShortTemplateLength) {
        scratch_ = templateShape(tmpl);
        return scratch_;
    }
    Entry& entry = entries_[entryOf(tmpl)];
    // The literals that found their shape here name another template from now on.
    literals_.forget([&](const Entry* kept) { return kept == &entry; });
    entry.length = tmpl.size();
    if (!tmpl.empty()) std::memcpy(entry.text, tmpl.data(), tmpl.size());
    entry.shape = templateShape(tmpl);
    return entry.shape;
}

const TemplateShape& TemplateShapes::boundToLiteral(const char* data, std::size_t length)
{
    std::string_view tmpl{data, length};
    // This has to come before the keep: on a miss it refills the entry and drops the literals
    // bound to it, so the address is then tied to an entry already holding this template.
    const TemplateShape& shape = of(tmpl);
    // A long template's is the scratch shape, worked out every time.
    if (length <= ShortTemplateLength) literals_.keep(data, &entries_[entryOf(tmpl)]);
    return shape;
}

}  // namespace kestora
