// Large blocks of the element lists come back to the next load, the smallest that holds
// what is asked, as long as the kept ones stay within their bound.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Pikmor/list_memory.h"
#include "platform/large_block.h"

namespace pikmor {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

TEST(ListMemoryTest, BlocksGivenBackAreHandedOutAgain) {
    void* large = TakeListMemory(40 * kMiB);
    void* small = TakeListMemory(6 * kMiB);
    ASSERT_NE(large, nullptr);
    ASSERT_NE(small, nullptr);
    // Written to the end of what was asked.
    std::memset(large, 1, 40 * kMiB);
    std::memset(small, 2, 6 * kMiB);
    GiveBackListMemory(large, 40 * kMiB);
    GiveBackListMemory(small, 6 * kMiB);

    // The smallest kept block that holds the request, whatever was asked of it before.
    EXPECT_EQ(TakeListMemory(5 * kMiB), small);
    void* middle = TakeListMemory(20 * kMiB);
    EXPECT_EQ(middle, large);
    // Kept blocks are not cleared: what was written is still there.
    EXPECT_EQ(static_cast<unsigned char*>(middle)[40 * kMiB - 1], 1);
    void* fresh = TakeListMemory(20 * kMiB);
    EXPECT_NE(fresh, nullptr);
    EXPECT_NE(fresh, large);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(fresh) % wedm::kLargePageSize, 0u);
    // A block given back with the size it was asked for goes back whole.
    GiveBackListMemory(middle, 20 * kMiB);
    EXPECT_EQ(TakeListMemory(39 * kMiB), large);
    GiveBackListMemory(large, 39 * kMiB);
    GiveBackListMemory(fresh, 20 * kMiB);
    GiveBackListMemory(small, 5 * kMiB);
    GiveBackListMemory(nullptr, kMiB);
}

TEST(ListMemoryTest, KeptBlocksStayWithinTheirBound) {
    // More than the bound given back: the largest blocks are kept (smaller ones kept before
    // make room for them), the rest handed back. A kept block still holds its mark; a fresh
    // one (perhaps at the same address) is cleared.
    const std::size_t count = kKeptListMemory / (96 * kMiB) + 4;
    std::vector<void*> blocks;
    for (std::size_t i = 0; i < count; ++i) {
        blocks.push_back(TakeListMemory(96 * kMiB));
        ASSERT_NE(blocks.back(), nullptr);
        *static_cast<unsigned char*>(blocks.back()) = 0xAB;
    }
    void* small = TakeListMemory(2 * kMiB);
    for (void* block : blocks) {
        GiveBackListMemory(block, 96 * kMiB);
    }
    GiveBackListMemory(small, 2 * kMiB);
    std::size_t reused = 0;
    std::vector<void*> again;
    for (std::size_t i = 0; i < count; ++i) {
        again.push_back(TakeListMemory(96 * kMiB));
        reused += *static_cast<unsigned char*>(again.back()) == 0xAB ? 1 : 0;
        *static_cast<unsigned char*>(again.back()) = 0;
    }
    EXPECT_EQ(reused, kKeptListMemory / (96 * kMiB));
    for (void* block : again) {
        GiveBackListMemory(block, 96 * kMiB);
    }
}

}  // namespace
}  // namespace pikmor
