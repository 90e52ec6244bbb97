// What a program reserves of its address space: malloc arenas and thread stacks fitted to what
// an address-space limit leaves, and no more workers than the limit can hold.

#include "platform/address_space.h"

#include "platform/parallel.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <set>
#include <thread>

namespace wedm {
namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

TEST(AddressSpace, ArenasShrinkWithTheRoomLeft) {
    const struct {
        std::uint64_t room;
        unsigned processors;
        int arenas;
    } cases[] = {
        {kUnlimitedRoom, 8, 8},  // one per processor, not glibc's eight
        {kUnlimitedRoom, 0, 1},  //
        {8192 * kMiB, 8, 8},     // an eighth of the room holds all
        {1024 * kMiB, 8, 2},     //
        {340 * kMiB, 8, 1},      // JQ under 640 MiB: the main arena alone
        {0, 8, 1},               //
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ArenasFor(c.room, c.processors), c.arenas) << c.room << " " << c.processors;
    }
}

TEST(AddressSpace, ThreadsAreThoseWhoseStacksFitAQuarterOfTheRoom) {
    const std::uint64_t stack = ThreadStackBytes();
    const struct {
        std::uint64_t room;
        unsigned wanted;
        unsigned threads;
    } cases[] = {
        {kUnlimitedRoom, 8, 8}, {kUnlimitedRoom, 0, 1}, {64 * stack, 8, 8},
        {12 * stack, 8, 3},     {4 * stack, 8, 1},      {0, 8, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ThreadsFor(c.room, c.wanted), c.threads) << c.room << " " << c.wanted;
    }
}

std::size_t StackOfANewThread() {
    std::size_t size = 0;
    std::thread([&size] {
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
            pthread_attr_getstacksize(&attributes, &size);
            pthread_attr_destroy(&attributes);
        }
    }).join();
    return size;
}

// Run in a process of its own: the limits and defaults it sets are the whole process's.
TEST(AddressSpace, ThreadsStartedAfterwardsHaveModestStacksAndTheLimitBoundsTheirCount) {
    EXPECT_EXIT(
        {
            SpareAddressSpace();
            const bool modest = StackOfANewThread() == ThreadStackBytes();
            const bool unlimited = AffordableThreads(64) == 64;
            unsigned long long held = 0;
            std::FILE* status = std::fopen("/proc/self/status", "r");
            char line[256];
            while (status && std::fgets(line, sizeof line, status)) {
                std::sscanf(line, "VmSize: %llu", &held);
            }
            if (status)
                std::fclose(status);
            // Room for thirteen and a half stacks: three threads' worth.
            struct rlimit limit {};
            getrlimit(RLIMIT_AS, &limit);
            limit.rlim_cur = held * 1024 + 27 * ThreadStackBytes() / 2;
            setrlimit(RLIMIT_AS, &limit);
            const unsigned limited = AffordableThreads(64);
            // Parallel work takes no more threads than that.
            std::mutex mutex;
            std::set<std::thread::id> ran;
            RunTasks(
                64,
                [&](std::size_t) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    std::lock_guard lock(mutex);
                    ran.insert(std::this_thread::get_id());
                },
                64);
            std::fprintf(stderr, "modest %d unlimited %d limited %u ran on %zu\n", modest,
                         unlimited, limited, ran.size());
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "modest 1 unlimited 1 limited 3 ran on [1-3]\n");
}

}  // namespace
}  // namespace wedm
