/*
 * Tests the exported writer functions of the library as a program uses them: each test loads its
 * own copy of the shared object with dlopen and finds the exports by name with dlsym. Files go to
 * a folder under HOME named after the test. Expected bytes are built with Bytes and compared whole
 * with what was written. Bookmark runs are table-driven, and each runs in another fresh copy so
 * that the library's mark starts at zero. The failing-save test runs the writer in a forked child
 * with a file-size limit.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "wedm/lodrin.h"

namespace {

namespace fs = std::filesystem;

// Little-endian builder for the expected file contents.
struct Bytes {
    std::string data;
    // Writes the value least significant byte first, matching the offsets the library patches in.
    Bytes& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<char>(v >> (8 * i)));
        return *this;
    }
    // Each call restarts at 'a', so Fill(100).Fill(3) differs from Fill(103); every 'W' step of
    // the test writes its own fresh Fill.
    Bytes& Fill(size_t n) {
        for (size_t i = 0; i < n; ++i)
            data.push_back(static_cast<char>('a' + i % 26));
        return *this;
    }
    Bytes& Raw(const std::string& s) {
        data += s;
        return *this;
    }
};

// A privately loaded copy of the library: each test starts from the state of a fresh load,
// and the exports are found by name as the programs find them.
class Lodrin {
  public:
    // Copying to a distinct path makes the loader map a separate instance, so globals such as the
    // mark and the gathered line block start from their initial values.
    explicit Lodrin(const fs::path& copy) {
        const fs::path original = fs::path(std::getenv("WEDM_TEST_BIN_DIR")) / "libLodrin.so";
        fs::create_directories(copy.parent_path());
        fs::copy_file(original, copy, fs::copy_options::overwrite_existing);
        handle_ = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
        // When dlopen fails, every pointer stays null and loaded() reports false; SetUp then
        // prints dlerror().
        if (handle_ == nullptr)
            return;
        Bind(OpenTxt, "OpenTxtFile");
        Bind(OpenStd, "OpenStdFile");
        Bind(WriteTxt, "WriteTxtFile");
        Bind(WriteText, "WriteStdText");
        Bind(WriteStd, "WriteStdFile");
        Bind(Mark, "BookMark");
        Bind(CloseTxt, "CloseTxtFile");
        Bind(CloseStd, "CloseStdFile");
    }
    ~Lodrin() {
        if (handle_ != nullptr)
            dlclose(handle_);
    }
    // True only when the library loaded and all eight exports were found.
    bool loaded() const { return handle_ != nullptr && ok_; }

    decltype(&OpenTxtFile) OpenTxt = nullptr;
    decltype(&OpenStdFile) OpenStd = nullptr;
    decltype(&WriteTxtFile) WriteTxt = nullptr;
    decltype(&WriteStdText) WriteText = nullptr;
    decltype(&WriteStdFile) WriteStd = nullptr;
    decltype(&BookMark) Mark = nullptr;
    decltype(&CloseTxtFile) CloseTxt = nullptr;
    decltype(&CloseStdFile) CloseStd = nullptr;

  private:
    template <typename F>
    void Bind(F& f, const char* name) {
        f = reinterpret_cast<F>(dlsym(handle_, name));
        // ok_ stays false once any lookup fails.
        ok_ = ok_ && f != nullptr;
    }
    void* handle_ = nullptr;
    bool ok_ = true;
};

class LodrinTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::path(std::getenv("HOME")) / "lodrin" /
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Clearing the folder matters because FileCount counts everything in it, including the
        // library copy.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        lib_ = std::make_unique<Lodrin>(folder_ / "libLodrin-copy.so");
        ASSERT_TRUE(lib_->loaded()) << dlerror();
    }
    std::u16string Path(const char* name) const {
        // Each byte becomes one char16_t, so the path passes through unchanged only while it is
        // ASCII.
        const std::string s = (folder_ / name).string();
        return std::u16string(s.begin(), s.end());
    }
    std::string Get(const char* name) const {
        return wedm::FileReader::ReadWholeFile(folder_ / name).value_or("<none>");
    }
    void Put(const char* name, const std::string& data) const {
        std::ofstream(folder_ / name, std::ios::binary) << data;
    }
    size_t FileCount() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(folder_), {}));
    }
    int32_t WriteFill(size_t n) {
        const std::string bytes = Bytes().Fill(n).data;
        return lib_->WriteStd(bytes.data(), static_cast<uint32_t>(n));
    }

    fs::path folder_;
    std::unique_ptr<Lodrin> lib_;
};

struct Step {
    char kind;  // 'B' bookmark, 'W' that many filler bytes, 'N' close and open the next file
    int value;
};

struct BookmarkCase {
    const char* label;
    std::vector<Step> steps;
    std::string expected;  // the last file
};

// Worked example for the second case: B0 at offset 0 writes placeholder 0 and sets mark 0; 10
// bytes end at 14; B2 patches 14 at 0, then opens at 14 with mark 14; 5 bytes end at 23; B1
// patches 23 at 14.
const BookmarkCase kBookmarkCases[] = {
    {"open, 100 bytes, close",
     {{'B', 0}, {'W', 100}, {'B', 1}, {'W', 3}},
     Bytes().U32(104).Fill(100).Fill(3).data},
    {"open, next, close",
     {{'B', 0}, {'W', 10}, {'B', 2}, {'W', 5}, {'B', 1}},
     Bytes().U32(14).Fill(10).U32(23).Fill(5).data},
    {"section after a header",
     {{'W', 7}, {'B', 0}, {'W', 2}, {'B', 1}},
     Bytes().Fill(7).U32(13).Fill(2).data},
    {"placeholder holds its own offset until patched",
     {{'W', 6}, {'B', 0}, {'W', 1}},
     Bytes().Fill(6).U32(6).Fill(1).data},
    {"close without an open patches the first 4 bytes",
     {{'W', 8}, {'B', 1}},
     Bytes().U32(8).Raw(Bytes().Fill(8).data.substr(4)).data},
    {"other types do nothing", {{'W', 3}, {'B', 3}, {'B', -1}}, Bytes().Fill(3).data},
    {"the mark outlives the file",
     {{'W', 20}, {'B', 0}, {'W', 4}, {'N', 0}, {'W', 30}, {'B', 1}},
     Bytes().Fill(20).U32(30).Raw(Bytes().Fill(30).data.substr(24)).data},
};

TEST_F(LodrinTest, BookmarkSequences) {
    for (const BookmarkCase& c : kBookmarkCases) {
        SCOPED_TRACE(c.label);
        // A copy per case keeps one case's mark from reaching the next; the copy is named after
        // the label.
        Lodrin fresh(folder_ / (std::string(c.label) + ".so"));
        ASSERT_TRUE(fresh.loaded());
        ASSERT_EQ(fresh.OpenStd(Path("out.jq").c_str()), 1);
        for (const Step& s : c.steps) {
            if (s.kind == 'B') {
                EXPECT_EQ(fresh.Mark(s.value), 1);
            }
            if (s.kind == 'W') {
                const std::string bytes = Bytes().Fill(static_cast<size_t>(s.value)).data;
                EXPECT_EQ(fresh.WriteStd(bytes.data(), static_cast<uint32_t>(bytes.size())), 1);
            }
            // The file is reopened at the same path, but the mark keeps the old file's offset.
            if (s.kind == 'N') {
                EXPECT_EQ(fresh.CloseStd(), 1);
                EXPECT_EQ(fresh.OpenStd(Path("out.jq").c_str()), 1);
            }
        }
        ASSERT_EQ(fresh.CloseStd(), 1);
        EXPECT_EQ(Get("out.jq"), c.expected);
    }
}

TEST_F(LodrinTest, TextLinesAndStrings) {
    ASSERT_EQ(lib_->OpenTxt(Path("out.3b").c_str()), 1);
    // An empty line is just the two line-end bytes.
    EXPECT_EQ(lib_->WriteTxt(u""), 1);
    EXPECT_EQ(lib_->WriteTxt(u"DD // 全部程序结束"), 1);
    // Longer than the 256-character short-line limit, so it is converted and, being under a block,
    // still gathered.
    const std::u16string longLine(300, u'代');  // 600 ANSI bytes, written whole
    EXPECT_EQ(lib_->WriteTxt(longLine.c_str()), 1);
    // WriteStdText adds a two-byte zero terminator, so even the empty string writes two bytes.
    EXPECT_EQ(lib_->WriteText(u""), 1);
    EXPECT_EQ(lib_->WriteText(u"A生"), 1);
    // A null pointer with zero count is accepted and writes nothing.
    EXPECT_EQ(lib_->WriteStd(nullptr, 0), 1);
    ASSERT_EQ(lib_->CloseTxt(), 1);

    std::string longAnsi;
    for (int i = 0; i < 300; ++i)
        longAnsi += "\xB4\xFA";
    const std::string expected =
        Bytes()
            .Raw("\r\n")
            .Raw("DD // \xC8\xAB\xB2\xBF\xB3\xCC\xD0\xF2\xBD\xE1\xCA\xF8\r\n")
            .Raw(longAnsi + "\r\n")
            .Raw(std::string(2, '\0'))
            .Raw(std::string("A\0\x1F\x75\0\0", 6))
            .data;
    EXPECT_EQ(Get("out.3b"), expected);
}

// Text lines gather into blocks; the other writes and the bookmarks come after the lines
// written before them, whatever the blocks hold.
TEST_F(LodrinTest, TextLinesKeepTheirPlaceAmongTheOtherWrites) {
    ASSERT_EQ(lib_->OpenTxt(Path("out.jq").c_str()), 1);
    Bytes expected;
    const std::u16string longAscii(300, u'x');
    std::size_t placeholder = 0;
    // 20000 numbered lines fill several 64 KiB blocks, so the raw writes and bookmarks below land
    // mid-block and must flush what has gathered first.
    for (int i = 0; i < 20000; ++i) {
        const std::string number = std::to_string(i);
        EXPECT_EQ(lib_->WriteTxt(std::u16string(number.begin(), number.end()).c_str()), 1);
        expected.Raw(number + "\r\n");
        // At i = 1, 5001, 10001 and 15001 a non-ASCII line and a 300-character ASCII line both
        // take the converting path.
        if (i % 5000 == 1) {
            EXPECT_EQ(lib_->WriteTxt(u"层"), 1);
            EXPECT_EQ(lib_->WriteTxt(longAscii.c_str()), 1);
            expected.Raw("\xB2\xE3\r\n").Raw(std::string(300, 'x') + "\r\n");
        }
        if (i == 7000) {
            EXPECT_EQ(lib_->Mark(0), 1);
            placeholder = expected.data.size();
            // Zero only holds the place; the library writes the current offset there, and the loop
            // after close patches in the end offset.
            expected.U32(0);
        }
        if (i == 9000) {
            EXPECT_EQ(WriteFill(3), 1);
            EXPECT_EQ(lib_->WriteText(u"A"), 1);
            expected.Fill(3).Raw(std::string("A\0\0\0", 4));
        }
    }
    // The section opened after line 7000 ends where the file does.
    EXPECT_EQ(lib_->Mark(1), 1);
    ASSERT_EQ(lib_->CloseTxt(), 1);
    // Mark(1) patches in the end of the file, which is the total size of everything written.
    const uint32_t end = static_cast<uint32_t>(expected.data.size());
    for (std::size_t i = 0; i < 4; ++i) {
        expected.data[placeholder + i] = static_cast<char>(end >> (8 * i));
    }
    EXPECT_EQ(Get("out.jq"), expected.data);
}

// In a code page that does not write ASCII as it is, every line is converted.
TEST_F(LodrinTest, TextLinesOfACodePageOtherThanAscii) {
    // A fresh copy of the library takes its code page from the environment at its first use.
    setenv("WEDM_ANSI_CODEPAGE", "UTF-16LE", 1);
    Lodrin wide(folder_ / "wide.so");
    ASSERT_TRUE(wide.loaded());
    ASSERT_EQ(wide.OpenTxt(Path("out.txt").c_str()), 1);
    unsetenv("WEDM_ANSI_CODEPAGE");
    EXPECT_EQ(wide.WriteTxt(u"A1"), 1);
    EXPECT_EQ(wide.WriteTxt(u"层"), 1);
    ASSERT_EQ(wide.CloseTxt(), 1);
    // Both lines are converted whole, but the line end is appended as two single bytes after
    // conversion.
    EXPECT_EQ(Get("out.txt"), std::string("A\0"
                                          "1\0\r\n\x42\x5C\r\n",
                                          10));
}

TEST_F(LodrinTest, CallsWithoutAnOpenFile) {
    // With no file open, closing reports success while writes and bookmarks report failure.
    EXPECT_EQ(lib_->CloseTxt(), 1);
    EXPECT_EQ(lib_->CloseStd(), 1);
    EXPECT_EQ(lib_->WriteTxt(u"x"), 0);
    EXPECT_EQ(lib_->WriteText(u"x"), 0);
    EXPECT_EQ(WriteFill(1), 0);
    EXPECT_EQ(lib_->Mark(0), 0);
    // Nothing was created, so only the library copy remains.
    EXPECT_EQ(FileCount(), 1u);  // only the library copy
}

TEST_F(LodrinTest, FailedOpenLeavesWriterClosed) {
    EXPECT_EQ(lib_->OpenTxt(Path("missing/out.3b").c_str()), 0);
    EXPECT_EQ(lib_->OpenTxt(u""), 0);
    EXPECT_EQ(lib_->OpenTxt(nullptr), 0);
    // Path("") names the test folder itself, which cannot be opened as a file.
    EXPECT_EQ(lib_->OpenTxt(Path("").c_str()), 0);  // the folder itself
    EXPECT_EQ(lib_->WriteTxt(u"x"), 0);
    EXPECT_EQ(lib_->CloseTxt(), 1);
}

TEST_F(LodrinTest, OldFileStaysUntilClose) {
    Put("out.dxf", "old drawing");
    ASSERT_EQ(lib_->OpenTxt(Path("out.dxf").c_str()), 1);
    ASSERT_EQ(lib_->WriteTxt(u"0"), 1);
    // The old contents stay visible until CloseTxt commits.
    EXPECT_EQ(Get("out.dxf"), "old drawing");
    ASSERT_EQ(lib_->CloseTxt(), 1);
    EXPECT_EQ(Get("out.dxf"), "0\r\n");
    // The library copy and out.dxf; nothing else is left in the folder.
    EXPECT_EQ(FileCount(), 2u);  // no temporary left behind
}

// The disk fills up half-way through a save (a file-size limit in a child process): the
// failure reaches the caller and the old file is untouched, for raw bytes and text lines alike.
TEST_F(LodrinTest, SaveFailingHalfWayKeepsOldFile) {
    for (const bool textLines : {false, true}) {
        SCOPED_TRACE(textLines ? "text lines" : "raw bytes");
        Put("big.jq", "previous drawing");
        const std::u16string target = Path("big.jq");
        // The limit is set in a child so the test process itself can keep writing files.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Exceeding RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process; here
            // the writes are expected to fail with an error instead.
            wedm::IgnoreFileSizeSignal();
            // Either run goes past 200000 bytes: 40 × 10000 raw bytes, or 40000 lines of 13 bytes
            // each.
            rlimit limit{200000, 200000};
            setrlimit(RLIMIT_FSIZE, &limit);
            if (lib_->OpenStd(target.c_str()) != 1)
                _exit(10);
            int failedWrites = 0;
            lib_->Mark(0);
            for (int i = 0; i < 40; ++i) {
                if (!textLines) {
                    failedWrites += WriteFill(10000) == 0 ? 1 : 0;
                    continue;
                }
                for (int line = 0; line < 1000; ++line)
                    failedWrites += lib_->WriteTxt(u"  10.000000") == 0 ? 1 : 0;
            }
            failedWrites += lib_->Mark(1) == 0 ? 1 : 0;
            const int closed = lib_->CloseStd();
            // Exit 0 only when at least one write failed and the close also failed; 10 and 11 tell
            // the other outcomes apart, and _exit skips the parent's exit handlers.
            _exit(failedWrites > 0 && closed == 0 ? 0 : 11);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        // The failed save must leave the earlier contents and no extra file beside the library
        // copy.
        EXPECT_EQ(Get("big.jq"), "previous drawing");
        EXPECT_EQ(FileCount(), 2u);
    }
}

}  // namespace
