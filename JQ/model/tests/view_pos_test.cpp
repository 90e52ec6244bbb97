#include "JQ/model/view_pos.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace jq {
namespace {

std::vector<double> Xs(const CViewPosList& list) {
    std::vector<double> xs;
    for (const auto& pos : list) {
        xs.push_back(pos->x);
    }
    return xs;
}

TEST(ViewPosList, AppendsAndIgnoresTheSameScreen) {
    CViewPosList list;
    EXPECT_FALSE(list.HasCurrent());
    list.AddPos(1, 2, 3);
    list.AddPos(1 + 1e-10, 2, 3 - 1e-10);
    EXPECT_EQ(list.GetCount(), 1u);
    list.AddPos(1, 2, 3.5);
    EXPECT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetCurrent()->scale, 3.5);
}

TEST(ViewPosList, NewScreenAfterSteppingBackDropsTheRest) {
    CViewPosList list;
    for (double x : {1.0, 2.0, 3.0}) {  // A, B, C
        list.AddPos(x, 0, 1);
    }
    list.SetCurrentPosition(std::next(list.begin()));  // B
    list.AddPos(4, 0, 1);                              // D takes C's place
    EXPECT_EQ(Xs(list), (std::vector<double>{1, 2, 4}));
    EXPECT_EQ(list.GetCurrent()->x, 4);
    EXPECT_EQ(list.GetCurrent(), list.GetTail());

    list.SetCurrentPosition(list.begin());  // A, with B and D after it
    list.AddPos(1, 0, 1);                   // same as A: nothing
    EXPECT_EQ(Xs(list), (std::vector<double>{1, 2, 4}));
    list.AddPos(5, 0, 1);  // E replaces B and ends the list
    EXPECT_EQ(Xs(list), (std::vector<double>{1, 5}));
    EXPECT_EQ(list.GetCurrent()->x, 5);
}

}  // namespace
}  // namespace jq
