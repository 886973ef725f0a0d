#pragma once
// Text from outside the program (arguments, paths, the environment, names the system gives) as
// a standard-error line may show it on the user's terminal. Every byte the terminal would act on
// instead of showing is written as a visible escape, as `ls --quoting-style=escape` does, so
// that no such line can move the cursor, set the window's title or split in two:
//   - the C0 controls as \a \b \t \n \v \f \r \e or \xNN, DEL as \x7f, a backslash as \\;
//   - in a UTF-8 locale, a valid character passes as it is, but a C1 control (U+0080 to U+009F,
//     which a UTF-8 terminal obeys as it obeys ESC) and every byte that is not part of a valid
//     character are shown byte by byte as \xNN;
//   - in any other locale every byte from 0x80 up is shown as \xNN, since the program cannot
//     tell which of them the terminal shows.
#include <string>
#include <string_view>

namespace kestora {

enum class TextEncoding { Bytes, Utf8 };

// The character encoding of the user's locale (LC_ALL, LC_CTYPE, LANG), whatever locale the
// program itself has set.
TextEncoding userEncoding();

std::string visibleText(std::string_view text, TextEncoding encoding);
inline std::string visibleText(std::string_view text) { return visibleText(text, userEncoding()); }

}  // namespace kestora
