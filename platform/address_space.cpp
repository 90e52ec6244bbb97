/*
 * Sizes the process to the address space its RLIMIT_AS soft limit leaves, less the VmSize that
 * /proc/self/status reports. ArenasFor and ThreadsFor are plain arithmetic on that room.
 * SpareAddressSpace applies it by capping glibc's arena count with mallopt and setting the default
 * stack for threads created later. AffordableThreads measures the room again on each call.
 */
#include "platform/address_space.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/processors.h"

namespace wedm {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define WEDM_SANITIZED_STACKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define WEDM_SANITIZED_STACKS 1
#endif
#endif

// What glibc reserves for each arena beside the main one.
constexpr std::uint64_t kArenaBytes = std::uint64_t{64} << 20;

// The process's mapped size (VmSize), in bytes; 0 when it cannot be read.
std::uint64_t MappedBytes() {
    FILE* in = std::fopen("/proc/self/status", "re");
    if (in == nullptr) {
        return 0;
    }
    std::uint64_t bytes = 0;
    char line[256];
    while (std::fgets(line, sizeof line, in)) {
        unsigned long long kib = 0;
        // VmSize is in kB, so "VmSize: 1000 kB" gives 1024000 bytes; with no such line the result
        // stays 0 and the whole limit counts as room.
        if (std::strncmp(line, "VmSize:", 7) == 0 && std::sscanf(line + 7, " %llu", &kib) == 1) {
            bytes = static_cast<std::uint64_t>(kib) * 1024;
            break;
        }
    }
    std::fclose(in);
    return bytes;
}

}  // namespace

std::size_t ThreadStackBytes() {
#ifdef WEDM_SANITIZED_STACKS
    // The sanitizers' frames are larger.
    return std::size_t{4} << 20;
#else
    return std::size_t{2} << 20;
#endif
}

int ArenasFor(std::uint64_t room, unsigned processors) {
    const std::uint64_t most = std::max(processors, 1u);
    // Arenas take at most an eighth of a limited room.
    const std::uint64_t fit = room == kUnlimitedRoom ? most : room / 8 / kArenaBytes;
    return static_cast<int>(std::clamp<std::uint64_t>(fit, 1, most));
}

unsigned ThreadsFor(std::uint64_t room, unsigned wanted) {
    wanted = std::max(wanted, 1u);
    if (room == kUnlimitedRoom) {
        return wanted;
    }
    // With a room of 2 GiB and 2 MiB stacks, 512 MiB divided by 2 MiB gives 256 threads, clamped
    // to between 1 and `wanted`.
    const std::uint64_t fit = room / 4 / ThreadStackBytes();
    return static_cast<unsigned>(std::clamp<std::uint64_t>(fit, 1, wanted));
}

std::uint64_t AddressSpaceRoom() {
    struct rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return kUnlimitedRoom;
    }
    const std::uint64_t used = MappedBytes();
    // When more is mapped than the limit allows, the room is 0, and ArenasFor and ThreadsFor then
    // both give 1.
    return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

void SpareAddressSpace() {
    mallopt(M_ARENA_MAX, ArenasFor(AddressSpaceRoom(), UsableProcessorCount()));
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) == 0) {
        if (pthread_attr_setstacksize(&attributes, ThreadStackBytes()) == 0) {
            pthread_setattr_default_np(&attributes);
        }
        pthread_attr_destroy(&attributes);
    }
}

unsigned AffordableThreads(unsigned wanted) {
    return ThreadsFor(AddressSpaceRoom(), wanted);
}

}  // namespace wedm
