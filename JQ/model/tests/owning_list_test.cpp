#include "JQ/model/owning_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace jq {
namespace {

TEST(OwningListTest, SplitIntoRunsCoversTheListInOrder) {
    struct Case {
        int count;
        std::size_t length;
        std::vector<int> sizes;
    };
    const Case cases[] = {
        {0, 3, {}},   {10, 3, {3, 3, 3, 1}}, {9, 3, {3, 3, 3}},
        {4, 10, {4}}, {3, 0, {1, 1, 1}},  // a length of 0 counts as 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " by " << c.length);
        OwningList<int> list;
        for (int i = 0; i < c.count; ++i) {
            list.AddTail(std::make_unique<int>(i));
        }
        const auto runs = SplitIntoRuns(list, c.length);
        const auto constRuns = SplitIntoRuns(static_cast<const OwningList<int>&>(list), c.length);
        ASSERT_EQ(runs.size(), c.sizes.size());
        ASSERT_EQ(constRuns.size(), c.sizes.size());
        int next = 0;
        for (std::size_t r = 0; r < runs.size(); ++r) {
            int size = 0;
            for (const auto& item : runs[r]) {
                EXPECT_EQ(*item, next + size);
                ++size;
            }
            EXPECT_EQ(size, c.sizes[r]);
            EXPECT_TRUE(constRuns[r].first == runs[r].first);
            EXPECT_TRUE(constRuns[r].last == runs[r].last);
            next += size;
        }
        EXPECT_EQ(next, c.count);
        if (!runs.empty()) {
            EXPECT_TRUE(runs.front().first == list.begin());
            EXPECT_TRUE(runs.back().last == list.end());
        }
    }
}

}  // namespace
}  // namespace jq
