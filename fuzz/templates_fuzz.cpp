// The display templates under arbitrary numbers, widths, decimals and templates.
//
// Input: 8 bytes, the bit pattern of the number (missing bytes are 0, so NaNs, infinities and
// denormals are all reachable); a byte for the width and a byte for the decimals (0 to 255);
// a selector byte; the rest. With a selector below 0x80 the template is one of the
// application's, picked by the selector, and the rest is a character value; from 0x80 on the
// rest (up to 300 bytes, past the longest template a value can hold) is the template and one of
// the application's templates is the character value.
//
// Checked: the plain form is exactly min(width, 40) characters of a number's alphabet, and
// the very text a second, exact computation of it gives (exact_plain.h); read back, it is x
// rounded to the decimals it shows, within half a step, the nudge and the digits it keeps; a
// templated number and a field's first text always have the template's length (a template is
// cut to 255 characters), and through one of the application's numeric templates a templated
// number shows the second plain form of the exact computation (the first one read back, with
// the template's digits); through any template a templated number is the one built as
// defined, through the text of its first plain form, both with its shape worked out afresh
// and taken from a table of shapes into a reused text, as the runtime shows it (an application
// template also as a literal, its shape kept beside its address); a templated
// character value is as long as the shorter of value and template; every text comes out the
// same when built twice.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/application_templates.h"
#include "fuzz/exact_plain.h"
#include "runtime/template_shapes.h"
#include "runtime/templates.h"
#include "runtime/value.h"

namespace kestora::fuzz {

namespace {

constexpr std::size_t LongestTemplateTried = 300;

[[noreturn]] void fail(const char* what, double x, int width, int decimals, std::string_view tmpl,
                       std::string_view text)
{
    std::fprintf(stderr,
                 "templates_fuzz: %s: x=%.17g (bits %016llx) width=%d decimals=%d template=[%.*s] text=[%.*s]\n", what,
                 x, static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(x)), width, decimals,
                 static_cast<int>(tmpl.size()), tmpl.data(), static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
    std::abort();
}

// The width and decimals an application template gives, counted here from its nines.
struct Shape {
    int width = 0;
    int decimals = 0;
    bool numeric = false;
};

Shape shapeOf(std::string_view tmpl)
{
    Shape shape;
    const std::size_t point = tmpl.find('.');
    for (std::size_t i = 0; i < tmpl.size(); ++i) {
        if (tmpl[i] != '9') continue;
        ++shape.width;
        if (point != std::string_view::npos && i > point) ++shape.decimals;
        shape.numeric = true;
    }
    if (shape.decimals > 0) ++shape.width;
    return shape;
}

std::string without(std::string_view text, std::string_view drop)
{
    std::string out;
    for (char c : text)
        if (drop.find(c) == std::string_view::npos) out += c;
    return out;
}

// What a templated number through an application template shows, from the second plain form:
// the digits, sign and point of it with the template's commas and blanks around them (and
// asterisks, commas included, when a template without decimals gets them); a form that does
// not fit the template (fewer decimals, exponent form, asterisks for decimals) right-aligned
// and cut to the template's length.
void checkTemplated(std::string_view shown, const std::string& second, std::string_view tmpl, const Shape& shape,
                    double x, int width, int decimals)
{
    const std::string trimmed = without(second, " ");
    const std::size_t d = static_cast<std::size_t>(shape.decimals);
    const bool fits =
        second.find('E') == std::string::npos &&
        (d > 0 ? second.size() > d && second[second.size() - 1 - d] == '.' : second.find('.') == std::string::npos);
    if (fits) {
        const bool asterisks = !trimmed.empty() && trimmed.find_first_not_of('*') == std::string::npos;
        if (asterisks ? shown.find_first_not_of('*') != std::string_view::npos : without(shown, ", ") != trimmed)
            fail("templated number not the exact second plain form", x, width, decimals, tmpl, shown);
        return;
    }
    std::string expected = second.size() > tmpl.size() ? second.substr(second.size() - tmpl.size()) : second;
    expected.insert(0, tmpl.size() - expected.size(), ' ');
    if (shown != expected)
        fail("templated number not the exact second plain form cut to the template", x, width, decimals, tmpl, shown);
}

bool isPlainChar(char c)
{
    return (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '.' || c == '*' || c == 'E' || c == '+';
}

}  // namespace

}  // namespace kestora::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kestora;
    using namespace kestora::fuzz;

    std::uint8_t head[11] = {};
    std::memcpy(head, data, std::min(size, sizeof head));
    std::uint64_t bits = 0;
    std::memcpy(&bits, head, sizeof bits);
    const double x = std::bit_cast<double>(bits);
    const int width = head[8];
    const int decimals = head[9];
    const std::uint8_t selector = head[10];
    std::string_view rest;
    if (size > sizeof head) {
        rest = {reinterpret_cast<const char*>(data) + sizeof head, size - sizeof head};
    }

