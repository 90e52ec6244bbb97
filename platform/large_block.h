#pragma once
// Anonymous memory for allocators that hand out millions of small objects:
// aligned to a large page and advised to be backed by large pages, so filling
// it takes a page fault per large page rather than per 4 KiB.

#include <cstddef>

namespace wedm {

// Size of a large page; MapLargeBlock rounds requests up to it.
inline constexpr std::size_t kLargePageSize = std::size_t{2} << 20;

// Zeroed memory of at least `bytes`, aligned to kLargePageSize, or null when
// the system has none to give. It is never handed back.
void* MapLargeBlock(std::size_t bytes);

}  // namespace wedm
