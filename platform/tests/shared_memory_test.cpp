#include "platform/shared_memory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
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
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/folders.h"
#include "platform/testing/file_events.h"
#include "platform/testing/full_folders.h"

namespace wedm {
namespace {

// Names unique to this test process, so parallel runs never meet.
std::string Name(const char* base) {
    return std::string(base) + "_" + std::to_string(getpid());
}

constexpr auto kSystem = SharedMemory::Where::kSystem;
constexpr auto kRuntimeFolder = SharedMemory::Where::kRuntimeFolder;

// The file of the object of that name: in the runtime folder, or, at a system-wide name, where
// the system keeps those.
std::filesystem::path ObjectFile(const std::string& name, SharedMemory::Where where) {
    return where == kRuntimeFolder
               ? SharedMemory::FilePath(name)
               : std::filesystem::path("/dev/shm") / SharedMemory::SystemName(name).substr(1);
}

std::filesystem::path HoldersFile(const std::string& name, SharedMemory::Where where) {
    return ObjectFile(name, where).string() + SharedMemory::kHoldersSuffix;
}

bool Exists(const std::filesystem::path& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// Removes the object and its lock file however the test ends.
struct Cleanup {
    std::string name;
    ~Cleanup() {
        for (const auto where : {kSystem, kRuntimeFolder}) {
            std::error_code ignored;
            std::filesystem::remove(ObjectFile(name, where), ignored);
            std::filesystem::remove(HoldersFile(name, where), ignored);
        }
    }
};

// An object left at the system-wide name by a program that never held it, with that mode and
// size.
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

// What a copy of the object starts with; empty when there was nothing to copy.
std::string CopyOf(const std::string& name, size_t count, SharedMemory::Where where) {
    std::vector<uint8_t> bytes;
    if (SharedMemory::CopyWhole(name, count, bytes, where) != SharedMemory::CopyResult::kCopied)
        return {};
    return std::string(bytes.begin(), bytes.end());
}

struct Order {
    const char* label;
    SharedMemory::Where where;
    bool childEndsFirst;
};

void PrintTo(const Order& order, std::ostream* out) {
    *out << order.label;
}

class TwoPrograms : public ::testing::TestWithParam<Order> {};

// Two programs of the user hold one object, as two runs of the main program share the fee
// hand-off: whichever ends first, the other goes on writing into the object readers find by its
// name, and the last to end takes it and its lock file with it.
TEST_P(TwoPrograms, ShareOneObjectUntilTheLastLetsGo) {
    const Order& c = GetParam();
    const std::string name = Name("VOVUR357_ODAV_two");
    const Cleanup cleanup{name};
    constexpr size_t kSize = 515258;
    auto mine = SharedMemory::Hold(name, kSize, c.where);
    ASSERT_NE(mine, nullptr);
    ASSERT_EQ(mine->size(), kSize);
    ASSERT_TRUE(mine->WriteWhole(reinterpret_cast<const uint8_t*>("parent"), 6));
    int toChild[2], toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Its own opens, as another program's: not the parent's lock on the open file.
        auto theirs = SharedMemory::Hold(name, kSize, c.where);
        char x = 0;
        if (!theirs || std::memcmp(theirs->data(), "parent", 6) != 0 ||
            !theirs->WriteWhole(reinterpret_cast<const uint8_t*>("child!"), 6) ||
            write(toParent[1], "j", 1) != 1 || read(toChild[0], &x, 1) != 1)
            _exit(1);
        // The parent has ended its hold when it tells "e" (else the child ends first).
        if (x == 'e' && !theirs->WriteWhole(reinterpret_cast<const uint8_t*>("second"), 6))
            _exit(2);
        theirs.reset();
        _exit(0);
    }
    char x = 0;
    ASSERT_EQ(read(toParent[0], &x, 1), 1);
    EXPECT_EQ(std::memcmp(mine->data(), "child!", 6), 0);
    const auto ended = [&] {
        int status = -1;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    };
    if (c.childEndsFirst) {
        ASSERT_EQ(write(toChild[1], "s", 1), 1);
        ended();
        EXPECT_EQ(CopyOf(name, 6, c.where), "child!");
        ASSERT_TRUE(mine->WriteWhole(reinterpret_cast<const uint8_t*>("second"), 6));
        EXPECT_EQ(CopyOf(name, 6, c.where), "second");
        mine.reset();
    } else {
        mine.reset();
        EXPECT_EQ(CopyOf(name, 6, c.where), "child!");
        ASSERT_EQ(write(toChild[1], "e", 1), 1);
        ended();
    }
    for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]})
        close(fd);
    EXPECT_EQ(CopyOf(name, 6, c.where), "");
    EXPECT_FALSE(Exists(ObjectFile(name, c.where)));
    EXPECT_FALSE(Exists(HoldersFile(name, c.where)));
}

