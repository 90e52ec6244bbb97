#include "JQ/model/element_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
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

// After a drawing freed in scattered order the blocks are tidied: they come back lowest
// address first, so a list built from them lies in order; fresh blocks follow.
TEST(ElementPoolTest, TidiedBlocksComeBackLowestFirst) {
    Pool pool;
    std::vector<void*> blocks = AllocateMany(pool, 70000);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        pool.Release(blocks[(i * 7919) % blocks.size()]);
    }
    pool.Tidy();
    std::sort(blocks.begin(), blocks.end());
    for (void* block : blocks) {
        ASSERT_EQ(pool.Allocate(), block);
    }
    void* fresh = pool.Allocate();
    EXPECT_FALSE(std::binary_search(blocks.begin(), blocks.end(), fresh));
}

// A few frees since the last tidying leave the last freed on top.
TEST(ElementPoolTest, AFewFreesAreNotTidied) {
    Pool pool;
    std::vector<void*> blocks = AllocateMany(pool, 100);
    pool.Release(blocks[10]);
    pool.Release(blocks[90]);
    pool.Release(blocks[50]);
    pool.Tidy();
    EXPECT_EQ(pool.Allocate(), blocks[50]);
    EXPECT_EQ(pool.Allocate(), blocks[90]);
    EXPECT_EQ(pool.Allocate(), blocks[10]);
}

// The order matches a comparison sort for addresses close together, in several regions far
// apart, and at both ends of the address range.
TEST(ElementPoolTest, SortLowestLastOrdersAnyAddresses) {
    const auto at = [](std::uintptr_t address) { return reinterpret_cast<void*>(address); };
    std::vector<std::vector<void*>> cases;
    cases.push_back({});
    cases.push_back({at(0x1000)});
    cases.push_back({at(0x1008), at(0x1000), at(0x1010), at(0x1000)});
    std::vector<void*> regions;
    for (std::uintptr_t i = 0; i < 50000; ++i) {
        const std::uintptr_t base = i % 3 == 0   ? 0x5555'0000'0000
                                    : i % 3 == 1 ? 0x7fff'f000'0000
                                                 : 0x0000'0001'0000;
        regions.push_back(at(base + ((i * 2654435761u) % 1000003) * 8));
    }
    cases.push_back(regions);
    cases.push_back({at(8), at(UINTPTR_MAX - 7), at(0x10), at(UINTPTR_MAX - 15)});
    for (std::vector<void*> blocks : cases) {
        std::vector<void*> expected = blocks;
        std::sort(expected.begin(), expected.end(), std::greater<>());
        const void* storage = blocks.data();
        SortLowestLast(blocks);
        EXPECT_EQ(blocks, expected) << "blocks " << expected.size();
        EXPECT_EQ(blocks.data(), storage);
    }
}

}  // namespace
}  // namespace jq::pool
