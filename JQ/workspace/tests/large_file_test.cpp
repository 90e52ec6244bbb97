// A drawing file larger than the memory the program can still get (a real drawing's start, then a
// hole: a sparse file), memory running out while a drawing is read, and a drawing cut while it is
// read, in the running program: opened, merged into an unsaved drawing, and converted in a batch,
// the file is refused with a box saying why, and the drawing on screen stays as it was.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "JQ/code/ui/folder_chooser.h"
#include "JQ/model/drawing_read_ahead.h"
#include "JQ/model/dxf_entities.h"
#include "JQ/model/element_factory.h"
#include "JQ/model/tests/dxf_test_support.h"
#include "JQ/workspace/batch_dialog.h"
#include "JQ/workspace/engine/scene_renderer.h"
#include "JQ/workspace/jq_wedm_doc.h"
#include "JQ/workspace/tests/program_fixture.h"
#include "JQ/workspace/tests/qt_test_support.h"
#include "platform/file_bytes.h"

namespace jq {
namespace {

namespace fs = std::filesystem;
using testing::AnswerFileDialog;
using testing::LetEventsRun;
using testing::Q;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Well beyond what this machine lets the program read, however its free memory moves meanwhile.
std::uint64_t TooLarge() {
    return 2 * wedm::MemoryLeft() + (std::uint64_t{1} << 30);
}

// `start`, then a hole up to `size` bytes.
void WriteSparse(const fs::path& path, const std::string& start, std::uint64_t size) {
    std::ofstream(path, std::ios::binary) << start;
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(size)), 0);
}

// The box's text up to the limit, which the program works out when it reads.
QString TooLargeStart(std::uint64_t size) {
    const std::u16string text = wedm::FileTooLargeText(size, 0);
    return QString::fromStdU16String(text.substr(0, text.find(u"仅") + 1));
}

struct Counts {
    std::size_t lines = 0, circles = 0, arcs = 0, layers = 0;
    bool operator==(const Counts&) const = default;
};

Counts CountsOf(const CLayerList& drawing) {
    Counts counts;
    for (const auto& layer : drawing) {
        counts.lines += layer->lines.GetCount();
        counts.circles += layer->circles.GetCount();
        counts.arcs += layer->arcs.GetCount();
        ++counts.layers;
    }
    return counts;
}

// Answers every message box of the program with its OK button, keeping its text.
struct MessageBoxes {
    std::vector<QString> told;
    testing::MessageBoxWatch watch{[this](QWidget*, const QString& text) { told.push_back(text); }};
};

// A drawing of other programs' making, more than one batch of the import long (read on threads)
// and large enough to be mapped; with `lastLayer`, a line on that layer follows.
std::string ManyLinesDxf(const std::string& lastLayer = {}) {
    testing::DxfText dxf;
    dxf.BeginEntities();
    for (int i = 0; i < 6000; ++i) {
        const std::string y = std::to_string(i * 0.05);
        dxf.Groups({{"0", "LINE"}, {"8", "0"}, {"10", "0"}, {"20", y}, {"11", "80"}, {"21", y}});
    }
    if (!lastLayer.empty()) {
        dxf.Groups(
            {{"0", "LINE"}, {"8", lastLayer}, {"10", "0"}, {"20", "0"}, {"11", "9"}, {"21", "9"}});
    }
    return dxf.End().Text();
}

// An Autop drawing of `count` lines, large enough to be mapped from 6000 on.
std::string ManyLinesDat(int count) {
    std::string dat;
    for (int i = 1; i <= count; ++i) {
        const std::string y = std::to_string(i * 0.05);
        dat += "L " + std::to_string(i) + "=   0.00000," + y + ",  80.00000," + y + "\r\n";
    }
    return dat;
}

