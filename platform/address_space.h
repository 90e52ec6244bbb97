#pragma once
// What the process reserves of its address space beside what it uses. Every thread's stack and
// every malloc arena (64 MiB each) takes address space, which a limit (prlimit --as, ulimit -v)
// bounds: a thread that cannot have them fails to start, or fails in its first allocation,
// where nothing can catch it. So a program reserves little for each, and starts no more
// workers than what the limit leaves can hold.

#include <cstddef>
#include <cstdint>
#include <limits>

namespace wedm {

// Room without an address-space limit.
inline constexpr std::uint64_t kUnlimitedRoom = std::numeric_limits<std::uint64_t>::max();

// The stack every thread but the main one gets.
std::size_t ThreadStackBytes();

// The malloc arenas a process may have, given the address space its limit leaves and its
// processors: one per processor, fewer as the room shrinks, at least the main one.
int ArenasFor(std::uint64_t room, unsigned processors);

// Of `wanted` threads (at least 1), how many have stacks that fit a quarter of the room.
unsigned ThreadsFor(std::uint64_t room, unsigned wanted);

// What the address-space limit leaves beyond what the process has mapped; kUnlimitedRoom when
// no limit is set.
std::uint64_t AddressSpaceRoom();

// Fits the process to its address space: malloc's arenas (ArenasFor) and the stack of every
// thread started afterwards, Qt's and the library's included. Called first in main, before
// any thread starts.
void SpareAddressSpace();

// ThreadsFor what is left now.
unsigned AffordableThreads(unsigned wanted);

}  // namespace wedm
