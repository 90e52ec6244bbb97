#include "JQ/model/element_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

namespace jq::pool {
namespace {

using Pool = BlockPool<40, 8>;

std::vector<void*> AllocateMany(Pool& pool, std::size_t count) {
    std::vector<void*> blocks;
    for (std::size_t i = 0; i < count; ++i) {
        blocks.push_back(pool.Allocate());
    }
    return blocks;
}

TEST(ElementPoolTest, FreshBlocksAreDistinctAlignedAndApart) {
    Pool pool;
    // More than one chunk's worth.
    std::vector<void*> blocks = AllocateMany(pool, 60000);
    std::sort(blocks.begin(), blocks.end());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks[i]) % 8, 0u);
        if (i > 0) {
            ASSERT_GE(static_cast<char*>(blocks[i]) - static_cast<char*>(blocks[i - 1]), 40);
        }
    }
}

TEST(ElementPoolTest, FreedBlocksComeBackLastFreedFirstBeforeFreshOnes) {
    Pool pool;
    std::vector<void*> blocks = AllocateMany(pool, 5000);
    // Freed in a scattered order.
    std::vector<void*> order;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        order.push_back(blocks[(i * 7919) % blocks.size()]);
    }
    for (void* block : order) {
        pool.Release(block);
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        ASSERT_EQ(pool.Allocate(), *it);
    }
    void* fresh = pool.Allocate();
    EXPECT_EQ(std::count(blocks.begin(), blocks.end(), fresh), 0);
}

// Blocks of another pool (another thread's) are taken in even when the
// receiving pool never handed out as many.
TEST(ElementPoolTest, ForeignBlocksAreKeptAndReused) {
    Pool owner;
    Pool other;
    const std::vector<void*> blocks = AllocateMany(owner, 3000);
    std::vector<void*> own = AllocateMany(other, 10);
    for (void* block : blocks) {
        other.Release(block);
    }
    const std::set<void*> expected(blocks.begin(), blocks.end());
    std::set<void*> reused;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        reused.insert(other.Allocate());
    }
    EXPECT_EQ(reused, expected);
    for (void* block : own) {
        EXPECT_EQ(reused.count(block), 0u);
    }
}

}  // namespace
}  // namespace jq::pool
