// The preview box as its hosts use it: libPikmor.so loaded by path, the exports bound by
// name, the box bound to a placeholder of a host dialog.

#include <dlfcn.h>

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "JQ/model/element_factory.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/testing/damaged_drawings.h"
#include "JQ/model/testing/fake_workspace.h"
#include "Pikmor/request_settling.h"
#include "platform/qt/testing/test_application.h"
#include "reader_test_support.h"
#include "wedm/pikmor.h"

namespace pikmor {
namespace {

// A host dialog with the placeholder 3009 and the three status labels.
struct HostDialog {
    explicit HostDialog(QSize placeholderSize) {
        auto* layout = new QVBoxLayout(&dialog);
        placeholder = new QWidget;
        placeholder->setObjectName("3009");
        placeholder->setFixedSize(placeholderSize);
        layout->addWidget(placeholder);
        auto* row = new QHBoxLayout;
        for (int id : {wedm::kIdcPreviewSize, wedm::kIdcPreviewType, wedm::kIdcPreviewDate}) {
            auto* label = new QLabel;
            label->setObjectName(QString::number(id));
            row->addWidget(label);
        }
        layout->addLayout(row);
    }
    QString Text(int id) const { return dialog.findChild<QLabel*>(QString::number(id))->text(); }
    QDialog dialog;
    QWidget* placeholder = nullptr;
};

class PicBoxTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        wedm::TestApplication();
        const char* folder = std::getenv("WEDM_TEST_BIN_DIR");
        ASSERT_NE(folder, nullptr);
        const std::string path = std::string(folder) + "/" + wedm::kPikmorLibrary;
        library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
    }

    template <typename F>
    static F Export(const char* name) {
        auto f = reinterpret_cast<F>(dlsym(library, name));
        EXPECT_NE(f, nullptr) << name;
        return f;
    }

    // Binds the box to a new host dialog shown offscreen.
    wedm::PicBoxHead* Bind(QSize size) {
        host = std::make_unique<HostDialog>(size);
        wedm::PicBoxHead* head = Export<ThumbDDXFunction>("ThumbDDX")(&host->dialog, 3009);
        host->dialog.show();
        QApplication::processEvents();
        EXPECT_EQ(head->widget->size(), size);
        return head;
    }

    // Runs ThumbDraw on a thread of its own while this thread goes on with its events,
    // as the file dialog does, until the load was handed over.
    std::int32_t DrawOnThread(const std::u16string& path, wedm::PicBoxHead* head) {
        return DrawTogether({path}, head)[0];
    }

    // Requests of threads of their own, let go together: they all come well inside the
    // settling wait, however busy the machine is. Their results in the order of paths.
    std::vector<std::int32_t> DrawTogether(const std::vector<std::u16string>& paths,
                                           wedm::PicBoxHead* head) {
        const auto draw = Export<ThumbDrawFunction>("ThumbDraw");
        std::vector<std::atomic<std::int32_t>> results(paths.size());
        for (auto& r : results) {
            r = -1;
        }
        std::latch ready(static_cast<std::ptrdiff_t>(paths.size()));
        std::latch go(1);
        std::vector<std::thread> loaders;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            loaders.emplace_back([&, i] {
                ready.count_down();
                go.wait();
                results[i] = draw(paths[i].c_str());
            });
        }
        ready.wait();
        go.count_down();
        const auto done = [&] {
            return std::all_of(results.begin(), results.end(),
                               [](const auto& r) { return r != -1; });
        };
        while (!done()) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (auto& t : loaders) {
            t.join();
        }
        // An older load that was stopped may still be winding down; the host waits for it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (head->idle == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(head->idle, 1);
        QApplication::processEvents();
        std::vector<std::int32_t> out;
        for (const auto& r : results) {
            out.push_back(r);
        }
        return out;
    }

    // Waits until a load has begun on another thread.
    static void WaitForLoadStart(wedm::PicBoxHead* head) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (head->idle != 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        EXPECT_EQ(head->idle, 0);
    }

    void Screenshot(const char* name) {
        const QString file = QString::fromStdString(
            (std::filesystem::path(std::getenv("WEDM_TEST_BIN_DIR")).parent_path() / name)
                .string());
        EXPECT_TRUE(host->dialog.grab().save(file));
    }

    static inline void* library = nullptr;
    jq::testing::FakeWorkspace workspace;
    testing::ScratchFolder folder;
    std::unique_ptr<HostDialog> host;
};

