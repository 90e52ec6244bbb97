// Saving the job's code and loading it back through the two commands.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "JQ/workspace/engine/commands/tests/wire_cut_harness.h"

namespace jq {
namespace {

using testing::WireCutHarness;

// Builds the save folder as "codes" under $HOME, or under /tmp when HOME is unset, and creates it
// if needed. Files written there are not removed, so every run overwrites the same names.
std::filesystem::path Folder() {
    const char* home = std::getenv("HOME");
    std::filesystem::path folder = std::filesystem::path(home != nullptr ? home : "/tmp") / "codes";
    std::filesystem::create_directories(folder);
    return folder;
}

// Draws a 20x20 square with a radius-4 circle at its centre, then cuts both in one code run. The
// square is entered from (-5,10) onto (0,10), and continueBuild = 1 keeps the command open for the
// circle, entered from (10,10) onto (6,10). The ASSERT only returns from this helper, so the
// caller goes on even when it fails.
void MakeCode(WireCutHarness& h, std::uint8_t kind) {
    h.AddRect(0, 0, 20, 20);
    h.AddCircle(10, 10, 4);
    h.ui.codeType = kind;
    h.ui.continueBuild = 1;
    h.Start(command_id::kGenerateCode);
    h.Point(-5, 10);
    h.Point(0, 10);
    h.Key(u'Y');
    h.Point(10, 10);
    h.Point(6, 10);
    h.Key(u'Y');
    h.Esc();
    ASSERT_EQ(h.view.command, 0);
}

// One save-and-load case. name becomes the test-name suffix, kind is the code type that is
// generated, filter is the save dialog filter expected for that kind, and file is the name written
// under Folder().
struct RoundTrip {
    const char* name;
    std::uint8_t kind;
    const char16_t* filter;
    const char* file;
};

// Kind 3 is paired with the .3b filter and kind 5 with the .4b one.
const RoundTrip kTrips[] = {
    {"three_b", 3, u"线切割加工代码(*.3b)|*.3b||", "plate.3b"},
    {"four_b", 5, u"线切割加工代码(*.4b)|*.4b||", "plate.4b"},
};

class CodeFileRoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(CodeFileRoundTripTest, SavedCodeLoadsBackUnchanged) {
    const RoundTrip& c = GetParam();
    WireCutHarness h;
    MakeCode(h, c.kind);
    // The proposed name is expected to be the drawing's file stem, "plate", not the code file's
    // name.
    h.view.layers.SetPathName(u"/work/drawings/plate.jq");
    h.view.currentFolder = u"/work/drawings/";
    // The harness's dialog returns chosenPath, so it is set before Start runs the save.
    const std::u16string path = (Folder() / c.file).u16string();
    h.ui.chosenPath = path;
    h.Start(command_id::kSaveCode);
    ASSERT_EQ(h.ui.dialogs.size(), 1u);
    EXPECT_EQ(h.ui.dialogs[0].mode, 0);
    EXPECT_EQ(h.ui.dialogs[0].filter, c.filter);
    EXPECT_EQ(h.ui.dialogs[0].proposed, u"plate");
    EXPECT_EQ(h.Message(), u"已保存");
    EXPECT_EQ(h.view.codeList.CodeFileName, path);

