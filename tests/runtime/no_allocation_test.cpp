// The runtime's work areas are sized at start: once the menu is up, whole calculator runs,
// printer included, take nothing from the heap.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string_view>

#include "app/modules.h"
#include "runtime/printer_device.h"
#include "runtime/runtime.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* counted(std::size_t size)
{
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return counted(size); }
void* operator new[](std::size_t size) { return counted(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return counted(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

// The C allocator too: glibc's own entry points stay reachable under their internal names.
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void* malloc(std::size_t size)
{
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t n, std::size_t size)
{
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, std::size_t size)
{
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}

namespace kestora {
namespace {

// Keys from a fixed script; counting starts at the first menu and stops when the program ends.
class CountingTerminal : public Terminal {
public:
    explicit CountingTerminal(std::string_view script) : script_(script) {}
    KeyCode showAndPoll(const ScreenModel&) override { return KeyCode::None; }
    KeyCode showAndWait(const ScreenModel& screen) override
    {
        if (++waits_ == MenuWait) counting = true;
        lastScreen_ = &screen;
        if (next_ >= script_.size()) {
            counting = false;
            throw TerminalLost("script ended");
        }
        char c = script_[next_++];
        return c == '\n' ? KeyCode::Enter : charKey(static_cast<unsigned char>(c));
    }
    void beep() override {}
    void finish(const ScreenModel&) override { counting = false; }

private:
    static constexpr int MenuWait = 3;  // after the title and the introduction
    std::string_view script_;
    std::size_t next_ = 0;
    int waits_ = 0;
    const ScreenModel* lastScreen_ = nullptr;
};

struct TempPrinter {
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("kestora-alloc-" + std::to_string(getpid()));
    ~TempPrinter() { std::filesystem::remove(path); }
};

long allocationsDuring(std::string_view script, int& status, std::uintmax_t& printed)
{
    TempPrinter file;
    CountingTerminal terminal(script);
    FilePrinterDevice printer(file.path.string());
    auto runtime = std::make_unique<Runtime>(terminal, printer);
    allocations = 0;
    status = runtime->run(kestoraProgram());
    counting = false;
    printed = std::filesystem::file_size(file.path);
    return allocations;
}

TEST(NoAllocation, ThirtyYearAmortizationPrinted)
{
    // 100000 at 9.5 % paid 840.85 monthly from January 1990, printed, no pauses.
    int status = -1;
    std::uintmax_t printed = 0;
    long n = allocationsDuring("  3100000\n9.5\n840.85\n1\n1990MYN \n ", status, printed);
    EXPECT_EQ(status, ExitNormal);
    EXPECT_GT(printed, 30000u) << "the whole schedule was printed";
    EXPECT_EQ(n, 0);
}

TEST(NoAllocation, FortyYearSavingsProjectionPrinted)
{
    // 1000, then 100 a month raised 3 % a year, at 6 % for 40 years from January 2000.
    int status = -1;
    std::uintmax_t printed = 0;
    long n = allocationsDuring("  11000\n100\n3\n6\n401\n2000YN \n ", status, printed);
    EXPECT_EQ(status, ExitNormal);
    EXPECT_GT(printed, 20000u) << "every year page was printed";
    EXPECT_EQ(n, 0);
}

}  // namespace
}  // namespace kestora
