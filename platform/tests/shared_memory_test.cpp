#include "platform/shared_memory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/folders.h"
#include "platform/full_folders.h"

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

// Gives the object or file to another user; false where only the administrator may.
bool GiveAway(int fd) {
    return fchown(fd, geteuid() + 1, static_cast<gid_t>(-1)) == 0;
}

struct Unfit {
    const char* label;
    mode_t mode;
    off_t size;
    bool otherOwner;
    size_t minSize;
};

void PrintTo(const Unfit& unfit, std::ostream* out) {
    *out << unfit.label;
}

class UnfitObject : public ::testing::TestWithParam<Unfit> {};

TEST_P(UnfitObject, IsNeitherOpenedNorCopied) {
    const Unfit& c = GetParam();
    const std::string name = Name("JQ_CLIPBOARD_DATA");
    const int fd = RawObject(name, c.mode, c.size);
    ASSERT_GE(fd, 0);
    if (c.otherOwner && !GiveAway(fd)) {
        close(fd);
        SharedMemory::Remove(name);
        GTEST_SKIP() << "only the system's administrator can give an object away";
    }
    close(fd);
    EXPECT_EQ(SharedMemory::Open(name, c.minSize), nullptr);
    // A copy takes what a private object holds, however little.
    std::vector<uint8_t> copy;
    if (c.mode != 0600 || c.otherOwner) {
        EXPECT_EQ(SharedMemory::CopyWhole(name, 4096, copy), SharedMemory::CopyResult::kMissing);
    }
    if (c.otherOwner) {
        EXPECT_EQ(SharedMemory::Create(name, 4096), nullptr);
    }
    SharedMemory::Remove(name);
}

