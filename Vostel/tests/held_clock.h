#pragma once
// The monotonic clock, held still at a moment the test sets: the link's time runs up to it
// and stands there until the test lets it go on, so a stop meant for that moment falls on
// it however long a busy machine takes to get the stop there. A wait past the moment
// returns at once without time passing: a wait that a stop may end (SleepMsWhile) goes on
// until the stop, a time-out never comes.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <thread>

#include "Vostel/link_clock.h"

namespace vostel::testing_support {

class HeldClock : public LinkClock {
  public:
    // Holds ms after now (on the worker's thread, at the event the moment counts from).
    void HoldAfter(int64_t ms) { hold_ = real_.NowNs() + ms * 1000000; }
    void Release() { hold_ = kNever; }
    // The link's time stands at the moment.
    bool Held() { return real_.NowNs() >= hold_; }

    int64_t NowNs() override { return std::min(real_.NowNs(), hold_.load()); }
    void WaitUntil(int64_t deadlineNs) override {
        const int64_t hold = hold_;
        real_.WaitUntil(std::min(deadlineNs, hold));
        if (deadlineNs > hold)
            std::this_thread::yield();
    }
    void Idle() override { real_.Idle(); }

  private:
    static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
    SystemLinkClock real_;
    std::atomic<int64_t> hold_{kNever};
};

}  // namespace vostel::testing_support