// The expected bytes of a row, worked out pixel by pixel: bit set where the pixel is not
// black, the leftmost pixel in the high bit, padding set.
std::vector<std::uint8_t> Row(int bytes, int width, bool (*black)(int x, int y), int y) {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(bytes), 0);
    for (int x = 0; x < bytes * 8; ++x) {
        if (x >= width || !black(x, y)) {
            row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
    }
    return row;
}

// The pick-box cross-hair of a 106 x 56 box runs through client pixel column 53 and row
// 28, which are column 50 and row 25 of the thumbnail.
bool CrossHair(int x, int y) {
    return x == 50 || y == 25;
}

TEST_F(PicBoxTest, BitBlockAndBitmapAreByteExact) {
    wedm::PicBoxHead* head = Bind(QSize(106, 56));
    head->mode = wedm::kBoxPickSample;
    head->sampleSize = 0;
    auto thumb = Export<ThumbBMPFunction>("ThumbBMP");

    std::vector<std::uint8_t> expected = {0xBC, 0x02, 0, 0, 100, 50};
    for (int y = 0; y < 50; ++y) {
        const auto row = Row(14, 100, CrossHair, y);
        expected.insert(expected.end(), row.begin(), row.end());
    }
    ASSERT_EQ(expected.size(), 706u);
    std::vector<std::uint8_t> block(800, 0xAA);
    EXPECT_EQ(thumb(nullptr, block.data(), 706), 706);
    EXPECT_EQ(std::vector<std::uint8_t>(block.begin(), block.begin() + 706), expected);
    EXPECT_EQ(block[706], 0xAA);

    // One byte short: nothing is written.
    std::vector<std::uint8_t> small(705, 0xAA);
    EXPECT_EQ(thumb(nullptr, small.data(), 705), 0);
    EXPECT_EQ(small, std::vector<std::uint8_t>(705, 0xAA));

    std::vector<std::uint8_t> bmp = {'B', 'M', 0x5E, 0x03, 0, 0,   0, 0, 0,    0,    62, 0, 0,
                                     0,   40,  0,    0,    0, 100, 0, 0, 0,    50,   0,  0, 0,
                                     1,   0,   1,    0,    0, 0,   0, 0, 0x20, 0x03, 0,  0};
    bmp.resize(54, 0);
    bmp.insert(bmp.end(), {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0});
    for (int y = 49; y >= 0; --y) {
        const auto row = Row(16, 100, CrossHair, y);
        bmp.insert(bmp.end(), row.begin(), row.end());
    }
    ASSERT_EQ(bmp.size(), 862u);
    const std::u16string path = folder.PathText("bill.bmp");
    EXPECT_EQ(thumb(path.c_str(), nullptr, 0), 1);
    EXPECT_EQ(folder.Read("bill.bmp"), std::string(bmp.begin(), bmp.end()));
    // A file that cannot be made.
    const std::u16string bad = folder.PathText("no/such/folder/bill.bmp");
    EXPECT_EQ(thumb(bad.c_str(), nullptr, 0), 0);
}

TEST_F(PicBoxTest, TooLargeABoxGivesAFixedThumbnail) {
    wedm::PicBoxHead* head = Bind(QSize(400, 300));
    head->mode = wedm::kBoxPickSample;
    std::vector<std::uint8_t> block(4096, 0);
    EXPECT_EQ(Export<ThumbBMPFunction>("ThumbBMP")(nullptr, block.data(), 4096), 706);
    EXPECT_EQ(block[4], 100);
    EXPECT_EQ(block[5], 50);
}

