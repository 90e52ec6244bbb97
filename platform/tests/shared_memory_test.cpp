#include "platform/shared_memory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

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

TEST(SharedMemory, RefusesBadNames) {
    EXPECT_EQ(SharedMemory::Create("", 16), nullptr);
    EXPECT_EQ(SharedMemory::Create("a/b", 16), nullptr);
    EXPECT_EQ(SharedMemory::Create(Name("zero"), 0), nullptr);
    EXPECT_EQ(SharedMemory::Open("../x", 0), nullptr);
}

}  // namespace
}  // namespace wedm
