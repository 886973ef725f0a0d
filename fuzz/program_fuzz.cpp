// The whole program under arbitrary keystrokes. Each input is a key script (see fuzz_keys.h)
// typed at the main menu: the two keys that pass the title and the introduction come first.
// The printer is a real file under the temporary directory, emptied before every run.
//
// A run stops when the program waits for a key and the script has none left, or when the
// keyboard has been polled a bounded number of times: every loop pass and every shown value
// polls, so the bound also stops legal runs of millions of statements, such as a schedule of
// millions of payments. Then the run must have ended in one of these ways:
//   - a normal end, status 0, with the final screen shown;
//   - status 1 because the script ran out or the bound was reached, and no runtime error.
// Throughout, the visible cursor must stay on the screen at every look the terminal takes,
// and the printer may only have been sent text, blanks, CR, LF, BS and FF.
#include <cerrno>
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

#include <unistd.h>

#include "app/modules.h"
#include "fuzz/fuzz_keys.h"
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

[[noreturn]] void fail(const char* what, long a = 0, long b = 0)
{
    std::fprintf(stderr, "program_fuzz: %s (%ld, %ld)\n", what, a, b);
    std::fflush(stderr);
    std::abort();
}

void checkScreen(const ScreenModel& screen)
{
    if (screen.cursorRow < 0 || screen.cursorRow >= ScreenRows || screen.cursorCol < 0 || screen.cursorCol >= ScreenCols)
        fail("cursor outside the screen", screen.cursorRow, screen.cursorCol);
}

// A terminal that types the script and refuses to go on past the poll bound.
class FuzzTerminal : public Terminal {
public:
    FuzzTerminal(std::vector<ScriptedKey> script, long pollLimit) : script_(std::move(script)), pollLimit_(pollLimit) {}

    std::optional<KeyCode> pollKey(const ScreenModel& screen) override
    {
        checkScreen(screen);
        if (lost()) throw TerminalLost("polled after the terminal was lost");
        if (++polls_ > pollLimit_) {
            bounded_ = true;
            throw TerminalLost("poll bound reached");
        }
        if (next_ < script_.size() && script_[next_].typedAhead) return script_[next_++].key;
        return std::nullopt;
    }

    KeyCode waitKey(const ScreenModel& screen) override
    {
        checkScreen(screen);
        if (lost()) throw TerminalLost("waited after the terminal was lost");
        if (next_ >= script_.size()) {
            exhausted_ = true;
            throw TerminalLost("key script ended");
        }
        return script_[next_++].key;
    }

    void beep() override {}

    void finish(const ScreenModel& screen) override
    {
        checkScreen(screen);
        finished_ = true;
    }

    bool lost() const { return bounded_ || exhausted_; }
    bool finished() const { return finished_; }
    long polls() const { return polls_; }

private:
    std::vector<ScriptedKey> script_;
    std::size_t next_ = 0;
    long pollLimit_;
    long polls_ = 0;
    bool bounded_ = false;
    bool exhausted_ = false;
    bool finished_ = false;
};

std::string& printerPath()
{
    static std::string path;
    return path;
}

long& pollLimit()
{
    static long limit = DefaultPollLimit;
    return limit;
}

void removePrinterFile() { ::unlink(printerPath().c_str()); }

void emptyPrinterFile()
{
    if (::truncate(printerPath().c_str(), 0) != 0 && errno != ENOENT) fail("cannot empty the printer file", errno);
}

// Text (code page characters from the blank up), and the four controls the printer is sent.
void checkPrinterBytes()
{
    std::ifstream in(printerPath(), std::ios::binary);
    long offset = 0;
    for (std::istreambuf_iterator<char> it(in), end; it != end; ++it, ++offset) {
        auto b = static_cast<unsigned char>(*it);
        if (b < 0x20 && b != '\b' && b != '\n' && b != '\f' && b != '\r') fail("control byte sent to the printer", b, offset);
    }
}

}  // namespace

}  // namespace kestora::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace kestora::fuzz;
    const char* dir = std::getenv("TMPDIR");
    printerPath() = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/kestora_fuzz_printer." +
                    std::to_string(static_cast<long>(::getpid()));
    std::atexit(removePrinterFile);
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

    std::vector<ScriptedKey> script = decodeKeys(data, size, KeyLimit);
    script.insert(script.begin(), {{KeyCode::Space, false}, {KeyCode::Space, false}});

    emptyPrinterFile();
    FuzzTerminal terminal(std::move(script), pollLimit());
    FilePrinterDevice printer(printerPath());
    int status = -1;
    int errorNumber = 0;
    try {
        Runtime runtime(terminal, printer);
        status = runtime.run(kestoraProgram());
        errorNumber = runtime.lastError().number();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "program_fuzz: exception out of the run: %s\n", e.what());
        fail("exception out of the run");
    }
    printer.close();

    if (errorNumber != 0) fail("runtime error", errorNumber, status);
    switch (status) {
    case ExitNormal:
        if (terminal.lost()) fail("normal end after the terminal was lost", terminal.polls());
        if (!terminal.finished()) fail("normal end without the final screen");
        break;
    case ExitAfterError:
        if (!terminal.lost()) fail("status 1 without a runtime error or a lost terminal");
        break;
    default:
        fail("unexpected exit status", status);
    }
    checkPrinterBytes();
    return 0;
}
