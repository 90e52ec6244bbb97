#pragma once
// Work shared out in parts, one thread for each (the calling thread among
// them), each starting with clean vector registers; all done when this returns.

#include <cstddef>

#include "platform/parallel.h"

namespace pikmor {

template <class Work>
void RunInParts(std::size_t parts, Work work) {
    wedm::RunTasks(parts, work, static_cast<unsigned>(parts));
}

}  // namespace pikmor
