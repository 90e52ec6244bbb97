/*
 * Pools large-page blocks across loads behind one mutex. TakeListMemory hands out the smallest
 * kept block that holds the rounded size, or else maps a fresh one, and records each handed-out
 * block's mapped size by its address. GiveBackListMemory looks that size up and drops smaller kept
 * blocks while the pool would pass kKeptListMemory. It then keeps the block if it fits, and unmaps
 * it if not. Sizes are whole large pages, so a block taken again is at least as large as was
 * asked.
 */
#include "Pikmor/list_memory.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/large_block.h"

namespace pikmor {

namespace {

struct ListMemory {
    std::mutex mutex;
    // Blocks handed out, by address: the size they were mapped with.
    std::map<void*, std::size_t> handedOut;
    // Blocks kept: size, address.
    std::multimap<std::size_t, void*> kept;
    std::size_t keptBytes = 0;
};

// Never destroyed: lists of static objects may still be given back at exit.
ListMemory& Memory() {
    static ListMemory* memory = new ListMemory;
    return *memory;
}

std::size_t Mapped(std::size_t bytes) {
    // Rounds up to whole large pages: were the page 2 MiB, 3 MiB would map 4 MiB and 0 would stay
    // 0.
    return (bytes + wedm::kLargePageSize - 1) / wedm::kLargePageSize * wedm::kLargePageSize;
}

}  // namespace

void* TakeListMemory(std::size_t bytes) {
    ListMemory& memory = Memory();
    const std::size_t size = Mapped(bytes);
    {
        std::lock_guard lock(memory.mutex);
        // lower_bound by size finds the smallest kept block at least this large. A larger block
        // may be handed out, and its real size is recorded so it goes back whole.
        const auto fitting = memory.kept.lower_bound(size);
        if (fitting != memory.kept.end()) {
            void* block = fitting->second;
            memory.handedOut.emplace(block, fitting->first);
            memory.keptBytes -= fitting->first;
            memory.kept.erase(fitting);
            return block;
        }
    }
    // The mapping is done outside the lock, so other threads are not held up while it runs.
    void* block = wedm::MapLargeBlock(size);
    if (block != nullptr) {
        std::lock_guard lock(memory.mutex);
        memory.handedOut.emplace(block, size);
    }
    return block;
}

void GiveBackListMemory(void* block, std::size_t bytes) {
    if (block == nullptr) {
        return;
    }
    ListMemory& memory = Memory();
    std::size_t size = Mapped(bytes);
    {
        std::lock_guard lock(memory.mutex);
        if (const auto known = memory.handedOut.find(block); known != memory.handedOut.end()) {
            // The recorded size wins over the recomputed one, since a reused block can be larger
            // than what was asked for.
            size = known->second;
            memory.handedOut.erase(known);
        }
        // The largest blocks are worth keeping most; smaller kept ones make room.
        while (memory.keptBytes + size > kKeptListMemory && !memory.kept.empty() &&
               memory.kept.begin()->first < size) {
            const auto smallest = memory.kept.begin();
            wedm::UnmapLargeBlock(smallest->second, smallest->first);
            memory.keptBytes -= smallest->first;
            memory.kept.erase(smallest);
        }
        // A block that still does not fit, such as one larger than the whole bound, is unmapped
        // after the lock is released.
        if (memory.keptBytes + size <= kKeptListMemory) {
            memory.kept.emplace(size, block);
            memory.keptBytes += size;
            return;
        }
    }
    wedm::UnmapLargeBlock(block, size);
}

}  // namespace pikmor
