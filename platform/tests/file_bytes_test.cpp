#include "platform/file_bytes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

TEST_F(FileBytesTest, TellsTheSizeAndTheLimitOfAFileTooLarge) {
    EXPECT_EQ(FileTooLargeText(uint64_t{40} << 30, (uint64_t{112} << 30) / 10),
              u"文件太大（40.0 GB），可用内存仅11.2 GB，不够读入。");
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
    EXPECT_TRUE(told.starts_with(u"文件太大（")) << Utf16ToUtf8(told);
    EXPECT_TRUE(told.ends_with(u"，不够读入。")) << Utf16ToUtf8(told);
    ASSERT_EQ(bytes.Read(path, 1 << 20), FileBytes::Result::kRead);
    EXPECT_EQ(bytes.View().substr(0, 10), "0\nSECTION\n");
}

// Another program cuts the file while it is read: what lies past the cut reads as zeros, the
// reading is marked damaged and the program goes on.
TEST_F(FileBytesTest, AFileCutWhileItIsReadIsDamagedNotFatal) {
    const std::string data = Pattern(32 << 20);
    const fs::path path = Put("cut.dxf", data);
    FileBytes bytes;
    ASSERT_EQ(bytes.Read(path), FileBytes::Result::kRead);
    const std::string_view view = bytes.View();
    ASSERT_EQ(view.size(), data.size());
    size_t same = 0;
    for (size_t i = 0; i < view.size() / 2; ++i) {
        same += view[i] == data[i];
    }
    EXPECT_EQ(same, view.size() / 2);
    EXPECT_FALSE(bytes.Damaged());
    const pid_t cutter = fork();
    ASSERT_GE(cutter, 0);
    if (cutter == 0) {
        _exit(truncate(path.c_str(), 4096) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(cutter, &status, 0), cutter);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    size_t zeros = 0;
    for (size_t i = view.size() / 2; i < view.size(); ++i) {
        zeros += view[i] == '\0';
    }
    EXPECT_EQ(zeros, view.size() - view.size() / 2);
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
