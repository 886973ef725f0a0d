// The display templates under arbitrary numbers, widths, decimals and templates.
//
// Input: 8 bytes, the bit pattern of the number (missing bytes are 0, so NaNs, infinities and
// denormals are all reachable); a byte for the width and a byte for the decimals (0 to 255);
// a selector byte; the rest. With a selector below 0x80 the template is one of the
// application's, picked by the selector, and the rest is a character value; from 0x80 on the
// rest (up to 300 bytes, past the longest template a value can hold) is the template and one of
// the application's templates is the character value.
//
// Checked: the plain form is exactly min(width, 40) characters of a number's alphabet; a
// templated number and a field's first text always have the template's length (a template is
// cut to 255 characters); a templated character value is as long as the shorter of value and
// template; every text comes out the same when built twice.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "runtime/templates.h"
#include "runtime/value.h"

namespace kestora::fuzz {

namespace {

constexpr std::array<std::string_view, 16> ApplicationTemplates = {
    "99,999,999,999.99", "9,999,999,999.99", "999,999,999.99", "99,999,999.99", "9,999,999.99", "999,999.99",
    "99,999.999",        "99,999.99",        "9,999.99",       "99.999",        "9999",         "999",
    "99",                "9,999,999",        "!",              "X",
};

constexpr std::size_t LongestTemplateTried = 300;

[[noreturn]] void fail(const char* what, double x, int width, int decimals, std::string_view tmpl, std::string_view text)
{
    std::fprintf(stderr, "templates_fuzz: %s: x=%.17g (bits %016llx) width=%d decimals=%d template=[%.*s] text=[%.*s]\n",
                 what, x, static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(x)), width, decimals,
                 static_cast<int>(tmpl.size()), tmpl.data(), static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
    std::abort();
}

bool isPlainChar(char c) { return (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '.' || c == '*' || c == 'E' || c == '+'; }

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

    FormattedText p = plain(x, width, decimals);
    if (p.size() > 255) fail("plain form longer than 255", x, width, decimals, {}, p.view());
    if (p.size() != static_cast<std::size_t>(std::min(width, PlainRoom)))
        fail("plain form not min(width, 40) long", x, width, decimals, {}, p.view());
    if (!std::all_of(p.view().begin(), p.view().end(), isPlainChar))
        fail("plain form with a character no number shows", x, width, decimals, {}, p.view());
    if (plain(x, width, decimals).view() != p.view()) fail("plain form differs when built again", x, width, decimals, {}, p.view());

    FormattedText t = templatedNumber(x, width, decimals, tmpl);
    if (t.size() != templateLength) fail("templated number not the template's length", x, width, decimals, tmpl, t.view());
    if (templatedNumber(x, width, decimals, tmpl).view() != t.view())
        fail("templated number differs when built again", x, width, decimals, tmpl, t.view());

    FormattedText f = fieldNumberText(x, tmpl);
    if (f.size() != templateLength) fail("field text not the template's length", x, width, decimals, tmpl, f.view());

    FormattedText c = templatedText(value, tmpl);
    if (c.size() != std::min({value.size(), tmpl.size(), MaxTemplateLength}))
        fail("templated text not the shorter length", x, width, decimals, tmpl, c.view());

    // The plain form read back, as a templated number reads it, and the template's arithmetic.
    double back = textToNumber(p.view());
    static_cast<void>(back);
    TemplateDigits digits = templateDigits(tmpl);
    if (digits.width < 0 || digits.width > static_cast<int>(templateLength) || digits.decimals < 0 ||
        digits.decimals > digits.width)
        fail("template digits out of range", x, digits.width, digits.decimals, tmpl, {});
    int fieldDecimals = templateDecimals(tmpl);
    if (fieldDecimals < 0 || fieldDecimals > static_cast<int>(templateLength))
        fail("template decimals out of range", x, width, fieldDecimals, tmpl, {});
    return 0;
}
