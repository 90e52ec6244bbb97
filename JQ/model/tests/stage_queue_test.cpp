/*
 * Checks a bounded queue shared by threads: a consumer gets pushed items in order, and its Pop
 * loop ends once Close is called and the rest has drained. Cancel releases a Push blocked on a
 * full queue with false, drops queued items and refuses later pushes. The Try calls answer at
 * once.
 */
#include "JQ/model/stage_queue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace jq {
namespace {

TEST(StageQueueTest, ItemsPassInOrderAndCloseEndsAfterTheLast) {
    StageQueue<int> queue(2);
    std::vector<int> received;
    std::thread consumer([&] {
        while (std::optional<int> item = queue.Pop()) {
            received.push_back(*item);
        }
    });
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(queue.Push(i));
    }
    queue.Close();
    consumer.join();
    ASSERT_EQ(received.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(received[i], i);
    }
}

TEST(StageQueueTest, CancelReleasesABlockedProducerAndDropsItems) {
    StageQueue<int> queue(1);
    ASSERT_TRUE(queue.Push(1));
    bool pushed = true;
    // The queue of one is already full, so this Push can only end through Cancel.
    std::thread producer([&] { pushed = queue.Push(2); });
    queue.Cancel();
    producer.join();
    EXPECT_FALSE(pushed);
    EXPECT_FALSE(queue.Pop().has_value());
    EXPECT_FALSE(queue.Push(3));
}

TEST(StageQueueTest, TriesNeverWait) {
    StageQueue<int> queue(1);
    EXPECT_FALSE(queue.TryPop().has_value());
    EXPECT_TRUE(queue.TryPush(7));
    EXPECT_FALSE(queue.TryPush(8));
    EXPECT_EQ(queue.TryPop(), 7);
    StageQueue<int> backlog(4);
    backlog.Push(1);
    EXPECT_FALSE(backlog.TryPopBeyond(1).has_value());
    backlog.Push(2);
    EXPECT_EQ(backlog.TryPopBeyond(1), 1);
    queue.Close();
    EXPECT_FALSE(queue.TryPush(9));
}

}  // namespace
}  // namespace jq
