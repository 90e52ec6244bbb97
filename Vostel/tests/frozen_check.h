#pragma once
// A call that may freeze the window (a stop waiting for a worker that waits for the window):
// when it does not come back within a minute the test program says so and ends, rather than
// hanging until the test runner gives up on it.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

namespace vostel::testing_support {

inline void WithinAMinute(const char* what, const std::function<void()>& fn) {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread watch([&] {
        std::unique_lock lock(mutex);
        if (!done.wait_for(lock, std::chrono::minutes(1), [&] { return finished; })) {
            std::fprintf(stderr, "%s never came back: the window froze\n", what);
            std::abort();
        }
    });
    fn();
    {
        std::lock_guard lock(mutex);
        finished = true;
    }
    done.notify_all();
    watch.join();
}

}  // namespace vostel::testing_support
