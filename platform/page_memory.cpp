#include "platform/page_memory.h"

#include <sys/mman.h>

namespace kestora {

PageWorkingMemory::~PageWorkingMemory() { release(); }

namespace {

// The terminal library still allocates as it paints (its buffers for the terminal's control
// sequences, colour pairs), and with memory short it crashes rather than fail: the working
// memory is only granted when this much room is left beside it, else the program cannot run.
constexpr std::size_t PaintingRoom = 256 * 1024;

}  // namespace

std::byte* PageWorkingMemory::obtain(std::size_t bytes)
{
    release();
    void* room = ::mmap(nullptr, PaintingRoom, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (room == MAP_FAILED) return nullptr;
    void* pages = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ::munmap(room, PaintingRoom);
    if (pages == MAP_FAILED) return nullptr;
    pages_ = pages;
    length_ = bytes;
    return static_cast<std::byte*>(pages);
}

void PageWorkingMemory::release()
{
    if (pages_ != nullptr) ::munmap(pages_, length_);
    pages_ = nullptr;
    length_ = 0;
}

}  // namespace kestora
