#pragma once
// Runs a benchmark on fewer processors, as `taskset` would: the calling thread's affinity
// narrowed to the first `count` processors it may use, which the threads it starts
// inherit; the old affinity comes back at the end of the scope. 0 keeps all of them.

#include <sched.h>

namespace bench_cpu {

class ProcessorLimit {
  public:
    explicit ProcessorLimit(int count) {
        CPU_ZERO(&saved_);
        if (count <= 0 || sched_getaffinity(0, sizeof saved_, &saved_) != 0) {
            return;
        }
        cpu_set_t narrowed;
        CPU_ZERO(&narrowed);
        int kept = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && kept < count; ++cpu) {
            if (CPU_ISSET(cpu, &saved_)) {
                CPU_SET(cpu, &narrowed);
                ++kept;
            }
        }
        restore_ = sched_setaffinity(0, sizeof narrowed, &narrowed) == 0;
    }
    ~ProcessorLimit() {
        if (restore_) {
            sched_setaffinity(0, sizeof saved_, &saved_);
        }
    }
    ProcessorLimit(const ProcessorLimit&) = delete;
    ProcessorLimit& operator=(const ProcessorLimit&) = delete;

  private:
    cpu_set_t saved_;
    bool restore_ = false;
};

}  // namespace bench_cpu
