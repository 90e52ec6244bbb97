#pragma once
// How many processors this process may run on: its affinity mask, which a
// container or `taskset` may have narrowed below what the machine has.

namespace wedm {

// At least 1.
unsigned UsableProcessorCount();

// Clears the upper halves of the vector registers of the calling thread. A thread
// inherits its creator's registers; when the creator left those halves in use (the Qt
// drawing code does), every plain SSE instruction of the new thread waits on them and its
// arithmetic runs several times slower. Worker threads call this first; it is free.
void StartCleanVectorState();

}  // namespace wedm
