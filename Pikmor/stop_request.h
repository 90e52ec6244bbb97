#pragma once
// What ends a preview load early: the box's stop flag set by a host, or a newer request
// that overtook this one. Polled once per element, so both are plain atomic loads.

#include <atomic>
#include <cstdint>

namespace pikmor {

class StopRequest {
  public:
    StopRequest() = default;
    StopRequest(const std::atomic<std::int32_t>* flag, const std::atomic<std::uint32_t>* counter,
                std::uint32_t request)
        : flag_(flag), counter_(counter), request_(request) {}

    bool operator()() const {
        return (flag_ && flag_->load(std::memory_order_relaxed) != 0) ||
               (counter_ && counter_->load(std::memory_order_relaxed) != request_);
    }

  private:
    const std::atomic<std::int32_t>* flag_ = nullptr;
    const std::atomic<std::uint32_t>* counter_ = nullptr;
    std::uint32_t request_ = 0;
};

}  // namespace pikmor
