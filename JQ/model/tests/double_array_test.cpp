/*
 * Checks CDoubleArray through its public calls. It checks how much capacity SetSize reserves when
 * it grows, that shrinking and then regrowing zeroes the slots taken back, and that an empty array
 * frees its buffer. It also checks that Store and Load round-trip counts on both sides of 0xFFFF
 * and that Load refuses a short buffer without touching its target.
 */
#include "JQ/model/double_array.h"

#include <gtest/gtest.h>

#include <vector>

namespace jq {
namespace {

TEST(DoubleArray, GrowthSteps) {
    // With growBy 0 the step is size/8, held between 4 and 1024. 10 gives 1, raised to 4, so 14;
    // 100 gives 12, so 112; 20000 gives 2500, cut to 1024, so 21024. A request past size plus step
    // is taken as it is: 10 to 30 gives 30.
    const struct {
        std::size_t growBy, first, second, capacity;
    } cases[] = {
        {0, 10, 11, 14},           // size / 8 bounded to 4
        {0, 100, 101, 112},        // size / 8
        {0, 20000, 20001, 21024},  // bounded to 1024
        {3, 10, 11, 13},           // explicit step
        {0, 10, 30, 30},           // the request itself when larger
    };
    for (const auto& c : cases) {
        CDoubleArray a;
        a.SetGrowBy(c.growBy);
        a.SetSize(c.first);
        // Growing from empty reserves exactly the request, with no step added.
        EXPECT_EQ(a.GetCapacity(), c.first);
        a[c.first - 1] = 7;
        a.SetSize(c.second);
        EXPECT_EQ(a.GetCapacity(), c.capacity) << c.first;
        EXPECT_EQ(a[c.first - 1], 7);
        // Slots gained by growing read as zero, while the values already stored are kept.
        EXPECT_EQ(a[c.second - 1], 0);
    }
}

TEST(DoubleArray, ShrinkAndRegrowZeroes) {
    CDoubleArray a;
    a.SetSize(4);
    a[3] = 9;
    a.SetSize(2);
    a.SetSize(4);
    EXPECT_EQ(a[3], 0);
    EXPECT_EQ(a.GetCapacity(), 4u);
    a.SetSize(0);
    EXPECT_EQ(a.GetCapacity(), 0u);
    EXPECT_EQ(a.GetData(), nullptr);
}

TEST(DoubleArray, StoreAndLoadRoundTripAndRefuseShortBytes) {
    for (std::size_t n : {std::size_t{0}, std::size_t{3}, std::size_t{0xFFFF}}) {
        CDoubleArray a;
        for (std::size_t i = 0; i < n; ++i) {
            a.Add(i * 0.5);
        }
        std::vector<std::uint8_t> bytes;
        a.Store(bytes);
        // The count takes 2 bytes below 0xFFFF and 6 bytes from 0xFFFF up, then 8 bytes follow per
        // double. So 3 values give 26 bytes and 0xFFFF values give 6 + 524280.
        EXPECT_EQ(bytes.size(), (n < 0xFFFF ? 2 : 6) + 8 * n);
        CDoubleArray b;
        std::size_t offset = 0;
        ASSERT_TRUE(b.Load(bytes.data(), bytes.size(), offset));
        EXPECT_EQ(offset, bytes.size());
        ASSERT_EQ(b.GetSize(), n);
        if (n > 0) {
            EXPECT_EQ(b[n - 1], (n - 1) * 0.5);
        }
        if (!bytes.empty()) {
            CDoubleArray c;
            c.Add(1);
            std::size_t at = 0;
            // One byte short must fail, leaving c's element and the offset untouched.
            EXPECT_FALSE(c.Load(bytes.data(), bytes.size() - 1, at));
            EXPECT_EQ(c.GetSize(), 1u);
            EXPECT_EQ(at, 0u);
        }
    }
}

}  // namespace
}  // namespace jq
