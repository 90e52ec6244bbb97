/*
 * Checks that a named lock has one holder at a time, across objects and across processes, and is
 * freed when its holder is destroyed. Each test points XDG_RUNTIME_DIR at a fresh folder under
 * HOME named for the test, where RuntimeFolder puts the lock file. A forked child tries the lock
 * and reports only through its exit status.
 */
#include "platform/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/folders.h"

namespace wedm {
namespace {

namespace fs = std::filesystem;

class InstanceLockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const fs::path base = fs::path(std::getenv("HOME")) / "lock" /
                              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Removed first so no lock file or folder mode left by an earlier run carries over.
        fs::remove_all(base);
        setenv("XDG_RUNTIME_DIR", base.c_str(), 1);
    }
};

// Whether a separate process could take the lock now.
bool OtherProcessAcquires(const char* name) {
    const pid_t child = fork();
    if (child == 0) {
        InstanceLock lock;
        // _exit ends the child without running the copied test framework's exit handlers.
        _exit(lock.TryAcquire(name) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child that crashed or was killed counts as not acquiring.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(InstanceLockTest, OneHolderAtATime) {
    {
        InstanceLock first;
        ASSERT_TRUE(first.TryAcquire("Vostel"));
        EXPECT_FALSE(OtherProcessAcquires("Vostel"));
        InstanceLock second;
        // A second object in the same process is refused too.
        EXPECT_FALSE(second.TryAcquire("Vostel"));
        EXPECT_TRUE(OtherProcessAcquires("Fendra"));
    }
    // The scope has ended, so first is destroyed and the lock is free again.
    EXPECT_TRUE(OtherProcessAcquires("Vostel"));
}

TEST_F(InstanceLockTest, RefusedWithoutAPrivateRuntimeFolder) {
    const fs::path folder = RuntimeFolder();
    ASSERT_FALSE(folder.empty());
    // At 0755 the folder is not private, so the lock is refused; back at 0700 the same object
    // takes it.
    chmod(folder.c_str(), 0755);
    InstanceLock lock;
    EXPECT_FALSE(lock.TryAcquire("Vostel"));
    chmod(folder.c_str(), 0700);
    EXPECT_TRUE(lock.TryAcquire("Vostel"));
    EXPECT_FALSE(InstanceLock().TryAcquire("a/b"));
}

TEST_F(InstanceLockTest, RefusesALinkInPlaceOfTheLockFile) {
    const fs::path folder = RuntimeFolder();
    ASSERT_FALSE(folder.empty());
    fs::create_symlink(folder / "elsewhere", folder / "Vostel.lock");
    InstanceLock lock;
    EXPECT_FALSE(lock.TryAcquire("Vostel"));
    // The link's target was never made, so the lock did not follow the link.
    EXPECT_FALSE(fs::exists(folder / "elsewhere"));
}

}  // namespace
}  // namespace wedm
