// The UTF-8 bytes of a character, the form in which a UTF-8 terminal, the browser and the tests'
// screen text take the code page's characters: each length at its bounds.
#include "runtime/codepage.h"

#include <string>

#include <gtest/gtest.h>

namespace kestora {
namespace {

struct Utf8Case {
    char32_t code;
    const char* bytes;  // written out from another encoder, byte by byte
};

// clang-format off
const Utf8Case Utf8Cases[] = {
    {U'A',       "\x41"},
    {0x7F,       "\x7f"},
    {0x80,       "\xc2\x80"},
    {U'\u00e9',  "\xc3\xa9"},
    {0x7FF,      "\xdf\xbf"},
    {0x800,      "\xe0\xa0\x80"},
    {U'\u2591',  "\xe2\x96\x91"},
    {0xFFFF,     "\xef\xbf\xbf"},
    {0x10000,    "\xf0\x90\x80\x80"},
    {0x10FFFF,   "\xf4\x8f\xbf\xbf"},
};
// clang-format on

TEST(Utf8Of, EachLengthAtItsBounds)
{
    for (const Utf8Case& c : Utf8Cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.code));
        EXPECT_EQ(std::string(utf8Of(c.code).view()), std::string(c.bytes));
    }
}

TEST(Utf8Of, TheCodePagesCharactersAreTheirUnicodeInUtf8)
{
    EXPECT_EQ(std::string(utf8Of(unicodeOf(0xB0)).view()), std::string("\xe2\x96\x91"));  // light shade
    EXPECT_EQ(std::string(utf8Of(unicodeOf(0x82)).view()), std::string("\xc3\xa9"));      // e acute
    EXPECT_EQ(std::string(utf8Of(unicodeOf('K')).view()), std::string("K"));
}

}  // namespace
}  // namespace kestora
