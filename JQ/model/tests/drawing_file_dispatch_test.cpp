#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "JQ/model/element_factory.h"
#include "JQ/model/layer.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/testing/fake_workspace.h"
#include "JQ/model/tests/drawing_file_fixture.h"
#include "platform/file_io.h"
#include "wedm/notifier.h"

namespace jq {
namespace {

constexpr char16_t kUnknownFormat[] = u"未知格式图形文件！";

class RecordingWorkspace : public testing::FakeWorkspace {
  public:
    std::int32_t ShowMessage(std::u16string_view text, std::int32_t type) override {
        messages.emplace_back(text, type);
        return wedm::kIdOk;
    }
    void ShowSaveResult(std::int32_t saved, std::u16string_view text) override {
        saveResults.emplace_back(saved, text);
    }
    std::vector<std::pair<std::u16string, std::int32_t>> messages;
    std::vector<std::pair<std::int32_t, std::u16string>> saveResults;
};

class DrawingFileDispatchTest : public ::testing::Test {
  protected:
    DrawingFileDispatchTest() { layer = drawing.AddLayer(u"0", 1, 0xFFFFFF, 1); }

    std::size_t ElementCount() const {
        std::size_t count = 0;
        for (const auto& l : drawing) {
            count += l->lines.GetCount() + l->circles.GetCount() + l->arcs.GetCount() +
                     l->dots.GetCount();
        }
        return count;
    }