    std::string_view tmpl;
    std::string_view value;
    if (selector < 0x80) {
        tmpl = ApplicationTemplates[selector % ApplicationTemplates.size()];
        value = rest;
    } else {
        tmpl = rest.substr(0, std::min(rest.size(), LongestTemplateTried));
        value = ApplicationTemplates[selector % ApplicationTemplates.size()];
    }
    const std::size_t templateLength = std::min(tmpl.size(), MaxTemplateLength);

    ValueText p = plain(x, width, decimals);
    if (p.size() > 255) fail("plain form longer than 255", x, width, decimals, {}, p.view());
    if (p.size() != static_cast<std::size_t>(std::min(width, PlainRoom)))
        fail("plain form not min(width, 40) long", x, width, decimals, {}, p.view());
    if (!std::all_of(p.view().begin(), p.view().end(), isPlainChar))
        fail("plain form with a character no number shows", x, width, decimals, {}, p.view());
    if (plain(x, width, decimals).view() != p.view())
        fail("plain form differs when built again", x, width, decimals, {}, p.view());
    const std::string exactForm = exact::plain(x, width, decimals);
    if (p.view() != exactForm)
        fail("plain form differs from the exact computation", x, width, decimals, exactForm, p.view());

    // Read back, the plain form is x rounded to the decimals it shows: within half a step,
    // plus the nudge, plus what the digits past the 20th significant one and the binary64
    // reading-back can move. A text cut to fewer decimals than asked for (the width is short)
    // is rounded again from the rounded one, so that a "5" cut off still rounds up: each
    // earlier rounding adds at most half of its own, ten times smaller, step.
    const double back = textToNumber(p.view());
    const std::string_view shownText = p.view();
    if (std::isfinite(x) && shownText.find_first_of("*E") == std::string_view::npos && !shownText.empty() &&
        shownText.find_first_not_of(' ') != std::string_view::npos) {
        const std::size_t point = shownText.find('.');
        const int shownDecimals = point == std::string_view::npos ? 0 : static_cast<int>(shownText.size() - point - 1);
        const long double step = std::pow(10.0L, -shownDecimals);
        const long double magnitude = std::fabs(static_cast<long double>(x));
        const bool cut = shownDecimals < std::clamp(decimals, 0, 16);
        const long double allowed = step / 2 + (cut ? step / 9 : 0.0L) +
                                    2 * static_cast<long double>(exact::Nudge[std::clamp(decimals, 0, 16)]) +
                                    magnitude * 1e-19L + std::fabs(static_cast<long double>(back)) * 0x1p-52L;
        if (std::fabs(static_cast<long double>(back) - static_cast<long double>(x)) > allowed)
            fail("plain form read back is not x rounded", x, width, decimals, {}, p.view());
    }

    ValueText t = templatedNumber(x, width, decimals, tmpl);
    if (t.size() != templateLength)
        fail("templated number not the template's length", x, width, decimals, tmpl, t.view());
    if (templatedNumber(x, width, decimals, tmpl).view() != t.view())
        fail("templated number differs when built again", x, width, decimals, tmpl, t.view());

    const ValueText defined = templatedNumberByDefinition(x, width, decimals, tmpl);
    if (t.view() != defined.view()) fail("templated number not as defined", x, width, decimals, tmpl, t.view());
    static TemplateShapes shapes;
    static ValueText reused;
    templatedNumber(x, width, decimals, tmpl, shapes.of(tmpl), reused);
    if (reused.view() != defined.view())
        fail("templated number through the shape table not as defined", x, width, decimals, tmpl, reused.view());
    if (selector < 0x80) {
        // An application template is one of the program's literals, its shape kept beside its
        // address as a statement that writes it shows a number.
        templatedNumber(x, width, decimals, tmpl, shapes.ofLiteral(tmpl.data(), tmpl.size()), reused);
        if (reused.view() != defined.view())
            fail("templated number through a literal's shape not as defined", x, width, decimals, tmpl, reused.view());
    }

    ValueText f = fieldNumberText(x, tmpl);
    if (f.size() != templateLength) fail("field text not the template's length", x, width, decimals, tmpl, f.view());

    ValueText c = templatedText(value, tmpl);
    if (c.size() != std::min({value.size(), tmpl.size(), MaxTemplateLength}))
        fail("templated text not the shorter length", x, width, decimals, tmpl, c.view());

    if (selector < 0x80) {
        const Shape shape = shapeOf(tmpl);
        if (shape.numeric) {
            const std::string second = exact::plain(textToNumber(exactForm), shape.width, shape.decimals);
            checkTemplated(t.view(), second, tmpl, shape, x, width, decimals);
        }
    }

    // The template's arithmetic.
    TemplateDigits digits = templateDigits(tmpl);
    if (digits.width < 0 || digits.width > static_cast<int>(templateLength) || digits.decimals < 0 ||
        digits.decimals > digits.width)
        fail("template digits out of range", x, digits.width, digits.decimals, tmpl, {});
    int fieldDecimals = templateDecimals(tmpl);
    if (fieldDecimals < 0 || fieldDecimals > static_cast<int>(templateLength))
        fail("template decimals out of range", x, width, fieldDecimals, tmpl, {});
    return 0;
}
