#include "platform/size_request.h"

#include <gtest/gtest.h>

namespace kestora {
namespace {

struct AnswerCase {
    const char* read;  // the bytes read from the terminal
    bool sizeReported;
    bool attributesReported;
    const char* left;  // what stays for the key decoder
};

// clang-format off
const AnswerCase AnswerCases[] = {
    {"\x1b[8;24;80t\x1b[?62;22c",   true,  true,  ""},
    {"\x1b[?1;2c",                  false, true,  ""},        // a VT100's answer: no size report
    {"\x1b[?6c",                    false, true,  ""},
    {"a\x1b[8;24;80tb\x1b[?64cc",   true,  true,  "abc"},     // keys typed around the answers
    {"\x1b[8;24;80t",               true,  false, ""},        // the attributes still to come
    {"\x1b[8;24;8",                 false, false, "\x1b[8;24;8"},  // cut short: kept whole
    {"\x1b[8;;80t",                 false, false, "\x1b[8;;80t"},  // no rows: not a report
    {"\x1b[4;600;800t\x1b[?1c",     false, true,  "\x1b[4;600;800t"},  // a size in pixels
    {"\x1b[A\x1b",                  false, false, "\x1b[A\x1b"},  // an arrow key and an Esc
    {"",                            false, false, ""},
};
// clang-format on

class Answers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(Answers, AreTakenOutOfTheInput)
{
    std::string input = GetParam().read;
    const size_request::Answers answers = size_request::takeAnswers(input);
    EXPECT_EQ(answers.sizeReported, GetParam().sizeReported);
    EXPECT_EQ(answers.attributesReported, GetParam().attributesReported);
    EXPECT_EQ(input, GetParam().left);
}

INSTANTIATE_TEST_SUITE_P(SizeRequest, Answers, ::testing::ValuesIn(AnswerCases));

TEST(SizeRequest, AsksForRowsThenColumns)
{
    EXPECT_EQ(size_request::resizeTo(25, 80), "\x1b[8;25;80t");
    EXPECT_EQ(size_request::resizeTo(25, 132), "\x1b[8;25;132t");
}

}  // namespace
}  // namespace kestora
