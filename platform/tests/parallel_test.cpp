#include "platform/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/testing/no_new_threads.h"

namespace {

TEST(RunTasks, RunsEveryTaskOnceForAnyThreadCount) {
    for (const unsigned threads : {0u, 1u, 3u, 64u}) {
        for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{1000}}) {
            std::vector<std::atomic<int>> runs(count);
            wedm::RunTasks(
                count, [&](std::size_t i) { ++runs[i]; }, threads);
            for (std::size_t i = 0; i < count; ++i) {
                EXPECT_EQ(runs[i].load(), 1) << "task " << i << " threads " << threads;
            }
        }
    }
}

TEST(RunTasks, ThrowsATaskFailureAfterEveryThreadStopped) {
    std::atomic<int> started{0};
    EXPECT_THROW(wedm::RunTasks(
                     200,
                     [&](std::size_t i) {
                         ++started;
                         if (i == 7) {
                             throw std::runtime_error("task 7");
                         }
                     },
                     4),
                 std::runtime_error);
    // Tasks after the failure may be skipped, never run twice.
    EXPECT_LE(started.load(), 200);
    EXPECT_GE(started.load(), 8);
}

// No thread can be started (no memory left for a stack): the caller runs every task.
TEST(RunTasks, RunsEveryTaskOnTheCallerWhenNoThreadCanStart) {
    std::vector<std::thread::id> ranOn(100);
    {
        wedm::test::NoNewThreads noThreads;
        wedm::RunTasks(
            ranOn.size(), [&](std::size_t i) { ranOn[i] = std::this_thread::get_id(); }, 4);
    }
    for (const std::thread::id thread : ranOn) {
        EXPECT_EQ(thread, std::this_thread::get_id());
    }
}

}  // namespace