INSTANTIATE_TEST_SUITE_P(
    SharedMemory, TwoPrograms,
    ::testing::Values(Order{"TheFirstEndsFirst", kSystem, false},
                      Order{"TheSecondEndsFirst", kSystem, true},
                      Order{"InTheRuntimeFolderTheFirstEndsFirst", kRuntimeFolder, false},
                      Order{"InTheRuntimeFolderTheSecondEndsFirst", kRuntimeFolder, true}),
    [](const auto& info) { return std::string(info.param.label); });

// A child forked from a holder that lets go of what it inherited (as a child that ends through
// exit() runs the destructors) takes nothing from the parent, which goes on holding.
TEST(SharedMemory, AForkedChildLettingGoTakesNothingFromTheHolder) {
    for (const auto where : {kSystem, kRuntimeFolder}) {
        const std::string name = Name("VOVUR357_ODAV_fork");
        const Cleanup cleanup{name};
        auto mine = SharedMemory::Hold(name, 4096, where);
        ASSERT_NE(mine, nullptr);
        ASSERT_TRUE(mine->WriteWhole(reinterpret_cast<const uint8_t*>("kept"), 4));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            mine.reset();
            _exit(0);
        }
        ASSERT_EQ(waitpid(child, nullptr, 0), child);
        EXPECT_EQ(CopyOf(name, 4, where), "kept");
        // Still a holder: another's leaving leaves the object to it.
        SharedMemory::Hold(name, 4096, where).reset();
        EXPECT_EQ(CopyOf(name, 4, where), "kept");
        mine.reset();
        EXPECT_EQ(CopyOf(name, 4, where), "");
    }
}

// An object removed from under its holders, as the system removes the user's objects at the
// last logout: the holders see it, and a new holder makes one anew that outlives them.
TEST(SharedMemory, AnObjectRemovedFromOutsideIsSeenAndMadeAnew) {
    const std::string name = Name("VOVUR357_ODAV_removed");
    const Cleanup cleanup{name};
    auto old = SharedMemory::Hold(name, 4096, kSystem);
    ASSERT_NE(old, nullptr);
    EXPECT_TRUE(old->StillNamed());
    ASSERT_EQ(shm_unlink(SharedMemory::SystemName(name).c_str()), 0);
    ASSERT_EQ(shm_unlink((SharedMemory::SystemName(name) + SharedMemory::kHoldersSuffix).c_str()),
              0);
    EXPECT_FALSE(old->StillNamed());
    auto fresh = SharedMemory::Hold(name, 4096, kSystem);
    ASSERT_NE(fresh, nullptr);
    ASSERT_TRUE(fresh->WriteWhole(reinterpret_cast<const uint8_t*>("new"), 3));
    // The old holder's leaving takes nothing of the new object.
    old.reset();
    EXPECT_EQ(CopyOf(name, 3, kSystem), "new");
    fresh.reset();
    EXPECT_FALSE(Exists(ObjectFile(name, kSystem)));
}

// What was removed from outside while a holder lived.
struct Removed {
    const char* label;
    SharedMemory::Where where;
    bool object;  // the object alone
};