TEST_F(PicBoxTest, SegmentFeedFitsAndDraws) {
    wedm::PicBoxHead* head = Bind(QSize(106, 56));
    auto line = Export<ThumbLineFunction>("ThumbLine");
    line(0, 0, 0, 0, 0, wedm::kThumbClear);
    line(0, 0, 0, 10, 0, 'L' * 256 + '1');
    line(5, 0, 5, 0, kTwoPi, 'N' * 256 + '1');
    line(0, 0, 0.0005, 0, 1, 'S' * 256 + '3');   // too small: ignored
    line(10, 0, 0, 10.001, 0, 'L' * 256 + '2');  // kept as a one-pixel mark
    line(0, 0, 0, 99, 99, 'X' * 256 + '1');      // no segment kind
    line(0, 0, 0, 0, 0, wedm::kThumbFit);
    // The fit of the feed writes no texts; a zoom in geometry mode does.
    EXPECT_TRUE(head->sizeText.empty());
    Export<ThumbZoomFunction>("ThumbZoom")();
    EXPECT_EQ(head->sizeText, u"10.00*10.00");
    EXPECT_EQ(head->lengthText, u"41.42");
    std::vector<std::uint8_t> block(706, 0);
    ASSERT_EQ(Export<ThumbBMPFunction>("ThumbBMP")(nullptr, block.data(), 706), 706);
    int blackPixels = 0;
    for (std::size_t i = 6; i < block.size(); ++i) {
        blackPixels += 8 - __builtin_popcount(block[i]);
    }
    // The circle's 100-odd pixels and the line's; padding is never black.
    EXPECT_GT(blackPixels, 100);
    line(0, 0, 0, 0, 0, wedm::kThumbClear);
    line(0, 0, 0, 0, 0, wedm::kThumbFit);
    Export<ThumbZoomFunction>("ThumbZoom")();
    EXPECT_EQ(head->sizeText, u"0.00*0.00");
}

std::string CircleDxf() {
    return "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n10\n"
           "0\nLINE\n8\n0\n10\n-10\n20\n0\n11\n10\n21\n0\n0\nENDSEC\n0\nEOF\n";
}

TEST_F(PicBoxTest, LoadRunsOnItsThreadAndTheBoxTakesTheFinishedPreview) {
    wedm::PicBoxHead* head = Bind(QSize(160, 120));
    head->silent = 0;
    const std::u16string path = folder.Write("part.dxf", CircleDxf());
    EXPECT_EQ(DrawOnThread(path, head), 1);
    EXPECT_EQ(head->mode, wedm::kBoxGeometry);
    EXPECT_EQ(head->title, u"part.dxf");
    EXPECT_TRUE(head->writer.empty() && head->user.empty() && head->material.empty() &&
                head->remark.empty());
    EXPECT_EQ(head->typeText, u"DXF 图形文件");
    EXPECT_EQ(head->sizeText, u"20.00*20.00");
    EXPECT_EQ(head->lengthText, u"82.83");
    EXPECT_EQ(host->Text(wedm::kIdcPreviewSize), QString(" 尺寸:20.00*20.00;总长:82.83"));
    EXPECT_EQ(host->Text(wedm::kIdcPreviewType), QString(" DXF 图形文件"));
    EXPECT_TRUE(host->Text(wedm::kIdcPreviewDate).startsWith(" 修改日期:20"));
    const QImage shown = head->widget->grab().toImage();
    // The circle's top and the diameter line cross the centre column.
    int black = 0;
    for (int y = 0; y < shown.height(); ++y) {
        black += (shown.pixel(80, y) & 0xFFFFFF) == 0 ? 1 : 0;
    }
    EXPECT_GE(black, 3);
    Screenshot("pikmor_preview_dxf.png");
}

TEST_F(PicBoxTest, NativeFileTextsReachTheHost) {
    wedm::PicBoxHead* head = Bind(QSize(160, 120));
    jq::CLayerList drawing;
    jq::CLayer* layer = drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
    drawing.info = {u"法兰", u"张工", u"客户甲", u"钢", u"备注"};
    jq::NewLine(1, 30, 0, layer->lines, 0, 0);
    jq::NewArcByPoints(1, 30, 0, 0, 0, layer->arcs, 15, 0);
    const std::u16string path = folder.PathText("part.jq");
    ASSERT_EQ(drawing.WriteDrawingFile(path), 1);
    EXPECT_EQ(DrawOnThread(path, head), 1);
    EXPECT_EQ(head->title, u"法兰");
    EXPECT_EQ(head->writer, u"张工");
    EXPECT_EQ(head->user, u"客户甲");
    EXPECT_EQ(head->material, u"钢");
    EXPECT_EQ(head->remark, u"备注");
    EXPECT_EQ(head->sizeText, u"30.00*15.00");
    // Silent: the host's labels stay empty.
    EXPECT_TRUE(host->Text(wedm::kIdcPreviewType).isEmpty());
    Screenshot("pikmor_preview_native.png");
}

