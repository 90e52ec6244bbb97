#pragma once
// For tests that a FIFO in place of a file never holds a program up: the run is let go, by a
// writer opening the FIFO, when it has not ended within a minute, and is then reported blocked.

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>

namespace wedm::test {

// Runs `run` on this thread; false when it had to be let go.
inline bool EndsWithoutBlockingOn(const std::filesystem::path& fifo,
                                  const std::function<void()>& run) {
    std::promise<void> ended;
    std::atomic<bool> blocked = false;
    std::thread guard([&fifo, &blocked, done = ended.get_future()] {
        if (done.wait_for(std::chrono::minutes(1)) == std::future_status::ready)
            return;
        blocked = true;
        const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            close(writer);
    });
    run();
    ended.set_value();
    guard.join();
    return !blocked;
}

}  // namespace wedm::test
