/*
 * RunTasks hands out task numbers from one shared atomic counter to helper threads and the caller
 * alike. It records the first exception, stops handing out work, and rethrows after joining.
 * RunUnwaited counts live detached threads in a file-wide atomic capped at kMostUnwaited.
 */
#include "platform/parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/address_space.h"
#include "platform/processors.h"

namespace wedm {

void RunTasks(std::size_t count, const std::function<void(std::size_t)>& task, unsigned threads) {
    if (count == 0) {
        return;
    }
    if (threads == 0) {
        threads = UsableProcessorCount();
    }
    threads = AffordableThreads(threads);
    // The caller is one of the threads: with 8 threads and 3 tasks, 2 helpers start.
    const std::size_t helpers = std::min<std::size_t>(threads, count) - 1;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex failureMutex;
    const auto work = [&] {
        // Once a task has thrown, no thread takes a new number; tasks already running still
        // finish.
        for (std::size_t i = next++; i < count && !failed; i = next++) {
            try {
                task(i);
            } catch (...) {
                std::lock_guard lock(failureMutex);
                if (!failure) {
                    failure = std::current_exception();
                }
                failed = true;
            }
        }
    };
    std::vector<std::thread> started;
    started.reserve(helpers);
    for (std::size_t i = 0; i < helpers; ++i) {
        try {
            // The lambda captures locals by reference; they outlive it because every started
            // thread is joined before returning.
            started.emplace_back([&] {
                StartCleanVectorState();
                work();
            });
        } catch (...) {
            break;  // fewer helpers: the tasks still all run
        }
    }
    StartCleanVectorState();
    work();
    for (std::thread& thread : started) {
        thread.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

namespace {

std::atomic<int> unwaited{0};

}  // namespace

bool RunUnwaited(const std::function<void()>& work) {
    // A place is taken before the thread starts and given back as it ends.
    if (unwaited.fetch_add(1) >= kMostUnwaited) {
        --unwaited;
        return false;
    }
    try {
        std::thread([work] {
            work();
            // The place is given back only after the work returns, so a stuck work keeps holding
            // its place.
            --unwaited;
        }).detach();
        return true;
    } catch (const std::exception&) {
        // No thread (std::system_error) or no memory for its start (std::bad_alloc).
        --unwaited;
        return false;
    }
}

int UnwaitedRunning() {
    return unwaited.load();
}

}  // namespace wedm
