// A templated number as it is built, with its shape worked out afresh and taken from a table
// of shapes into a reused text as the runtime shows it, against the same number built as
// defined, through the text of its first plain form: they must be the same text.
//
// Input: a mode byte, 8 bytes, a byte for the width and one for the decimals (0 to 255), a
// selector of one of the application's templates (or two more), and the rest; missing bytes are 0. Mode 0
// takes the 8 bytes as the number's bit pattern (NaNs, infinities and denormals included);
// mode 1 makes a decimal half, (k + 1/2) / 10^p with k from the bytes and p from the
// selector's high bits; mode 2 whole cents, k / 100; modes 3 and 4 the doubles just below and
// above a half; the sign comes from the top bit of the 8 bytes. When the rest is there (up to
// 300 bytes, past the longest template a value holds) it is the template instead.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "fuzz/application_templates.h"
#include "runtime/template_shapes.h"
#include "runtime/templates.h"

namespace {

// Beside the application's templates, a lone digit position and a template with fills.
constexpr std::array<std::string_view, 2> MoreTemplates = {"9", "$$$,$$9.99*"};

std::string_view templateOf(std::uint8_t selector)
{
    using kestora::fuzz::ApplicationTemplates;
    std::size_t i = selector % (ApplicationTemplates.size() + MoreTemplates.size());
    return i < ApplicationTemplates.size() ? ApplicationTemplates[i] : MoreTemplates[i - ApplicationTemplates.size()];
}

constexpr std::size_t LongestTemplateTried = 300;

// The integers k of halves and cents stay below 10^15, where a double still holds every one.
constexpr std::uint64_t LargestWhole = 1000000000000000ull;

double numberOf(std::uint8_t mode, std::uint64_t bits, int places)
{
    double k = static_cast<double>(bits % LargestWhole);
    double half = (k + 0.5) / std::pow(10.0, places);
    double sign = (bits >> 63) != 0 ? -1.0 : 1.0;
    switch (mode % 5) {
    case 0: return std::bit_cast<double>(bits);
    case 1: return sign * half;
    case 2: return sign * k / 100;
    case 3: return sign * std::nextafter(half, 0.0);
    default: return sign * std::nextafter(half, 1e300);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::uint8_t in[12] = {};
    std::memcpy(in, data, std::min(size, sizeof in));
    std::uint64_t bits = 0;
    std::memcpy(&bits, in + 1, sizeof bits);
    const int width = in[9];
    const int decimals = in[10];
    const std::uint8_t selector = in[11];
    const double x = numberOf(in[0], bits, (selector >> 4) % 8);
    std::string_view tmpl = templateOf(selector);
    if (size > sizeof in) {
        tmpl = {reinterpret_cast<const char*>(data) + sizeof in, std::min(size - sizeof in, LongestTemplateTried)};
    }

    const kestora::ValueText defined = kestora::templatedNumberByDefinition(x, width, decimals, tmpl);
    const kestora::ValueText afresh = kestora::templatedNumber(x, width, decimals, tmpl);
    static kestora::TemplateShapes shapes;
    static kestora::ValueText reused;
    kestora::templatedNumber(x, width, decimals, tmpl, shapes.of(tmpl), reused);
    const kestora::ValueText* builds[] = {&afresh, &reused};
    for (const kestora::ValueText* built : builds) {
        if (built->view() == defined.view()) continue;
        std::fprintf(stderr,
                     "templated_number_fuzz: x=%.17g (bits %016llx) width=%d decimals=%d template=[%.*s]: [%.*s] "
                     "(%s) against [%.*s]\n",
                     x, static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(x)), width, decimals,
                     static_cast<int>(tmpl.size()), tmpl.data(), static_cast<int>(built->size()), built->view().data(),
                     built == &afresh ? "afresh" : "through the shape table", static_cast<int>(defined.size()),
                     defined.view().data());
        std::fflush(stderr);
        std::abort();
    }
    return 0;
}
