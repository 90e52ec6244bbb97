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

// Records its deletion as (list, number).
struct Logged {
    Logged(std::vector<std::pair<int, int>>& log, int list, int number)
        : log(log), list(list), number(number) {}
    ~Logged() { log.emplace_back(list, number); }
    std::vector<std::pair<int, int>>& log;
    int list;
    int number;
};

TEST(OwningListTest, InterleavedRemovalEmptiesEveryListNewestFirst) {
    std::vector<std::pair<int, int>> log;
    const int lengths[] = {3, 1, 0, 5};
    std::vector<OwningList<Logged>> lists(4);
    OwningList<int> numbers;
    for (int l = 0; l < 4; ++l) {
        for (int n = 1; n <= lengths[l]; ++n) {
            lists[l].AddTail(std::make_unique<Logged>(log, l, n));
        }
    }
    numbers.AddTail(std::make_unique<int>(7));
    InterleavedRemoval removal;
    for (auto& list : lists) {
        removal.Add(list);
    }
    removal.Add(numbers);
    removal.RemoveAll();
    EXPECT_TRUE(numbers.IsEmpty());
    ASSERT_EQ(log.size(), 9u);
    std::vector<int> last = {99, 99, 99, 99};
    for (const auto& [list, number] : log) {
        EXPECT_EQ(number, last[list] == 99 ? lengths[list] : last[list] - 1) << list;
        last[list] = number;
    }
    // Taken in turn: the longest list is the last one left.
    EXPECT_EQ(log[5], std::make_pair(0, 1));
    EXPECT_EQ(log[6].first, 3);
    for (const auto& list : lists) {
        EXPECT_TRUE(list.IsEmpty());
    }
    removal.RemoveAll();  // nothing left to do
}

}  // namespace
}  // namespace jq
