#include "platform/shared_memory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace wedm {
namespace {

// Names unique to this test process, so parallel runs never meet.
std::string Name(const char* base) {
    return std::string(base) + "_" + std::to_string(getpid());
}

int RawObject(const std::string& name, mode_t mode, off_t size) {
    const std::string sys = SharedMemory::SystemName(name);
    shm_unlink(sys.c_str());
    const int fd = shm_open(sys.c_str(), O_RDWR | O_CREAT | O_EXCL, mode);
    if (fd >= 0) {
        fchmod(fd, mode);
        if (ftruncate(fd, size) != 0)
            return -1;
    }
    return fd;
}

TEST(SharedMemory, TwoProcessesExchangeABlock) {
    const std::string name = Name("JQVER333_CODE");
    auto creator = SharedMemory::Create(name, 515258);
    ASSERT_NE(creator, nullptr);
    ASSERT_EQ(creator->size(), 515258u);
    std::memcpy(creator->data(), "##code", 6);
    creator->data()[515257] = 0x5A;

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto reader = SharedMemory::Open(name, 515258);
        if (!reader || std::memcmp(reader->data(), "##code", 6) != 0 ||
            reader->data()[515257] != 0x5A) {
            _exit(1);
        }
        std::memcpy(reader->data(), "done", 4);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(std::memcmp(creator->data(), "done", 4), 0);

    struct stat st {};
    const int fd = shm_open(SharedMemory::SystemName(name).c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fstat(fd, &st), 0);
    close(fd);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(SharedMemory::SystemName(name).find(std::to_string(geteuid())), std::string::npos);

    creator.reset();  // the creator removes the name
    EXPECT_EQ(SharedMemory::Open(name, 1), nullptr);
}

TEST(SharedMemory, OpenRefusesObjectsNotFitForUse) {
    const std::string name = Name("JQ_CLIPBOARD_DATA");
    const struct {
        const char* label;
        mode_t mode;
        off_t size;
        bool otherOwner;
        size_t minSize;
    } cases[] = {
        {"too small", 0600, 100, false, 101},          {"empty", 0600, 0, false, 0},
        {"readable by others", 0644, 4096, false, 16}, {"writable by group", 0620, 4096, false, 16},
        {"another owner", 0600, 4096, true, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const int fd = RawObject(name, c.mode, c.size);
        ASSERT_GE(fd, 0);
        if (c.otherOwner && fchown(fd, geteuid() + 1, static_cast<gid_t>(-1)) != 0) {
            close(fd);
            continue;  // not permitted without privileges
        }
        close(fd);
        EXPECT_EQ(SharedMemory::Open(name, c.minSize), nullptr);
        if (c.otherOwner) {
            EXPECT_EQ(SharedMemory::Create(name, 4096), nullptr);
        }
    }
    ASSERT_GE(RawObject(name, 0600, 4096), 0);
    auto fit = SharedMemory::Open(name, 4096);
    ASSERT_NE(fit, nullptr);
    EXPECT_EQ(fit->size(), 4096u);
    EXPECT_TRUE(SharedMemory::Remove(name));
    EXPECT_FALSE(SharedMemory::Remove(name));
}

TEST(SharedMemory, CreateTakesOverTheUsersStaleObject) {
    const std::string name = Name("VOVUR357_ODAV");
    const int fd = RawObject(name, 0644, 10);
    ASSERT_GE(fd, 0);
    close(fd);
    auto creator = SharedMemory::Create(name, 8192);
    ASSERT_NE(creator, nullptr);
    EXPECT_EQ(creator->size(), 8192u);
    auto reader = SharedMemory::Open(name, 8192);  // mode made private, size grown
    ASSERT_NE(reader, nullptr);
    creator->data()[8191] = 7;
    EXPECT_EQ(reader->data()[8191], 7);
}

TEST(SharedMemory, TestScopeFollowsTheUserIdWhenItIsAPlainWord) {
    const char* set = std::getenv("WEDM_SHM_SCOPE");
    const std::string saved = set != nullptr ? set : "";
    const std::string user = "/JQ_CLIPBOARD_DATA." + std::to_string(geteuid());
    const struct {
        const char* scope;
        std::string expected;
    } cases[] = {
        {"", user}, {"a1-B_2", user + ".a1-B_2"}, {"../x", user}, {"a b", user}, {"a.b", user},
    };
    for (const auto& c : cases) {
        setenv("WEDM_SHM_SCOPE", c.scope, 1);
        EXPECT_EQ(SharedMemory::SystemName("JQ_CLIPBOARD_DATA"), c.expected) << c.scope;
    }
    setenv("WEDM_SHM_SCOPE", std::string(65, 'a').c_str(), 1);
    EXPECT_EQ(SharedMemory::SystemName("JQ_CLIPBOARD_DATA"), user);
    if (set != nullptr) {
        setenv("WEDM_SHM_SCOPE", saved.c_str(), 1);
    } else {
        unsetenv("WEDM_SHM_SCOPE");
    }
}

// A writer in another process rewrites the object with all 'A's and all 'B's in turn: every
// copy is one whole write.
TEST(SharedMemory, CopiesNeverHoldPartsOfTwoWrites) {
    const std::string name = Name("JQVER333_CODE_rewrite");
    constexpr size_t kSize = 400000;
    auto creator = SharedMemory::Create(name, kSize);
    ASSERT_NE(creator, nullptr);
    std::vector<uint8_t> a(kSize, 'A'), b(kSize, 'B');
    ASSERT_TRUE(creator->WriteWhole(a.data(), a.size()));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto writer = SharedMemory::Open(name, kSize);
        if (!writer)
            _exit(1);
        for (long i = 0;; ++i) {
            if (!writer->WriteWhole(i % 2 ? a.data() : b.data(), kSize))
                _exit(2);
            // A hand-off is made ready before it is written: a moment passes between two.
            usleep(100);
            if (i == 1 && write(ready[1], "x", 1) != 1)
                _exit(3);
        }
    }
    char x = 0;
    ASSERT_EQ(read(ready[0], &x, 1), 1);
    int whole[2] = {0, 0}, mixed = 0, waited = 0;
    std::vector<uint8_t> copy;
    for (int i = 0; i < 2000; ++i) {
        int waits = 0;
        ASSERT_EQ(SharedMemory::CopyWhole(name, kSize, copy, &waits),
                  SharedMemory::CopyResult::kCopied);
        waited += waits > 0 ? 1 : 0;
        ASSERT_EQ(copy.size(), kSize);
        const uint8_t first = copy[0];
        if (std::all_of(copy.begin(), copy.end(), [first](uint8_t c) { return c == first; }))
            ++whole[first == 'A' ? 0 : 1];
        else
            ++mixed;
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(whole[0] + whole[1], 2000);
    // The copies met the writer at work.
    EXPECT_GT(waited, 0);
}

// A writer that keeps the lock: the copy gives up after waiting, and says it was busy; once
// the lock is let go it copies.
TEST(SharedMemory, CopyWaitsForAWriterAndGivesUpOnOneThatNeverEnds) {
    const std::string name = Name("VOVUR357_ODAV_lock");
    auto creator = SharedMemory::Create(name, 64);
    ASSERT_NE(creator, nullptr);
    std::vector<uint8_t> copy;
    {
        SharedMemory::WriteLock lock(*creator);
        ASSERT_TRUE(lock.held());
        int waits = 0;
        EXPECT_EQ(SharedMemory::CopyWhole(name, 64, copy, &waits), SharedMemory::CopyResult::kBusy);
        EXPECT_GT(waits, 0);
        EXPECT_TRUE(copy.empty());
    }
    EXPECT_EQ(SharedMemory::CopyWhole(name, 64, copy), SharedMemory::CopyResult::kCopied);
    EXPECT_EQ(copy.size(), 64u);
    EXPECT_EQ(SharedMemory::CopyWhole(Name("absent"), 64, copy),
              SharedMemory::CopyResult::kMissing);
    // Bytes beyond the object are refused.
    std::vector<uint8_t> big(65, 0);
    EXPECT_FALSE(creator->WriteWhole(big.data(), big.size()));
}

TEST(SharedMemory, RefusesBadNames) {
    EXPECT_EQ(SharedMemory::Create("", 16), nullptr);
    EXPECT_EQ(SharedMemory::Create("a/b", 16), nullptr);
    EXPECT_EQ(SharedMemory::Create(Name("zero"), 0), nullptr);
    EXPECT_EQ(SharedMemory::Open("../x", 0), nullptr);
}

// The object of that name as the system keeps it; none when there is no such object.
std::optional<struct stat> ObjectStatus(const std::string& name) {
    const int fd = shm_open(SharedMemory::SystemName(name).c_str(), O_RDONLY, 0);
    struct stat st {};
    const bool found = fd >= 0 && fstat(fd, &st) == 0;
    if (fd >= 0)
        close(fd);
    return found ? std::optional<struct stat>(st) : std::nullopt;
}

bool NameExists(const std::string& name) {
    return ObjectStatus(name).has_value();
}

// Holders in one process count one by one, as holders in several processes do.
TEST(HeldSharedMemory, EndsWithItsLastHolder) {
    const std::string name = Name("JQ_CLIPBOARD_DATA_held");
    auto first = SharedMemory::Hold(name, 4096);
    ASSERT_NE(first, nullptr);
    auto second = SharedMemory::Hold(name, 4096);
    ASSERT_NE(second, nullptr);
    std::memcpy(first->data(), "block", 5);
    EXPECT_EQ(std::memcmp(second->data(), "block", 5), 0);
    const auto made = ObjectStatus(name);
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(made->st_mode & 0777, 0600u);

    first.reset();
    auto reader = SharedMemory::OpenHeld(name, 5);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(std::memcmp(reader->data(), "block", 5), 0);
    // A reader is no holder: the last holder takes the object with it.
    second.reset();
    EXPECT_FALSE(NameExists(name));
    EXPECT_EQ(SharedMemory::OpenHeld(name, 5), nullptr);
    EXPECT_EQ(std::memcmp(reader->data(), "block", 5), 0);
}

// A holder in another process: while it lives it serves this one. Killed, it leaves its object
// behind, but nobody uses it: a reader finds nothing and removes it, and a new holder starts
// afresh. Ending as programs end, it takes the object with it.
TEST(HeldSharedMemory, AHolderThatWasKilledLeavesNothingToRead) {
    const std::string name = Name("JQ_CLIPBOARD_DATA_killed");
    const struct {
        const char* label;
        bool killed;
        bool readAfter;  // a reader comes first, else a new holder
    } cases[] = {{"killed, then read", true, true},
                 {"killed, then held", true, false},
                 {"ended", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        int ready[2], done[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(done), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto holder = SharedMemory::Hold(name, 4096);
            if (holder == nullptr)
                _exit(1);
            std::memcpy(holder->data(), "old", 3);
            char x = 'x';
            (void)!write(ready[1], &x, 1);
            (void)!read(done[0], &x, 1);
            holder.reset();
            _exit(0);
        }
        char x = 0;
        ASSERT_EQ(read(ready[0], &x, 1), 1);
        {
            auto reader = SharedMemory::OpenHeld(name, 3);
            ASSERT_NE(reader, nullptr);
            EXPECT_EQ(std::memcmp(reader->data(), "old", 3), 0);
        }
        if (c.killed)
            kill(child, SIGKILL);
        else
            (void)!write(done[1], &x, 1);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        for (int fd : {ready[0], ready[1], done[0], done[1]})
            close(fd);
        EXPECT_EQ(NameExists(name), c.killed);
        if (c.readAfter) {
            EXPECT_EQ(SharedMemory::OpenHeld(name, 3), nullptr);
            EXPECT_FALSE(NameExists(name));
        } else {
            auto holder = SharedMemory::Hold(name, 4096);
            ASSERT_NE(holder, nullptr);
            EXPECT_EQ(std::memcmp(holder->data(), "\0\0\0", 3), 0);
        }
    }
}

// While a holder lives, an object put in the place of its own that is not the user's private
// one, or is too small, is neither read nor joined.
TEST(HeldSharedMemory, AnObjectNotFitForUseIsRefusedWhileHeld) {
    const std::string name = Name("JQ_CLIPBOARD_DATA_unfit");
    const struct {
        const char* label;
        mode_t mode;
        off_t size;
        bool otherOwner;
    } cases[] = {
        {"readable by others", 0644, 4096, false},
        {"writable by group", 0620, 4096, false},
        {"too small", 0600, 100, false},
        {"another owner", 0600, 4096, true},
    };
    auto holder = SharedMemory::Hold(name, 4096);
    ASSERT_NE(holder, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const int fd = RawObject(name, c.mode, c.size);
        ASSERT_GE(fd, 0);
        if (c.otherOwner && fchown(fd, geteuid() + 1, static_cast<gid_t>(-1)) != 0) {
            close(fd);
            continue;  // not permitted without privileges
        }
        close(fd);
        EXPECT_EQ(SharedMemory::OpenHeld(name, 200), nullptr);
        EXPECT_EQ(SharedMemory::Hold(name, 4096), nullptr);
    }
    // Found unfit with no holder alive: removed, and a private one made in its place.
    holder.reset();
    const int fd = RawObject(name, 0644, 4096);
    ASSERT_GE(fd, 0);
    close(fd);
    auto fresh = SharedMemory::Hold(name, 4096);
    ASSERT_NE(fresh, nullptr);
    const auto made = ObjectStatus(name);
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(made->st_mode & 0777, 0600u);
    EXPECT_EQ(made->st_uid, geteuid());
}

}  // namespace
}  // namespace wedm
