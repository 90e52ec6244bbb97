#pragma once
// The settling wait of preview requests: a request gives way, as though it had waited before
// reading, when a newer one comes within its settling time. Each request is marked by the next
// one as it comes, so a load that outlasts its wait still knows whether it was overtaken. The
// clock is the caller's to give.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace pikmor {

class RequestSettling {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Clock = std::function<TimePoint()>;

    explicit RequestSettling(std::chrono::milliseconds time, Clock clock = {})
        : time_(time), clock_(clock ? std::move(clock) : Clock(&std::chrono::steady_clock::now)) {}

    struct Request {
        TimePoint settled;
        // Set when a newer request came before `settled`.
        std::shared_ptr<std::atomic<bool>> overtaken;
    };

    // A new request; the one before it is overtaken when it is still within its time.
    Request Begin() {
        std::lock_guard lock(mutex_);
        const TimePoint now = clock_();
        if (last_.overtaken && now < last_.settled) {
            *last_.overtaken = true;
        }
        last_ = {now + time_, std::make_shared<std::atomic<bool>>(false)};
        return last_;
    }

    bool Settled(const Request& request) const { return clock_() >= request.settled; }

  private:
    std::chrono::milliseconds time_;
    Clock clock_;
    std::mutex mutex_;
    Request last_;
};

}  // namespace pikmor
