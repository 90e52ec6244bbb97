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

// A native drawing holding a line and a circle, and the same cut inside the circle.
std::string NativeLine(bool cut) {
    testing::FileBuilder f;
    f.Tag("*.JQ333").Open();
    for (int i = 0; i < 5; ++i) {
        f.Text(u"", true);
    }
    f.Close().Open().Close().Raw(std::string(28, '\0'));
    f.Open().Text(u"0", true).Close().I32(1).I32(1).I32(0xFFFFFF).F64(0);
    f.Open().Close().Open().F64(0).F64(0).F64(10).F64(0).Close();
    f.Open().F64(5).F64(5).F64(3).Close().Open().Close().Open().Close();
    const std::string bytes = f.Bytes();
    return cut ? bytes.substr(0, bytes.size() - 30) : bytes;
}

// Every reader's outcome as the commands see it: a refusal adds nothing and leaves its reason
// in `why` unless the reader said it; a partial read keeps what came whole and has said so.
TEST_F(DrawingFileDispatchTest, EveryFormatTellsARefusalFromAPartialRead) {
    const char kCutDxf[] =
        "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n7\n21\n0\n"
        "0\nLINE\n8\n0\n10\n0\n20\n5\n11\n7";
    const char kWholeDxf[] =
        "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n7\n21\n0\n"
        "0\nENDSEC\n0\nEOF\n";
    struct Case {
        const char* name;
        std::string bytes;  // the file, or nothing for none at all
        bool exists;
        FileRead read;
        std::size_t elements;
        const char16_t* why;   // the refusal left for the caller
        const char16_t* said;  // the start of what the reader said, or null for nothing
    };
    const Case cases[] = {
        {"whole.jq", NativeLine(false), true, FileRead::kWhole, 2, u"", nullptr},
        {"cut.jq", NativeLine(true), true, FileRead::kPartial, 1, u"",
         u"文件已损坏，只读入了损坏处之前的内容！"},
        {"future.jq", "JQ9" + std::string(40, '\0'), true, FileRead::kRefused, 0, u"",
         u"无法识别的JQ高版本文件格式"},
        // Nothing in it: an empty drawing.
        {"empty.jq", "", true, FileRead::kWhole, 0, u"", nullptr},
        {"gone.jq", "", false, FileRead::kRefused, 0, u"无法打开文件！", nullptr},
        {"whole.dxf", kWholeDxf, true, FileRead::kWhole, 1, u"", nullptr},
        {"cut.dxf", kCutDxf, true, FileRead::kPartial, 1, u"",
         u"文件不完整，只读入了中断处之前的内容！"},
        {"nul.dxf", std::string(kCutDxf) + std::string(1, '\0') + kWholeDxf, true,
         FileRead::kRefused, 0, u"文件不是文本格式的DXF文件，未读入任何内容！", nullptr},
        {"gone.dxf", "", false, FileRead::kRefused, 0, u"无法打开文件！", nullptr},
        {"lines.dat", "L 1=0,0,1,1\r\n", true, FileRead::kWhole, 1, u"", nullptr},
        {"gone.dat", "", false, FileRead::kRefused, 0, u"无法打开文件！", nullptr},
        {"circle.gra", GraCircle(), true, FileRead::kWhole, 1, u"", nullptr},
        {"short.gra", "GRA", true, FileRead::kRefused, 0, u"文件格式错误，无法读取！", nullptr},
        {"code.3b", "B10000B0B10000GXL1\n", true, FileRead::kWhole, 1, u"", nullptr},
        {"gone.4b", "", false, FileRead::kRefused, 0, u"无法打开文件！", nullptr},
        {"notes.txt", "L 1=0,0,1,1\r\n", true, FileRead::kRefused, 0, u"", kUnknownFormat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string path =
            c.exists ? scratch.Write(c.name, c.bytes) : scratch.PathText(c.name);
        for (const bool merge : {false, true}) {
            SCOPED_TRACE(merge ? "merge" : "open");
            CLayerList target;
            CLayer* first = target.AddLayer(u"0", 1, 0xFFFFFF, 0);
            workspace.messages.clear();
            why = u"stale";
            const FileRead read = merge ? target.MergeDrawingByType(path, first, 4, &why)
                                        : target.OpenDrawingByType(path, first, &why);
            // Code files are read by Open only.
            const bool code = std::u16string_view(path).ends_with(u"b");
            const FileRead expected = merge && code ? FileRead::kRefused : c.read;
            EXPECT_EQ(read, expected);
            EXPECT_EQ(target.readDamaged, expected == FileRead::kPartial);
            std::size_t elements = 0;
            for (const auto& layer : target) {
                elements += layer->lines.GetCount() + layer->circles.GetCount();
            }
            EXPECT_EQ(elements, expected == FileRead::kRefused ? 0u : c.elements);
            if (merge && code) {
                continue;
            }
            EXPECT_EQ(why, c.why);
            if (c.said == nullptr) {
                EXPECT_TRUE(workspace.messages.empty());
            } else {
                ASSERT_EQ(workspace.messages.size(), 1u);
                EXPECT_EQ(workspace.messages[0].first.rfind(c.said, 0), 0u);
                EXPECT_EQ(workspace.messages[0].second, wedm::kMbIconInformation);
            }
        }
    }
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
