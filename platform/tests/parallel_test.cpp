#include "platform/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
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

// Work that never ends until let go, as on a drive that stopped answering, holds its thread:
// past the bound no more start, and none is done on the caller's thread in its place. Let go,
// the places come back.
TEST(RunUnwaited, StartsNoMoreThanTheBoundAndNeverRunsTheWorkOnTheCaller) {
    std::mutex mutex;
    std::condition_variable wake;
    bool letGo = false;
    std::atomic<int> ran{0};
    const auto stuck = [&] {
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return letGo; });
        ++ran;
    };
    const int before = wedm::UnwaitedRunning();
    int started = 0;
    for (int i = 0; i < 3 * wedm::kMostUnwaited; ++i) {
        started += wedm::RunUnwaited(stuck) ? 1 : 0;
    }
    EXPECT_EQ(started, wedm::kMostUnwaited - before);
    EXPECT_EQ(wedm::UnwaitedRunning(), wedm::kMostUnwaited);
    EXPECT_EQ(ran.load(), 0);
    {
        std::lock_guard lock(mutex);
        letGo = true;
    }
    wake.notify_all();
    for (int i = 0; i < 10000 && wedm::UnwaitedRunning() > before; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(wedm::UnwaitedRunning(), before);
    EXPECT_EQ(ran.load(), started);
    std::atomic<bool> done{false};
    EXPECT_TRUE(wedm::RunUnwaited([&] { done = true; }));
    for (int i = 0; i < 10000 && !done; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(done);
}

// No thread can be started: the work is refused, not done on the caller.
TEST(RunUnwaited, RefusesTheWorkWhenNoThreadCanStart) {
    bool ran = false;
    {
        wedm::test::NoNewThreads noThreads;
        EXPECT_FALSE(wedm::RunUnwaited([&] { ran = true; }));
    }
    EXPECT_FALSE(ran);
    EXPECT_EQ(wedm::UnwaitedRunning(), 0);
}

}  // namespace