// A native drawing of many lines on layer "0", then a line on layer "NEW"; made aside from the
// program's workspace.
void WriteLinesThenNewLayer(const fs::path& path) {
    PlainWorkspaceServices aside;
    WorkspaceServices* previous = InstallThreadWorkspace(&aside);
    {
        CLayerList drawing;
        CLayer* first = drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
        for (int i = 0; i < 6000; ++i) {
            NewLine(0, 80, i * 0.05, first->lines, 0, i * 0.05);
        }
        NewLine(0, 9, 9, drawing.AddLayer(u"NEW", 1, 0xFFFFFF, 0)->lines, 0, 0);
        EXPECT_EQ(drawing.SaveDrawingByType(path.u16string()), 1);
    }
    InstallThreadWorkspace(previous);
}

// While it lives, a layer of that name which a reader on this thread adds finds no memory; the
// rest goes on to the program.
class NoMemoryForLayer : public MessagesKept {
  public:
    explicit NoMemoryForLayer(std::u16string name) : name_(std::move(name)) {}
    void LayerListChanged(CLayer* layer, int change) override {
        if (layer->name == name_) {
            throw std::bad_alloc();
        }
        MessagesKept::LayerListChanged(layer, change);
    }

  private:
    std::u16string name_;
};

class LargeFile : public testing::ProgramFixture {
  protected:
    LargeFile() : ProgramFixture("large_file_") {}

    // File > the item `text`, each clicked at its pixel, answering the file dialog with `path`.
    void ChooseFile(const QString& text, const fs::path& path) {
        AnswerFileDialog(Q(path));
        ChooseFromMenu(QStringLiteral("文件(&F)"), text);
        LetEventsRun();
    }

    // The sample plate open, with the lines of a DXF drawing merged into it and not saved.
    void ShowUnsavedDrawing() {
        const fs::path plate = folder / "plate.jq";
        fs::copy_file(fs::path(JQ_SAMPLES_DIR) / "plate.jq", plate);
        ChooseFile(QStringLiteral("打开(&O)..."), plate);
        ASSERT_EQ(frame->Document().Title(), Q(plate));
        testing::DxfText dxf;
        dxf.BeginEntities().Groups(
            {{"0", "LINE"}, {"8", "0"}, {"10", "0"}, {"20", "0"}, {"11", "9"}, {"21", "9"}});
        std::ofstream(folder / "one line.dxf", std::ios::binary) << dxf.End().Text();
        MessageBoxes boxes;
        ChooseFile(QStringLiteral("并入文件..."), folder / "one line.dxf");
        ASSERT_TRUE(boxes.told.empty());
        ASSERT_NE(app->settings.modified, 0);
        title = frame->windowTitle();
        counts = CountsOf(View().layers);
        LetEventsRun();
        picture = Widget().grab().toImage();
    }

    // What the boxes told when the file was chosen through the item of the File menu. The open
    // of another drawing asks first whether to save this one: the operator saved it before.
    std::vector<QString> Told(const QString& item, const fs::path& file) {
        const bool opening = item.startsWith(QStringLiteral("打开"));
        const std::int32_t modified = app->settings.modified;
        if (opening) {
            app->settings.modified = 0;
        }
        MessageBoxes boxes;
        ChooseFile(item, file);
        app->settings.modified = modified;
        return boxes.told;
    }

    // The drawing on screen is still the unsaved one, its picture and title unchanged.
    void ExpectUnchanged() {
        EXPECT_EQ(CountsOf(View().layers), counts);
        EXPECT_EQ(frame->windowTitle(), title);
        EXPECT_NE(app->settings.modified, 0);
        LetEventsRun();
        EXPECT_EQ(Widget().grab().toImage(), picture);
    }

    QString title;
    Counts counts;
    QImage picture;
};

