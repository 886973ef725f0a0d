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

// Whether the line shows `path` as it is but for its backslashes, which it doubles. Each one is
// looked at as another plain character, so that it neither joins nor parts the bytes around it.
bool shownAsItIs(std::string_view path, TextEncoding encoding)
{
    std::string blanked(path);
    for (char& c : blanked)
        if (c == '\\') c = '_';
    return escapedText(blanked, encoding) == blanked;
}

}  // namespace

std::string shellWord(std::string_view path, TextEncoding encoding)
{
    if (!path.empty() && path.find_first_not_of(Plain) == std::string_view::npos) return std::string(path);
    // A backslash is itself inside single quotes, in sh as in bash: $'…' only where it must be.
    return shownAsItIs(path, encoding) ? singleQuoted(path) : ansiQuoted(escapedText(path, encoding));
}

}  // namespace kestora
