#include "platform/file_bytes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <string>

#include "platform/testing/temp_folder.h"
#include "platform/text_codec.h"

namespace wedm {
namespace {

namespace fs = std::filesystem;

class FileBytesTest : public ::testing::Test {
  protected:
    fs::path Put(const std::string& name, const std::string& data) {
        std::ofstream(folder_ / name, std::ios::binary) << data;
        return folder_ / name;
    }
    static std::string Pattern(size_t size) {
        std::string data(size, '\0');
        for (size_t i = 0; i < size; ++i) {
            data[i] = static_cast<char>('a' + i * 7 % 26);
        }
        return data;
    }
    // A file of `size` bytes holding only `start`, the rest a hole.
    fs::path Sparse(const std::string& name, const std::string& start, uint64_t size) {
        const fs::path path = Put(name, start);
        EXPECT_EQ(truncate(path.c_str(), static_cast<off_t>(size)), 0);
        return path;
    }
    test::TempFolder temp_{true};
    const fs::path& folder_ = temp_.path;
};

// Small files are read, larger ones mapped: both hand out the file's bytes, or their first part.
TEST_F(FileBytesTest, HandsOutTheFilesBytes) {
    struct Case {
        size_t size;
        size_t most;
    };
    for (const Case c : {Case{0, SIZE_MAX}, Case{1, SIZE_MAX}, Case{5000, SIZE_MAX},
                         Case{3 << 20, SIZE_MAX}, Case{3 << 20, 100000}, Case{5000, 10}}) {
        SCOPED_TRACE(c.size);
        const std::string data = Pattern(c.size);
        FileBytes bytes;
        ASSERT_EQ(bytes.Read(Put("f.bin", data), c.most), FileBytes::Result::kRead);
        EXPECT_EQ(bytes.View(), std::string_view(data).substr(0, c.most));
        EXPECT_EQ(bytes.FileSize(), c.size);
        EXPECT_FALSE(bytes.Damaged());
        EXPECT_EQ(bytes.RefusalText(), u"");
    }
}

TEST_F(FileBytesTest, OnlyARegularFileIsRead) {
    ASSERT_EQ(mkfifo((folder_ / "fifo").c_str(), 0600), 0);
    FileBytes bytes;
    for (const fs::path& path : {folder_ / "missing", folder_ / "fifo", folder_}) {
        EXPECT_EQ(bytes.Read(path), FileBytes::Result::kCannotOpen) << path;
        EXPECT_TRUE(bytes.View().empty());
    }
}

// The refusal names what reading the file takes, eight bytes of memory for each of the file (a
// drawing of every entity kind, measured), beside what is left.
TEST_F(FileBytesTest, TellsTheSizeAndTheLimitOfAFileTooLarge) {
    EXPECT_EQ(FileTooLargeText(uint64_t{40} << 30, (uint64_t{112} << 30) / 10),
              u"文件太大（40.0 GB），需内存320.0 GB，可用仅11.2 GB。");
    EXPECT_EQ(FileTooLargeText((uint64_t{381} << 20) / 10, (uint64_t{1024} << 20) / 10),
              u"文件太大（38.1 MB），需内存304.8 MB，可用仅102.4 MB。");
    EXPECT_EQ(OutOfMemoryText(uint64_t{60} << 20), u"内存不足，未能读入文件（60.0 MB）。");
    EXPECT_EQ(OutOfMemoryText(300), u"内存不足，未能读入文件（300 字节）。");
}

// Decided from the size before anything is read: a sparse file whose drawing would take more
// than this machine has left (half the memory left is too much) is refused, naming both sizes;
// its first part, within the limit, is read.
TEST_F(FileBytesTest, RefusesAFileLargerThanTheMemoryLeft) {
    const uint64_t limit = MemoryLeft();
    ASSERT_GT(limit, 0u);
    const uint64_t size = limit / 2 + (uint64_t{64} << 20);
    const fs::path path = Sparse("huge.dxf", "0\nSECTION\n", size);
    FileBytes bytes;
    ASSERT_EQ(bytes.Read(path), FileBytes::Result::kTooLarge);
    EXPECT_TRUE(bytes.View().empty());
    EXPECT_EQ(bytes.FileSize(), size);
    const std::u16string told = bytes.RefusalText();
    const std::u16string start = FileTooLargeText(size, 0);
    EXPECT_TRUE(told.starts_with(start.substr(0, start.find(u"仅") + 1))) << Utf16ToUtf8(told);
    ASSERT_EQ(bytes.Read(path, 1 << 20), FileBytes::Result::kRead);
    EXPECT_EQ(bytes.View().substr(0, 10), "0\nSECTION\n");
}

// The file's change time has moved on from what it is now: a change made after this returns
// gives the file another change time.
void WaitForTheClockToPass(const fs::path& path) {
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    for (timespec now{};;) {
        clock_gettime(CLOCK_REALTIME_COARSE, &now);
        if (now.tv_sec > st.st_ctim.tv_sec ||
            (now.tv_sec == st.st_ctim.tv_sec && now.tv_nsec > st.st_ctim.tv_nsec)) {
            return;
        }
    }
}

// Another program changes the file while it is read: cuts it (the mapped pages past the cut
// fault), cuts it inside its last page (no fault: the cut part reads as zeros), or writes over
// some of it. What lies past a cut reads as zeros, the reading is marked damaged and the program
// goes on.
TEST_F(FileBytesTest, AFileChangedWhileItIsReadIsDamagedNotFatal) {
    struct Case {
        const char* name;
        size_t size;
        size_t cut;  // where the file ends after the change
        std::function<bool(const fs::path&)> change;
    };
    const auto cutTo = [](off_t size) {
        return [size](const fs::path& path) { return truncate(path.c_str(), size) == 0; };
    };
    const Case cases[] = {
        {"cut", 32 << 20, 4096, cutTo(4096)},
        {"cut inside the last page", 300006, 299016, cutTo(299016)},
        {"written over", 300006, 300006,
         [](const fs::path& path) {
             const int fd = open(path.c_str(), O_WRONLY);
             const bool written = fd >= 0 && pwrite(fd, "x", 1, 10) == 1;
             return close(fd) == 0 && written;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string data = Pattern(c.size);
        const fs::path path = Put("cut.3b", data);
        FileBytes bytes;
        ASSERT_EQ(bytes.Read(path), FileBytes::Result::kRead);
        const std::string_view view = bytes.View();
        ASSERT_EQ(view.size(), data.size());
        const size_t half = view.size() / 2;
        EXPECT_EQ(view.substr(0, half), std::string_view(data).substr(0, half));
        EXPECT_FALSE(bytes.Damaged());
        WaitForTheClockToPass(path);
        const pid_t changer = fork();
        ASSERT_GE(changer, 0);
        if (changer == 0) {
            _exit(c.change(path) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(changer, &status, 0), changer);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        size_t kept = 0;
        for (size_t i = half; i < view.size(); ++i) {
            kept += view[i] == (i < c.cut ? data[i] : '\0');
        }
        EXPECT_EQ(kept, view.size() - half);
        EXPECT_TRUE(bytes.Damaged());
    }
    // A file read whole, not mapped, is the same.
    const fs::path small = Put("small.3b", Pattern(5000));
    FileBytes bytes;
    ASSERT_EQ(bytes.Read(small), FileBytes::Result::kRead);
    EXPECT_FALSE(bytes.Damaged());
    WaitForTheClockToPass(small);
    ASSERT_EQ(truncate(small.c_str(), 4999), 0);
    EXPECT_TRUE(bytes.Damaged());

    // A fault outside any reading is still the program's end, as without the reader.
    EXPECT_EXIT(
        {
            FileBytes other;
            other.Read(Put("other.bin", Pattern(1 << 20)));
            raise(SIGBUS);
        },
        [](int status) {
            // Ended by the signal, or by the sanitizer's report of it.
            return (WIFSIGNALED(status) && WTERMSIG(status) == SIGBUS) ||
                   (WIFEXITED(status) && WEXITSTATUS(status) != 0);
        },
        "");
}

// Ended by SIGBUS, or by the sanitizer's report of it.
bool EndedByBusError(int status) {
    return (WIFSIGNALED(status) && WTERMSIG(status) == SIGBUS) ||
           (WIFEXITED(status) && WEXITSTATUS(status) != 0);
}

// The zeros cannot be mapped over the cut part of a file: the fault ends the program as it would
// without the reader, where reading on would fault for ever (cut short here by the alarm).
TEST_F(FileBytesTest, AFaultWhoseZerosCannotBeMappedEndsTheProgram) {
    const fs::path path = Put("cut.3b", Pattern(1 << 20));
    EXPECT_EXIT(
        {
            alarm(60);
            fileBytesZerosFault = true;
            FileBytes bytes;
            bytes.Read(path);
            if (truncate(path.c_str(), 0) == 0) {
                std::fprintf(stderr, "%d\n", bytes.View()[bytes.View().size() / 2]);
            }
            _exit(0);
        },
        EndedByBusError, "");
}

// The memory the mapping starting at `begin` holds, read from its page table.
int64_t MappedRss(const void* begin) {
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        const size_t dash = line.find('-');
        if (dash != std::string::npos && dash > 0 && line.find(' ') > dash &&
            std::isxdigit(static_cast<unsigned char>(line[0]))) {
            inside = std::stoull(line.substr(0, dash), nullptr, 16) ==
                     reinterpret_cast<uintptr_t>(begin);
        } else if (inside && line.rfind("Rss:", 0) == 0) {
            return std::stoll(line.substr(4)) * 1024;
        }
    }
    return -1;
}

// Pages a reader in order is done with are given back, and still read as the file.
TEST_F(FileBytesTest, ReleasedBytesLeaveMemoryAndStayReadable) {
    const std::string data = Pattern(32 << 20);
    FileBytes bytes;
    ASSERT_EQ(bytes.Read(Put("big.dxf", data)), FileBytes::Result::kRead);
    const std::string_view view = bytes.View();
    size_t sum = 0;
    for (const char c : view) {
        sum += static_cast<unsigned char>(c);
    }
    const int64_t held = MappedRss(view.data());
    EXPECT_GE(held, 31 << 20);
    bytes.Release(view.data() + view.size() - 1000);
    EXPECT_LT(MappedRss(view.data()), held - (24 << 20));
    EXPECT_EQ(view, data);
    EXPECT_GT(sum, 0u);
}

// A reader going through a mapped file in order, giving back what it is done with (as the DXF
// import does, at any byte), holds little more than a step of the file at any time, and nothing of
// it at its end.
TEST_F(FileBytesTest, AReaderInOrderHoldsLittleOfTheFile) {
    const std::string data = Pattern(32 << 20);
    FileBytes bytes;
    ASSERT_EQ(bytes.Read(Put("big.dxf", data)), FileBytes::Result::kRead);
    const std::string_view view = bytes.View();
    int64_t most = 0;
    size_t same = 0;
    for (size_t at = 0; at < view.size(); at += 100003) {
        const size_t end = std::min(view.size(), at + 100003);
        for (size_t i = at; i < end; ++i) {
            same += view[i] == data[i];
        }
        bytes.Release(view.data() + end - 7);
        most = std::max(most, MappedRss(view.data()));
    }
    EXPECT_EQ(same, data.size());
    EXPECT_LE(most, 8 << 20);
    bytes.Release(view.data() + view.size());
    EXPECT_LT(MappedRss(view.data()), 256 << 10);
}

// The memory a control group leaves (a group's files, made here): what its limit leaves beyond
// what it holds, where the page cache it has not used lately is had back on demand; the least of
// what the group and those above it leave.
TEST_F(FileBytesTest, ControlGroupRoomCountsThePageCacheItCanHaveBack) {
    struct Group {
        const char* max;
        const char* current;  // nullptr: no memory.current
        const char* stat;     // nullptr: no memory.stat
    };
    struct Case {
        const char* name;
        Group upper;
        Group own;
        uint64_t room;
    };
    const char* cached =
        "anon 100000000\nfile 1800000000\nactive_file 20000000\n"
        "inactive_file 1780000000\nworkingset_refault_file 5\n";
    const Case cases[] = {
        {"inactive page cache is room",
         {"max", "5000000000", nullptr},
         {"2147483648", "2040109466", cached},
         2147483648 - (2040109466 - 1780000000)},
        {"without memory.stat all is held",
         {"max", "5000000000", nullptr},
         {"2147483648", "2040109466", nullptr},
         2147483648 - 2040109466},
        {"the group above leaves less",
         {"3000000000", "2900000000", "inactive_file 50000000\n"},
         {"2147483648", "2040109466", cached},
         150000000},
        {"no limit", {"max", "5000000000", nullptr}, {"max", "4000000000", cached}, UINT64_MAX},
        {"more held than the limit", {"max", "1", nullptr}, {"1000", "3000", nullptr}, 0},
        // A group whose count cannot be read is no group without room.
        {"an unread count leaves the group unweighed",
         {"3000000000", "2900000000", "inactive_file 50000000\n"},
         {"2147483648", nullptr, cached},
         150000000},
        {"the own group leaves less than the one above",
         {"5000000000", "1000000000", nullptr},
         {"2147483648", "2040109466", nullptr},
         2147483648 - 2040109466},
    };
    const fs::path root = folder_ / "cgroup";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root);
        const std::pair<fs::path, Group> groups[] = {{root / "user", c.upper},
                                                     {root / "user" / "app", c.own}};
        fs::create_directories(root / "user" / "app");
        // The root group has neither a limit nor a count.
        std::ofstream(root / "memory.stat") << "inactive_file 99999999999\n";
        for (const auto& [folder, group] : groups) {
            std::ofstream(folder / "memory.max") << group.max << "\n";
            if (group.current) {
                std::ofstream(folder / "memory.current") << group.current << "\n";
            }
            if (group.stat) {
                std::ofstream(folder / "memory.stat") << group.stat;
            }
        }
        EXPECT_EQ(CgroupMemoryRoom(root.string(), "/user/app"), c.room);
    }
    EXPECT_EQ(CgroupMemoryRoom((folder_ / "none").string(), "/user/app"), UINT64_MAX);
}

// The address-space limit (prlimit --as) bounds the memory left: under a limit of 600 MiB beyond
// what the program holds, a drawing of 48 MiB is read, one of 80 MiB, which would take some
// 640 MiB, is refused.
TEST_F(FileBytesTest, AnAddressSpaceLimitBoundsTheFileRead) {
    if (MemoryLeft() < (uint64_t{2} << 30)) {
        GTEST_SKIP() << "less than 2 GiB of memory left";
    }
    const fs::path within = Sparse("within.dxf", "0\nSECTION\n", 48 << 20);
    const fs::path beyond = Sparse("beyond.dxf", "0\nSECTION\n", 80 << 20);
    EXPECT_EXIT(
        {
            unsigned long long held = 0;
            std::FILE* status = std::fopen("/proc/self/status", "r");
            char line[256];
            while (status && std::fgets(line, sizeof line, status)) {
                std::sscanf(line, "VmSize: %llu", &held);
            }
            struct rlimit limit {};
            getrlimit(RLIMIT_AS, &limit);
            limit.rlim_cur = held * 1024 + (600 << 20);
            setrlimit(RLIMIT_AS, &limit);
            FileBytes bytes;
            const bool read = bytes.Read(within) == FileBytes::Result::kRead;
            const bool refused = bytes.Read(beyond) == FileBytes::Result::kTooLarge;
            std::fprintf(stderr, "read %d refused %d\n", read, refused);
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "read 1 refused 1");
}

int OpenDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// Every reading gives its descriptor back, read, mapped or refused: the program reads a file at
// each open, preview and search hit, and would run out of descriptors after some thousand.
TEST_F(FileBytesTest, EveryReadingClosesItsFile) {
    const fs::path small = Put("small.jq", Pattern(5000));
    const fs::path mapped = Put("mapped.jq", Pattern(1 << 20));
    const fs::path huge =
        Sparse("huge.dxf", "0\nSECTION\n", MemoryLeft() / 2 + (uint64_t{64} << 20));
    const int before = OpenDescriptors();
    for (int i = 0; i < 50; ++i) {
        for (const fs::path& path : {small, mapped, huge, folder_}) {
            FileBytes bytes;
            bytes.Read(path);
            FileBytes again;
            again.Read(path);
            again.Read(small);
        }
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

// A test's failure to get memory comes out of the reading as it would from a reader.
TEST_F(FileBytesTest, ReadFaultIsThrownAfterTheBytes) {
    fileBytesReadFault = [] { throw std::bad_alloc(); };
    FileBytes bytes;
    EXPECT_THROW(bytes.Read(Put("f.bin", Pattern(100))), std::bad_alloc);
    fileBytesReadFault = nullptr;
    EXPECT_EQ(bytes.Read(folder_ / "f.bin"), FileBytes::Result::kRead);
}

}  // namespace
}  // namespace wedm
