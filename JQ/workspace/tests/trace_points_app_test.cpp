// Points along a traced contour in the program: the sample plate opened, the two commands
// chosen from the 绘图 menu with the mouse, the start point and numbers typed into the view.
// The points are seen in the drawing and in the picture.

#include <gtest/gtest.h>

#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "JQ/workspace/engine/commands/wire_cut_commands.h"
#include "JQ/workspace/main_frame.h"
#include "JQ/workspace/menu_layout.h"
#include "JQ/workspace/talk_pane_widget.h"
#include "JQ/workspace/tests/program_fixture.h"

namespace jq {
namespace {

namespace fs = std::filesystem;
using testing::LetEventsRun;
using testing::Q;
using Points = std::vector<std::pair<double, double>>;

constexpr char16_t kTooShort[] = u"错误，加工路线长度小于所要求的轨迹长度。";

class TracePointsInTheProgram : public testing::ProgramFixture {
  protected:
    TracePointsInTheProgram() : ProgramFixture("trace_points_") {}

    void SetUp() override {
        ProgramFixture::SetUp();
        frame->resize(1024, 720);
        LetEventsRun();
        // As its entry in the recent files opens it.
        Widget().OpenDrawingFile(Q(fs::path(JQ_SAMPLES_DIR) / "plate.jq"));
        LetEventsRun();
        ASSERT_EQ(View().currentLayer->circles.GetCount(), 5u);
    }

    // The window with the open menu is kept as a picture.
    void ChooseFromDrawMenu(const QString& text, const char* shot) {
        ChooseFromMenu(QStringLiteral("绘图(&D)"), text, Shots() / shot);
    }

    Points Dots() {
        Points out;
        for (const auto& layer : View().layers) {
            for (const auto& dot : layer->dots) {
                if (dot->hidden == 0) {
                    out.emplace_back(dot->x, dot->y);
                }
            }
        }
        return out;
    }

    // Lit pixels of the picture in the 9 x 9 square about a world point.
    int LitAround(const QImage& picture, double x, double y) {
        int lit = 0;
        for (int dx = -4; dx <= 4; ++dx) {
            for (int dy = -4; dy <= 4; ++dy) {
                if (picture.pixelColor(View().PixelX(x) + dx, View().PixelY(y) + dy) != Qt::black) {
                    ++lit;
                }
            }
        }
        return lit;
    }

    const std::u16string& Prompt() { return frame->TalkPane().Pane().promptLabel.text; }

    static fs::path Shots() {
        const fs::path shots =
            fs::path(std::getenv("WEDM_TEST_BIN_DIR")).parent_path() / "screenshots";
        fs::create_directories(shots);
        return shots;
    }
};

// The bore of the plate, r15 about (0, -10), taken from its top (0, 5): three points at a
// quarter, a half and three quarters round, each one undo step.
TEST_F(TracePointsInTheProgram, DividingTheBoreInFourPutsPointsAtItsQuarters) {
    const QImage before = Widget().BackBuffer().copy();
    ChooseFromDrawMenu(QStringLiteral("轨迹等分点"), "trace_divide_menu.png");
    EXPECT_EQ(View().command, command_id::kPathDivide);
    EXPECT_EQ(Prompt(), u"起始端点 <X,Y> = ");
    Type("0,5");
    // The circle leaves its point both ways.
    ASSERT_EQ(Prompt(), u"<Y / N  ?>");
    ASSERT_NE(View().overlays.cycledArrow, nullptr);
    const bool counterClockwise = View().overlays.cycledArrow->kind == 'N';
    QTest::keyClicks(&Widget(), "Y");
    LetEventsRun();
    EXPECT_EQ(Prompt(), u"等分数 <N> = ");
    Type("4");

    const double side = counterClockwise ? -15 : 15;
    const Points expected = {{side, -10}, {0, -25}, {-side, -10}};
    const Points dots = Dots();
    ASSERT_EQ(dots.size(), expected.size());
    for (std::size_t i = 0; i < dots.size(); ++i) {
        EXPECT_NEAR(dots[i].first, expected[i].first, 1e-9) << i;
        EXPECT_NEAR(dots[i].second, expected[i].second, 1e-9) << i;
    }
    EXPECT_EQ(View().command, 0);
    EXPECT_EQ(app->settings.modified, 1);

    // Drawn: a ring about each point, where the circle alone lit fewer pixels.
    LetEventsRun();
    const QImage after = Widget().BackBuffer();
    for (const auto& [x, y] : expected) {
        EXPECT_GT(LitAround(after, x, y), LitAround(before, x, y)) << x << "," << y;
    }
    Widget().grab().save(Q(Shots() / "trace_divide_bore.png"));

    View().OnUndo();
    EXPECT_EQ(Dots().size(), 2u);
}

// A length beyond the bore's 30 pi (94.25) is refused; one within it is placed.
TEST_F(TracePointsInTheProgram, APointBeyondTheBoreIsRefusedAndOneWithinPlaced) {
    for (const char* length : {"100", "94"}) {
        SCOPED_TRACE(length);
        ChooseFromDrawMenu(QStringLiteral("轨迹点"), "trace_point_menu.png");
        EXPECT_EQ(View().command, command_id::kPathPoint);
        Type("0,5");
        ASSERT_NE(View().overlays.cycledArrow, nullptr);
        // Counter-clockwise from the top.
        for (int i = 0; i < 2 && View().overlays.cycledArrow->kind != 'N'; ++i) {
            QTest::keyClicks(&Widget(), "N");
            LetEventsRun();
        }
        ASSERT_EQ(View().overlays.cycledArrow->kind, 'N');
        QTest::keyClicks(&Widget(), "Y");
        LetEventsRun();
        EXPECT_EQ(Prompt(), u"轨迹长度 <Length> =");
        Type(length);
        EXPECT_EQ(View().command, 0);
        if (length == std::string("100")) {
            EXPECT_EQ(Prompt(), kTooShort);
            EXPECT_TRUE(Dots().empty());
        }
    }
    // 94 round from the top, counter-clockwise: at the angle 94 / 15 past it.
    const Points dots = Dots();
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_NEAR(dots[0].first, -15 * std::sin(94.0 / 15), 1e-9);
    EXPECT_NEAR(dots[0].second, -10 + 15 * std::cos(94.0 / 15), 1e-9);
    Widget().grab().save(Q(Shots() / "trace_point_bore.png"));
}

}  // namespace
}  // namespace jq
