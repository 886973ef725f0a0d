#pragma once
// The program's working memory on the real system: whole pages mapped for it alone, outside
// the heap. The heap keeps spare room from what the terminal library took before, which would
// hide a shortage of memory until some later allocation deep inside a library; mapped pages
// need their address space at once, so a start without enough memory fails here, where it
// is reported as such.
#include <cstddef>

#include "runtime/runtime.h"

namespace kestora {

class PageWorkingMemory final : public WorkingMemory {
public:
    PageWorkingMemory() = default;
    ~PageWorkingMemory() override;
    PageWorkingMemory(const PageWorkingMemory&) = delete;
    PageWorkingMemory& operator=(const PageWorkingMemory&) = delete;

    // Without throwing; nullptr when the system has no pages to give. Asked once per run.
    std::byte* obtain(std::size_t bytes) override;

private:
    void release();

    void* pages_ = nullptr;
    std::size_t length_ = 0;
};

}  // namespace kestora