    RecordingWorkspace workspace;
    testing::ScratchFolder scratch;
    CLayerList drawing;
    CLayer* layer = nullptr;
    std::u16string why;
};

// A GRA file holding one circle of radius 2.
std::string GraCircle() {
    testing::LittleEndianWriter w;
    w.Zeros(4).U16(0).U16(1).Zeros(20).U16(0).U16(0).U16(1).F64(0).F64(0).F64(0).F64(360).F64(2);
    const auto& d = w.Data();
    return std::string(d.begin(), d.end());
}

TEST_F(DrawingFileDispatchTest, SingleLayerFormatsByExtensionWithoutCase) {
    const struct {
        const char* name;
        std::string content;
        std::size_t lines, circles;
    } cases[] = {
        {"a.dat", "L 1=0,0,1,1\r\n", 1, 0},   {"b.DaT", "C 1=0,0,1\r\n", 0, 1},
        {"c.gra", GraCircle(), 0, 1},         {"d.GRA", GraCircle(), 0, 1},
        {"e.3b", "B1000B0B1000GXL1\n", 1, 0}, {"f.4B", "B1000B0B1000GXL1\n", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLayerList fresh;
        CLayer* target = fresh.AddLayer(u"0", 1, 0xFFFFFF, 1);
        const std::u16string path = scratch.Write(c.name, c.content);
        fresh.OpenDrawingByType(path, target, &why);
        EXPECT_EQ(target->lines.GetCount(), c.lines);
        EXPECT_EQ(target->circles.GetCount(), c.circles);
        EXPECT_EQ(fresh.path, path);
        EXPECT_EQ(fresh.formatPath, path);
        EXPECT_EQ(why, u"");
    }
    EXPECT_TRUE(workspace.messages.empty());
}

TEST_F(DrawingFileDispatchTest, SaveKeepsThePathAndChoosesTheWriter) {
    NewLine(0, 10, 5, layer->lines, 0, 0);
    const struct {
        const char* name;
        int saved;
    } cases[] = {
        {"Part.DAT", 1}, {"part.jq", 1}, {"Part.Dxf", 1}, {"part.txt", 0}, {"part.gra", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        workspace.saveResults.clear();
        const std::u16string path = scratch.PathText(c.name);
        EXPECT_EQ(drawing.SaveDrawingByType(path), c.saved);
        EXPECT_EQ(std::filesystem::exists(scratch.Path(c.name)), c.saved == 1);
        EXPECT_EQ(drawing.path, path);
        EXPECT_EQ(drawing.formatPath, path);
        ASSERT_EQ(workspace.saveResults.size(), 1u);
        EXPECT_EQ(workspace.saveResults[0].first, c.saved);
        EXPECT_EQ(workspace.saveResults[0].second,
                  c.saved ? u"已保存"
                          : u"存盘失败，文件或者文件夹只读，   \n或者文件可能已被其它程序打开！");
    }
}

TEST_F(DrawingFileDispatchTest, SavedDrawingsOpenAgain) {
    NewLine(0, 10, 5, layer->lines, 0, 0);
    NewCircle(0, 3, layer->circles, 1, 1);
    for (const char* name : {"again.jq", "again.dxf", "again.dat"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(drawing.SaveDrawingByType(scratch.PathText(name)), 1);
        CLayerList opened;
        CLayer* target = opened.AddLayer(u"0", 1, 0xFFFFFF, 1);
        opened.OpenDrawingByType(scratch.PathText(name), target, &why);
        std::size_t lines = 0;
        std::size_t circles = 0;
        for (const auto& l : opened) {
            lines += l->lines.GetCount();
            circles += l->circles.GetCount();
        }
        EXPECT_EQ(lines, 1u);
        EXPECT_EQ(circles, 1u);
    }
}

// Under a file-size limit (in a child process, as JQ's main sets it up) a save of every format
// reports its failure, keeps the old file and leaves no temporary file behind.
TEST_F(DrawingFileDispatchTest, SaveUnderAFileSizeLimitFailsCleanly) {
    for (int i = 0; i < 400; ++i) {
        NewLine(0, i, 10, layer->lines, i, 0);
    }
    const char* const names[] = {"limit.jq", "limit.dxf", "limit.dat"};
    for (const char* name : names) {
        scratch.Write(name, "previous drawing");
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        wedm::IgnoreFileSizeSignal();
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        int wrong = 0;
        for (const char* name : names) {
            workspace.saveResults.clear();
            wrong += drawing.SaveDrawingByType(scratch.PathText(name)) != 0;
            wrong += workspace.saveResults.size() != 1 || workspace.saveResults[0].first != 0;
        }
        _exit(wrong);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path(""))) {
        ++files;
        EXPECT_EQ(scratch.Read(entry.path().filename().string()), "previous drawing")
            << entry.path();
    }
    EXPECT_EQ(files, std::size(names));
}

TEST_F(DrawingFileDispatchTest, UnknownFormatsAreReported) {
    drawing.OpenDrawingByType(scratch.Write("x.txt", "L 1=0,0,1,1\r\n"), layer);
    drawing.OpenDrawingByType(u"", layer);
    drawing.MergeDrawingByType(scratch.Write("m.3b", "B1000B0B1000GXL1\n"), layer, 5);
    drawing.MergeDrawingByType(u"", layer, 5);
    EXPECT_EQ(ElementCount(), 0u);
    const std::pair<std::u16string, std::int32_t> unknown{kUnknownFormat, wedm::kMbIconInformation};
    EXPECT_EQ(workspace.messages, (std::vector{unknown, unknown, unknown}));
}

TEST_F(DrawingFileDispatchTest, MergeChoosesByTheEndingAndKeepsThePath) {
    drawing.SetPathName(u"/drawings/current.jq");
    drawing.formatPath = u"/drawings/current.jq";
    // A folder name with a drawing extension in it does not choose the reader.
    std::filesystem::create_directories(scratch.Path("old.jq"));
    scratch.Write("old.jq/m.Gra", GraCircle());
    drawing.MergeDrawingByType(scratch.PathText("old.jq/m.Gra"), layer, 7, &why);
    drawing.MergeDrawingByType(scratch.Write("n.dat", "L 1=0,0,1,1\r\n"), layer, 7, &why);
    ASSERT_EQ(layer->circles.GetCount(), 1u);
    EXPECT_EQ(layer->circles.GetHead()->createdStep, 7);
    ASSERT_EQ(layer->lines.GetCount(), 1u);
    EXPECT_EQ(layer->lines.GetHead()->createdStep, 7);
    EXPECT_EQ(drawing.path, u"/drawings/current.jq");
    EXPECT_EQ(drawing.formatPath, u"/drawings/current.jq");
    EXPECT_TRUE(workspace.messages.empty());
}

TEST_F(DrawingFileDispatchTest, UnreadableFilesLeaveTheDrawingAndSayWhy) {
    for (const char* name : {"gone.dat", "gone.gra", "gone.3b", "gone.jq", "gone.dxf"}) {
        SCOPED_TRACE(name);
        why.clear();
        drawing.OpenDrawingByType(scratch.PathText(name), layer, &why);
        EXPECT_FALSE(why.empty());
        why.clear();
        drawing.MergeDrawingByType(scratch.PathText(name), layer, 3, &why);
        if (std::string_view(name) != "gone.3b") {
            EXPECT_FALSE(why.empty());
        }
    }
    drawing.OpenDrawingByType(scratch.Write("short.gra", "GRA"), layer, &why);
    EXPECT_EQ(why, u"文件格式错误，无法读取！");
    EXPECT_EQ(ElementCount(), 0u);
}

}  // namespace
}  // namespace jq
