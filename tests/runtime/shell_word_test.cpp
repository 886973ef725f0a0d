// A path in a command that the user is told to run: sh and bash read the word back as exactly
// the path, and the word shows nothing that a terminal would act on.
#include "runtime/shell_word.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kestora {
namespace {

// What `shell -c 'printf %s WORD'` writes, or "(failed)" when the shell does not end with 0.
std::string printedBy(const char* shell, const std::string& word)
{
    int out[2];
    if (::pipe(out) != 0) return "(no pipe)";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string script = "printf %s " + word;
    const std::array<const char*, 4> argv = {shell, "-c", script.c_str(), nullptr};
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, shell, &actions, nullptr, const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string printed;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        printed.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    if (failed != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "(failed)";
    return printed;
}

bool shReadsAnsiQuotes() { return printedBy("sh", "$'x'") == "x"; }

TEST(ShellWord, IsPlainQuotedOrEscapedAsThePathNeeds)
{
    using namespace std::string_literals;
    struct Case {
        std::string path;
        TextEncoding encoding;
        const char* word;
    };
    const Case cases[] = {
        {"/home/u/LPT1", TextEncoding::Utf8, "/home/u/LPT1"},
        {"/a b/it's", TextEncoding::Utf8, "'/a b/it'\"'\"'s'"},
        {"/$HOME/`id`/!x/*", TextEncoding::Utf8, "'/$HOME/`id`/!x/*'"},
        // A backslash is itself inside single quotes, in sh as in bash.
        {"/back\\slash\\", TextEncoding::Utf8, "'/back\\slash\\'"},
        {"/it's\\", TextEncoding::Utf8, "'/it'\"'\"'s\\'"},
        {"/back\\slash\n", TextEncoding::Utf8, "$'/back\\\\slash\\n'"},
        {"/\xc3\\\xa9", TextEncoding::Utf8, "$'/\\xc3\\\\\\xa9'"},
        {"/x\x1b]2;T\a\ny", TextEncoding::Utf8, "$'/x\\e]2;T\\a\\ny'"},
        {"/it's\tthere", TextEncoding::Utf8, "$'/it\\'s\\tthere'"},
        {"/caf\xc3\xa9", TextEncoding::Utf8, "'/caf\xc3\xa9'"},
        {"/caf\xc3\xa9", TextEncoding::Bytes, "$'/caf\\xc3\\xa9'"},
        // A hex digit after \xNN: a shell may read it into the escape, so the word goes on in a
        // second $'…'.
        {"/a\x9b"
         "2J\x7f"
         "f",
         TextEncoding::Utf8, "$'/a\\x9b'$'2J\\x7f'$'f'"},
        {"/\xe2\x80\xae"
         "txt.exe",
         TextEncoding::Utf8, "$'/\\xe2\\x80\\xaetxt.exe'"},
    };
    for (const Case& c : cases) EXPECT_EQ(shellWord(c.path, c.encoding), c.word) << c.path;
}

// Each word given to bash, and to sh where it reads $'…' (Debian 12's dash does not; a plain
// or single-quoted word it must read as bash does), gives the path back byte for byte.
TEST(ShellWord, BashAndShReadTheWordBackAsThePath)
{
    std::string every;
    for (int byte = 1; byte < 256; ++byte) every += static_cast<char>(byte);
    const std::string paths[] = {
        "/home/u/LPT1",
        "/a b/it's \"quoted\"",
        "/$HOME/`id`/$(id)/!x/*/~/;&|<>(){}[]#",
        "/back\\slash\\",
        "/x\x1b]2;T\a\ny\r\b\t\v\f",
        "/''\\'\\\\''",
        "/a\x9b"
        "2J\x7f"
        "feed\x01"
        "0",
        "/\xff\xc3(\xc0\xaf\xed\xa0\x80",
        "/caf\xc3\xa9 \xe2\x94\x80\xf0\x9f\x98\x80",
        "/\xe2\x80\xae"
        "txt.exe\xe2\x81\xa6\xe2\x80\x8f",
        every,
    };
    const bool shToo = shReadsAnsiQuotes();
    for (const TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Bytes}) {
        for (const std::string& path : paths) {
            const std::string word = shellWord(path, encoding);
            SCOPED_TRACE(word);
            for (const char c : word) {
                const auto byte = static_cast<unsigned char>(c);
                EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << static_cast<int>(byte);
            }
            std::string backslashesDoubled;
            for (const char c : word) backslashesDoubled += c == '\\' ? std::string(2, c) : std::string(1, c);
            EXPECT_EQ(escapedText(word, encoding), backslashesDoubled) << "nothing a terminal acts on";
            EXPECT_EQ(printedBy("bash", word), path);
            if (shToo || word.rfind("$'", 0) != 0) {
                EXPECT_EQ(printedBy("sh", word), path);
            }
        }
    }
}

}  // namespace
}  // namespace kestora
