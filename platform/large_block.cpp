#include "platform/large_block.h"

#include <sys/mman.h>

#include <cstdint>

namespace wedm {

void* MapLargeBlock(std::size_t bytes) {
    const std::size_t size = (bytes + kLargePageSize - 1) / kLargePageSize * kLargePageSize;
    if (size == 0) {
        return nullptr;
    }
    // Over-map by one page so an aligned start can be cut out of it.
    const std::size_t mapped = size + kLargePageSize;
    void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
        return nullptr;
    }
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kLargePageSize - 1) & ~(kLargePageSize - 1);
    const std::size_t head = aligned - start;
    if (head > 0) {
        munmap(raw, head);
    }
    const std::size_t tail = mapped - head - size;
    if (tail > 0) {
        munmap(reinterpret_cast<void*>(aligned + size), tail);
    }
    void* block = reinterpret_cast<void*>(aligned);
    // Only advice: without large pages the memory still works.
    madvise(block, size, MADV_HUGEPAGE);
    return block;
}

void UnmapLargeBlock(void* block, std::size_t bytes) {
    if (block != nullptr) {
        munmap(block, (bytes + kLargePageSize - 1) / kLargePageSize * kLargePageSize);
    }
}

}  // namespace wedm
