#pragma once
// Runs numbered tasks on the usable processors: the calling thread takes part,
// each task runs once, and the call returns when all are done. Tasks must not
// depend on one another's order. An exception of a task is thrown again from
// the call once every thread has stopped.

#include <cstddef>
#include <functional>

namespace wedm {

// `task(i)` for every i in [0, count), on at most `threads` threads (0: one per
// usable processor), fewer where an address-space limit leaves no room for their
// stacks (AffordableThreads). When no thread can be started the caller runs them all.
void RunTasks(std::size_t count, const std::function<void(std::size_t)>& task,
              unsigned threads = 0);

// Runs the work on a thread of its own that nobody waits for: one stuck on a drive costs only
// itself. False when no thread could be started; the caller then does the work itself.
bool RunUnwaited(const std::function<void()>& work);

}  // namespace wedm