// The drawing that once pinned a processor until the dialog closed: its preview ends, and the
// box goes on to show the next file.
TEST_F(PicBoxTest, AHostileDrawingEndsItsPreviewAndTheNextOneShows) {
    wedm::PicBoxHead* head = Bind(QSize(160, 120));
    const std::u16string hostile = folder.Write("frozen.jq", jq::testing::FrozenViewDrawing());
    EXPECT_EQ(DrawOnThread(hostile, head), 1);
    const std::u16string next = folder.Write("part.dxf", CircleDxf());
    EXPECT_EQ(DrawOnThread(next, head), 1);
    EXPECT_EQ(head->sizeText, u"20.00*20.00");
    const QImage shown = head->widget->grab().toImage();
    int black = 0;
    for (int y = 0; y < shown.height(); ++y) {
        black += (shown.pixel(80, y) & 0xFFFFFF) == 0 ? 1 : 0;
    }
    EXPECT_GE(black, 3);
}

// A YH pair and a PM-A95 drawing whose point table holds points of no drawable number, shown as
// the file dialog shows them: the one line between usable points is drawn, and no line runs to
// a point the preview made up.
TEST_F(PicBoxTest, PointsThatCannotBeDrawnDrawNoLines) {
    wedm::PicBoxHead* head = Bind(QSize(160, 120));
    head->silent = 0;
    const auto [yhElements, yhPoints] = jq::testing::YhBadPoints();
    folder.Write("bad.CRS", yhPoints);
    const struct {
        std::u16string path;
        QString type;
    } files[] = {
        {folder.Write("bad.dat", yhElements), " YH 图形文件"},
        {folder.Write("bad.gra", jq::testing::GraBadPoints()), " PM 图形文件"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.type.toStdString());
        EXPECT_EQ(DrawOnThread(f.path, head), 1);
        EXPECT_EQ(host->Text(wedm::kIdcPreviewType), f.type);
        EXPECT_EQ(head->sizeText, u"40.00*0.00");
        EXPECT_EQ(head->lengthText, u"40.00");
        // Every black pixel lies on the line's row.
        const QImage shown = head->widget->grab().toImage();
        int top = shown.height();
        int bottom = -1;
        int black = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                if ((shown.pixel(x, y) & 0xFFFFFF) == 0) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    ++black;
                }
            }
        }
        EXPECT_GE(black, 40);
        EXPECT_LE(bottom - top, 1);
    }
    Screenshot("pikmor_preview_bad_points.png");
}

TEST_F(PicBoxTest, PicturesShowInPictureMode) {
    wedm::PicBoxHead* head = Bind(QSize(160, 120));
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const std::u16string path = folder.PathText("logo.bmp");
    ASSERT_TRUE(picture.save(QString::fromStdU16String(path), "BMP"));
    EXPECT_EQ(DrawOnThread(path, head), 1);
    EXPECT_EQ(head->mode, wedm::kBoxPicture);
    EXPECT_EQ(head->typeText, u"BMP 图像文件");
    const QImage shown = head->widget->grab().toImage();
    EXPECT_EQ(shown.pixel(80, 60) & 0xFFFFFF, 0xFF0000u);
    EXPECT_NE(shown.pixel(2, 60) & 0xFFFFFF, 0xFF0000u);
    Screenshot("pikmor_preview_picture.png");
}

