#pragma once
// How many processors this process may run on: its affinity mask, which a
// container or `taskset` may have narrowed below what the machine has.

namespace wedm {

// At least 1.
unsigned UsableProcessorCount();

}  // namespace wedm