void PrintTo(const Removed& removed, std::ostream* out) {
    *out << removed.label;
}

class RemovedAlone : public ::testing::TestWithParam<Removed> {};

// The object or its lock file alone removed from under a holder: the holder sees it, a new
// holder serves readers at once (the object made anew beside the holders still alive, or the
// lock file and object made anew), and the first holder, holding anew, joins it.
TEST_P(RemovedAlone, TheNextHolderServesReadersAndTheFirstJoinsIt) {
    const Removed& c = GetParam();
    const std::string name = Name("VOVUR357_ODAV_alone");
    const Cleanup cleanup{name};
    auto first = SharedMemory::Hold(name, 4096, c.where);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->WriteWhole(reinterpret_cast<const uint8_t*>("old"), 3));
    ASSERT_TRUE(
        std::filesystem::remove(c.object ? ObjectFile(name, c.where) : HoldersFile(name, c.where)));
    EXPECT_FALSE(first->StillNamed());
    EXPECT_EQ(CopyOf(name, 3, c.where), "");
    auto next = SharedMemory::Hold(name, 4096, c.where);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->StillNamed());
    ASSERT_TRUE(next->WriteWhole(reinterpret_cast<const uint8_t*>("new"), 3));
    EXPECT_EQ(CopyOf(name, 3, c.where), "new");
    first.reset();
    EXPECT_EQ(CopyOf(name, 3, c.where), "new");
    first = SharedMemory::Hold(name, 4096, c.where);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::memcmp(first->data(), "new", 3), 0);
    next.reset();
    EXPECT_EQ(CopyOf(name, 3, c.where), "new");
    first.reset();
    EXPECT_FALSE(Exists(ObjectFile(name, c.where)));
    EXPECT_FALSE(Exists(HoldersFile(name, c.where)));
}

INSTANTIATE_TEST_SUITE_P(
    SharedMemory, RemovedAlone,
    ::testing::Values(Removed{"TheObject", kSystem, true}, Removed{"TheLockFile", kSystem, false},
                      Removed{"TheObjectInTheRuntimeFolder", kRuntimeFolder, true},
                      Removed{"TheLockFileInTheRuntimeFolder", kRuntimeFolder, false}),
    [](const auto& info) { return std::string(info.param.label); });

// Gives the object or file to another user; false where only the administrator may.
bool GiveAway(int fd) {
    return fchown(fd, geteuid() + 1, static_cast<gid_t>(-1)) == 0;
}

struct Unfit {
    const char* label;
    mode_t mode;
    off_t size;
    bool otherOwner;
};

void PrintTo(const Unfit& unfit, std::ostream* out) {
    *out << unfit.label;
}

class UnfitObject : public ::testing::TestWithParam<Unfit> {};

// What stands at the system-wide name with no holder is never copied. The user's own, left
// behind, gives way to a private object made anew; another user's is left alone and refuses
// the name.
TEST_P(UnfitObject, IsNeverCopiedAndOnlyTheUsersOwnGivesWay) {
    const Unfit& c = GetParam();
    const std::string name = Name("JQVER333_CODE_unfit");
    const Cleanup cleanup{name};
    const int fd = RawObject(name, c.mode, c.size);
    ASSERT_GE(fd, 0);
    if (c.otherOwner && !GiveAway(fd)) {
        close(fd);
        GTEST_SKIP() << "only the system's administrator can give an object away";
    }
    close(fd);
    std::vector<uint8_t> copy;
    EXPECT_EQ(SharedMemory::CopyWhole(name, 4096, copy, kSystem),
              SharedMemory::CopyResult::kMissing);
    auto held = SharedMemory::Hold(name, 4096, kSystem);
    struct stat st {};
    ASSERT_EQ(lstat(ObjectFile(name, kSystem).c_str(), &st), 0);
    if (c.otherOwner) {
        EXPECT_EQ(held, nullptr);
        EXPECT_NE(st.st_uid, geteuid());
        EXPECT_FALSE(Exists(HoldersFile(name, kSystem)));
        return;
    }
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_size, 4096);
}