TEST_F(PicBoxTest, OnlyTheLastOfABurstLoads) {
    wedm::PicBoxHead* head = Bind(QSize(106, 56));
    const std::u16string path = folder.Write("burst.dxf", CircleDxf());
    auto draw = Export<ThumbDrawFunction>("ThumbDraw");
    const std::vector<std::int32_t> results = DrawTogether({path, path, path}, head);
    // The requests overtake each other within the settling wait: one of them loads. (A
    // busy machine may start the threads in another order than they were made.)
    const int loaded = std::count(results.begin(), results.end(), 1);
    const int dropped = std::count(results.begin(), results.end(), 0);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(dropped, 2);
    QApplication::processEvents();
    EXPECT_EQ(head->sizeText, u"20.00*20.00");

    // With the stop flag set nothing starts, and a zoom does nothing.
    head->stop = 1;
    EXPECT_EQ(draw(path.c_str()), 0);
    head->sizeText.clear();
    Export<ThumbZoomFunction>("ThumbZoom")();
    EXPECT_TRUE(head->sizeText.empty());
    head->stop = 0;
}

TEST_F(PicBoxTest, NewerRequestStopsTheOlderAndANewHostTheOnesBefore) {
    wedm::PicBoxHead* head = Bind(QSize(106, 56));
    // A drawing large enough to be still loading when the next request comes.
    std::string big = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < 200000; ++i) {
        big += "0\nLINE\n10\n0\n20\n0\n11\n" + std::to_string(i % 500) + "\n21\n1\n";
    }
    big += "0\nENDSEC\n0\nEOF\n";
    const std::u16string large = folder.Write("large.dxf", big);
    const std::u16string small = folder.Write("small.dxf", CircleDxf());
    auto draw = Export<ThumbDrawFunction>("ThumbDraw");
    std::atomic<std::int32_t> first{-1};
    std::thread older([&] { first = draw(large.c_str()); });
    WaitForLoadStart(head);
    EXPECT_EQ(DrawOnThread(small, head), 1);
    older.join();
    QApplication::processEvents();
    EXPECT_EQ(head->sizeText, u"20.00*20.00");
    EXPECT_EQ(head->title, u"small.dxf");

    // Reading starts at once, but a load overtaken within the settling wait still gives
    // way as though it had waited: it returns 0 and only the newer one is shown. Which of the
    // two is newer, and whether the second came within the first one's wait, is the busy
    // machine's to decide (the rule itself is RequestSettlingTest's): whatever it decided,
    // what is shown is of a request that got past its wait.
    const std::vector<std::int32_t> both = DrawTogether({large, small}, head);
    EXPECT_GE(both[0] + both[1], 1);
    EXPECT_TRUE((head->title == u"large.dxf" && both[0] == 1) ||
                (head->title == u"small.dxf" && both[1] == 1))
        << wedm::Utf16ToUtf8(head->title);

    // The host goes away while a load runs, waiting for nothing; the next host gets the box
    // empty, and the load begun for the one before, ended before or after, draws nothing in
    // it.
    std::thread loading([&] { draw(large.c_str()); });
    WaitForLoadStart(head);
    host.reset();
    wedm::PicBoxHead* again = Bind(QSize(106, 56));
    loading.join();
    QApplication::processEvents();
    EXPECT_EQ(again->mode, wedm::kBoxEmpty);
}

// A request gives way when the next comes within its settling time, by the clock given, and
// only the one just before the newest is marked.
TEST(RequestSettlingTest, ARequestIsOvertakenByOneThatComesWithinItsTime) {
    using namespace std::chrono_literals;
    const RequestSettling::TimePoint start{};
    RequestSettling::TimePoint now = start;
    RequestSettling settling(30ms, [&now] { return now; });
    const struct {
        std::chrono::milliseconds next;  // when the next request comes, after this one
        bool overtaken;
    } cases[] = {{0ms, true}, {29ms, true}, {30ms, false}, {500ms, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.next.count());
        const RequestSettling::Request request = settling.Begin();
        EXPECT_FALSE(settling.Settled(request));
        now += c.next;
        EXPECT_EQ(settling.Settled(request), !c.overtaken);
        const RequestSettling::Request next = settling.Begin();
        EXPECT_EQ(*request.overtaken, c.overtaken);
        EXPECT_FALSE(*next.overtaken);
        // The next begins the following case; it is left settled.
        now += 30ms;
        EXPECT_TRUE(settling.Settled(next));
    }
}

}  // namespace
}  // namespace pikmor