INSTANTIATE_TEST_SUITE_P(SharedMemory, UnfitObject,
                         ::testing::Values(Unfit{"TooSmall", 0600, 100, false, 101},
                                           Unfit{"Empty", 0600, 0, false, 0},
                                           Unfit{"ReadableByOthers", 0644, 4096, false, 16},
                                           Unfit{"WritableByGroup", 0620, 4096, false, 16},
                                           Unfit{"AnotherOwners", 0600, 4096, true, 16}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(SharedMemory, OpenTakesTheUsersPrivateObject) {
    const std::string name = Name("JQ_CLIPBOARD_DATA");
    const int fd = RawObject(name, 0600, 4096);
    ASSERT_GE(fd, 0);
    close(fd);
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

// The two kinds of object: a hand-off, which programs open by its system-wide name, and a
// held object, which lives in the user's runtime folder while some program holds it.
struct Kind {
    const char* label;
    std::unique_ptr<SharedMemory> (*make)(std::string_view name, size_t size);
    // Another program's way in to write.
    std::unique_ptr<SharedMemory> (*join)(std::string_view name, size_t size);
    SharedMemory::CopyResult (*copy)(std::string_view name, size_t size,
                                     std::vector<uint8_t>& bytes, std::atomic<int>* waits);
};

const Kind kHandoff{
    "Handoff", [](std::string_view name, size_t size) { return SharedMemory::Create(name, size); },
    [](std::string_view name, size_t size) { return SharedMemory::Open(name, size); },
    [](std::string_view name, size_t size, std::vector<uint8_t>& bytes, std::atomic<int>* waits) {
        return SharedMemory::CopyWhole(name, size, bytes, waits);
    }};
const Kind kRuntimeHandoff{
    "RuntimeHandoff",
    [](std::string_view name, size_t size) {
        return SharedMemory::Create(name, size, SharedMemory::Where::kRuntimeFolder);
    },
    [](std::string_view name, size_t size) {
        return SharedMemory::Create(name, size, SharedMemory::Where::kRuntimeFolder);
    },
    [](std::string_view name, size_t size, std::vector<uint8_t>& bytes, std::atomic<int>* waits) {
        return SharedMemory::CopyWhole(name, size, bytes, waits,
                                       SharedMemory::Where::kRuntimeFolder);
    }};
const Kind kHeld{
    "Held", [](std::string_view name, size_t size) { return SharedMemory::Hold(name, size); },
    [](std::string_view name, size_t size) { return SharedMemory::Hold(name, size); },
    [](std::string_view name, size_t size, std::vector<uint8_t>& bytes, std::atomic<int>* waits) {
        return SharedMemory::CopyHeld(name, size, bytes, {}, waits);
    }};

void PrintTo(const Kind& kind, std::ostream* out) {
    *out << kind.label;
}

class EitherKind : public ::testing::TestWithParam<Kind> {};

INSTANTIATE_TEST_SUITE_P(SharedMemory, EitherKind,
                         ::testing::Values(kHandoff, kRuntimeHandoff, kHeld),
                         [](const auto& info) { return std::string(info.param.label); });

bool AllAre(const std::vector<uint8_t>& bytes, uint8_t value) {
    return std::all_of(bytes.begin(), bytes.end(), [value](uint8_t c) { return c == value; });
}

// A writer in another process rewrites the object with all 'A's and all 'B's in turn: every
// copy is one whole write.
TEST_P(EitherKind, CopiesNeverHoldPartsOfTwoWrites) {
    const Kind& kind = GetParam();
    const std::string name = Name("JQVER333_CODE_rewrite");
    constexpr size_t kSize = 400000;
    auto creator = kind.make(name, kSize);
    ASSERT_NE(creator, nullptr);
    std::vector<uint8_t> a(kSize, 'A'), b(kSize, 'B');
    ASSERT_TRUE(creator->WriteWhole(a.data(), a.size()));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto writer = kind.join(name, kSize);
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
    int whole[2] = {0, 0}, mixed = 0;
    std::vector<uint8_t> copy;
    for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(kind.copy(name, kSize, copy, nullptr), SharedMemory::CopyResult::kCopied);
        ASSERT_EQ(copy.size(), kSize);
        if (AllAre(copy, copy[0]))
            ++whole[copy[0] == 'A' ? 0 : 1];
        else
            ++mixed;
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(whole[0] + whole[1], 2000);
}

// A copy that comes while a writer is halfway waits, and then takes the whole new contents.
// The writer goes on only once the copy has been seen waiting, so they surely meet.
TEST_P(EitherKind, ACopyThatMeetsAWriterAtWorkTakesTheWholeWrite) {
    const Kind& kind = GetParam();
    const std::string name = Name("JQ_CLIPBOARD_DATA_meet");
    constexpr size_t kSize = 100000;
    auto writer = kind.make(name, kSize);
    ASSERT_NE(writer, nullptr);
    const std::vector<uint8_t> a(kSize, 'A');
    ASSERT_TRUE(writer->WriteWhole(a.data(), kSize));
    std::atomic<int> waits{0};
    std::vector<uint8_t> copy;
    std::future<SharedMemory::CopyResult> copied;
    {
        SharedMemory::WriteLock lock(*writer);
        ASSERT_TRUE(lock.held());
        std::memset(writer->data(), 'B', kSize / 2);
        copied =
            std::async(std::launch::async, [&] { return kind.copy(name, kSize, copy, &waits); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (waits.load() == 0 && std::chrono::steady_clock::now() < deadline &&
               copied.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            std::this_thread::yield();
        EXPECT_GT(waits.load(), 0);
        std::memset(writer->data() + kSize / 2, 'B', kSize - kSize / 2);
    }
    ASSERT_EQ(copied.get(), SharedMemory::CopyResult::kCopied);
    ASSERT_EQ(copy.size(), kSize);
    EXPECT_TRUE(AllAre(copy, 'B'));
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
        std::atomic<int> waits{0};
        EXPECT_EQ(SharedMemory::CopyWhole(name, 64, copy, &waits), SharedMemory::CopyResult::kBusy);
        EXPECT_GT(waits.load(), 0);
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

// The file of the held object of that name; none when there is no such file.
std::optional<struct stat> HeldStatus(const std::string& name) {
    struct stat st {};
    if (lstat(SharedMemory::HeldPath(name).c_str(), &st) != 0)
        return std::nullopt;
    return st;
}

bool HeldExists(const std::string& name) {
    return HeldStatus(name).has_value();
}

// What a copy of the held object starts with; empty when there was nothing to copy.
std::string HeldCopy(const std::string& name, size_t count) {
    std::vector<uint8_t> bytes;
    if (SharedMemory::CopyHeld(name, count, bytes) != SharedMemory::CopyResult::kCopied)
        return {};
    return std::string(bytes.begin(), bytes.end());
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
    const auto made = HeldStatus(name);
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(made->st_mode & 07777, 0600u);
    EXPECT_TRUE(S_ISREG(made->st_mode));

    first.reset();
    // A copy is no holder: the last holder takes the object with it.
    EXPECT_EQ(HeldCopy(name, 5), "block");
    second.reset();
    EXPECT_FALSE(HeldExists(name));
    EXPECT_EQ(HeldCopy(name, 5), "");
}

// A holder in another process: while it lives it serves this one. Killed, it leaves its object
// behind, but nobody uses it: a copy finds nothing and removes it, and a new holder starts
// afresh. Ending as programs end, it takes the object with it.
TEST(HeldSharedMemory, AHolderThatWasKilledLeavesNothingToRead) {
    const std::string name = Name("JQ_CLIPBOARD_DATA_killed");
    const struct {
        const char* label;
        bool killed;
        bool readAfter;  // a copy comes first, else a new holder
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
        EXPECT_EQ(HeldCopy(name, 3), "old");
        if (c.killed)
            kill(child, SIGKILL);
        else
            (void)!write(done[1], &x, 1);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        for (int fd : {ready[0], ready[1], done[0], done[1]})
            close(fd);
        EXPECT_EQ(HeldExists(name), c.killed);
        if (c.readAfter) {
            EXPECT_EQ(HeldCopy(name, 3), "");
            EXPECT_FALSE(HeldExists(name));
        } else {
            auto holder = SharedMemory::Hold(name, 4096);
            ASSERT_NE(holder, nullptr);
            EXPECT_EQ(std::memcmp(holder->data(), "\0\0\0", 3), 0);
        }
    }
}

// The byte a planted file is filled with: a copy that holds it took the plant.
constexpr char kPlantedByte = 'P';

// Puts a file at path with that mode and size (a FIFO when fifo), filled with kPlantedByte and
// given to another user when otherOwner; false when only the administrator could have done so.
bool PlantFile(const std::filesystem::path& path, mode_t mode, off_t size, bool otherOwner,
               bool fifo = false) {
    std::filesystem::remove(path);
    if (fifo) {
        EXPECT_EQ(mkfifo(path.c_str(), mode), 0);
        chmod(path.c_str(), mode);
        return !otherOwner || lchown(path.c_str(), geteuid() + 1, static_cast<gid_t>(-1)) == 0;
    }
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, mode);
    EXPECT_GE(fd, 0) << path;
    if (fd < 0)
        return true;
    EXPECT_EQ(fchmod(fd, mode), 0);
    const std::string bytes(static_cast<size_t>(size), kPlantedByte);
    EXPECT_EQ(pwrite(fd, bytes.data(), bytes.size(), 0), size);
    const bool given = !otherOwner || GiveAway(fd);
    close(fd);
    return given;
}

struct Planted {
    const char* label;
    mode_t mode;
    off_t size;
    bool otherOwner;
    bool fifo;
};

void PrintTo(const Planted& planted, std::ostream* out) {
    *out << planted.label;
}

class UnfitHeldObject : public ::testing::TestWithParam<Planted> {};

// While a holder lives, a file put in the place of its object that is not the user's private
// one, or is too small, is neither copied nor joined. Found with no holder alive it is
// removed, and a private one made in its place.
TEST_P(UnfitHeldObject, IsRefusedWhileHeldAndReplacedAfter) {
    const Planted& c = GetParam();
    const std::string name = Name("JQ_CLIPBOARD_DATA_unfit");
    auto holder = SharedMemory::Hold(name, 4096);
    ASSERT_NE(holder, nullptr);
    const std::filesystem::path path = SharedMemory::HeldPath(name);
    std::memcpy(holder->data(), "held", 4);
    if (!PlantFile(path, c.mode, c.size, c.otherOwner, c.fifo))
        GTEST_SKIP() << "only the system's administrator can give a file away";
    // Nothing of it is copied; a private file too small to hold is copied as it is.
    const bool privateFile = c.mode == 0600 && !c.otherOwner && !c.fifo;
    EXPECT_EQ(HeldCopy(name, 4), privateFile ? std::string(4, kPlantedByte) : std::string());
    EXPECT_EQ(SharedMemory::Hold(name, 4096), nullptr);
    holder.reset();
    PlantFile(path, c.mode, c.size, c.otherOwner, c.fifo);
    auto fresh = SharedMemory::Hold(name, 4096);
    ASSERT_NE(fresh, nullptr);
    const auto made = HeldStatus(name);
    ASSERT_TRUE(made.has_value());
    EXPECT_TRUE(S_ISREG(made->st_mode));
    EXPECT_EQ(made->st_mode & 07777, 0600u);
    EXPECT_EQ(made->st_uid, geteuid());
    EXPECT_EQ(made->st_size, 4096);
}

INSTANTIATE_TEST_SUITE_P(HeldSharedMemory, UnfitHeldObject,
                         ::testing::Values(Planted{"ReadableByOthers", 0644, 4096, false, false},
                                           Planted{"WritableByGroup", 0620, 4096, false, false},
                                           Planted{"TooSmall", 0600, 100, false, false},
                                           Planted{"AFifo", 0600, 0, false, true},
                                           Planted{"AnotherOwners", 0600, 4096, true, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// One test of ownership holds for every object and lock file: the holders' lock file of
// another user, or one open to others, is never locked. One the user left open to others is
// made anew; another user's keeps the object from being held or copied.
TEST_P(UnfitHeldObject, HoldersFileIsTestedAsObjectsAre) {
    const Planted& c = GetParam();
    const std::string name = Name("JQ_CLIPBOARD_DATA_holders");
    const std::filesystem::path holders = SharedMemory::HeldPath(name).string() + ".holders";
    if (!PlantFile(holders, c.mode, c.size, c.otherOwner, c.fifo))
        GTEST_SKIP() << "only the system's administrator can give a file away";
    auto holder = SharedMemory::Hold(name, 4096);
    struct stat st {};
    ASSERT_EQ(lstat(holders.c_str(), &st), 0);
    if (c.otherOwner) {
        EXPECT_EQ(holder, nullptr);
        EXPECT_NE(st.st_uid, geteuid());
    } else {
        ASSERT_NE(holder, nullptr);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        std::memcpy(holder->data(), "new", 3);
        EXPECT_EQ(HeldCopy(name, 3), "new");
    }
    holder.reset();
    std::filesystem::remove(holders);
}

// Whatever any user puts at the system-wide shared memory name the held object would have
// had, the object is held and copied as ever: it never lives there.
TEST_P(UnfitHeldObject, NothingAtTheSystemWideNameStopsIt) {
    const Planted& c = GetParam();
    const std::string name = Name("JQ_CLIPBOARD_DATA_shm");
    const std::filesystem::path shm =
        std::filesystem::path("/dev/shm") / SharedMemory::SystemName(name).substr(1);
    std::error_code error;
    if (!std::filesystem::is_directory("/dev/shm", error))
        GTEST_SKIP() << "no /dev/shm here";
    if (!PlantFile(shm, c.mode, c.size, c.otherOwner, c.fifo)) {
        std::filesystem::remove(shm);
        GTEST_SKIP() << "only the system's administrator can give a file away";
    }
    auto holder = SharedMemory::Hold(name, 4096);
    ASSERT_NE(holder, nullptr);
    ASSERT_TRUE(holder->WriteWhole(reinterpret_cast<const uint8_t*>("mine"), 4));
    EXPECT_EQ(HeldCopy(name, 4), "mine");
    holder.reset();
    std::filesystem::remove(shm);
}

// A held object that a holder made sparse, as one that never gave its pages their room would
// have: its file and its holders' lock file, with a holder's lock kept through `holder`.
bool PlantSparseHeld(const std::string& name, size_t size, int& holder) {
    const std::filesystem::path path = SharedMemory::HeldPath(name);
    std::filesystem::remove(path);
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool made =
        fd >= 0 && fchmod(fd, 0600) == 0 && ftruncate(fd, static_cast<off_t>(size)) == 0;
    if (fd >= 0)
        close(fd);
    holder = open((path.string() + ".holders").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_len = 1;
    return made && holder >= 0 && fchmod(holder, 0600) == 0 &&
           fcntl(holder, F_OFD_SETLK, &lock) == 0;
}

// Every way an object comes to be mapped, each with what was there before: its result written
// through the whole of its mapping, "mapped", or "refused". `tell` hears each way's name before
// it is tried.
std::string MapEveryWay(const std::function<void(const std::string&)>& tell) {
    constexpr size_t kSize = 8192;
    const std::string hand = Name("JQVER333_CODE_full");
    const std::string held = Name("JQ_CLIPBOARD_DATA_full");
    int holder = -1;
    const struct {
        const char* label;
        std::function<std::unique_ptr<SharedMemory>()> map;
    } ways[] = {
        {"made", [&] { return SharedMemory::Create(hand, 515258); }},
        {"made in the runtime folder",
         [&] { return SharedMemory::Create(hand, kSize, SharedMemory::Where::kRuntimeFolder); }},
        {"grown",
         [&] {
             close(RawObject(hand, 0600, 10));
             return SharedMemory::Create(hand, kSize);
         }},
        {"taken over sparse",
         [&] {
             close(RawObject(hand, 0600, kSize));
             return SharedMemory::Create(hand, kSize);
         }},
        {"opened sparse",
         [&] {
             close(RawObject(hand, 0600, kSize));
             return SharedMemory::Open(hand, kSize);
         }},
        {"held anew", [&] { return SharedMemory::Hold(held, 19848378); }},
        {"joined sparse",
         [&] {
             return PlantSparseHeld(held, kSize, holder) ? SharedMemory::Hold(held, kSize)
                                                         : nullptr;
         }},
    };
    std::string results;
    for (const auto& way : ways) {
        tell(way.label);
        std::unique_ptr<SharedMemory> memory = way.map();
        if (memory != nullptr)
            std::memset(memory->data(), 1, memory->size());
        results += std::string(way.label) + (memory != nullptr ? ": mapped; " : ": refused; ");
        memory.reset();
        SharedMemory::Remove(hand);
        if (holder >= 0)
            close(holder);
        holder = -1;
        std::filesystem::remove(SharedMemory::HeldPath(held));
        std::filesystem::remove(SharedMemory::HeldPath(held).string() + ".holders");
    }
    return results;
}

// Where /dev/shm and the runtime folder are full, an object is refused however it would be
// mapped, never mapped and the process ended by SIGBUS at the first write into it; once there
// is room again, each is mapped and written.
TEST(SharedMemory, AFullDiskRefusesEveryMappingUntilThereIsRoom) {
    const std::filesystem::path runtime = RuntimeFolder();
    ASSERT_FALSE(runtime.empty());
    const FullFoldersRun run = RunWithFoldersFull({"/dev/shm", runtime}, [&](const auto& say) {
        const auto trying = [&](const std::string& way) { say("trying " + way); };
        say("full " + MapEveryWay(trying));
        if (MakeRoom(getpid(), "/dev/shm") && MakeRoom(getpid(), runtime))
            say("room " + MapEveryWay(trying));
    });
    if (!run.skipped.empty())
        GTEST_SKIP() << "no folder can be made full here: " << run.skipped;
    // A bus error ends the child by its signal, or under the sanitizer with status 1.
    ASSERT_TRUE(run.EndedWell()) << "ended in the last way tried, status " << run.status << ":\n"
                                 << run.said;
    const std::vector<std::string> ways = {"made",          "made in the runtime folder",
                                           "grown",         "taken over sparse",
                                           "opened sparse", "held anew",
                                           "joined sparse"};
    std::string refused, mapped;
    for (const std::string& way : ways) {
        refused += way + ": refused; ";
        mapped += way + ": mapped; ";
    }
    EXPECT_NE(run.said.find("full " + refused + "\n"), std::string::npos) << run.said;
    EXPECT_NE(run.said.find("room " + mapped + "\n"), std::string::npos) << run.said;
}

}  // namespace
}  // namespace wedm
