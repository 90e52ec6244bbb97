/*
 * Drives CLayerList's open, merge and save commands through real files in a per-test scratch
 * folder. It checks how each command picks a reader or writer from the file's ending, which paths
 * it records, and what it tells the user through a recording workspace. The fixture starts every
 * drawing with a layer "0". RecordingWorkspace collects the ShowMessage and ShowSaveResult calls
 * and can throw bad_alloc when a named layer is added. Fault hooks (a file cut while it is read, a
 * write that runs out of memory, a file-size limit in a forked child) check that a refused read
 * restores the drawing and that a failed save keeps the old file.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "JQ/model/element_factory.h"
#include "JQ/model/layer.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/mark.h"
#include "JQ/model/testing/fake_workspace.h"
#include "JQ/model/tests/drawing_file_fixture.h"
#include "JQ/model/tests/dxf_test_support.h"
#include "platform/file_bytes.h"
#include "platform/file_io.h"
#include "platform/text_codec.h"
#include "wedm/notifier.h"

namespace jq {
namespace {

// The notice expected for an unrecognised ending or an empty path, shown with the information
// icon.
constexpr char16_t kUnknownFormat[] = u"未知格式图形文件！";

class RecordingWorkspace : public testing::FakeWorkspace {
  public:
    // Answers kIdOk so that any reader asking the user a question carries on.
    std::int32_t ShowMessage(std::u16string_view text, std::int32_t type) override {
        messages.emplace_back(text, type);
        return wedm::kIdOk;
    }
    // A layer of this name that a reader adds finds no memory, after what came before it.
    void LayerListChanged(CLayer* layer, int change) override {
        if (!noMemoryFor.empty() && layer->name == noMemoryFor) {
            throw std::bad_alloc();
        }
        FakeWorkspace::LayerListChanged(layer, change);
    }
    // Empty by default, in which case no layer fails. ARefusedReadTakesBackAllItSet sets it to
    // "NEW" for one read and clears it right afterwards.
    std::u16string noMemoryFor;
    void ShowSaveResult(std::int32_t saved, std::u16string_view text) override {
        saveResults.emplace_back(saved, text);
    }
    std::vector<std::pair<std::u16string, std::int32_t>> messages;
    std::vector<std::pair<std::int32_t, std::u16string>> saveResults;
};

class DrawingFileDispatchTest : public ::testing::Test {
  protected:
    // Every test starts with layer "0", and `layer` points at it for the element helpers.
    DrawingFileDispatchTest() { layer = drawing.AddLayer(u"0", 1, 0xFFFFFF, 1); }

    // Counts lines, circles, arcs and dots over all layers. Marks and refers are not counted.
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

// Each case opens into a fresh list, so counts do not carry over between cases. The mixed-case
// names show that the ending is matched without regard to case.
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
        // A successful open records the opened path as both path and formatPath. `why` is not
        // reset in the loop, so it must stay empty across all six cases.
        fresh.OpenDrawingByType(path, target, &why);
        EXPECT_EQ(target->lines.GetCount(), c.lines);
        EXPECT_EQ(target->circles.GetCount(), c.circles);
        EXPECT_EQ(fresh.path, path);
        EXPECT_EQ(fresh.formatPath, path);
        EXPECT_EQ(why, u"");
    }
    EXPECT_TRUE(workspace.messages.empty());
}

// The .dat, .jq and .dxf endings save in any case and return 1. The .txt and .gra endings return 0
// and leave no file. Either way the drawing takes the new path, and exactly one save result is
// shown, carrying the same 0 or 1.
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

// Only the three formats that can be written are tried. Counts are summed over every layer because
// a reader may put elements on layers other than the target.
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
    // Draws enough lines that each saved file would pass the 4096-byte limit set in the child.
    for (int i = 0; i < 400; ++i) {
        NewLine(0, i, 10, layer->lines, i, 0);
    }
    const char* const names[] = {"limit.jq", "limit.dxf", "limit.dat"};
    for (const char* name : names) {
        // Old contents that must survive every failed save.
        scratch.Write(name, "previous drawing");
    }
    // The limit is set in a child so that the parent's scratch folder checks can still write and
    // read freely.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Going past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. The
        // parent's WIFEXITED check reports such a kill by its signal.
        wedm::IgnoreFileSizeSignal();
        // Soft and hard limits are both 4096 bytes.
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        int wrong = 0;
        for (const char* name : names) {
            workspace.saveResults.clear();
            // Each file adds up to two mistakes: a nonzero return, or anything but one save result
            // reporting 0.
            wrong += drawing.SaveDrawingByType(scratch.PathText(name)) != 0;
            wrong += workspace.saveResults.size() != 1 || workspace.saveResults[0].first != 0;
        }
        // _exit skips destructors and atexit handlers, so the child does not remove the scratch
        // folder that the parent still inspects. Its exit status is the mistake count.
        _exit(wrong);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::size_t files = 0;
    // The folder must hold just the three originals, each unchanged, with no temporary file beside
    // them.
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path(""))) {
        ++files;
        EXPECT_EQ(scratch.Read(entry.path().filename().string()), "previous drawing")
            << entry.path();
    }
    EXPECT_EQ(files, std::size(names));
}

// An open of a .txt file, an open of an empty path, and merges of a .3b file and of an empty path
// are each refused. No element is added, and these four calls must show exactly three identical
// notices.
TEST_F(DrawingFileDispatchTest, UnknownFormatsAreReported) {
    drawing.OpenDrawingByType(scratch.Write("x.txt", "L 1=0,0,1,1\r\n"), layer);
    drawing.OpenDrawingByType(u"", layer);
    drawing.MergeDrawingByType(scratch.Write("m.3b", "B1000B0B1000GXL1\n"), layer, 5);
    drawing.MergeDrawingByType(u"", layer, 5);
    EXPECT_EQ(ElementCount(), 0u);
    const std::pair<std::u16string, std::int32_t> unknown{kUnknownFormat, wedm::kMbIconInformation};
    EXPECT_EQ(workspace.messages, (std::vector{unknown, unknown, unknown}));
}

// The reader is chosen by the file's own ending, in any case, and never by a folder name. Merged
// elements are stamped with the given step, 7. The drawing's path and formatPath stay those of the
// current drawing.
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
    // Dropping the last 30 bytes ends the file inside the circle, so the cut.jq case expects the
    // line alone to be kept.
    return cut ? bytes.substr(0, bytes.size() - 30) : bytes;
}

// Every reader's outcome as the commands see it: a refusal adds nothing and leaves its reason
// in `why` unless the reader said it; a partial read keeps what came whole and has said so.
TEST_F(DrawingFileDispatchTest, EveryFormatTellsARefusalFromAPartialRead) {
    // Stops inside the second LINE, with no ENDSEC or EOF, so only the first line is whole.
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
    // The nul.dxf case joins the cut text, a NUL byte and a whole DXF. The read is refused
    // outright rather than partly read. The empty.jq case reads as an empty drawing, not as a
    // refusal.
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
        // A file that must not exist gets a path only, with nothing written.
        const std::u16string path =
            c.exists ? scratch.Write(c.name, c.bytes) : scratch.PathText(c.name);
        for (const bool merge : {false, true}) {
            SCOPED_TRACE(merge ? "merge" : "open");
            CLayerList target;
            // Open and merge each start from one empty layer in a fresh list.
            CLayer* first = target.AddLayer(u"0", 1, 0xFFFFFF, 0);
            workspace.messages.clear();
            // A stale value shows that the reader overwrites `why` in every outcome, clearing it
            // on success.
            why = u"stale";
            const FileRead read = merge ? target.MergeDrawingByType(path, first, 4, &why)
                                        : target.OpenDrawingByType(path, first, &why);
            // Code files are read by Open only.
            const bool code = std::u16string_view(path).ends_with(u"b");
            const FileRead expected = merge && code ? FileRead::kRefused : c.read;
            EXPECT_EQ(read, expected);
            // readDamaged must be set exactly when the read was partial.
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
                // rfind at position 0 returning 0 means the message starts with the expected text.
                EXPECT_EQ(workspace.messages[0].first.rfind(c.said, 0), 0u);
                EXPECT_EQ(workspace.messages[0].second, wedm::kMbIconInformation);
            }
        }
    }
}

// All of a drawing that a reader can add to or set.
struct DrawingState {
    // Compared with the defaulted operator==, so a change to any layer field or count, to the
    // marks, to the info or to the modified flag fails the comparison.
    struct Layer {
        std::u16string name;
        std::int32_t on, unlisted, colour, penWidth;
        double correction;
        std::size_t dots, lines, circles, arcs, refers;
        bool operator==(const Layer&) const = default;
    };
    std::vector<Layer> layers;
    std::size_t marks;
    std::vector<std::u16string> info;
    std::int32_t modified;
    bool operator==(const DrawingState&) const = default;
};

DrawingState StateOf(const CLayerList& drawing) {
    DrawingState state;
    for (const auto& l : drawing) {
        state.layers.push_back({l->name, l->on, l->unlisted, l->colour, l->penWidth, l->correction,
                                l->dots.GetCount(), l->lines.GetCount(), l->circles.GetCount(),
                                l->arcs.GetCount(), l->refers.GetCount()});
    }
    state.marks = drawing.marks.GetCount();
    const DrawingInfo& i = drawing.info;
    state.info = {i.title, i.writer, i.customer, i.material, i.remark};
    // Read through the installed workspace; the test resets that flag to 0 before taking its
    // snapshot.
    state.modified = Workspace().DrawingModifiedFlag();
    return state;
}

// A refused read takes back all it set. Files large enough to be mapped, holding many lines on
// the layer "W" that the drawing has too (a native file with its own wire correction, colour,
// texts and a mark), then a layer of their own: cut by another program while they are read,
// or out of memory once their lines were added, merged into the drawing or opened over it.
TEST_F(DrawingFileDispatchTest, ARefusedReadTakesBackAllItSet) {
    // The current drawing has its own "W" layer, with colour 0x0000FF and correction 0.1, and a
    // mark, a title and a writer that a merge or open could overwrite.
    NewLine(0, 10, 5, layer->lines, 0, 0);
    CLayer* wire = drawing.AddLayer(u"W", 2, 0x0000FF, 0);
    wire->correction = 0.1;
    NewTextMark(drawing.marks, 1, 1, u"当前", 0);
    drawing.info.title = u"当前图形";
    drawing.info.writer = u"甲";

    CLayerList source;
    // The source's "W" differs in colour and correction, so any setting the reader copied onto the
    // drawing's "W" would show.
    CLayer* sourceWire = source.AddLayer(u"W", 3, 0x00FF00, 0);
    sourceWire->correction = 0.25;
    testing::DxfText dxf;
    dxf.BeginEntities();
    for (int i = 0; i < 20000; ++i) {
        NewLine(0, i * 0.01, 8, sourceWire->lines, 0, i * 0.01);
        const std::string y = std::to_string(i * 0.01);
        dxf.Groups({{"0", "LINE"}, {"8", "W"}, {"10", "0"}, {"20", y}, {"11", "8"}, {"21", y}});
    }
    // "NEW" is added after the 20000 "W" lines, so the out-of-memory fault fires only once those
    // lines have been added.
    NewLine(0, 1, 1, source.AddLayer(u"NEW", 1, 0xFFFFFF, 0)->lines, 0, 0);
    NewTextMark(source.marks, 2, 2, u"并入", 0);
    source.info.title = u"并入的图形";
    source.info.writer = u"乙";
    dxf.Groups({{"0", "LINE"}, {"8", "NEW"}, {"10", "0"}, {"20", "0"}, {"11", "1"}, {"21", "1"}});
    const std::u16string native = scratch.PathText("wire.jq");
    ASSERT_EQ(source.SaveDrawingByType(native), 1);
    const std::u16string dxfPath = scratch.Write("wire.dxf", dxf.End().Text());
    // Mapped, so that a cut shows while they are read.
    ASSERT_GT(std::filesystem::file_size(scratch.Path("wire.jq")), 256u << 10);

    workspace.drawingModified = 0;
    const DrawingState before = StateOf(drawing);
    // Static so that the captureless lambda given to fileBytesReadFault can reach it.
    static std::string cutPath;
    for (const std::u16string& path : {native, dxfPath}) {
        const std::string file = wedm::Utf16ToUtf8(path);
        const std::string bytes = scratch.Read(std::filesystem::path(file).filename().string());
        // Four passes per file: cut or out of memory, each merged and opened.
        for (const bool cut : {true, false}) {
            for (const bool merge : {true, false}) {
                SCOPED_TRACE(file + (cut ? " cut" : " out of memory") + (merge ? " merged" : ""));
                if (cut) {
                    cutPath = file;
                    wedm::fileBytesReadFault = [] {
                        // Cuts the file to 1000 bytes while it is being read.
                        ASSERT_EQ(truncate(cutPath.c_str(), 1000), 0);
                    };
                } else {
                    workspace.noMemoryFor = u"NEW";
                }
                why.clear();
                const FileRead read = merge ? drawing.MergeDrawingByType(path, layer, 3, &why)
                                            : drawing.OpenDrawingByType(path, layer, &why);
                // Both faults are cleared straight after the call so that only this read sees
                // them.
                wedm::fileBytesReadFault = nullptr;
                workspace.noMemoryFor.clear();
                EXPECT_EQ(read, FileRead::kRefused);
                // A cut gives the read-error text. Running out of memory gives the text that
                // OutOfMemoryText builds from the file's size.
                EXPECT_EQ(why, cut ? std::u16string(wedm::kReadErrorText)
                                   : wedm::OutOfMemoryText(bytes.size()));
                EXPECT_EQ(StateOf(drawing), before);
                // Restores the file, since a cut pass truncated it.
                scratch.Write(std::filesystem::path(file).filename().string(), bytes);
            }
        }
    }
}

// A save that runs out of memory half way says so, keeps the file it would have replaced and
// leaves nothing beside it; the next save is whole.
TEST_F(DrawingFileDispatchTest, ASaveOutOfMemoryKeepsTheOldFile) {
    NewLine(0, 10, 5, layer->lines, 0, 0);
    // A second layer with its own line, so the drawing spans more than one layer.
    NewLine(0, 10, 5, drawing.AddLayer(u"1", 1, 0xFFFFFF, 0)->lines, 0, 9);
    for (const char* name : {"old.jq", "old.dxf", "old.dat"}) {
        SCOPED_TRACE(name);
        scratch.Write(name, "previous drawing");
        workspace.saveResults.clear();
        // Makes the writer throw bad_alloc.
        drawingWriteFault = [] { throw std::bad_alloc(); };
        const int saved = drawing.SaveDrawingByType(scratch.PathText(name));
        drawingWriteFault = nullptr;
        EXPECT_EQ(saved, 0);
        // SaveDrawingByType must show exactly this one result: 0 with the out-of-memory notice.
        const std::pair<std::int32_t, std::u16string> told{0, u"内存不足，存盘失败！"};
        EXPECT_EQ(workspace.saveResults, (std::vector{told}));
        EXPECT_EQ(scratch.Read(name), "previous drawing");
        // Only the old file may be in the folder, with no partial or temporary file left beside
        // it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.Path("")),
                                std::filesystem::directory_iterator()),
                  1);
        ASSERT_EQ(drawing.SaveDrawingByType(scratch.PathText(name)), 1);
        EXPECT_NE(scratch.Read(name), "previous drawing");
        // Removed so that the next name's folder count starts from its own file alone.
        std::filesystem::remove(scratch.Path(name));
    }
}

// Every format, opened or merged from a missing file, leaves a reason in `why`. The exception is a
// merge of .3b, which is refused because code files are read by Open only. A three-byte .gra gives
// the format-error text, and none of these calls adds an element.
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
