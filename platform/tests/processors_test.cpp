/*
 * Checks that UsableProcessorCount follows the calling thread's affinity mask: first as found,
 * then narrowed to one processor, then restored so later tests run with the mask they started
 * with.
 */
#include "platform/processors.h"

#include <gtest/gtest.h>
#include <sched.h>

namespace wedm {
namespace {

TEST(ProcessorsTest, CountFollowsTheAffinityMask) {
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    EXPECT_EQ(UsableProcessorCount(), static_cast<unsigned>(CPU_COUNT(&saved)));
    // Narrowed to the first processor it may use.
    cpu_set_t one;
    CPU_ZERO(&one);
    // Keeps only the lowest-numbered processor the saved mask allows.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &saved)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(UsableProcessorCount(), 1u);
    ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
}

}  // namespace
}  // namespace wedm
