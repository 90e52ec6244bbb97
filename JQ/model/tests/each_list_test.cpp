/*
 * Checks that CEachList folds consecutive entries of the same kind. Two rotations of 4 become one
 * of 8 − 2π, two moves sum their offsets to (1.5, 1), and a rotation after a move starts a new
 * entry.
 */
#include "JQ/model/each_list.h"

#include <gtest/gtest.h>

#include "JQ/model/geometry.h"

namespace jq {
namespace {

TEST(EachList, ConsecutiveMovesAndRotationsFold) {
    CEachList list;
    list.AddRotate(4);
    list.AddRotate(4);
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_NEAR(list.GetTail()->angle, 8 - kTwoPi, 1e-12);

    list.AddMove(1, 2);
    list.AddMove(0.5, -1);
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetTail()->kind, each_kind::kMove);
    EXPECT_EQ(list.GetTail()->dx, 1.5);
    EXPECT_EQ(list.GetTail()->dy, 1);
    EXPECT_EQ(list.GetTail()->angle, 0);

    list.AddRotate(1);
    EXPECT_EQ(list.GetCount(), 3u);
}

}  // namespace
}  // namespace jq