INSTANTIATE_TEST_SUITE_P(SharedMemory, UnfitObject,
                         ::testing::Values(Unfit{"TooSmall", 0600, 100, false},
                                           Unfit{"Empty", 0600, 0, false},
                                           Unfit{"ReadableByOthers", 0644, 4096, false},
                                           Unfit{"WritableByGroup", 0620, 4096, false},
                                           Unfit{"AnotherOwners", 0600, 4096, true}),
                         [](const auto& info) { return std::string(info.param.label); });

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

// Where an object lives: at its system-wide name, as a hand-off that programs open by its name,
// or in the user's runtime folder.
struct Kind {
    const char* label;
    SharedMemory::Where where;
};

void PrintTo(const Kind& kind, std::ostream* out) {
    *out << kind.label;
}

class EitherKind : public ::testing::TestWithParam<Kind> {};

INSTANTIATE_TEST_SUITE_P(SharedMemory, EitherKind,
                         ::testing::Values(Kind{"System", kSystem},
                                           Kind{"RuntimeFolder", kRuntimeFolder}),
                         [](const auto& info) { return std::string(info.param.label); });

// Objects of one name with keys of their own, as each window's code hand-off bears its run's
// process id: those whose holders were killed go with their lock files, whatever their key,
// one alive keeps its own, and a name that only begins alike is not looked at.
TEST_P(EitherKind, RemoveUnheldTakesWhatNoHolderKeepsWhateverItsKey) {
    const SharedMemory::Where where = GetParam().where;
    const std::string name = Name("JQVER333_CODE_left");
    const std::string alike = name + "x.1";
    const std::vector<std::string> dead = {name, name + ".111.1", name + ".111.2"};
    const std::string alive = name + ".222.1";
    const Cleanup cleanups[] = {{dead[0]}, {dead[1]}, {dead[2]}, {alive}, {alike}};
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::vector<std::unique_ptr<SharedMemory>> held;
        for (const std::string& each : dead) {
            held.push_back(SharedMemory::Hold(each, 4096, where));
            if (held.back() == nullptr)
                _exit(1);
        }
        held.push_back(SharedMemory::Hold(alike, 4096, where));
        if (held.back() == nullptr || write(ready[1], "x", 1) != 1)
            _exit(2);
        for (;;)
            pause();
    }
    char x = 0;
    ASSERT_EQ(read(ready[0], &x, 1), 1);
    kill(child, SIGKILL);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    close(ready[0]);
    close(ready[1]);
    auto mine = SharedMemory::Hold(alive, 4096, where);
    ASSERT_NE(mine, nullptr);
    ASSERT_TRUE(mine->WriteWhole(reinterpret_cast<const uint8_t*>("mine"), 4));
    // One of them has lost its lock file as well.
    ASSERT_TRUE(std::filesystem::remove(HoldersFile(dead[2], where)));

    SharedMemory::RemoveUnheld(name, where);
    for (const std::string& each : dead) {
        EXPECT_FALSE(Exists(ObjectFile(each, where))) << each;
        EXPECT_FALSE(Exists(HoldersFile(each, where))) << each;
    }
    EXPECT_TRUE(mine->StillNamed());
    EXPECT_EQ(CopyOf(alive, 4, where), "mine");
    EXPECT_TRUE(Exists(ObjectFile(alike, where)));
    EXPECT_TRUE(Exists(HoldersFile(alike, where)));
    mine.reset();
    EXPECT_FALSE(Exists(ObjectFile(alive, where)));
}

