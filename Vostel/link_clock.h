#pragma once
// Time for the link: waits take a clock so that tests run in virtual time.

#include <atomic>
#include <cstdint>

namespace vostel {

class LinkClock {
  public:
    virtual ~LinkClock() = default;
    virtual int64_t NowNs() = 0;
    // Returns at the deadline (monotonic nanoseconds), not before.
    virtual void WaitUntil(int64_t deadlineNs) = 0;
    // Gives the processor away while a loop has nothing to do.
    virtual void Idle() {}

    void SleepMs(int64_t ms) { WaitUntil(NowNs() + (ms > 0 ? ms : 0) * 1000000); }
    // Sleeps ms in short steps, so that a stop ends the wait at once: false when going was
    // cleared before the time had passed.
    bool SleepMsWhile(int64_t ms, const std::atomic<bool>& going);
};

// The monotonic clock: sleeps with clock_nanosleep to just before the deadline and spins the
// rest, so short strobe times are kept to a few microseconds.
class SystemLinkClock : public LinkClock {
  public:
    int64_t NowNs() override;
    void WaitUntil(int64_t deadlineNs) override;
    void Idle() override;
};

// Length of Delay(n): n / 10 milliseconds plus n microseconds; nothing for n <= 0.
int64_t DelayNs(int n);
void Delay(LinkClock& clock, int n);

}  // namespace vostel
