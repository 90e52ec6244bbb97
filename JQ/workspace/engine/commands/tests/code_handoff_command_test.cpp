// Handing the code to the link program: the block read back by another
// process equals the code, the file form, the fallbacks and the refusal.

#include <fcntl.h>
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

// Reads the mapping in a child process as the link program does; the exit
// status says whether it holds the expected block.
int ReadInChild(const Block& expected) {
    const pid_t pid = fork();
    if (pid == 0) {
        auto mapping = wedm::SharedMemory::Open(wedm::handoff::kCodeMappingName,
                                                wedm::handoff::kCodeMappingSize);
        if (!mapping) {
            _exit(2);
        }
        Block read;
        std::string error;
        wedm::handoff::BlockReader reader(mapping->data(), mapping->size());
        if (!reader.Read(wedm::handoff::Form::kMapping, read, error)) {
            _exit(3);
        }
        _exit(SameBlock(read, expected) ? 0 : 4);
    }
    int status = -1;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SharedHandoffTest : public ::testing::TestWithParam<std::uint8_t> {};

TEST_P(SharedHandoffTest, LinkProgramReadsTheCode) {
    WireCutHarness h;
    MakeCode(h, GetParam());
    h.settings.zeroField = 1;
    h.view.OnKeyDown(virtual_key::kF8);
    ASSERT_EQ(h.ui.started.size(), 1u);
    EXPECT_EQ(h.ui.started[0].first, u"Vostel");
    EXPECT_EQ(h.ui.started[0].second, u"##");
    const Block expected = BuildHandoffBlock(h.view.codeList, ExePath(), 1);
    EXPECT_EQ(expected.records.size(), h.view.codeList.records.size());
    EXPECT_EQ(ReadInChild(expected), 0);

    // A second hand-off overwrites the same mapping from its start.
    h.view.codeList.ClearCode();
    h.view.OnKeyDown(virtual_key::kF8);
    EXPECT_EQ(h.ui.started.back().second, u"##");
    EXPECT_EQ(ReadInChild(BuildHandoffBlock(h.view.codeList, ExePath(), 1)), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SharedHandoffTest, ::testing::Values(3, 4, 5));

TEST(CodeHandoffTest, MappingGoesWithTheView) {
    {
        WireCutHarness h;
        MakeCode(h, 3);
        h.Start(command_id::kSendCodeToConsole);
        EXPECT_NE(wedm::SharedMemory::Open(wedm::handoff::kCodeMappingName, 1), nullptr);
    }
    EXPECT_EQ(wedm::SharedMemory::Open(wedm::handoff::kCodeMappingName, 1), nullptr);
}

TEST(CodeHandoffTest, FileFormGoesToTheRuntimeFolder) {
    WireCutHarness h;
    MakeCode(h, 4);
    h.settings.tmp = 1;
    h.Start(command_id::kSendCodeToConsole);
    EXPECT_EQ(h.ui.started.back().second, u"#*");
    const auto path = wedm::RuntimeFolder() / "JQ.TMP";
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    Block read;
    std::string error;
    wedm::handoff::BlockReader reader(bytes.data(), bytes.size());
    ASSERT_TRUE(reader.Read(wedm::handoff::Form::kFile, read, error)) << error;
    EXPECT_TRUE(SameBlock(read, BuildHandoffBlock(h.view.codeList, ExePath(), 0)));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::filesystem::remove(path);
}

TEST(CodeHandoffTest, UnwritableFileFallsBackToTheMapping) {
    WireCutHarness h;
    MakeCode(h, 3);
    h.settings.tmp = 1;
    const auto path = wedm::RuntimeFolder() / "JQ.TMP";
    std::filesystem::create_directories(path / "blocked");
    h.Start(command_id::kSendCodeToConsole);
    EXPECT_EQ(h.ui.notifier.LastText(), u"保存临时代码文件失败！");
    EXPECT_EQ(h.ui.started.back().second, u"##");
    std::filesystem::remove_all(path);
}

TEST(CodeHandoffTest, TooMuchCodeIsRefusedAndTheLinkProgramGetsNoCode) {
    WireCutHarness h;
    MakeCode(h, 3);
    h.Start(command_id::kSendCodeToConsole);
    EXPECT_EQ(h.ui.started.back().second, u"##");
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
    EXPECT_EQ(h.ui.started.back().second, u"##");
    EXPECT_EQ(ReadInChild(BuildHandoffBlock(h.view.codeList, ExePath(), 0)), 0);
}

}  // namespace
}  // namespace jq