// A regular file of another owner, to be seen in an entry's place; empty when none is found.
// In the user namespace another's file shows as the overflow user's: for that user itself
// (nobody) it would be its own.
std::filesystem::path AnothersFile() {
    uid_t overflow = 65534;
    std::ifstream("/proc/sys/kernel/overflowuid") >> overflow;
    if (geteuid() == overflow)
        return {};
    for (const char* candidate : {"/etc/passwd", "/etc/group", "/etc/hosts"}) {
        struct stat st {};
        if (lstat(candidate, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid != geteuid())
            return candidate;
    }
    return {};
}

constexpr int kNoNamespace = 111;

// Runs `work` in a child in a user and mount namespace of its own, under the same user id, where
// each of the entries shows another owner's file mounted in its place: a plain user sees there
// what only the administrator can make outside. The child's exit status; kNoNamespace where the
// system gives no such namespace.
int SeenAsAnothers(const std::vector<std::filesystem::path>& entries,
                   const std::filesystem::path& anothers, const std::function<void()>& work) {
    const std::string users = std::to_string(geteuid()) + " " + std::to_string(geteuid()) + " 1";
    const std::string groups = std::to_string(getegid()) + " " + std::to_string(getegid()) + " 1";
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        const auto put = [](const char* file, const std::string& text) {
            const int fd = open(file, O_WRONLY | O_CLOEXEC);
            const bool written =
                fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
            if (fd >= 0)
                close(fd);
            return written;
        };
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !put("/proc/self/setgroups", "deny") ||
            !put("/proc/self/uid_map", users) || !put("/proc/self/gid_map", groups) ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            _exit(kNoNamespace);
        for (const std::filesystem::path& entry : entries) {
            if (mount(anothers.c_str(), entry.c_str(), nullptr, MS_BIND, nullptr) != 0)
                _exit(kNoNamespace);
        }
        work();
        _exit(0);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Names that end like the user's, as anyone may make them in /dev/shm, whose entries are
// another's: an object alone, and one with its lock file. They are passed over at a look at
// their owner, with no lock file made for them, and stay; an object of the user's own beside
// them, left without its lock file, still goes. The administrator gives the entries away; a
// plain user sees them as another's in a user namespace.
TEST_P(EitherKind, RemoveUnheldPassesOverTheEntriesOfAnotherOwner) {
    const SharedMemory::Where where = GetParam().where;
    const std::string name = Name("JQVER333_CODE_others");
    const std::string alone = name + ".1";
    const std::string withHolders = name + ".2";
    const std::string own = name + ".3";
    const Cleanup cleanups[] = {{alone}, {withHolders}, {own}};
    const std::vector<std::filesystem::path> othersEntries = {
        ObjectFile(alone, where), ObjectFile(withHolders, where), HoldersFile(withHolders, where)};
    bool givenAway = true;
    for (const std::filesystem::path& entry : othersEntries) {
        const int fd = open(entry.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << entry << ": " << std::strerror(errno);
        givenAway = givenAway && GiveAway(fd);
        close(fd);
    }
    const int fd =
        open(ObjectFile(own, where).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 4096), 0);
    close(fd);

    std::vector<std::string> made;
    const auto remove = [&] { SharedMemory::RemoveUnheld(name, where); };
    int status = 0;
    const std::filesystem::path anothers = AnothersFile();
    if (!givenAway && anothers.empty())
        GTEST_SKIP() << "no file of another owner to see in the entries' place";
    ASSERT_TRUE(WatchDuring(
        ObjectFile(name, where).parent_path(), IN_CREATE,
        [&] {
            if (givenAway)
                remove();
            else
                status = SeenAsAnothers(othersEntries, anothers, remove);
        },
        [&](std::uint32_t, const char* file) {
            if (std::string_view(file).starts_with(name))
                made.push_back(file);
        }));
    if (status == kNoNamespace)
        GTEST_SKIP() << "no entry of another owner can be made here: no user namespace";
    ASSERT_EQ(status, 0);
    EXPECT_EQ(made, std::vector<std::string>{HoldersFile(own, where).filename().string()});
    for (const std::filesystem::path& entry : othersEntries)
        EXPECT_TRUE(Exists(entry)) << entry;
    EXPECT_FALSE(Exists(ObjectFile(own, where)));
    EXPECT_FALSE(Exists(HoldersFile(own, where)));
}

bool AllAre(const std::vector<uint8_t>& bytes, uint8_t value) {
    return std::all_of(bytes.begin(), bytes.end(), [value](uint8_t c) { return c == value; });
}

// A writer in another process rewrites the object with all 'A's and all 'B's in turn: every
// copy is one whole write.
TEST_P(EitherKind, CopiesNeverHoldPartsOfTwoWrites) {
    const SharedMemory::Where where = GetParam().where;
    const std::string name = Name("JQVER333_CODE_rewrite");
    const Cleanup cleanup{name};
    constexpr size_t kSize = 400000;
    auto creator = SharedMemory::Hold(name, kSize, where);
    ASSERT_NE(creator, nullptr);
    std::vector<uint8_t> a(kSize, 'A'), b(kSize, 'B');
    ASSERT_TRUE(creator->WriteWhole(a.data(), a.size()));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto writer = SharedMemory::Hold(name, kSize, where);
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
        ASSERT_EQ(SharedMemory::CopyWhole(name, kSize, copy, where),
                  SharedMemory::CopyResult::kCopied);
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
    const SharedMemory::Where where = GetParam().where;
    const std::string name = Name("JQ_CLIPBOARD_DATA_meet");
    const Cleanup cleanup{name};
    constexpr size_t kSize = 100000;
    auto writer = SharedMemory::Hold(name, kSize, where);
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
        copied = std::async(std::launch::async, [&] {
            return SharedMemory::CopyWhole(name, kSize, copy, where, {}, &waits);
        });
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
    const Cleanup cleanup{name};
    auto creator = SharedMemory::Hold(name, 64, kSystem);
    ASSERT_NE(creator, nullptr);
    std::vector<uint8_t> copy;
    {
        SharedMemory::WriteLock lock(*creator);
        ASSERT_TRUE(lock.held());
        std::atomic<int> waits{0};
        EXPECT_EQ(SharedMemory::CopyWhole(name, 64, copy, kSystem, {}, &waits),
                  SharedMemory::CopyResult::kBusy);
        EXPECT_GT(waits.load(), 0);
        EXPECT_TRUE(copy.empty());
    }
    EXPECT_EQ(SharedMemory::CopyWhole(name, 64, copy, kSystem), SharedMemory::CopyResult::kCopied);
    EXPECT_EQ(copy.size(), 64u);
    EXPECT_EQ(SharedMemory::CopyWhole(Name("absent"), 64, copy, kSystem),
              SharedMemory::CopyResult::kMissing);
    // Bytes beyond the object are refused.
    std::vector<uint8_t> big(65, 0);
    EXPECT_FALSE(creator->WriteWhole(big.data(), big.size()));
}

TEST(SharedMemory, RefusesBadNames) {
    std::vector<uint8_t> copy;
    for (const auto where : {kSystem, kRuntimeFolder}) {
        EXPECT_EQ(SharedMemory::Hold("", 16, where), nullptr);
        EXPECT_EQ(SharedMemory::Hold("a/b", 16, where), nullptr);
        EXPECT_EQ(SharedMemory::Hold(Name("zero"), 0, where), nullptr);
        EXPECT_EQ(SharedMemory::CopyWhole("../x", 16, copy, where),
                  SharedMemory::CopyResult::kMissing);
    }
}

// The file of the object of that name in the runtime folder; none when there is no such file.
std::optional<struct stat> HeldStatus(const std::string& name) {
    struct stat st {};
    if (lstat(SharedMemory::FilePath(name).c_str(), &st) != 0)
        return std::nullopt;
    return st;
}

bool HeldExists(const std::string& name) {
    return HeldStatus(name).has_value();
}

std::unique_ptr<SharedMemory> Held(const std::string& name, size_t size) {
    return SharedMemory::Hold(name, size, kRuntimeFolder);
}

// What a copy of the held object starts with; empty when there was nothing to copy.
std::string HeldCopy(const std::string& name, size_t count) {
    return CopyOf(name, count, kRuntimeFolder);
}

// Holders in one process count one by one, as holders in several processes do.
TEST(HeldSharedMemory, EndsWithItsLastHolder) {
    const std::string name = Name("JQ_CLIPBOARD_DATA_held");
    const Cleanup cleanup{name};
    auto first = Held(name, 4096);
    ASSERT_NE(first, nullptr);
    auto second = Held(name, 4096);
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
    EXPECT_FALSE(Exists(HoldersFile(name, kRuntimeFolder)));
    EXPECT_EQ(HeldCopy(name, 5), "");
}

// A holder in another process: while it lives it serves this one. Killed, it leaves its object
// behind, but nobody uses it: a copy finds nothing and removes it, and a new holder starts
// afresh. Ending as programs end, it takes the object with it.
TEST(HeldSharedMemory, AHolderThatWasKilledLeavesNothingToRead) {
    const std::string name = Name("JQ_CLIPBOARD_DATA_killed");
    const Cleanup cleanup{name};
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
            auto holder = Held(name, 4096);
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
            EXPECT_FALSE(Exists(HoldersFile(name, kRuntimeFolder)));
        } else {
            auto holder = Held(name, 4096);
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
    const Cleanup cleanup{name};
    auto holder = Held(name, 4096);
    ASSERT_NE(holder, nullptr);
    const std::filesystem::path path = SharedMemory::FilePath(name);
    std::memcpy(holder->data(), "held", 4);
    if (!PlantFile(path, c.mode, c.size, c.otherOwner, c.fifo))
        GTEST_SKIP() << "only the system's administrator can give a file away";
    // Nothing of it is copied; a private file too small to hold is copied as it is.
    const bool privateFile = c.mode == 0600 && !c.otherOwner && !c.fifo;
    EXPECT_EQ(HeldCopy(name, 4), privateFile ? std::string(4, kPlantedByte) : std::string());
    EXPECT_EQ(Held(name, 4096), nullptr);
    holder.reset();
    PlantFile(path, c.mode, c.size, c.otherOwner, c.fifo);
    auto fresh = Held(name, 4096);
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
    const Cleanup cleanup{name};
    const std::filesystem::path holders = SharedMemory::FilePath(name).string() + ".holders";
    if (!PlantFile(holders, c.mode, c.size, c.otherOwner, c.fifo))
        GTEST_SKIP() << "only the system's administrator can give a file away";
    auto holder = Held(name, 4096);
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
}

// Whatever any user puts at the system-wide shared memory name the held object would have
// had, the object is held and copied as ever: it never lives there.
TEST_P(UnfitHeldObject, NothingAtTheSystemWideNameStopsIt) {
    const Planted& c = GetParam();
    const std::string name = Name("JQ_CLIPBOARD_DATA_shm");
    const Cleanup cleanup{name};
    const std::filesystem::path shm = ObjectFile(name, kSystem);
    std::error_code error;
    if (!std::filesystem::is_directory("/dev/shm", error))
        GTEST_SKIP() << "no /dev/shm here";
    if (!PlantFile(shm, c.mode, c.size, c.otherOwner, c.fifo))
        GTEST_SKIP() << "only the system's administrator can give a file away";
    auto holder = Held(name, 4096);
    ASSERT_NE(holder, nullptr);
    ASSERT_TRUE(holder->WriteWhole(reinterpret_cast<const uint8_t*>("mine"), 4));
    EXPECT_EQ(HeldCopy(name, 4), "mine");
}

// An object that a holder made sparse, as one that never gave its pages their room would have:
// its file and its holders' lock file, with a holder's lock kept through `holder`.
bool PlantSparseHeld(const std::string& name, SharedMemory::Where where, size_t size, int& holder) {
    const std::filesystem::path path = ObjectFile(name, where);
    std::filesystem::remove(path);
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool made =
        fd >= 0 && fchmod(fd, 0600) == 0 && ftruncate(fd, static_cast<off_t>(size)) == 0;
    if (fd >= 0)
        close(fd);
    holder = open(HoldersFile(name, where).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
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
    const std::string name = Name("JQVER333_CODE_full");
    int holder = -1;
    const auto joinSparse = [&](SharedMemory::Where where) {
        return PlantSparseHeld(name, where, kSize, holder) ? SharedMemory::Hold(name, kSize, where)
                                                           : nullptr;
    };
    const struct {
        const char* label;
        std::function<std::unique_ptr<SharedMemory>()> map;
    } ways[] = {
        {"made", [&] { return SharedMemory::Hold(name, 515258, kSystem); }},
        {"made in the runtime folder",
         [&] { return SharedMemory::Hold(name, kSize, kRuntimeFolder); }},
        {"made over one left behind",
         [&] {
             close(RawObject(name, 0600, kSize));
             return SharedMemory::Hold(name, kSize, kSystem);
         }},
        {"held anew", [&] { return SharedMemory::Hold(name, 19848378, kRuntimeFolder); }},
        {"joined sparse", [&] { return joinSparse(kSystem); }},
        {"joined sparse in the runtime folder", [&] { return joinSparse(kRuntimeFolder); }},
    };
    std::string results;
    for (const auto& way : ways) {
        tell(way.label);
        std::unique_ptr<SharedMemory> memory = way.map();
        if (memory != nullptr)
            std::memset(memory->data(), 1, memory->size());
        results += std::string(way.label) + (memory != nullptr ? ": mapped; " : ": refused; ");
        memory.reset();
        if (holder >= 0)
            close(holder);
        holder = -1;
        const Cleanup cleanup{name};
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
    const std::vector<std::string> ways = {"made",
                                           "made in the runtime folder",
                                           "made over one left behind",
                                           "held anew",
                                           "joined sparse",
                                           "joined sparse in the runtime folder"};
    std::string refused, mapped;
    for (const std::string& way : ways) {
        refused += way + ": refused; ";
        mapped += way + ": mapped; ";
    }
    EXPECT_NE(run.said.find("full " + refused + "\n"), std::string::npos) << run.said;
    EXPECT_NE(run.said.find("room " + mapped + "\n"), std::string::npos) << run.said;
}

// Where the file system reserves no room, joining an object writes nothing into what it holds:
// a holder may be writing there at that moment. The object's bytes and its time of change stay
// as they were; one made or grown gets zeros past its end.
TEST(SharedMemory, WithoutReservationAJoinWritesNothingIntoTheObject) {
    const std::filesystem::path runtime = RuntimeFolder();
    ASSERT_FALSE(runtime.empty());
    const FullFoldersRun run = RunWithFoldersFull(
        {"/dev/shm", runtime},
        [&](const auto& say) {
            for (const auto where : {kSystem, kRuntimeFolder}) {
                const std::string name = Name("VOVUR357_ODAV_ramfs");
                auto first = SharedMemory::Hold(name, 8192, where);
                if (first == nullptr) {
                    say("not made");
                    continue;
                }
                std::memcpy(first->data(), "held", 4);
                // Changed long ago, so that any write since shows.
                const timespec old[2] = {{1000, 0}, {1000, 0}};
                utimensat(AT_FDCWD, ObjectFile(name, where).c_str(), old, 0);
                auto second = SharedMemory::Hold(name, 8192, where);
                struct stat st {};
                lstat(ObjectFile(name, where).c_str(), &st);
                say(std::string(second != nullptr ? "joined" : "refused") +
                    (st.st_mtim.tv_sec == 1000 ? " untouched " : " written ") +
                    std::string(reinterpret_cast<const char*>(first->data()), 4) + " " +
                    std::to_string(second != nullptr ? second->data()[8191] : -1));
            }
        },
        Folders::kWithoutReservation);
    if (!run.skipped.empty())
        GTEST_SKIP() << "no folder without reservation can be made here: " << run.skipped;
    ASSERT_TRUE(run.EndedWell()) << run.status << ":\n" << run.said;
    EXPECT_EQ(run.said, "joined untouched held 0\njoined untouched held 0\n");
}

}  // namespace
}  // namespace wedm
