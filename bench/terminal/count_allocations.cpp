// Counts a program's heap allocations from outside: loaded with LD_PRELOAD, it counts every
// malloc, calloc, realloc, aligned allocation (operator new comes through malloc) in a counter
// kept in the file named by KESTORA_ALLOCATION_COUNTER, which the measuring script maps and
// reads while the program waits for keys. Frees are not counted. When the script sets the
// counter file's second word, each allocation also writes its call stack to the file named by
// KESTORA_ALLOCATION_TRACE, to be read with addr2line.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

std::atomic<std::uint64_t>* counter = nullptr;  // [0] the count, [1] tracing on
int traceFd = -1;
thread_local bool inTrace = false;

__attribute__((constructor)) void mapCounter()
{
    const char* path = std::getenv("KESTORA_ALLOCATION_COUNTER");
    if (path == nullptr) return;
    const int fd = ::open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0) return;
    void* page = ::mmap(nullptr, 2 * sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (page != MAP_FAILED) counter = static_cast<std::atomic<std::uint64_t>*>(page);
    if (const char* trace = std::getenv("KESTORA_ALLOCATION_TRACE"))
        traceFd = ::open(trace, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

void count()
{
    if (counter == nullptr) return;
    counter[0].fetch_add(1, std::memory_order_relaxed);
    if (traceFd < 0 || inTrace || counter[1].load(std::memory_order_relaxed) == 0) return;
    inTrace = true;
    void* frames[16];
    const int depth = backtrace(frames, 16);
    backtrace_symbols_fd(frames, depth, traceFd);
    (void)!::write(traceFd, "--\n", 3);
    inTrace = false;
}

}  // namespace

extern "C" {

void* malloc(std::size_t size)
{
    count();
    return __libc_malloc(size);
}

void* calloc(std::size_t count_, std::size_t size)
{
    count();
    return __libc_calloc(count_, size);
}

void* realloc(void* block, std::size_t size)
{
    count();
    return __libc_realloc(block, size);
}

void* memalign(std::size_t alignment, std::size_t size)
{
    count();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    count();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size)
{
    count();
    void* block = __libc_memalign(alignment, size);
    if (block == nullptr) return 12;  // ENOMEM
    *out = block;
    return 0;
}

}  // extern "C"
