// The temporary file beside OUT where it has a name (a file system without nameless files):
// every signal whose default is to end the program removes it, and the program still ends by
// that signal; and its name fits the folder whatever OUT's name.
#include "output/temporary_file.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/scratch_folder.h"

namespace kestora::test {
namespace {

namespace fs = std::filesystem;

using TemporaryFile = ScratchFolderTest;

// Every signal whose default action ends the program, but SIGKILL (which nothing can catch)
// and SIGXFSZ (ignored, so that a file-size limit is a write error).
const int EndingSignals[] = {SIGHUP,    SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                             SIGFPE,    SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                             SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};

bool folderIsEmpty(const fs::path& folder) { return fs::directory_iterator(folder) == fs::directory_iterator(); }

// A child makes its named temporary file, then the signal comes.
void expectRemovedBy(int signal, const fs::path& folder)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const struct rlimit noCore {};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // Every signal at its default, whatever this test was started with.
        for (int s = 1; s < NSIG; ++s) std::signal(s, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        temporary_file::guardAgainstSignals();
        std::string pattern = (folder / ".out.pdf.XXXXXX").string();
        if (temporary_file::createNamed(pattern) < 0 || !fs::exists(pattern)) ::_exit(126);
        ::kill(::getpid(), signal);
        ::_exit(0);
    }
    int raw = 0;
    ASSERT_EQ(::waitpid(child, &raw, 0), child);
    EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == signal) << strsignal(signal) << ": " << raw;
    EXPECT_TRUE(folderIsEmpty(folder)) << strsignal(signal) << ": the temporary file is removed";
}

TEST_F(TemporaryFile, EveryEndingSignalRemovesANamedOne)
{
    for (int signal : EndingSignals) expectRemovedBy(signal, dir_);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) expectRemovedBy(signal, dir_);
}

struct NameCase {
    const char* what;
    std::string target;
    long longest;
    std::string name;
};

TEST(TemporaryFileName, FitsTheFolderWhateverOutsName)
{
    const std::string n255(255, 'n');
    const std::string e = "\xC3\xA9";  // é, two bytes
    const NameCase cases[] = {
        {"a short name: a dot before it, six letters after", "d/out.pdf", 255, "d/.out.pdf.XXXXXX"},
        {"a bare name", "out.pdf", 255, ".out.pdf.XXXXXX"},
        {"247 bytes fit whole", "d/" + std::string(247, 'n'), 255, "d/." + std::string(247, 'n') + ".XXXXXX"},
        {"255 bytes are cut to 247", "d/" + n255, 255, "d/." + std::string(247, 'n') + ".XXXXXX"},
        {"never in the middle of a character", "d/" + std::string(246, 'n') + e + "nn", 255,
         "d/." + std::string(246, 'n') + ".XXXXXX"},
        {"a folder of shorter names", "d/" + std::string(20, 'n'), 14, "d/.nnnnnn.XXXXXX"},
    };
    for (const NameCase& c : cases) EXPECT_EQ(temporary_file::nameBeside(c.target, c.longest), c.name) << c.what;
}

}  // namespace
}  // namespace kestora::test
