#pragma once
// Keeps the user interface alive while a long operation runs on its thread. Each poll pumps
// pending events, at most once every kInterval; while it pumps, user input is swallowed and
// Esc, a right-button press and a request to close a window (or quit) are recorded as the
// operator's stop.

#include <chrono>
#include <functional>
#include <memory>

#include "wedm/operation_control.h"

namespace wedm {

class OperationPump {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds kInterval{30};

    // `clock` defaults to the steady clock; the interval counts from construction.
    explicit OperationPump(Clock clock = {});
    ~OperationPump();
    OperationPump(const OperationPump&) = delete;
    OperationPump& operator=(const OperationPump&) = delete;

    // True once the operator asked to stop. Pumps only on the application's thread.
    bool Poll();
    bool StopRequested() const { return stopped_; }

    // Stop polls this pump; progress goes to `progress`. Valid while the pump lives.
    OperationControl Control(ProgressCallback progress = {});

  private:
    class InputFilter;

    Clock clock_;
    std::chrono::steady_clock::time_point lastPump_;
    bool stopped_ = false;
    std::unique_ptr<InputFilter> filter_;
};

}  // namespace wedm
