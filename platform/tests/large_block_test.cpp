#include "platform/large_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace wedm {
namespace {

TEST(LargeBlockTest, BlocksAreAlignedZeroedAndWritable) {
    for (std::size_t bytes : {std::size_t{1}, kLargePageSize, kLargePageSize + 1}) {
        auto* block = static_cast<unsigned char*>(MapLargeBlock(bytes));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % kLargePageSize, 0u);
        // Rounded up to whole large pages: the last byte of the rounded size is ours.
        const std::size_t size = (bytes + kLargePageSize - 1) / kLargePageSize * kLargePageSize;
        EXPECT_EQ(block[0], 0);
        EXPECT_EQ(block[size - 1], 0);
        std::memset(block, 0xAB, size);
        EXPECT_EQ(block[size / 2], 0xAB);
    }
    EXPECT_EQ(MapLargeBlock(0), nullptr);
}

}  // namespace
}  // namespace wedm
