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

// How many threads of RunUnwaited live at once at most. Each one stuck on a drive that stopped
// answering is held until the drive answers; past this many, no more are started, so what a
// stopped drive costs is bounded.
inline constexpr int kMostUnwaited = 16;

// Runs the work on a thread of its own that nobody waits for: one stuck on a drive costs only
// itself. False when no thread was started (kMostUnwaited live already, or none could be): the
// work is not done, and it is the caller's to say so. It must not do the work itself in its
// place, which would wait on the drive that holds the others.
bool RunUnwaited(const std::function<void()>& work);

// Threads of RunUnwaited living now.
int UnwaitedRunning();

}  // namespace wedm
