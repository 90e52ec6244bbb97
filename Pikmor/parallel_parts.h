#pragma once
// Work shared out in parts: part 0 on the calling thread, the others on threads of their
// own, all done when this returns.

#include <immintrin.h>

#include <cstddef>
#include <thread>
#include <vector>

namespace pikmor {

// A thread inherits its creator's vector registers. When the creator left their upper
// halves in use (the Qt drawing code does), every plain SSE instruction of the new
// thread waits on them and the arithmetic runs several times slower; clearing them first
// is free.
#if defined(__x86_64__)
__attribute__((target("avx"))) inline void ClearUpperVectorState() { _mm256_zeroupper(); }
inline void StartCleanVectorState() {
    if (__builtin_cpu_supports("avx")) {
        ClearUpperVectorState();
    }
}
#else
inline void StartCleanVectorState() {}
#endif

template <class Work>
void RunInParts(std::size_t parts, Work work) {
    auto clean = [&work](std::size_t part) {
        StartCleanVectorState();
        work(part);
    };
    std::vector<std::thread> helpers;
    for (std::size_t part = 1; part < parts; ++part) {
        helpers.emplace_back(clean, part);
    }
    if (parts > 0) {
        clean(std::size_t{0});
    }
    for (std::thread& helper : helpers) {
        helper.join();
    }
}

}  // namespace pikmor
