// Handing the code to the link program: the block read back by another
// process equals the code, the file form, the fallbacks and the refusal.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "JQ/code/code_handoff.h"
#include "JQ/workspace/engine/commands/code_handoff_command.h"
#include "JQ/workspace/engine/commands/tests/wire_cut_harness.h"
#include "platform/folders.h"
#include "platform/shared_memory.h"
#include "platform/testing/full_folders.h"
#include "platform/testing/planted_name.h"
#include "platform/text_codec.h"
#include "wedm/code_handoff.h"

namespace jq {
namespace {

using testing::WireCutHarness;
using wedm::handoff::Block;

// Equal as the link program sees them: the same bytes once written.
bool SameBlock(const Block& a, const Block& b) {
    return wedm::handoff::WriteBlock(a, wedm::handoff::Form::kMapping) ==
           wedm::handoff::WriteBlock(b, wedm::handoff::Form::kMapping);
}

std::u16string ExePath() {
    return std::filesystem::read_symlink("/proc/self/exe").u16string();
}

// A square cut from outside, in the given code kind.
void MakeCode(WireCutHarness& h, std::uint8_t kind) {
    h.AddRect(0, 0, 20, 20);
    h.ui.codeType = kind;
    h.Start(command_id::kGenerateCode);
    h.Point(-5, 10);
    h.Point(0, 10);
    h.Key(u'Y');
    ASSERT_EQ(h.view.command, 0);
    ASSERT_FALSE(h.view.codeList.records.empty());
}

// What the link program gets from the last start's parameter.
wedm::handoff::Parameter LastParameter(const WireCutHarness& h) {
    return wedm::handoff::ParseParameter(h.ui.started.back().second);
}

// What the link program copies of the hand-off object; empty when there is none.
std::vector<std::uint8_t> Copy(const std::string& name) {
    std::vector<std::uint8_t> bytes;
    wedm::SharedMemory::CopyWhole(name, wedm::handoff::kCodeMappingSize, bytes,
                                  wedm::SharedMemory::Where::kSystem);
    return bytes;
}

// Reads the mapping named by the parameter in a child process as the link
// program does; the exit status says whether it holds the expected block.
int ReadInChild(const wedm::handoff::Parameter& parameter, const Block& expected) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (parameter.source != wedm::handoff::Source::kMapping) {
            _exit(1);
        }
        const std::vector<std::uint8_t> bytes = Copy(wedm::handoff::CodeMappingName(parameter.key));
        if (bytes.empty()) {
            _exit(2);
        }
        Block read;
        std::string error;
        wedm::handoff::BlockReader reader(bytes.data(), bytes.size());
        if (!reader.Read(wedm::handoff::Form::kMapping, read, error)) {
            _exit(3);
        }
        _exit(SameBlock(read, expected) ? 0 : 4);
    }
    int status = -1;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool ReadFileForm(const wedm::handoff::Parameter& parameter, Block& read) {
    const auto path = wedm::RuntimeFolder() / wedm::handoff::CodeTempFileName(parameter.key);
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    std::string error;
    wedm::handoff::BlockReader reader(bytes.data(), bytes.size());
    return reader.Read(wedm::handoff::Form::kFile, read, error);
}

class SharedHandoffTest : public ::testing::TestWithParam<std::uint8_t> {};

TEST_P(SharedHandoffTest, LinkProgramReadsTheCode) {
    WireCutHarness h;
    MakeCode(h, GetParam());
    h.settings.zeroField = 1;
    h.view.OnKeyDown(virtual_key::kF8);
    ASSERT_EQ(h.ui.started.size(), 1u);
    EXPECT_EQ(h.ui.started[0].first, u"Vostel");
    EXPECT_EQ(h.ui.started[0].second.substr(0, 2), u"##");
    const wedm::handoff::Parameter parameter = LastParameter(h);
    ASSERT_EQ(parameter.source, wedm::handoff::Source::kMapping);
    EXPECT_EQ(parameter.key.substr(0, parameter.key.find('.')), std::to_string(getpid()));
    const Block expected = BuildHandoffBlock(h.view.codeList, ExePath(), 1);
    EXPECT_EQ(expected.records.size(), h.view.codeList.records.size());
    EXPECT_EQ(ReadInChild(parameter, expected), 0);

    // A second hand-off overwrites the same mapping from its start.
    h.view.codeList.ClearCode();
    h.view.OnKeyDown(virtual_key::kF8);
    EXPECT_EQ(LastParameter(h).key, parameter.key);
    EXPECT_EQ(ReadInChild(LastParameter(h), BuildHandoffBlock(h.view.codeList, ExePath(), 1)), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SharedHandoffTest, ::testing::Values(3, 4, 5));

// An object or its lock file removed from outside (the system removes the user's objects at
// the last logout) is made anew at the next F8, and the link program finds the code.
TEST(CodeHandoffTest, AnObjectRemovedFromOutsideIsMadeAnewAtTheNextHandOff) {
    const struct {
        const char* label;
        bool object;
        bool holders;
    } cases[] = {{"both", true, true},
                 {"the object alone", true, false},
                 {"the lock file alone", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WireCutHarness h;
        MakeCode(h, 3);
        h.view.OnKeyDown(virtual_key::kF8);
        const std::string name =
            wedm::SharedMemory::SystemName(wedm::handoff::CodeMappingName(LastParameter(h).key));
        if (c.object) {
            ASSERT_EQ(shm_unlink(name.c_str()), 0);
        }
        if (c.holders) {
            ASSERT_EQ(shm_unlink((name + wedm::SharedMemory::kHoldersSuffix).c_str()), 0);
        }
        h.view.OnKeyDown(virtual_key::kF8);
        EXPECT_EQ(ReadInChild(LastParameter(h), BuildHandoffBlock(h.view.codeList, ExePath(), 0)),
                  0);
    }
}

TEST(CodeHandoffTest, MappingGoesWithTheView) {
    std::string name;
    {
        WireCutHarness h;
        MakeCode(h, 3);
        h.Start(command_id::kSendCodeToConsole);
        name = wedm::handoff::CodeMappingName(LastParameter(h).key);
        EXPECT_FALSE(Copy(name).empty());
    }
    EXPECT_TRUE(Copy(name).empty());
}

// Two windows of one user, in one program and in two: the link program each
// starts reads that window's job, and closing one leaves the other's alone.
TEST(CodeHandoffTest, EachWindowHandsOverItsOwnJob) {
    int toParent[2];
    int toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    const pid_t other = fork();
    if (other == 0) {
        // The second program: a window with a job of another code kind; it
        // closes its window when told and reports the key it used.
        int status = 0;
        {
            WireCutHarness h;
            MakeCode(h, 4);
            h.Start(command_id::kSendCodeToConsole);
            const std::u16string& parameter = h.ui.started.back().second;
            const std::string text(parameter.begin(), parameter.end());
            status = write(toParent[1], text.c_str(), text.size() + 1) > 0 ? 0 : 1;
            char go = 0;
            status |= read(toChild[0], &go, 1) == 1 ? 0 : 1;
        }
        _exit(status);
    }
    char buffer[64] = {};
    ASSERT_GT(read(toParent[0], buffer, sizeof buffer - 1), 0);
    const std::string otherText = buffer;
    const wedm::handoff::Parameter theirs =
        wedm::handoff::ParseParameter(std::u16string(otherText.begin(), otherText.end()));
    ASSERT_EQ(theirs.source, wedm::handoff::Source::kMapping);

    WireCutHarness first;
    MakeCode(first, 3);
    first.Start(command_id::kSendCodeToConsole);
    const wedm::handoff::Parameter mine = LastParameter(first);
    std::string secondName;
    {
        WireCutHarness second;
        second.AddRect(0, 0, 5, 5);
        second.Start(command_id::kSendCodeToConsole);
        const wedm::handoff::Parameter secondKey = LastParameter(second);
        EXPECT_NE(secondKey.key, mine.key);
        EXPECT_NE(secondKey.key, theirs.key);
        secondName = wedm::handoff::CodeMappingName(secondKey.key);
        EXPECT_EQ(ReadInChild(secondKey, BuildHandoffBlock(second.view.codeList, ExePath(), 0)), 0);
    }
    EXPECT_TRUE(Copy(secondName).empty());
    const Block myBlock = BuildHandoffBlock(first.view.codeList, ExePath(), 0);
    EXPECT_EQ(ReadInChild(mine, myBlock), 0);

    // The other program's job is its own 4B code, not this window's.
    const std::vector<std::uint8_t> theirBytes = Copy(wedm::handoff::CodeMappingName(theirs.key));
    ASSERT_FALSE(theirBytes.empty());
    Block read;
    std::string error;
    wedm::handoff::BlockReader reader(theirBytes.data(), theirBytes.size());
    ASSERT_TRUE(reader.Read(wedm::handoff::Form::kMapping, read, error)) << error;
    EXPECT_EQ(read.codeKind, 4);
    EXPECT_EQ(read.records.size(), myBlock.records.size());

    // The other program closes its window; this window's hand-off stays.
    ASSERT_EQ(write(toChild[1], "x", 1), 1);
    int status = -1;
    waitpid(other, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(Copy(wedm::handoff::CodeMappingName(theirs.key)).empty());
    EXPECT_EQ(ReadInChild(mine, myBlock), 0);
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) {
        close(fd);
    }
}

TEST(CodeHandoffTest, TakenMappingNameFallsBackToTheFile) {
    WireCutHarness h;
    MakeCode(h, 3);
    // The file form first, which tells the window's key and makes no mapping.
    h.settings.tmp = 1;
    h.Start(command_id::kSendCodeToConsole);
    const std::string key = LastParameter(h).key;
    // Another user's object where the system lets the test plant one, else a folder.
    const wedm::PlantedName plant(wedm::handoff::CodeMappingName(key),
                                  geteuid() == 0 ? wedm::Plant::kFile : wedm::Plant::kFolder,
                                  std::vector<std::uint8_t>(4096));
    ASSERT_EQ(plant.why(), "");
    h.settings.tmp = 0;
    h.view.codeList.ClearCode();
    h.Start(command_id::kSendCodeToConsole);
    const wedm::handoff::Parameter parameter = LastParameter(h);
    EXPECT_EQ(parameter.source, wedm::handoff::Source::kFile);
    EXPECT_EQ(parameter.key, key);
    Block read;
    ASSERT_TRUE(ReadFileForm(parameter, read));
    EXPECT_TRUE(read.records.empty());
}

TEST(CodeHandoffTest, FileFormGoesToTheRuntimeFolderAndGoesWithTheView) {
    std::filesystem::path path;
    {
        WireCutHarness h;
        MakeCode(h, 4);
        h.settings.tmp = 1;
        h.Start(command_id::kSendCodeToConsole);
        const wedm::handoff::Parameter parameter = LastParameter(h);
        EXPECT_EQ(parameter.source, wedm::handoff::Source::kFile);
        EXPECT_EQ(h.ui.started.back().second.substr(0, 2), u"#*");
        path = wedm::RuntimeFolder() / wedm::handoff::CodeTempFileName(parameter.key);
        Block read;
        ASSERT_TRUE(ReadFileForm(parameter, read));
        EXPECT_TRUE(SameBlock(read, BuildHandoffBlock(h.view.codeList, ExePath(), 0)));
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(CodeHandoffTest, UnwritableFileFallsBackToTheMapping) {
    WireCutHarness h;
    MakeCode(h, 3);
    h.settings.tmp = 0;
    h.Start(command_id::kSendCodeToConsole);
    const auto path = wedm::RuntimeFolder() / wedm::handoff::CodeTempFileName(LastParameter(h).key);
    h.settings.tmp = 1;
    std::filesystem::create_directories(path / "blocked");
    h.Start(command_id::kSendCodeToConsole);
    EXPECT_EQ(h.ui.notifier.LastText(), u"保存临时代码文件失败！");
    EXPECT_EQ(LastParameter(h).source, wedm::handoff::Source::kMapping);
    std::filesystem::remove_all(path);
}

TEST(CodeHandoffTest, TooMuchCodeIsRefusedAndTheLinkProgramGetsNoCode) {
    WireCutHarness h;
    MakeCode(h, 3);
    h.Start(command_id::kSendCodeToConsole);
    EXPECT_EQ(LastParameter(h).source, wedm::handoff::Source::kMapping);
    CBCodeList& code = h.view.codeList;
    for (int i = 0; i < 25000; ++i) {
        code.AddLineTo(code.CurPt.x + ((i & 1) ? -1.0 : 1.0), code.CurPt.y, 0);
    }
    h.Start(command_id::kSendCodeToConsole);
    EXPECT_EQ(h.ui.notifier.LastText(), u"代码量太大，已放弃处理！");
    EXPECT_EQ(h.ui.started.back().second, u"#:");
}

TEST(CodeHandoffTest, EmptyCodeIsHandedOverWithNoRecords) {
    WireCutHarness h;
    h.Start(command_id::kSendCodeToConsole);
    EXPECT_EQ(ReadInChild(LastParameter(h), BuildHandoffBlock(h.view.codeList, ExePath(), 0)), 0);
}

// Where /dev/shm and the runtime folder are full, F8 shows the system's reason, in Chinese
// whatever the locale, and starts the
// link program with no code, and the program goes on; once there is room the code goes over.
TEST(CodeHandoffTest, AFullDiskIsToldAndOnceThereIsRoomTheCodeGoesOver) {
    const std::filesystem::path runtime = wedm::RuntimeFolder();
    ASSERT_FALSE(runtime.empty());
    const wedm::FullFoldersRun run =
        wedm::RunWithFoldersFull({"/dev/shm", runtime}, [&](const auto& say) {
            WireCutHarness h;
            MakeCode(h, 3);
            const auto send = [&] {
                say("sending");
                h.Start(command_id::kSendCodeToConsole);
                const std::u16string& parameter = h.ui.started.back().second;
                say("started " + std::string(parameter.begin(), parameter.begin() + 2) + " told " +
                    wedm::Utf16ToUtf8(h.ui.notifier.LastText()));
            };
            send();
            if (wedm::MakeRoom(getpid(), "/dev/shm") && wedm::MakeRoom(getpid(), runtime)) {
                h.ui.notifier.shown.clear();
                send();
                say(ReadInChild(LastParameter(h),
                                BuildHandoffBlock(h.view.codeList, ExePath(), 0)) == 0
                        ? "read"
                        : "not read");
            }
        });
    if (!run.skipped.empty())
        GTEST_SKIP() << "no folder can be made full here: " << run.skipped;
    ASSERT_TRUE(run.EndedWell()) << "ended while " << run.status << ":\n" << run.said;
    EXPECT_EQ(run.said,
              "sending\nstarted #: told 磁盘空间不足。\nsending\nstarted ## told \nread\n");
}

}  // namespace
}  // namespace jq
