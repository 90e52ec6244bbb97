#pragma once
// A benchmark whose goal must hold on all processors and on four: its main runs the
// benchmarks, then runs the same program again narrowed to four processors, as
// `taskset -c 0-3` would run it, so that one call prints both figures. A program already
// narrowed to four processors or fewer runs once.

#include <benchmark/benchmark.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace bench_cpu {

inline constexpr int kFewProcessors = 4;

// Runs this program again in a child narrowed to four of the usable processors, as
// `taskset -c 0-3` would, and returns its exit status; -1 when there is nothing to narrow
// (four processors or fewer, or this is the narrowed run already), 1 when it cannot start.
inline int RunAgainOnFour(char* const* argv) {
    cpu_set_t usable;
    CPU_ZERO(&usable);
    if (sched_getaffinity(0, sizeof usable, &usable) != 0 || CPU_COUNT(&usable) <= kFewProcessors ||
        std::getenv("WEDM_BENCH_NARROWED")) {
        return -1;
    }
    cpu_set_t few;
    CPU_ZERO(&few);
    for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < kFewProcessors; ++cpu) {
        if (CPU_ISSET(cpu, &usable)) {
            CPU_SET(cpu, &few);
            ++kept;
        }
    }
    if (sched_setaffinity(0, sizeof few, &few) != 0) {
        return 1;
    }
    setenv("WEDM_BENCH_NARROWED", "1", 1);
    pid_t child = 0;
    if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, environ) != 0) {
        return 1;
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// The benchmarks on all usable processors, then again in a child narrowed to four.
inline int RunOnAllProcessorsAndOnFour(int argc, char** argv) {
    const std::vector<char*> arguments(argv, argv + argc + 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const int narrowed = RunAgainOnFour(arguments.data());
    return narrowed < 0 ? 0 : narrowed;
}

}  // namespace bench_cpu
