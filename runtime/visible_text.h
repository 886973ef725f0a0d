#pragma once
// Text from outside the program (arguments, paths, the environment, names the system gives) as
// a standard-error line may show it on the user's terminal. Every byte the terminal would act on
// instead of showing is written as a visible escape, as `ls --quoting-style=escape` does, so
// that no such line can move the cursor, set the window's title or split in two:
//   - the C0 controls as \a \b \t \n \v \f \r \e or \xNN, DEL as \x7f, a backslash as \\;
//   - in a UTF-8 locale, a valid character passes as it is, but a C1 control (U+0080 to U+009F,
//     which a UTF-8 terminal obeys as it obeys ESC), a character that reorders the line around
//     it or shows as nothing (the bidirectional marks, embeddings, overrides and isolates, the
//     zero-width space, the line and paragraph separators and their like) and every byte that
//     is not part of a valid character are shown byte by byte as \xNN;
//   - in any other locale every byte from 0x80 up is shown as \xNN, since the program cannot
//     tell which of them the terminal shows.
// A text too long to read in a message is shortened to its two ends, saying so (visibleText).
#include <cstddef>
#include <string>
#include <string_view>

namespace kestora {

enum class TextEncoding { Bytes, Utf8 };

// The character encoding of the user's locale (LC_ALL, LC_CTYPE, LANG), whatever locale the
// program itself has set.
TextEncoding userEncoding();

// A longer text is shortened to its two ends of ShortenedEnd characters, where a path has its
// first folders and its file's name; only where that saves at least a line of 80.
inline constexpr std::size_t ShortenedEnd = 200;
inline constexpr std::size_t LongestWholeText = 2 * ShortenedEnd + 80;

// The whole text with every byte the terminal would act on as an escape.
std::string escapedText(std::string_view text, TextEncoding encoding);

// Whether visibleText shows the text whole: it has at most LongestWholeText characters.
bool shownWhole(std::string_view text, TextEncoding encoding);

// The text as a message shows it: escaped, and when it is longer than LongestWholeText
// characters, only its first and last ShortenedEnd characters around "…" followed by
// " (N characters, shortened)". The text is cut by its own characters before it is escaped,
// so that no escape is ever cut in two and N counts what the user gave.
std::string visibleText(std::string_view text, TextEncoding encoding);
inline std::string visibleText(std::string_view text) { return visibleText(text, userEncoding()); }

// The same between two `quote`s, the note on shortening after the closing one, so that the
// note is never read as part of the text.
std::string quotedText(std::string_view text, char quote, TextEncoding encoding);
inline std::string quotedText(std::string_view text, char quote) { return quotedText(text, quote, userEncoding()); }

}  // namespace kestora
