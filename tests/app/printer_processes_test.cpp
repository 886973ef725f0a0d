// Printing as separate programs do it: two programs printing into one file at once, a FIFO
// read by cat on the same CPU as the program, the system calls a printed schedule makes, a
// file-size limit and a reader that leaves mid-report. Each run is the print_run program: a
// whole KESTORA run on the virtual terminal with the printer on a real path.
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/scratch_folder.h"

extern char** environ;

namespace kestora::test {
namespace {

namespace fs = std::filesystem;

const std::string PrintRun = std::string(KESTORA_BINARY_DIR) + "/print_run";

std::string contents(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Starts argv with standard output and standard error sent to the given files ("" leaves
// them as they are); the process id.
pid_t spawn(const std::vector<std::string>& argv, const std::string& out = "", const std::string& err = "")
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!out.empty()) posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!err.empty()) posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

// The exit status, or 128 + the signal that ended it.
int waitFor(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// How often each byte value occurs.
std::array<std::size_t, 256> histogram(std::string_view bytes)
{
    std::array<std::size_t, 256> counts{};
    for (char c : bytes) ++counts[static_cast<unsigned char>(c)];
    return counts;
}

// One CPU this test may run on, for pinning a program and its reader together.
int someCpu()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &set)) return cpu;
    return 0;
}

// True once the process is cat waiting in open() for a writer to come to the FIFO.
bool waitingInOpen(pid_t pid)
{
    const std::string proc = "/proc/" + std::to_string(pid);
    std::string comm = contents(proc + "/comm");
    if (comm != "cat\n") return false;
    std::istringstream call(contents(proc + "/syscall"));
    long number = -1;
    return (call >> number) && number == SYS_openat;
}

class PrinterProcesses : public ScratchFolderTest {
protected:
    // What one run prints on its own into a fresh file.
    std::string reference(const char* report)
    {
        const std::string file = path(report);
        EXPECT_EQ(waitFor(spawn({PrintRun, file, report})), 0);
        std::string bytes = contents(file);
        fs::remove(file);
        return bytes;
    }
};

TEST_F(PrinterProcesses, ReportsThroughAFifoOnOneCpuArriveWhole)
{
    const std::string report = reference("loan");
    ASSERT_NE(report.find("840.85"), std::string::npos) << "the loan report was printed";
    const std::string fifo = path("spool");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    const std::string cpu = std::to_string(someCpu());
    const std::string received = path("received");

    constexpr int Starts = 200;
    int whole = 0;
    std::string firstFailure;
    for (int run = 0; run < Starts; ++run) {
        pid_t reader = spawn({"taskset", "-c", cpu, "cat", fifo}, received);
        ASSERT_GT(reader, 0);
        // The reader must be waiting before the program starts, as a spooler is.
        for (int tries = 0; tries < 5000 && !waitingInOpen(reader); ++tries) ::usleep(1000);
        ASSERT_TRUE(waitingInOpen(reader)) << "cat did not reach the FIFO";
        pid_t program = spawn({"taskset", "-c", cpu, PrintRun, fifo, "loan"}, "", path("stderr"));
        ASSERT_GT(program, 0);
        const int programStatus = waitFor(program);
        if (programStatus != 0) ::kill(reader, SIGTERM);
        const int readerStatus = waitFor(reader);
        const std::string got = contents(received);
        if (programStatus == 0 && readerStatus == 0 && got == report) ++whole;
        else if (firstFailure.empty())
            firstFailure = "run " + std::to_string(run) + ": status " + std::to_string(programStatus) + ", " +
                           std::to_string(got.size()) + " of " + std::to_string(report.size()) + " bytes; " +
                           contents(path("stderr"));
    }
    EXPECT_EQ(whole, Starts) << firstFailure;
}

TEST_F(PrinterProcesses, TwoProgramsInOneFileKeepEveryByteOfBoth)
{
    const std::string schedule = reference("schedule");
    ASSERT_GT(schedule.size(), 40000u) << "a schedule long enough for the two runs to overlap";
    const std::string file = path("LPT1");
    const std::string earlier = "EARLIER PRINTOUT\r\n\f";
    std::ofstream(file, std::ios::binary) << earlier;

    pid_t first = spawn({PrintRun, file, "schedule"});
    pid_t second = spawn({PrintRun, file, "schedule"});
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_EQ(waitFor(first), 0);
    EXPECT_EQ(waitFor(second), 0);

    const std::string got = contents(file);
    ASSERT_EQ(got.substr(0, earlier.size()), earlier) << "the file's earlier bytes are untouched";
    const std::string printed = got.substr(earlier.size());
    ASSERT_EQ(printed.size(), 2 * schedule.size());
    // Both wrote byte by byte, so their bytes interleave; every one of them is there.
    std::array<std::size_t, 256> expected = histogram(schedule);
    for (std::size_t& n : expected) n *= 2;
    EXPECT_EQ(histogram(printed), expected);
}