    // A fresh harness with no drawing, so everything compared below must come from the file alone.
    WireCutHarness loaded;
    loaded.ui.chosenPath = path;
    loaded.Start(command_id::kLoadCode);
    ASSERT_EQ(loaded.ui.dialogs.size(), 1u);
    EXPECT_EQ(loaded.ui.dialogs[0].mode, 1);
    EXPECT_EQ(loaded.ui.dialogs[0].filter, kCodeLoadFilter);
    // A pause keeps its step mark in the file.
    EXPECT_EQ(loaded.Records(false), h.Records(false));
    EXPECT_EQ(loaded.view.codeList.CodeType, c.kind);
    EXPECT_EQ(loaded.settings.codeFileName, path);
    EXPECT_NE(loaded.Prompt().find(u"代码条数="), std::u16string::npos);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CodeFileRoundTripTest, ::testing::ValuesIn(kTrips),
                         [](const auto& info) { return std::string(info.param.name); });

// The block writes other.3b from a separate 5x5 job, and that harness is gone before the load. The
// queued answer must be set before Start, because the question is asked inside it. A No opens no
// dialog and leaves the records as they were. A Yes opens the dialog and takes the other file's
// records.
TEST(CodeFileCommandsTest, LoadingOverCodeAsksFirst) {
    WireCutHarness h;
    MakeCode(h, 3);
    const auto before = h.Records();
    const std::u16string path = (Folder() / "other.3b").u16string();
    {
        WireCutHarness other;
        other.AddRect(0, 0, 5, 5);
        other.Start(command_id::kGenerateCode);
        other.Point(-1, 2);
        other.Point(0, 2);
        other.Key(u'Y');
        other.ui.chosenPath = path;
        other.Start(command_id::kSaveCode);
    }
    h.ui.chosenPath = path;
    h.ui.notifier.Answer({wedm::kIdNo});
    h.Start(command_id::kLoadCode);
    EXPECT_EQ(h.ui.notifier.LastText(), u"取消旧代码 Y/N ？");
    EXPECT_TRUE(h.ui.dialogs.empty());
    EXPECT_EQ(h.Records(), before);

    h.ui.notifier.Answer({wedm::kIdYes});
    h.Start(command_id::kLoadCode);
    EXPECT_EQ(h.ui.dialogs.size(), 1u);
    EXPECT_EQ(h.Records().size(), 7u);
    EXPECT_EQ(h.view.codeList.StartPt.x, 0);
}

// The code folder from settings is offered, and the view's own folder must come back unchanged
// afterwards.
TEST(CodeFileCommandsTest, CodeFolderIsOfferedAndTheViewFolderRestoredAfterLoading) {
    WireCutHarness h;
    h.settings.dir = u"/srv/codes";
    h.view.currentFolder = u"/home/drawings";
    h.Start(command_id::kLoadCode);
    EXPECT_EQ(h.ui.dialogs.size(), 1u);
    EXPECT_EQ(h.view.currentFolder, u"/home/drawings");
}

// concise is written into settings.f. header says whether the saved file's first line should start
// with "*****".
struct FormatCase {
    const char* name;
    std::int32_t concise;
    bool header;
};

const FormatCase kFormats[] = {{"full", 0, true}, {"concise", 1, false}};

class SavedFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(SavedFormatTest, SettingsRecordChoosesTheFileFormat) {
    const FormatCase& c = GetParam();
    WireCutHarness h;
    MakeCode(h, 3);
    h.settings.f = c.concise;
    const auto path = Folder() / (std::string(c.name) + ".3b");
    h.ui.chosenPath = path.u16string();
    h.Start(command_id::kSaveCode);
    std::ifstream in(path, std::ios::binary);
    std::string first;
    std::getline(in, first);
    // rfind with position 0 matches only at the start of the line, so this is a prefix test.
    EXPECT_EQ(first.rfind("*****", 0) == 0, c.header) << first;
}

INSTANTIATE_TEST_SUITE_P(Formats, SavedFormatTest, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

// Three saves in turn. With no code, no dialog opens. The "missing" subfolder is never created, so
// the second write fails and shows the failure notice. With an empty chosen path, nothing is
// shown.
TEST(CodeFileCommandsTest, NothingToSaveAndFailedSaves) {
    WireCutHarness h;
    h.ui.chosenPath = (Folder() / "none.3b").u16string();
    h.Start(command_id::kSaveCode);
    EXPECT_TRUE(h.ui.dialogs.empty());

    MakeCode(h, 3);
    h.ui.chosenPath = (Folder() / "missing" / "x.3b").u16string();
    h.Start(command_id::kSaveCode);
    EXPECT_EQ(h.ui.notifier.LastText(),
              u"存盘失败，文件或者文件夹只读，   \n或者文件可能已被其它程序打开！");
    EXPECT_NE(h.Message(), u"已保存");

    h.ui.chosenPath.clear();
    // The shown texts are cleared so the empty check sees only what the third save shows.
    h.ui.notifier.shown.clear();
    h.Start(command_id::kSaveCode);
    EXPECT_TRUE(h.ui.notifier.shown.empty());
}

}  // namespace
}  // namespace jq
