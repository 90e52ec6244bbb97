// The main window on the sample plate, kept as a picture under the build
// folder for a look by eye.

#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QPixmap>

#include <cstdlib>

#include "JQ/workspace/jq_wedm_app.h"
#include "JQ/workspace/jq_wedm_doc.h"
#include "JQ/workspace/main_frame.h"
#include "JQ/workspace/tests/qt_test_support.h"
#include "JQ/workspace/wedm_view_widget.h"

namespace jq {
namespace {

namespace fs = std::filesystem;

// One sample file, with the number of lines and circles expected across all its layers once it is
// opened.
struct SampleCase {
    const char* file;
    int lines;
    int circles;
};

class SampleDrawing : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SampleDrawing, OpensAndIsPictured) {
    testing::TestApp();
    const fs::path program = testing::FreshFolder(std::string("shot_") + GetParam().file);
    // The program folder is set before the app is built, so each sample's run writes into its own
    // fresh folder.
    setenv("WEDM_PROGRAM_DIR", program.c_str(), 1);
    const fs::path sample = fs::path(JQ_SAMPLES_DIR) / GetParam().file;
    CJQWedmApp app(sample.u16string());
    ASSERT_TRUE(app.InitInstance());
    CMainFrame& frame = *app.MainFrame();
    frame.resize(1024, 720);
    QApplication::processEvents();

    int lines = 0;
    int circles = 0;
    // Counts are summed over every layer of the view.
    for (const auto& layer : frame.View().View().layers) {
        lines += static_cast<int>(layer->lines.GetCount());
        circles += static_cast<int>(layer->circles.GetCount());
    }
    EXPECT_EQ(lines, GetParam().lines);
    EXPECT_EQ(circles, GetParam().circles);
    EXPECT_TRUE(frame.windowTitle().startsWith(testing::Q(sample)));

    // The back buffer shows the plate's edge in white on black.
    const CJQWedmView& view = frame.View().View();
    const QImage& buffer = frame.View().BackBuffer();
    // Maps a world point to its back-buffer pixel and accepts white anywhere in the 3 by 3 block
    // around it, which allows a pixel of rounding either way.
    const auto whiteNear = [&](double wx, double wy) {
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                if (buffer.pixelColor(view.PixelX(wx) + dx, view.PixelY(wy) + dy) == Qt::white) {
                    return true;
                }
            }
        }
        return false;
    };
    // Two points on the drawing must be white and one point off it must not.
    EXPECT_TRUE(whiteNear(50.0, -60.0));
    EXPECT_TRUE(whiteNear(100.0, 20.0));
    EXPECT_FALSE(whiteNear(50.0, -40.0));

    const fs::path shots = fs::path(std::getenv("WEDM_TEST_BIN_DIR")).parent_path() / "screenshots";
    fs::create_directories(shots);
    const fs::path picture = shots / (std::string("main_window_") + GetParam().file + ".png");
    EXPECT_TRUE(frame.grab().save(testing::Q(picture), "PNG"));
    int number = 0;
    // Pops up each menu of the menu bar at the frame's top-left corner, saves it numbered in
    // menu-bar order, then hides it before the next.
    for (QAction* entry : frame.menuBar()->actions()) {
        QMenu* menu = entry->menu();
        menu->popup(frame.mapToGlobal(QPoint(0, 0)));
        const fs::path shot = shots / ("menu_" + std::to_string(++number) + ".png");
        EXPECT_TRUE(menu->grab().save(testing::Q(shot), "PNG"));
        menu->hide();
    }
    frame.close();
}

INSTANTIATE_TEST_SUITE_P(Plate, SampleDrawing,
                         ::testing::Values(SampleCase{"plate.jq", 4, 5},
                                           SampleCase{"plate.dxf", 4, 5}),
                         [](const auto& info) {
                             // Test names cannot hold a dot, so the first dot of the file name
                             // becomes an underscore: plate.jq gives plate_jq.
                             std::string name = info.param.file;
                             name[name.find('.')] = '_';
                             return name;
                         });

}  // namespace
}  // namespace jq