// strace pads the result to a column: write(3, "\r", 1)    = 1
bool isOneByteWrite(std::string_view line)
{
    if (!line.starts_with("write(")) return false;
    const std::size_t call = line.rfind(", 1)");
    if (call == std::string_view::npos) return false;
    std::string_view result = line.substr(call + 4);
    while (result.starts_with(' ')) result.remove_prefix(1);
    return result == "= 1";
}

TEST_F(PrinterProcesses, AScheduleIsOneWritePerByteAndNoSeek)
{
    // What the trial run writes is of no interest; it goes into the folder like everything else.
    if (waitFor(spawn({"strace", "-o", path("probe"), "true"}, path("probe.out"), path("probe.err"))) != 0)
        GTEST_SKIP() << "strace cannot trace here (not installed, or tracing not permitted)";
    const std::string file = path("LPT1");
    const std::string trace = path("trace");
    // -y names each descriptor's file, so that only the calls on the printer file count: a
    // sanitizer build makes write calls of its own to probe memory. Its leak checker cannot run
    // under a tracer, so it is off here; and the library that the brief test output preloads
    // (stdbuf's) is let come before the sanitizer's, as the other sanitized tests let it.
    ASSERT_EQ(waitFor(spawn({"strace", "-qq", "-y", "-E", "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0", "-e",
                             "trace=write,writev,pwrite64,pwritev,lseek", "-o", trace, PrintRun, file, "schedule"})),
              0);
    const std::size_t printed = contents(file).size();
    ASSERT_GT(printed, 40000u);
    const std::string onPrinter = "<" + (fs::canonical(fs::path(file).parent_path()) / "LPT1").string() + ">";

    std::istringstream lines(contents(trace));
    std::size_t oneByteWrites = 0;
    std::vector<std::string> others;
    for (std::string line; std::getline(lines, line);) {
        if (line.find(onPrinter) == std::string::npos) continue;
        if (isOneByteWrite(line)) ++oneByteWrites;
        else if (others.size() < 5) others.push_back(line);
    }
    EXPECT_EQ(oneByteWrites, printed);
    EXPECT_TRUE(others.empty()) << "other writes or seeks, first: " << others.front();
}

TEST_F(PrinterProcesses, AFileSizeLimitEndsWithError26AndTheCount)
{
    const std::string schedule = reference("schedule");
    const std::string file = path("LPT1");
    const std::string err = path("stderr");
    constexpr rlim_t Limit = 10000;
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        struct rlimit limit {
            Limit, Limit
        };
        int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0 || errFd < 0 || ::dup2(errFd, 2) < 0) ::_exit(99);
        ::execl(PrintRun.c_str(), PrintRun.c_str(), file.c_str(), "schedule", static_cast<char*>(nullptr));
        ::_exit(98);
    }
    EXPECT_EQ(waitFor(pid), 1) << "ended by the error report, not by the signal";
    EXPECT_EQ(contents(file), schedule.substr(0, Limit));
    EXPECT_EQ(contents(err), "kestora: error 026: the printer \"" + file +
                                 "\" stopped taking output after 10,000 bytes: File too large\n");
}

TEST_F(PrinterProcesses, AReaderLeavingEndsWithError26AndTheCount)
{
    const std::string schedule = reference("schedule");
    const std::string fifo = path("spool");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    const std::string received = path("received");
    pid_t reader = spawn({"head", "-c", "100", fifo}, received);
    ASSERT_GT(reader, 0);
    const std::string err = path("stderr");
    // The program may start before head has opened the FIFO: then it is told there is no
    // reader, which is not what this test is about, so it tries again.
    int status = 0;
    for (int tries = 0; tries < 100; ++tries) {
        status = waitFor(spawn({PrintRun, fifo, "schedule"}, "", err));
        if (contents(err).find("has no reader") == std::string::npos) break;
        ::usleep(10000);
    }
    EXPECT_EQ(waitFor(reader), 0);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(contents(received), schedule.substr(0, 100));

    const std::string line = contents(err);
    const std::string start = "kestora: error 026: the printer \"" + fifo + "\" stopped taking output after ";
    const std::string end = " bytes: Broken pipe\n";
    ASSERT_EQ(line.substr(0, start.size()), start) << line;
    ASSERT_GT(line.size(), start.size() + end.size()) << line;
    ASSERT_EQ(line.substr(line.size() - end.size()), end) << line;
    std::string count = line.substr(start.size(), line.size() - start.size() - end.size());
    std::erase(count, ',');
    const unsigned long taken = std::stoul(count);
    EXPECT_GE(taken, 100u) << "at least what the reader read reached the device";
    EXPECT_LT(taken, schedule.size()) << "the report was cut";
}

}  // namespace
}  // namespace kestora::test