// Each format whose reader reads the whole file: opened and merged, the file is refused by its
// size before anything is read.
TEST_F(LargeFile, AFileTooLargeIsRefusedByOpenAndMergeAndTheDrawingStays) {
    ShowUnsavedDrawing();
    const std::uint64_t size = TooLarge();
    const std::string plate = ReadAll(fs::path(JQ_SAMPLES_DIR) / "plate.jq");
    struct Case {
        const char* name;
        std::string start;
        bool merged;
    };
    const Case cases[] = {
        {"huge.dxf", ManyLinesDxf(), true},
        {"huge.jq", plate, true},
        {"huge.dat", "L   1=   0.00000,   0.00000,  10.00000,   0.00000\r\n", true},
        {"huge.3b", "B10000B0B10000GXL1\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder / c.name;
        WriteSparse(file, c.start, size);
        for (const QString& item : {QStringLiteral("并入文件..."), QStringLiteral("打开(&O)...")}) {
            if (!c.merged && item.startsWith(QStringLiteral("并入"))) {
                continue;
            }
            SCOPED_TRACE(item.toStdString());
            const std::vector<QString> told = Told(item, file);
            ASSERT_EQ(told.size(), 1u);
            EXPECT_TRUE(told[0].startsWith(TooLargeStart(size))) << told[0].toStdString();
            EXPECT_TRUE(
                told[0].contains(QRegularExpression(QStringLiteral("仅[0-9.]+ [GMK]B。$"))));
            ExpectUnchanged();
        }
        fs::remove(file);
    }
}

// Memory running out while a drawing is read, merged into the unsaved drawing and opened over
// it: when the file's bytes are had, and on the DXF import's geometry threads.
TEST_F(LargeFile, MemoryRunningOutWhileReadingIsToldAndTheDrawingStays) {
    ShowUnsavedDrawing();
    const fs::path lines = folder / "many lines.dxf";
    std::ofstream(lines, std::ios::binary) << ManyLinesDxf();
    const fs::path plate = fs::path(JQ_SAMPLES_DIR) / "plate.jq";
    struct Case {
        const char* name;
        fs::path file;
        void (**fault)();
    };
    using Fault = void (*)();
    Fault* bytesFault = &wedm::fileBytesReadFault;
    Fault* buildFault = &dxfBuildFault;
    const Case cases[] = {
        {"geometry threads", lines, buildFault},
        {"file bytes", lines, bytesFault},
        {"native file bytes", plate, bytesFault},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& item : {QStringLiteral("并入文件..."), QStringLiteral("打开(&O)...")}) {
            SCOPED_TRACE(item.toStdString());
            *c.fault = [] { throw std::bad_alloc(); };
            const std::vector<QString> told = Told(item, c.file);
            *c.fault = nullptr;
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told[0],
                      QString::fromStdU16String(wedm::OutOfMemoryText(fs::file_size(c.file))));
            ExpectUnchanged();
        }
    }
    // Out of memory once the lines of layer "0" were added, at the layer after them.
    const fs::path dxf = folder / "then new.dxf";
    std::ofstream(dxf, std::ios::binary) << ManyLinesDxf("NEW");
    const fs::path native = folder / "then new.jq";
    WriteLinesThenNewLayer(native);
    for (const fs::path& file : {dxf, native}) {
        SCOPED_TRACE(file.filename().string());
        for (const QString& item : {QStringLiteral("并入文件..."), QStringLiteral("打开(&O)...")}) {
            SCOPED_TRACE(item.toStdString());
            std::vector<QString> told;
            {
                NoMemoryForLayer fault(u"NEW");
                told = Told(item, file);
            }
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told[0],
                      QString::fromStdU16String(wedm::OutOfMemoryText(fs::file_size(file))));
            ExpectUnchanged();
        }
    }
    // The program goes on reading: the drawing merges whole now.
    ChooseFile(QStringLiteral("并入文件..."), lines);
    EXPECT_EQ(CountsOf(View().layers).lines, counts.lines + 6000);
}

