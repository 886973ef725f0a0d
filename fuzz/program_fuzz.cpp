// The whole program under arbitrary keystrokes, a printer that may fail and a message file
// that may be there. Each input is three bytes of conditions, then a key script (see
// fuzz_keys.h) typed at the main menu: the two keys that pass the title and the introduction
// come first. The printer is a real file under the temporary directory, emptied before every
// run.
//
// The conditions: the low two bits of the first byte say where the printer fails: 0 never,
// 1 at the start (its path cannot be opened), 2 or 3 after byte N, N being the next two bytes
// (least significant first): the printer file may not grow past N bytes, so byte N is refused
// by the system as by a full device. Bit 2 puts a message file (ERROR.TXT) in the directory
// the program runs in.
//
// A run stops when the program waits for a key and the script has none left, or when the
// keyboard has been polled a bounded number of times: every loop pass and every shown value
// polls, so the bound also stops legal runs of millions of statements, such as a schedule of
// millions of payments. A run whose printer does not fail must have ended in one of these ways:
//   - a normal end, status 0, with the final screen shown;
//   - status 1 because the script ran out or the bound was reached, and no runtime error.
// A run whose printer fails (at the start, or after byte N when a run with a working printer
// prints more than N bytes) must end with that printer error, status 1 and the error report
// shown (with the message file's text for it when the file is there), and the printer must
// have received exactly the first N bytes of what the run with a working printer printed.
// Throughout, the visible cursor must stay on the screen at every look the terminal takes,
// and the printer may only have been sent text, blanks, CR, LF, BS and FF.
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/modules.h"
#include "fuzz/fuzz_keys.h"
#include "runtime/errors.h"
#include "runtime/printer_device.h"
#include "runtime/runtime.h"
#include "runtime/screen.h"
#include "runtime/terminal.h"

namespace kestora::fuzz {

namespace {

// Keys per run beyond the two that reach the menu.
constexpr std::size_t KeyLimit = 4096;
// Keyboard polls per run; KESTORA_FUZZ_POLLS overrides it.
constexpr long DefaultPollLimit = 200000;

// The folder the fuzzer was started in: runs happen in a folder of their own (with or without
// a message file) and come back here, so that the fuzzer's relative paths keep their meaning.
int& startFolder()
{
    static int fd = -1;
    return fd;
}

void backToStartFolder()
{
    if (startFolder() >= 0 && ::fchdir(startFolder()) != 0) std::perror("program_fuzz: back to the starting folder");
}

[[noreturn]] void fail(const char* what, long a = 0, long b = 0)
{
    backToStartFolder();
    std::fprintf(stderr, "program_fuzz: %s (%ld, %ld)\n", what, a, b);
    std::fflush(stderr);
    std::abort();
}

void checkScreen(const ScreenModel& screen)
{
    if (screen.cursorRow < 0 || screen.cursorRow >= ScreenRows || screen.cursorCol < 0 ||
        screen.cursorCol >= ScreenCols)
        fail("cursor outside the screen", screen.cursorRow, screen.cursorCol);
}

bool screenShows(const ScreenModel& screen, std::string_view text)
{
    if (text.empty()) return false;
    for (int row = 0; row < ScreenRows; ++row) {
        char line[ScreenCols];
        for (int col = 0; col < ScreenCols; ++col) line[col] = static_cast<char>(screen.at(row, col).ch);
        if (std::string_view(line, ScreenCols).find(text) != std::string_view::npos) return true;
    }
    return false;
}

// A terminal that types the script and refuses to go on past the poll bound. It notes whether
// the screen held each of the texts it looks for at a key wait, at the end, or when the bell
// rang: keys typed ahead can answer every wait of the error report, but its bell rings over
// it. The console shows one screen model for the whole run, so the one last passed in is the
// one the bell rings over.
class FuzzTerminal : public Terminal {
public:
    FuzzTerminal(std::vector<ScriptedKey> script, long pollLimit) : script_(std::move(script)), pollLimit_(pollLimit) {}

    void lookFor(std::string_view first, std::string_view second)
    {
        lookFor_[0] = first;
        lookFor_[1] = second;
    }
    bool saw(int which) const { return seen_[which]; }

    KeyCode showAndPoll(const ScreenModel& screen) override
    {
        checkScreen(screen);
        shown_ = &screen;
        if (lost()) throw TerminalLost("polled after the terminal was lost");
        if (++polls_ > pollLimit_) {
            bounded_ = true;
            throw TerminalLost("poll bound reached");
        }
        if (next_ < script_.size() && script_[next_].typedAhead) return script_[next_++].key;
        return KeyCode::None;
    }

    KeyCode showAndWait(const ScreenModel& screen) override
    {
        checkScreen(screen);
        shown_ = &screen;
        look(screen);
        if (lost()) throw TerminalLost("waited after the terminal was lost");
        if (next_ >= script_.size()) {
            exhausted_ = true;
            throw TerminalLost("key script ended");
        }
        return script_[next_++].key;
    }

    void beep() override
    {
        if (shown_ != nullptr) look(*shown_);
    }

