#pragma once
// Anonymous memory for allocators that hand out millions of small objects, and
// for large buffers filled at once: aligned to a large page and advised to be
// backed by large pages, so filling it takes a page fault per large page rather
// than per 4 KiB.

#include <cstddef>

namespace wedm {

// Size of a large page; MapLargeBlock rounds requests up to it.
inline constexpr std::size_t kLargePageSize = std::size_t{2} << 20;

// Zeroed memory of at least `bytes`, aligned to kLargePageSize, or null when
// the system has none to give.
void* MapLargeBlock(std::size_t bytes);
// Hands back a block of MapLargeBlock with the size it was asked for.
void UnmapLargeBlock(void* block, std::size_t bytes);

}  // namespace wedm