// Another program cuts the drawing while it is read (here: just after its bytes were had): the
// reading is told as a read error, merged or opened, and the drawing on screen stays, with
// nothing of the file in it: the DXF reader, the Autop reader, and a 3B code of 300,006 bytes
// cut to 299,016, which keeps its last page, whose cut part reads as zeros.
TEST_F(LargeFile, ADrawingCutWhileItIsReadIsARefusedReadAndTheDrawingStays) {
    ShowUnsavedDrawing();
    std::string code;
    for (int i = 0; i < 16667; ++i) {
        code += i % 2 == 0 ? "B1000B0B1000GXL1\r\n" : "B0B1000B1000GYL2\r\n";
    }
    ASSERT_EQ(code.size(), 300006u);
    static fs::path cut;
    static off_t cutTo = 0;
    struct Case {
        const char* name;
        std::string bytes;
        off_t cutTo;
        bool merged;
    };
    const Case cases[] = {
        {"many lines.dxf", ManyLinesDxf(), 1000, true},
        {"many lines.dat", ManyLinesDat(6000), 1000, true},
        {"steps.3b", code, 299016, false},
    };
    for (const Case& c : cases) {
        for (const QString& item : {QStringLiteral("并入文件..."), QStringLiteral("打开(&O)...")}) {
            if (!c.merged && item.startsWith(QStringLiteral("并入"))) {
                continue;
            }
            SCOPED_TRACE(c.name + (" " + item.toStdString()));
            cut = folder / c.name;
            cutTo = c.cutTo;
            std::ofstream(cut, std::ios::binary) << c.bytes;
            wedm::fileBytesReadFault = [] { ASSERT_EQ(truncate(cut.c_str(), cutTo), 0); };
            const std::vector<QString> told = Told(item, cut);
            wedm::fileBytesReadFault = nullptr;
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told[0], QString::fromStdU16String(wedm::kReadErrorText));
            ExpectUnchanged();
        }
    }
}

// A paint of a drawing too large for one thread that cannot get memory for its lists draws the
// drawing straight onto the picture, whole. When even that fails, the picture keeps what was
// drawn, the status line says so once, and the program goes on with its drawing.
TEST_F(LargeFile, APaintShortOfMemoryDrawsWhatItCanAndTheProgramGoesOn) {
    const fs::path lines = folder / "lines.dat";
    std::ofstream(lines, std::ios::binary) << ManyLinesDat(20000);
    ChooseFile(QStringLiteral("打开(&O)..."), lines);
    ASSERT_EQ(CountsOf(View().layers).lines, 20000u);
    const Counts opened = CountsOf(View().layers);
    const QString shortOfMemory = QStringLiteral("内存不足，图形未能全部显示。");
    const auto repaint = [&] {
        Widget().Repaint();
        LetEventsRun();
        return Widget().grab().toImage();
    };
    const QImage whole = repaint();
    const auto ink = [](const QImage& image) {
        return std::count_if(
            reinterpret_cast<const QRgb*>(image.constBits()),
            reinterpret_cast<const QRgb*>(image.constBits()) + image.sizeInBytes() / 4,
            [](QRgb pixel) { return qGray(pixel) > 200; });
    };
    ASSERT_GT(ink(whole), 1000);

    paintFault = [](bool intoList) {
        if (intoList) {
            throw std::bad_alloc();
        }
    };
    EXPECT_EQ(repaint(), whole);
    EXPECT_NE(frame->statusBar()->currentMessage(), shortOfMemory);

    paintFault = [](bool) { throw std::bad_alloc(); };
    EXPECT_LT(ink(repaint()), ink(whole) / 10);
    EXPECT_EQ(frame->statusBar()->currentMessage(), shortOfMemory);
    // Said once, not at every paint.
    frame->statusBar()->showMessage(QStringLiteral("其它"));
    repaint();
    EXPECT_EQ(frame->statusBar()->currentMessage(), QStringLiteral("其它"));

    paintFault = nullptr;
    EXPECT_EQ(repaint(), whole);
    EXPECT_EQ(CountsOf(View().layers), opened);
    // A new shortage is said again.
    paintFault = [](bool) { throw std::bad_alloc(); };
    repaint();
    paintFault = nullptr;
    EXPECT_EQ(frame->statusBar()->currentMessage(), shortOfMemory);
}

