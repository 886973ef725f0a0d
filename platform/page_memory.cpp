#include "platform/page_memory.h"

#include <sys/mman.h>

namespace kestora {

PageWorkingMemory::~PageWorkingMemory() { release(); }

std::byte* PageWorkingMemory::obtain(std::size_t bytes)
{
    release();
    void* pages = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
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
