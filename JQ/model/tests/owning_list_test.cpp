#include "JQ/model/owning_list.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace jq {
namespace {

// The runs cover the list head to tail, each kRunLength long but the last.
void ExpectRuns(OwningList<int>& list) {
    const std::size_t length = OwningList<int>::kRunLength;
    const auto runs = list.Runs();
    const auto constRuns = static_cast<const OwningList<int>&>(list).Runs();
    ASSERT_EQ(runs.size(), (list.GetCount() + length - 1) / length);
    ASSERT_EQ(constRuns.size(), runs.size());
    auto expected = list.begin();
    for (std::size_t r = 0; r < runs.size(); ++r) {
        std::size_t size = 0;
        for (auto it = runs[r].first; it != runs[r].second; ++it, ++expected, ++size) {
            ASSERT_TRUE(it == expected);
        }
        EXPECT_EQ(size, r + 1 < runs.size() ? length : list.GetCount() - r * length);
        EXPECT_TRUE(constRuns[r].first == runs[r].first);
        EXPECT_TRUE(constRuns[r].second == runs[r].second);
    }
    EXPECT_TRUE(expected == list.end());
}

TEST(OwningListTest, RunsFollowEveryChangeOfTheList) {
    OwningList<int> list;
    ExpectRuns(list);
    const auto add = [&](int count) {
        for (int i = 0; i < count; ++i) {
            list.AddTail(std::make_unique<int>(i));
        }
    };
    add(4096);  // one whole run
    ExpectRuns(list);
    add(1);
    ExpectRuns(list);
    add(6000);
    ExpectRuns(list);
    // A run's first item goes: the runs are found again.
    list.RemoveAt(list.begin());
    ExpectRuns(list);
    list.Detach(std::next(list.begin(), 4096));
    ExpectRuns(list);
    list.RemoveNewest(3000);
    ExpectRuns(list);
    list.Items().pop_front();
    ExpectRuns(list);
    add(5000);  // added after a change, before the runs were asked for again
    ExpectRuns(list);
    list.RemoveAll();
    ExpectRuns(list);
    add(4097);
    ExpectRuns(list);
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

// Stretches of any length (empty, shorter and longer than the distance fetched ahead) give
// each of their items once, in order.
TEST(OwningListTest, PrefetchedVisitGivesEveryItemOfAStretchInOrder) {
    OwningList<int> list;
    for (int i = 0; i < 100; ++i) {
        list.AddTail(std::make_unique<int>(i));
    }
    for (const auto& [first, last] :
         std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 13}, {13, 100}, {40, 52}}) {
        std::vector<int> seen;
        VisitPrefetched(std::next(list.begin(), first), std::next(list.begin(), last),
                        [&](int item) { seen.push_back(item); });
        std::vector<int> expected;
        for (int i = first; i < last; ++i) {
            expected.push_back(i);
        }
        EXPECT_EQ(seen, expected) << first << " to " << last;
    }
}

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
