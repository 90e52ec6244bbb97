// Code whose records each cut a whole circle, from starts off the whole-micrometre circle near
// an axis, opened as a drawing in the running program, saved as a .jq drawing through 另存为 and
// opened again: each circle is still whole, not a sliver, on screen and in the drawing.

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "JQ/model/layer_list.h"
#include "JQ/workspace/jq_wedm_doc.h"
#include "JQ/workspace/tests/program_fixture.h"
#include "JQ/workspace/tests/qt_test_support.h"

namespace jq {
namespace {

namespace fs = std::filesystem;
using testing::AnswerFileDialog;
using testing::InkNear;
using testing::LetEventsRun;
using testing::Q;

class FullCircleCode : public testing::ProgramFixture {
  protected:
    FullCircleCode() : ProgramFixture("full_circle_") {}

    void FromFileMenu(const QString& item, const fs::path& path) {
        AnswerFileDialog(Q(path));
        ChooseFromMenu(QStringLiteral("文件(&F)"), item);
        LetEventsRun();
    }

    // How far the drawing's arcs sweep about each centre (rounded to 1 µm), and its circles.
    std::map<std::pair<long long, long long>, double> SweepsByCentre(int& circles) {
        std::map<std::pair<long long, long long>, double> sweeps;
        circles = 0;
        for (const auto& layer : View().layers) {
            for (const auto& arc : layer->arcs) {
                if (arc->hidden == 0) {
                    sweeps[{std::llround(arc->cx * 1000), std::llround(arc->cy * 1000)}] +=
                        arc->a2 - arc->a1;
                }
            }
            for (const auto& circle : layer->circles) {
                circles += circle->hidden == 0 ? 1 : 0;
            }
        }
        return sweeps;
    }

    // Both circles whole: each centre's arcs sweep one turn, and the view shows ink all round.
    void ExpectWholeCircles(const char* when, const std::string& shot) {
        SCOPED_TRACE(when);
        int circles = 0;
        const auto sweeps = SweepsByCentre(circles);
        EXPECT_EQ(circles, 0);
        ASSERT_EQ(sweeps.size(), 2u);
        // Radius 10 about (-0.1, -10) from the origin, radius 5 about (0.005, 5) back to it.
        const std::pair<long long, long long> centres[] = {{-100, -10000}, {5, 5000}};
        for (const auto& centre : centres) {
            ASSERT_EQ(sweeps.count(centre), 1u) << centre.first << ", " << centre.second;
            EXPECT_NEAR(sweeps.at(centre), 2 * std::numbers::pi, 1e-6);
        }
        LetEventsRun();
        const QImage picture = Widget().grab().toImage();
        const fs::path shots =
            fs::path(std::getenv("WEDM_TEST_BIN_DIR")).parent_path() / "screenshots";
        fs::create_directories(shots);
        frame->grab().save(Q(shots / (shot + ".png")));
        for (const auto& [x, y] : std::vector<std::pair<double, double>>{
                 {-0.1, -20}, {-10.1, -10}, {9.9, -10}, {0, 10}, {-5, 5}, {5, 5}}) {
            EXPECT_GT(InkNear(picture, Pixel(x, y)), 0) << x << ", " << y;
        }
    }
};

TEST_F(FullCircleCode, StaysWholeThroughOpenSaveAsAndReopen) {
    const fs::path code = folder / "circles.3b";
    std::ofstream(code, std::ios::binary) << "B100B10000B40000GYNR1\r\n"
                                             "B5B5000B20000GYNR3\r\n";
    FromFileMenu(QStringLiteral("打开(&O)..."), code);
    ASSERT_EQ(frame->Document().Title(), Q(code));
    ExpectWholeCircles("opened as a drawing", "full_circle_code_opened");

    const fs::path drawing = folder / "circles.jq";
    FromFileMenu(QStringLiteral("另存为(&A)..."), drawing);
    ASSERT_TRUE(fs::exists(drawing));
    ASSERT_EQ(frame->Document().Title(), Q(drawing));

    ChooseFromMenu(QStringLiteral("文件(&F)"), QStringLiteral("新建(&N)"));
    int circles = 0;
    EXPECT_TRUE(SweepsByCentre(circles).empty());
    FromFileMenu(QStringLiteral("打开(&O)..."), drawing);
    ASSERT_EQ(frame->Document().Title(), Q(drawing));
    ExpectWholeCircles("saved and opened again", "full_circle_code_saved_reopened");
}

}  // namespace
}  // namespace jq
