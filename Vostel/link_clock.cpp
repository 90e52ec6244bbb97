/*
 * Keeps the link's waits on the monotonic clock. WaitUntil sleeps with an absolute-deadline
 * clock_nanosleep until 200 µs before the deadline and spins the rest. SleepMsWhile waits in steps
 * of at most 10 ms and checks going before each step.
 */
#include "Vostel/link_clock.h"

#include <sched.h>
#include <time.h>

#include <algorithm>

namespace vostel {
namespace {

// Sleeping ends late by up to a scheduler tick; the last stretch is spun.
constexpr int64_t kSpinNs = 200000;
// A stop is looked for this often in a long wait.
constexpr int64_t kStopLookNs = 10000000;

timespec ToTimespec(int64_t ns) {
    return timespec{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

}  // namespace

int64_t SystemLinkClock::NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

bool LinkClock::SleepMsWhile(int64_t ms, const std::atomic<bool>& going) {
    const int64_t end = NowNs() + (ms > 0 ? ms : 0) * 1000000;
    while (going.load()) {
        const int64_t now = NowNs();
        if (now >= end)
            return true;
        WaitUntil(std::min(end, now + kStopLookNs));
    }
    return false;
}

void SystemLinkClock::WaitUntil(int64_t deadlineNs) {
    if (deadlineNs - NowNs() > kSpinNs) {
        const timespec until = ToTimespec(deadlineNs - kSpinNs);
        // With an absolute deadline, an interrupted sleep can be repeated without stretching the
        // wait.
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
        }
    }
    while (NowNs() < deadlineNs) {
    }
}

void SystemLinkClock::Idle() {
    sched_yield();
}

int64_t DelayNs(int n) {
    if (n <= 0)
        return 0;
    // For example, n = 25 gives 2 ms plus 25 µs, which is 2 025 000 ns.
    return static_cast<int64_t>(n / 10) * 1000000 + static_cast<int64_t>(n) * 1000;
}

void Delay(LinkClock& clock, int n) {
    clock.WaitUntil(clock.NowNs() + DelayNs(n));
}

}  // namespace vostel
