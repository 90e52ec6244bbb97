#pragma once
// Memory of large element lists and file buffers, kept from load to load. A preview of a
// large drawing fills hundreds of megabytes at once; fresh memory costs a page fault and a
// cleared page for every piece of it, and on a busy machine the kernel may first have to
// gather free large pages. Blocks given back are kept (up to a bound) and handed out again
// to the next load, already in place.

#include <cstddef>

namespace pikmor {

// At least `bytes` of memory in large pages, not cleared: a kept block (the smallest that
// holds it) or a fresh one. Null when the system has none to give.
void* TakeListMemory(std::size_t bytes);
// Gives back a block of TakeListMemory; `bytes` is what was asked for.
void GiveBackListMemory(void* block, std::size_t bytes);

// Most bytes kept for later loads.
inline constexpr std::size_t kKeptListMemory = std::size_t{512} << 20;

}  // namespace pikmor
