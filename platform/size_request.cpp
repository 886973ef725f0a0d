/*
 * Builds the resize request and picks the terminal's replies out of the bytes read. At each Esc
 * takeAnswers() tries two matchers, which return the length of a complete reply or 0. Only
 * complete replies are erased, so one cut off at the end stays until more bytes are appended.
 */
#include "platform/size_request.h"

#include <cctype>

namespace kestora::size_request {

namespace {

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The length of the size report that `text` begins with (CSI 8 ; digits ; digits t), or 0.
std::size_t sizeReportAt(std::string_view text)
{
    constexpr std::string_view Start = "\x1b[8;";
    if (!text.starts_with(Start)) return 0;
    std::size_t i = Start.size();
    for (int number = 0; number < 2; ++number) {
        const std::size_t first = i;
        while (i < text.size() && isDigit(text[i])) ++i;
        if (i == first || i >= text.size()) return 0;
        // The first number must end in ';', the second in 't': after Esc, "[8;25;80t" gives length
        // 10.
        if (text[i] != (number == 0 ? ';' : 't')) return 0;
        ++i;
    }
    return i;
}

// The length of the device attributes that `text` begins with (CSI ? digits and semicolons c), or 0.
std::size_t attributesAt(std::string_view text)
{
    constexpr std::string_view Start = "\x1b[?";
    if (!text.starts_with(Start)) return 0;
    std::size_t i = Start.size();
    while (i < text.size() && (isDigit(text[i]) || text[i] == ';')) ++i;
    return i < text.size() && text[i] == 'c' ? i + 1 : 0;
}

}  // namespace

std::string resizeTo(int rows, int cols) { return "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(cols) + "t"; }

Answers takeAnswers(std::string& input)
{
    Answers answers;
    std::size_t at = 0;
    while ((at = input.find('\x1b', at)) != std::string::npos) {
        const std::string_view rest = std::string_view(input).substr(at);
        if (const std::size_t report = sizeReportAt(rest)) {
            answers.sizeReported = true;
            // `at` stays where it is, since the bytes behind the reply move up to it.
            input.erase(at, report);
        } else if (const std::size_t attributes = attributesAt(rest)) {
            answers.attributesReported = true;
            input.erase(at, attributes);
        } else {
            // Steps past this Esc, or find() would return it again without end.
            ++at;
        }
    }
    return answers;
}

}  // namespace kestora::size_request