    void finish(const ScreenModel& screen) override
    {
        checkScreen(screen);
        look(screen);
        finished_ = true;
    }

    bool lost() const { return bounded_ || exhausted_; }
    bool finished() const { return finished_; }
    long polls() const { return polls_; }

private:
    void look(const ScreenModel& screen)
    {
        if (lookFor_[0].empty()) return;
        for (int i = 0; i < 2; ++i)
            if (!seen_[i] && screenShows(screen, lookFor_[i])) seen_[i] = true;
    }

    std::vector<ScriptedKey> script_;
    const ScreenModel* shown_ = nullptr;
    std::string_view lookFor_[2];
    bool seen_[2] = {false, false};
    std::size_t next_ = 0;
    long pollLimit_;
    long polls_ = 0;
    bool bounded_ = false;
    bool exhausted_ = false;
    bool finished_ = false;
};

enum class PrinterFailure { Never, AtStart, AfterByte };

struct Conditions {
    PrinterFailure failure = PrinterFailure::Never;
    std::size_t failAt = 0;
    bool messageFile = false;
};

constexpr std::size_t ConditionBytes = 3;
constexpr std::uint8_t FailureBits = 0x03;
constexpr std::uint8_t MessageFileBit = 0x04;

Conditions readConditions(const std::uint8_t* data, std::size_t size)
{
    std::uint8_t head[ConditionBytes] = {};
    for (std::size_t i = 0; i < ConditionBytes && i < size; ++i) head[i] = data[i];
    Conditions conditions;
    switch (head[0] & FailureBits) {
    case 0: conditions.failure = PrinterFailure::Never; break;
    case 1: conditions.failure = PrinterFailure::AtStart; break;
    default: conditions.failure = PrinterFailure::AfterByte; break;
    }
    conditions.failAt = std::size_t{head[1]} | std::size_t{head[2]} << 8;
    conditions.messageFile = (head[0] & MessageFileBit) != 0;
    return conditions;
}

struct Places {
    std::string printer;            // the printer file
    std::string unopenablePrinter;  // a path in a folder that does not exist
    std::string withMessages;       // a folder with a message file
    std::string withoutMessages;    // an empty folder
    std::string root;
};

Places& places()
{
    static Places p;
    return p;
}

long& pollLimit()
{
    static long limit = DefaultPollLimit;
    return limit;
}

// The record the message file holds for error number k.
std::string messageRecord(int number)
{
    char text[64];
    std::snprintf(text, sizeof text, "fuzz message for error %03d", number);
    return text;
}

constexpr int MessageRecords = 99;
constexpr std::size_t MessageRecordLength = 80;

void makeFolders()
{
    Places& p = places();
    char pattern[4096];
    const char* dir = std::getenv("TMPDIR");
    std::snprintf(pattern, sizeof pattern, "%s/kestora_fuzz.XXXXXX", dir != nullptr && *dir != '\0' ? dir : "/tmp");
    if (::mkdtemp(pattern) == nullptr) fail("cannot make a scratch folder", errno);
    p.root = pattern;
    p.printer = p.root + "/LPT1";
    p.unopenablePrinter = p.root + "/no such folder/LPT1";
    p.withMessages = p.root + "/with messages";
    p.withoutMessages = p.root + "/without messages";
    if (::mkdir(p.withMessages.c_str(), 0700) != 0 || ::mkdir(p.withoutMessages.c_str(), 0700) != 0)
        fail("cannot make the working folders", errno);
    std::ofstream file(p.withMessages + "/ERROR.TXT", std::ios::binary);
    for (int k = 1; k <= MessageRecords; ++k) {
        std::string record = messageRecord(k);
        record.resize(MessageRecordLength, ' ');
        file << record;
    }
    if (!file) fail("cannot write the message file");
}

void removeFolders()
{
    const Places& p = places();
    ::unlink(p.printer.c_str());
    ::unlink((p.withMessages + "/ERROR.TXT").c_str());
    ::rmdir(p.withMessages.c_str());
    ::rmdir(p.withoutMessages.c_str());
    ::rmdir(p.root.c_str());
}

void emptyPrinterFile()
{
    if (::truncate(places().printer.c_str(), 0) != 0 && errno != ENOENT) fail("cannot empty the printer file", errno);
}

std::string printedBytes()
{
    std::ifstream in(places().printer, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Text (code page characters from the blank up), and the four controls the printer is sent.
void checkPrinterBytes(const std::string& bytes)
{
    for (std::size_t offset = 0; offset < bytes.size(); ++offset) {
        auto b = static_cast<unsigned char>(bytes[offset]);
        if (b < 0x20 && b != '\b' && b != '\n' && b != '\f' && b != '\r')
            fail("control byte sent to the printer", b, static_cast<long>(offset));
    }
}

// The printer file may not grow past `bytes` while it lives: the system refuses the byte
// that would, as a full device refuses it. The signal the system also sends is ignored
// meanwhile, as the program itself ignores it; the fuzzer's own handler for it (which ends
// the run) comes back afterwards.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::size_t bytes)
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        if (::sigaction(SIGXFSZ, &ignore, &previousAction_) != 0) fail("cannot ignore SIGXFSZ", errno);
        if (::getrlimit(RLIMIT_FSIZE, &previous_) != 0) fail("cannot read the file size limit", errno);
        rlimit limit = previous_;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) fail("cannot set the file size limit", errno);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        ::sigaction(SIGXFSZ, &previousAction_, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    struct sigaction previousAction_ {};
};

struct RunOutcome {
    int status = -1;
    int errorNumber = 0;
    bool sawReport = false;
    bool sawMessage = false;
    std::string printed;
};

RunOutcome runOnce(const std::vector<ScriptedKey>& script, const std::string& printerPath,
                   std::optional<std::size_t> limit, int expectedError)
{
    emptyPrinterFile();
    FuzzTerminal terminal(script, pollLimit());
    char report[16] = {};
    std::string message;
    if (expectedError != 0) {
        std::snprintf(report, sizeof report, "ERROR %03d", expectedError);
        message = messageRecord(expectedError);
    }
    terminal.lookFor(report, message);
    FilePrinterDevice printer(printerPath);
    RunOutcome outcome;
    try {
        std::optional<FileSizeLimit> sizeLimit;
        if (limit) sizeLimit.emplace(*limit);
        Runtime runtime(terminal, printer);
        outcome.status = runtime.run(kestoraProgram());
        outcome.errorNumber = runtime.lastError().number();
        printer.close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "program_fuzz: exception out of the run: %s\n", e.what());
        fail("exception out of the run");
    }
    outcome.sawReport = terminal.saw(0);
    outcome.sawMessage = terminal.saw(1);
    outcome.printed = printedBytes();
    checkPrinterBytes(outcome.printed);

    if (expectedError != 0) return outcome;
    if (outcome.errorNumber != 0) fail("runtime error", outcome.errorNumber, outcome.status);
    switch (outcome.status) {
    case ExitNormal:
        if (terminal.lost()) fail("normal end after the terminal was lost", terminal.polls());
        if (!terminal.finished()) fail("normal end without the final screen");
        break;
    case ExitAfterError:
        if (!terminal.lost()) fail("status 1 without a runtime error or a lost terminal");
        break;
    default: fail("unexpected exit status", outcome.status);
    }
    return outcome;
}

void checkFailedRun(const RunOutcome& outcome, int expectedError, bool messageFile)
{
    if (outcome.errorNumber != expectedError) fail("not the printer's error", outcome.errorNumber, expectedError);
    if (outcome.status != ExitAfterError) fail("a failed printer did not end with status 1", outcome.status);
    if (!outcome.sawReport) fail("the error report was not shown", expectedError);
    if (messageFile && !outcome.sawMessage) fail("the message file's text was not shown", expectedError);
}

}  // namespace

}  // namespace kestora::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace kestora::fuzz;
    makeFolders();
    std::atexit(removeFolders);
    startFolder() = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (startFolder() < 0) fail("cannot keep the starting folder", errno);
    if (const char* polls = std::getenv("KESTORA_FUZZ_POLLS")) {
        long n = std::strtol(polls, nullptr, 10);
        if (n > 0) pollLimit() = n;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kestora;
    using namespace kestora::fuzz;

    const Conditions conditions = readConditions(data, size);
    const std::size_t skipped = size < ConditionBytes ? size : ConditionBytes;
    std::vector<ScriptedKey> script = decodeKeys(data + skipped, size - skipped, KeyLimit);
    script.insert(script.begin(), {{KeyCode::Space, false}, {KeyCode::Space, false}});

    const Places& p = places();
    if (::chdir(conditions.messageFile ? p.withMessages.c_str() : p.withoutMessages.c_str()) != 0)
        fail("cannot enter the working folder", errno);

    switch (conditions.failure) {
    case PrinterFailure::Never: runOnce(script, p.printer, std::nullopt, 0); break;
    case PrinterFailure::AtStart: {
        const RunOutcome failed = runOnce(script, p.unopenablePrinter, std::nullopt, error::PrinterOpen);
        checkFailedRun(failed, error::PrinterOpen, conditions.messageFile);
        if (!failed.printed.empty()) fail("bytes printed without a printer", static_cast<long>(failed.printed.size()));
        break;
    }
    case PrinterFailure::AfterByte: {
        const RunOutcome working = runOnce(script, p.printer, std::nullopt, 0);
        // A run that never asks for byte N is the working run over again.
        if (working.printed.size() <= conditions.failAt) break;
        const RunOutcome failed = runOnce(script, p.printer, conditions.failAt, error::PrinterWrite);
        checkFailedRun(failed, error::PrinterWrite, conditions.messageFile);
        if (failed.printed.size() != conditions.failAt ||
            failed.printed.compare(0, failed.printed.size(), working.printed, 0, failed.printed.size()) != 0)
            fail("the printed bytes are not the start of a working printer's", static_cast<long>(failed.printed.size()),
                 static_cast<long>(conditions.failAt));
        break;
    }
    }
    backToStartFolder();
    return 0;
}
