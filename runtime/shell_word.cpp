#include "runtime/shell_word.h"

namespace kestora {

namespace {

constexpr std::string_view Plain = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+,:@%=";
constexpr std::string_view HexDigits = "0123456789abcdefABCDEF";

std::string singleQuoted(std::string_view path)
{
    std::string word = "'";
    for (const char c : path) word += c == '\'' ? std::string("'\"'\"'") : std::string(1, c);
    return word + "'";
}

// The escaped path in $'…'. Every backslash in it starts an escape: \xNN of four characters, or
// a backslash and one letter (or a second backslash).
std::string ansiQuoted(std::string_view escaped)
{
    std::string word = "$'";
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        if (c == '\'') {
            word += "\\'";
        } else if (c != '\\') {
            word += c;
        } else {
            const std::size_t length = i + 1 < escaped.size() && escaped[i + 1] == 'x' ? 4 : 2;
            word += escaped.substr(i, length);
            i += length - 1;
            if (length == 4 && i + 1 < escaped.size() && HexDigits.find(escaped[i + 1]) != std::string_view::npos)
                word += "'$'";
        }
    }
    return word + "'";
}

}  // namespace

std::string shellWord(std::string_view path, TextEncoding encoding)
{
    if (!path.empty() && path.find_first_not_of(Plain) == std::string_view::npos) return std::string(path);
    const std::string escaped = escapedText(path, encoding);
    return escaped == path ? singleQuoted(path) : ansiQuoted(escaped);
}

}  // namespace kestora
