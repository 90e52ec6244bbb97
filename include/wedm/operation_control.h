#pragma once
// Long operations poll for a stop once per element and report progress; the Qt side
// pumps events at most every ~30 ms and records Esc, a right-button press or a close.

#include <functional>

namespace wedm {

// Returns true when the operator asked to stop.
using StopCallback = std::function<bool()>;
// Called with a count of elements or records done so far.
using ProgressCallback = std::function<void(long long done)>;

struct OperationControl {
    StopCallback stop;
    ProgressCallback progress;

    bool StopRequested() const { return stop && stop(); }
    void Report(long long done) const {
        if (progress) progress(done);
    }
};

}  // namespace wedm
