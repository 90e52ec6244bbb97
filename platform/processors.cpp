/*
 * Counts the processors in the calling thread's affinity mask, falling back to the online count
 * and then to 1. On x86-64 it clears the upper vector halves only when the processor reports AVX.
 */
#include "platform/processors.h"

#include <sched.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <thread>

namespace wedm {

unsigned UsableProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) {
            return static_cast<unsigned>(count);
        }
    }
    const unsigned online = std::thread::hardware_concurrency();
    return online > 0 ? online : 1;
}

#if defined(__x86_64__)
namespace {
// Only this function is compiled for AVX, so the rest still runs on processors without it.
__attribute__((target("avx"))) void ZeroUpper() {
    _mm256_zeroupper();
}
}  // namespace

void StartCleanVectorState() {
    if (__builtin_cpu_supports("avx")) {
        ZeroUpper();
    }
}
#else
void StartCleanVectorState() {}
#endif

}  // namespace wedm