// A save that runs out of memory half way, from the File menu: told after the save, as a failed
// save is; the file on disk and the unsaved drawing on screen stay as they were.
TEST_F(LargeFile, ASaveOutOfMemoryIsToldAndKeepsTheFileAndTheDrawing) {
    ShowUnsavedDrawing();
    const fs::path plate = folder / "plate.jq";
    const std::string before = ReadAll(plate);
    const auto names = [&] {
        std::set<fs::path> listed;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            listed.insert(entry.path().filename());
        }
        return listed;
    };
    const std::set<fs::path> listed = names();
    MessageBoxes boxes;
    drawingWriteFault = [] { throw std::bad_alloc(); };
    ChooseFromMenu(QStringLiteral("文件(&F)"), QStringLiteral("保存(&S)"));
    drawingWriteFault = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.told.empty(); }, 5000));
    EXPECT_EQ(boxes.told, std::vector<QString>{QStringLiteral("内存不足，存盘失败！")});
    EXPECT_EQ(ReadAll(plate), before);
    // Nothing of the save is left beside the file.
    EXPECT_EQ(names(), listed);
    ExpectUnchanged();
    // The next save is whole.
    ChooseFromMenu(QStringLiteral("文件(&F)"), QStringLiteral("保存(&S)"));
    EXPECT_EQ(app->settings.modified, 0);
    EXPECT_NE(ReadAll(plate), before);
}

// The batch conversion from its menu item: the file too large is reported with its size, the
// others are converted.
TEST_F(LargeFile, BatchReportsAFileTooLargeAndConvertsTheOthers) {
    const fs::path source = folder / "源图";
    const fs::path target = folder / "target";
    fs::create_directories(source);
    fs::create_directories(target);
    fs::copy_file(fs::path(JQ_SAMPLES_DIR) / "plate.jq", source / "a whole.jq");
    const std::uint64_t size = TooLarge();
    WriteSparse(source / "huge.jq", ReadAll(fs::path(JQ_SAMPLES_DIR) / "plate.jq"), size);
    fs::copy_file(fs::path(JQ_SAMPLES_DIR) / "plate.jq", source / "z whole.jq");

    SetFolderChooser([&](QWidget*, const QString&) { return Q(source); });
    std::vector<QString> ended;
    testing::WhenModal([&](QWidget* dialog) {
        ASSERT_EQ(dialog->windowTitle(), QStringLiteral("批转换"));
        auto* folderEdit = dialog->findChild<QLineEdit*>(QString::number(CDlgBat::kIdTargetFolder));
        QTest::mouseClick(folderEdit, Qt::LeftButton, {}, folderEdit->rect().center());
        QTest::keyClicks(folderEdit, Q(target));
        MessageBoxes boxes;
        auto* all = dialog->findChild<QPushButton*>(QString::number(CDlgBat::kIdConvertAll));
        QTest::mouseClick(all, Qt::LeftButton, {}, all->rect().center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.told.empty(); }, 20000));
        ended = boxes.told;
    });
    ChooseFromMenu(QStringLiteral("文件(&F)"), QStringLiteral("批转换..."));
    SetFolderChooser({});

    ASSERT_EQ(ended.size(), 1u);
    EXPECT_TRUE(ended[0].startsWith(
        QStringLiteral("转换结束：已转换 2 个文件，1 个失败。\nhuge.jq: ") + TooLargeStart(size)))
        << ended[0].toStdString();
    EXPECT_TRUE(fs::exists(target / "a whole.DXF"));
    EXPECT_TRUE(fs::exists(target / "z whole.DXF"));
    EXPECT_FALSE(fs::exists(target / "huge.DXF"));
}

}  // namespace
}  // namespace jq
