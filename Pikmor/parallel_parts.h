#pragma once
// Work shared out in parts: part 0 on the calling thread, the others on threads of their
// own, each starting with clean vector registers; all done when this returns.

#include <cstddef>
#include <thread>
#include <vector>

#include "platform/processors.h"

namespace pikmor {

template <class Work>
void RunInParts(std::size_t parts, Work work) {
    auto clean = [&work](std::size_t part) {
        wedm::StartCleanVectorState();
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
