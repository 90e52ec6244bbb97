/*
 * Tests of reading files and of saving them so that a failed save never harms the old file.
 * FileReader hands out a file in chunks sized by the file, seeks and reads the rest whole, and
 * refuses missing paths, folders and FIFOs. SafeFileWriter writes to a temporary beside the target
 * and replaces the target only at Commit, keeping its mode and following links, and a later save
 * removes the temporaries that killed saves left behind. Each test works in a fresh folder from
 * the fixture, and several count the folder's entries to show that no temporary stays.
 */
#include "platform/file_io.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/fat_image.h"
#include "platform/testing/temp_folder.h"

namespace wedm {
namespace {

namespace fs = std::filesystem;

class FileIoTest : public ::testing::Test {
  protected:
    void Put(const fs::path& p, const std::string& data) {
        std::ofstream(p, std::ios::binary) << data;
    }
    std::string Get(const fs::path& p) { return FileReader::ReadWholeFile(p).value_or("<none>"); }
    size_t FilesInFolder() {
        // A default-constructed directory_iterator is the end iterator, so this counts every entry
        // in the folder, temporaries included.
        return static_cast<size_t>(std::distance(fs::directory_iterator(folder_), {}));
    }
    // temp_ is declared before folder_ because members are built in declaration order, so the
    // reference binds to a folder that already exists.
    test::TempFolder temp_{true};
    const fs::path& folder_ = temp_.path;
};

// The chunks come straight from the reader's buffer, sized by the file: at least 4 KiB, at
// most 64 KiB.
TEST_F(FileIoTest, ChunksFollowTheFilesSize) {
    struct Case {
        size_t size;
        size_t firstChunk;
    };
    // A 100-byte or 10000-byte file comes in one chunk of its own size, while a 200000-byte file
    // is capped at 65536 for the first chunk.
    for (const Case c : {Case{100, 100}, Case{10000, 10000}, Case{200000, 65536}}) {
        std::string data(c.size, '\0');
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<char>(i * 13);
        Put(folder_ / "in.bin", data);
        FileReader r;
        ASSERT_TRUE(r.Open(folder_ / "in.bin"));
        std::string joined;
        const std::string_view first = r.ReadChunk();
        EXPECT_EQ(first.size(), c.firstChunk);
        joined.append(first);
        // An empty chunk marks the end of the file.
        for (std::string_view chunk = r.ReadChunk(); !chunk.empty(); chunk = r.ReadChunk())
            joined.append(chunk);
        EXPECT_EQ(joined, data);
        EXPECT_FALSE(r.Failed());
    }
}

TEST_F(FileIoTest, ReaderReadsByChunkAndSeeks) {
    std::string data(200000, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    Put(folder_ / "in.bin", data);
    FileReader r;
    ASSERT_TRUE(r.Open(folder_ / "in.bin"));
    EXPECT_EQ(r.Size(), 200000);
    std::string chunk(70000, '\0');
    // 70000 bytes is more than one 64 KiB chunk, so this read spans more than one fill of the
    // buffer.
    EXPECT_EQ(r.Read(chunk.data(), chunk.size()), 70000u);
    EXPECT_EQ(chunk, data.substr(0, 70000));
    ASSERT_TRUE(r.Seek(199990));
    // Only 10 bytes follow 199990, so asking for 100 returns 10 and leaves the reader at the end.
    EXPECT_EQ(r.Read(chunk.data(), 100), 10u);
    EXPECT_EQ(chunk.substr(0, 10), data.substr(199990));
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(r.Read(chunk.data(), 1), 0u);
    // ReadExact fails when fewer bytes remain than were asked for.
    EXPECT_FALSE(r.ReadExact(chunk.data(), 1));
    // Seeking back after the end has been reached still works, and ReadAll then takes everything
    // from byte 5 on.
    ASSERT_TRUE(r.Seek(5));
    std::string rest;
    ASSERT_TRUE(r.ReadAll(rest));
    EXPECT_EQ(rest, data.substr(5));
    EXPECT_FALSE(r.Failed());
}

TEST_F(FileIoTest, ReaderRefusesMissingFileAndFolder) {
    FileReader r;
    EXPECT_FALSE(r.Open(folder_ / "missing"));
    EXPECT_FALSE(r.Open(folder_));
    EXPECT_FALSE(FileReader::ReadWholeFile(folder_ / "missing").has_value());
}

// A FIFO where a file is expected is refused at once: opening it for reading would wait for a
// writer that never comes.
TEST_F(FileIoTest, ReaderRefusesAFifoAtOnce) {
    const fs::path fifo = folder_ / "drawing.jq";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    FileReader r;
    EXPECT_FALSE(r.Open(fifo));
    EXPECT_FALSE(FileReader::ReadWholeFile(fifo).has_value());
    EXPECT_TRUE(ExistsButNotRegular(fifo));
    EXPECT_TRUE(ExistsButNotRegular(folder_));
    EXPECT_FALSE(ExistsButNotRegular(folder_ / "missing"));
    Put(folder_ / "plain.ini", "x");
    EXPECT_FALSE(ExistsButNotRegular(folder_ / "plain.ini"));
    // The link's target is a FIFO, so the link counts as not regular too.
    fs::create_symlink(fifo, folder_ / "link.ini");
    EXPECT_TRUE(ExistsButNotRegular(folder_ / "link.ini"));
}

TEST_F(FileIoTest, WriterCommitReplacesTargetAndPatches) {
    const fs::path target = folder_ / "out.jq";
    Put(target, "old contents");
    SafeFileWriter w;
    ASSERT_TRUE(w.Open(target));
    std::string big(100000, 'x');
    ASSERT_TRUE(w.Write("head", 4));
    ASSERT_TRUE(w.Write(big.data(), big.size()));
    ASSERT_TRUE(w.Write("tail", 4));
    // 4 + 100000 + 4 = 100008 bytes have been written.
    EXPECT_EQ(w.Tell(), 100008);
    EXPECT_EQ(Get(target), "old contents");  // nothing visible before the commit
    // Seeking into written data overwrites it in place, turning "head" into "hEAd" and leaving
    // Tell at 3.
    ASSERT_TRUE(w.Seek(1));
    ASSERT_TRUE(w.Write("EA", 2));
    EXPECT_EQ(w.Tell(), 3);
    // Seeking to exactly the end is allowed and appends, but 200000 lies past the end and is
    // refused.
    ASSERT_TRUE(w.Seek(100008));
    ASSERT_TRUE(w.Write("!", 1));
    EXPECT_FALSE(w.Seek(200000));  // past the end
    ASSERT_TRUE(w.Commit());
    EXPECT_EQ(Get(target), "hEAd" + big + "tail!");
    // After Commit the folder holds only the target, so the temporary is gone.
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(FileIoTest, WriterKeepsTheTargetsMode) {
    const fs::path target = folder_ / "mode.txt";
    Put(target, "x");
    // 0640 differs from the usual default, so the check below shows the mode was carried over to
    // the new file.
    chmod(target.c_str(), 0640);
    SafeFileWriter w;
    ASSERT_TRUE(w.Open(target));
    ASSERT_TRUE(w.Write("y", 1));
    ASSERT_TRUE(w.Commit());
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A stick's FAT keeps no modes, and its drive's program refuses to be asked: the save is made
// all the same, twice, the second over the first.
TEST_F(FileIoTest, WriterSavesOntoAStickThatKeepsNoModes) {
    FatImage stick(folder_);
    if (!stick.Mounted()) {
        GTEST_SKIP() << "no FAT image mounted: " << stick.Why();
    }
    const fs::path target = stick.Root() / "plate.jq";
    // The second pass replaces the file the first pass committed.
    for (const std::string text : {"first", "second"}) {
        SafeFileWriter w;
        ASSERT_TRUE(w.Open(target));
        ASSERT_TRUE(w.Write(text.data(), text.size()));
        EXPECT_TRUE(w.Commit()) << text;
        EXPECT_EQ(Get(target), text);
    }
    // One entry on the stick means no temporary was left by either save.
    EXPECT_EQ(std::distance(fs::directory_iterator(stick.Root()), {}), 1);
}

TEST_F(FileIoTest, SavingThroughALinkUpdatesTheLinkedFile) {
    Put(folder_ / "real.jq", "old");
    fs::create_symlink("real.jq", folder_ / "link.jq");
    SafeFileWriter w;
    ASSERT_TRUE(w.Open(folder_ / "link.jq"));
    ASSERT_TRUE(w.Write("new", 3));
    ASSERT_TRUE(w.Commit());
    // The link stays a link, and the new bytes land in the file it points to.
    EXPECT_TRUE(fs::is_symlink(folder_ / "link.jq"));
    EXPECT_EQ(Get(folder_ / "real.jq"), "new");
}

TEST_F(FileIoTest, WriterWithoutCommitLeavesOldFile) {
    const fs::path target = folder_ / "keep.txt";
    Put(target, "old");
    {
        SafeFileWriter w;
        ASSERT_TRUE(w.Open(target));
        ASSERT_TRUE(w.Write("new", 3));
    }
    EXPECT_EQ(Get(target), "old");
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(FileIoTest, WriterRefusesBadTargets) {
    SafeFileWriter w;
    // The writer refuses a folder, a path under folders that do not exist, and an empty path; it
    // then stays unopened, so Write and Commit fail and Tell gives -1.
    EXPECT_FALSE(w.Open(folder_));
    EXPECT_FALSE(w.Open(folder_ / "no" / "such" / "folder.txt"));
    EXPECT_FALSE(w.Open(""));
    EXPECT_FALSE(w.Write("x", 1));
    EXPECT_FALSE(w.Commit());
    EXPECT_EQ(w.Tell(), -1);
}

// A save that runs out of space half-way (a file-size limit in a child process) reports the
// failure and leaves the old file whole.
TEST_F(FileIoTest, FailedSaveLeavesOldFile) {
    const fs::path target = folder_ / "big.dat";
    Put(target, "previous drawing");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Past RLIMIT_FSIZE the kernel sends SIGXFSZ, whose default action ends the process, while
        // the test expects exit code 1 from a failed write.
        IgnoreFileSizeSignal();
        // Ten blocks of 30000 bytes make 300000, so the fourth write crosses the 100000-byte
        // limit.
        rlimit limit{100000, 100000};
        setrlimit(RLIMIT_FSIZE, &limit);
        SafeFileWriter w;
        if (!w.Open(target))
            _exit(2);
        std::string block(30000, 'z');
        bool ok = true;
        for (int i = 0; i < 10 && ok; ++i)
            ok = w.Write(block.data(), block.size());
        // Commit runs even after a failed write, and the save is reported good only if both
        // succeed.
        ok = w.Commit() && ok;
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Exit code 1 means the save failed after opening; 2 would mean Open itself failed.
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(Get(target), "previous drawing");
    EXPECT_EQ(FilesInFolder(), 1u);
}

// A save killed while it writes leaves its temporary behind (here a child process ends without
// committing, as a kill would). The next save of that file removes it, and only such files:
// another target's temporary, a file of another program that looks alike, and the temporary of
// a save still running all stay.
TEST_F(FileIoTest, TheNextSaveRemovesTheTemporariesOfKilledSaves) {
    const fs::path target = folder_ / "part.jq";
    Put(target, "old drawing");
    // _exit runs no destructors, so the open writer's temporary stays on disk just as it would
    // after a kill.
    const auto killedSave = [&] {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SafeFileWriter w;
            const std::string block(100000, 'd');
            _exit(w.Open(target) && w.Write(block.data(), block.size()) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    };
    const auto temporaries = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            const std::string name = entry.path().filename().string();
            // A temporary's name is the target's name with a leading dot, followed by a further
            // dot and a suffix.
            if (name.rfind(".part.jq.", 0) == 0) {
                names.push_back(name);
            }
        }
        return names;
    };
    killedSave();
    const std::vector<std::string> first = temporaries();
    ASSERT_EQ(first.size(), 1u);
    // The leftover holds the child's 100000-byte block.
    EXPECT_EQ(fs::file_size(folder_ / first[0]), 100000u);
    // A save killed in its turn has removed the first one's.
    killedSave();
    const std::vector<std::string> second = temporaries();
    ASSERT_EQ(second.size(), 1u);
    // A different name shows that the second save made a new temporary and removed the first one.
    EXPECT_NE(second, first);
    // The first three names share the ".part.jq." prefix, so temporaries() counts them, but they
    // must still survive the next save; the last two do not match that prefix.
    const std::vector<std::string> others = {".part.jq.XyZ123", ".part.jq.trevan-AB",
                                             ".part.jq.trevan-ABCDEF.bak",
                                             ".other.jq.trevan-ABCDEF", "part.jq.trevan-ABCDEF"};
    for (const std::string& name : others) {
        Put(folder_ / name, "not ours");
    }
    // This save is still running in this process, so its temporary must not be removed by the save
    // below.
    SafeFileWriter running;
    ASSERT_TRUE(running.Open(target));
    ASSERT_TRUE(running.Write("half", 4));

    SafeFileWriter w;
    ASSERT_TRUE(w.Open(target));
    ASSERT_TRUE(w.Write("new drawing", 11));
    ASSERT_TRUE(w.Commit());
    EXPECT_EQ(Get(target), "new drawing");
    for (const std::string& name : others) {
        EXPECT_TRUE(fs::exists(folder_ / name)) << name;
    }
    // Left: the running save's temporary and the three look-alikes.
    EXPECT_EQ(temporaries().size(), 1u + 3u);
    // Discard removes the running save's temporary, leaving the target and the five look-alikes.
    running.Discard();
    EXPECT_EQ(FilesInFolder(), 1u + others.size());
}

}  // namespace
}  // namespace wedm
