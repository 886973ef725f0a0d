#pragma once
// A path as a command that the user is told to run gives it: one word that sh and bash read back
// as exactly the path's bytes, and that a terminal line can show as it is.
//   - as it stands when it holds only letters, digits and / . _ - + , : @ % =;
//   - else in single quotes (a quote in it as '"'"'), when it holds nothing that a line shows
//     as an escape but backslashes, which single quotes keep in sh and bash alike;
//   - else as $'…' holding the line's own escapes (\e, \n, \\, \xNN and the others), which mean
//     there what they say in the line, a quote in it as \'. Where a hex digit follows a \xNN,
//     the word goes on in a second $'…', since POSIX leaves a third digit after \x to the shell.
// bash, zsh, ksh and the POSIX shell of 2024 read $'…'; Debian 12's sh (dash 0.5.12) does not.
#include <string>
#include <string_view>

#include "runtime/visible_text.h"

namespace kestora {

std::string shellWord(std::string_view path, TextEncoding encoding);

}  // namespace kestora
