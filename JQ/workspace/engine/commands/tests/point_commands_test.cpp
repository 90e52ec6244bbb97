// Point commands, point queries and the isolated-point export.

#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "JQ/workspace/engine/commands/tests/edit_harness.h"

namespace jq {
namespace {

using testing::EditHarness;
namespace id = command_id;

using Points = std::vector<std::pair<double, double>>;

// Sorting makes every comparison independent of the order in which the dots were created.
Points DotsOf(EditHarness& h) {
    Points out;
    for (CDot* d : h.Dots()) {
        out.emplace_back(d->x, d->y);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The expected list is taken by value, so it can be sorted here. Sizes are asserted before the
// pairs are compared, and each failure message carries the index.
void ExpectPoints(EditHarness& h, Points expected) {
    std::sort(expected.begin(), expected.end());
    const Points got = DotsOf(h);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, expected[i].first, 1e-9) << i;
        EXPECT_NEAR(got[i].second, expected[i].second, 1e-9) << i;
    }
}

struct PointCase {
    const char* name;
    std::int32_t command;
    std::function<void(EditHarness&)> setup;
    std::function<void(EditHarness&)> inputs;
    Points expected;
};

TEST(PointCommands, EachAddsItsPointsAsOneEditStep) {
    // The polar case gives (1 + 2·0.866, 1 + 2·0.5) ≈ (2.732, 2).
    const double c30 = std::cos(kPi / 6), s30 = std::sin(kPi / 6);
    const auto circle = [](EditHarness& h) { h.AddCircle(50, 50, 10); };
    const std::vector<PointCase> cases = {
        {"xy", id::kPointXY, nullptr, [](EditHarness& h) { h.Point(3, 4); }, {{3, 4}}},
        {"polar",
         id::kPointPolar,
         nullptr,
         [](EditHarness& h) {
             h.Point(1, 1);
             h.Value(30);
             h.Value(2);
         },
         {{1 + 2 * c30, 1 + 2 * s30}}},
        {"centre", id::kPointCentre, circle, [](EditHarness& h) { h.Pick(60, 50); }, {{50, 50}}},
        {"on circle",
         id::kPointOnCircle,
         circle,
         [](EditHarness& h) {
             h.Pick(60, 50);
             h.Value(90);
         },
         {{50, 60}}},
        {"divide line",
         id::kPointDivide,
         [](EditHarness& h) { h.AddLine(40, 40, 80, 40); },
         [](EditHarness& h) {
             // Dividing the line from x = 40 to x = 80 into 4 places points at 40, 50, 60 and 70.
             // The start point is included and the far end is not.
             h.Pick(47, 40);
             h.Value(4);
         },
         {{40, 40}, {50, 40}, {60, 40}, {70, 40}}},
        {"divide arc",
         id::kPointDivide,
         [](EditHarness& h) { h.AddArc(50, 50, 10, 0, 180); },
         [](EditHarness& h) {
             h.Pick(50 + 10 * std::cos(0.3), 50 + 10 * std::sin(0.3));
             // Dividing the half arc into 4 gives only the three inner points, at 45, 90 and 135
             // degrees.
             h.Value(4);
         },
         {{50 + 10 * std::cos(kPi / 4), 50 + 10 * std::sin(kPi / 4)},
          {50, 60},
          {50 - 10 * std::cos(kPi / 4), 50 + 10 * std::sin(kPi / 4)}}},
        {"divide circle",
         id::kPointDivide,
         circle,
         [](EditHarness& h) {
             h.Pick(60, 50);
             // The circle is divided from angle 0 into 4, which places points at 0, 90, 180 and
             // 270 degrees.
             h.Value(0);
             h.Value(4);
         },
         {{60, 50}, {50, 60}, {40, 50}, {50, 40}}},
        {"midpoint of arc",
         id::kPointMiddle,
         [](EditHarness& h) { h.AddArc(50, 50, 10, 0, 90); },
         [](EditHarness& h) { h.Pick(50 + 10 * std::cos(0.3), 50 + 10 * std::sin(0.3)); },
         {{50 + 10 * std::cos(kPi / 4), 50 + 10 * std::sin(kPi / 4)}}},
        {"midpoint of line",
         id::kPointMiddle,
         [](EditHarness& h) { h.AddLine(40, 40, 80, 60); },
         [](EditHarness& h) { h.Pick(48, 44); },
         {{60, 50}}},
        {"two-point middle",
         id::kPointTwoMiddle,
         nullptr,
         [](EditHarness& h) {
             h.Point(2, 2);
             h.Point(4, 8);
         },
         {{3, 5}}},
        {"array",
         id::kPointArray,
         nullptr,
         [](EditHarness& h) {
             h.Point(1, 1);
             // The second point acts as the step, not as an absolute point. From (1, 1), 3 columns
             // 10 apart and 2 rows 5 apart give x = 1, 11, 21 and y = 1, 6.
             h.Point(10, 5);
             h.Value(3);
             h.Value(2);
         },
         {{1, 1}, {11, 1}, {21, 1}, {1, 6}, {11, 6}, {21, 6}}},
        {"crossing",
         id::kPointCrossing,
         [](EditHarness& h) {
             h.AddLine(30, 50, 70, 50);
             h.AddCircle(50, 50, 10);
         },
         [](EditHarness& h) {
             h.Pick(35, 50);
             // The line y = 50 meets the circle at x = 40 and x = 60. The pick at angle 2.8, about
             // (40.6, 53.3), chooses 40.
             h.Pick(50 + 10 * std::cos(2.8), 50 + 10 * std::sin(2.8));
         },
         {{40, 50}}},
        {"rotate",
         id::kPointRotate,
         nullptr,
         [](EditHarness& h) {
             h.Point(10, 0);
             h.Point(0, 0);
             // Rotating (10, 0) about the origin by 90 degrees three times gives three new points.
             // The original point is not added.
             h.Value(90);
             h.Value(3);
         },
         {{0, 10}, {-10, 0}, {0, -10}}},
        {"mirror about a point",
         id::kPointMirror,
         nullptr,
         [](EditHarness& h) {
             h.Point(1, 2);
             // The mirror about (3, 3) is (2·3 − 1, 2·3 − 2) = (5, 4).
             h.Point(3, 3);
         },
         {{5, 4}}},
        {"mirror about a line",
         id::kPointMirror,
         [](EditHarness& h) { h.AddLine(40, 40, 80, 80); },
         [](EditHarness& h) {
             h.Point(60, 50);
             // Mirroring in the line y = x swaps the coordinates, so (60, 50) becomes (50, 60).
             h.Pick(70, 70);
         },
         {{50, 60}}},
        {"mirror line through the point",
         id::kPointMirror,
         [](EditHarness& h) { h.AddLine(40, 40, 80, 80); },
         [](EditHarness& h) {
             // A point on the mirror line maps onto itself, and it is still added as a new dot.
             h.Point(50, 50);
             h.Pick(70, 70);
         },
         {{50, 50}}},
    };
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.name);
        EditHarness h;
        if (c.setup) {
            c.setup(h);
        }
        const std::string before = h.Drawing();
        h.Start(c.command);
        c.inputs(h);
        ExpectPoints(h, c.expected);
        // The drawing is captured before the command so the check can confirm the command added
        // one undo step.
        h.ExpectOneEditStep(before);
    }
}

TEST(PointCommands, EmptyArrayAndParallelCrossingAddNothing) {
    EditHarness h;
    h.Start(id::kPointArray);
    h.Point(0, 0);
    h.Point(1, 1);
    h.Value(3);
    // An array with 0 rows adds no dots, and the command ends.
    h.Value(0);
    EXPECT_TRUE(h.Dots().empty());
    EXPECT_EQ(h.view.command, 0);
    const int edits = h.view.undoPosition;
    h.AddLine(0, 10, 40, 10);
    h.AddLine(0, 20, 40, 20);
    h.Start(id::kPointCrossing);
    h.Pick(20, 10);
    // The lines y = 10 and y = 20 are parallel, so there is no crossing. No dot and no edit step
    // are added, and the command returns to its first prompt.
    h.Pick(20, 20);
    EXPECT_TRUE(h.Dots().empty());
    EXPECT_EQ(h.view.undoPosition, edits);
    EXPECT_EQ(h.Prompt(), u"选定线、圆、弧一 = ");
}

TEST(PointCommands, CursorPointTakesTheClickedPlace) {
    EditHarness h;
    h.Start(id::kPointCursor);
    // The cursor-point command sets bit 0x10 of the snap mask. It stays active after each click to
    // take more points.
    EXPECT_NE(h.view.snapMask & 0x10, 0);
    h.Click(12, 7);
    ASSERT_EQ(h.Dots().size(), 1u);
    EXPECT_NEAR(h.Dots()[0]->x, 12, 1);
    EXPECT_NEAR(h.Dots()[0]->y, 7, 1);
    EXPECT_EQ(h.view.command, id::kPointCursor);
}

TEST(PointCommands, ClearPointsLeavesLayersThatAreOff) {
    EditHarness h;
    h.AddDot(1, 1);
    CLayer* off = h.view.layers.AddLayer(u"关", 1, 0, 0);
    off->on = 0;
    // This dot sits on a layer with on set to 0 and must keep its visibility when points are
    // cleared.
    CDot* kept = NewDot(off->dots, 5, 5, 0);
    const std::string before = h.Drawing();
    h.Start(id::kClearPoints);
    EXPECT_TRUE(h.Dots().empty());
    EXPECT_EQ(kept->hidden, 0);
    h.ExpectOneEditStep(before);
}

TEST(PointCommands, DistanceQueries) {
    EditHarness h;
    h.Start(id::kQueryPointDistance);
    h.Point(0, 0);
    // The distance from (0, 0) to (3, 4) is √(9 + 16) = 5. The value is shown with four decimals
    // and kept as the pane's last result.
    h.Point(3, 4);
    EXPECT_EQ(h.view.command, 0);
    EXPECT_EQ(h.Prompt(), u"两点距离 = 5.0000");
    EXPECT_DOUBLE_EQ(h.pane.lastResult, 5);

    h.AddCircle(50, 50, 5);
    h.Start(id::kQueryPointElement);
    h.Point(52, 50);
    // The point (52, 50) is 2 from the centre of the circle of radius 5, so its distance to the
    // circle is 5 − 2 = 3.
    h.Pick(55, 50);
    EXPECT_EQ(h.Prompt(), u"点线距离 = 3.0000");
    h.AddLine(0, 80, 10, 80);
    h.Start(id::kQueryPointElement);
    h.Point(20, 80);
    // (20, 80) lies beyond the segment's end (10, 80). The distance is measured to that end,
    // giving 10, not 0 to the line it lies on.
    h.Pick(5, 80);
    EXPECT_EQ(h.Prompt(), u"点线距离 = 10.0000");  // to the segment's end
    h.AddRefer(0, -60, 0);
    h.Start(id::kQueryPointElement);
    // A guide is unbounded, so (100, -57) is 3 from the guide y = -60 even though the pick is far
    // away.
    h.Point(100, -57);
    h.Pick(-90, -60);
    EXPECT_EQ(h.Prompt(), u"点线距离 = 3.0000");
}

TEST(PointCommands, ExportWritesEveryPointAndReadsBack) {
    EditHarness h;
    h.AddDot(1.5, -2.25);
    h.AddDot(100, 200);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("jq_points_" + std::to_string(getpid()) + ".dat");
    const std::string path = file.string();
    // Widens each byte of the path into one char16_t.
    h.ui.chosenPath = std::u16string(path.begin(), path.end());
    h.Start(id::kExportPoints);
    ASSERT_EQ(h.ui.dialogs.size(), 1u);
    EXPECT_EQ(h.ui.dialogs[0].mode, 0);
    EXPECT_EQ(h.ui.dialogs[0].filter, u"AUTOP 图形文件(*.dat)|*.dat||");
    EXPECT_EQ(h.Prompt(), u"已保存");

    std::ifstream in(file);
    std::string line;
    Points read;
    while (std::getline(in, line)) {
        int number = 0;
        double x = 0, y = 0;
        // Every line must match "P n= x, y", with all three fields converted. The failing line is
        // printed on error.
        ASSERT_EQ(std::sscanf(line.c_str(), "P %d= %lf, %lf", &number, &x, &y), 3) << line;
        read.emplace_back(x, y);
    }
    std::sort(read.begin(), read.end());
    // The file holds three points, (0, 0) among them, besides the two dots that were added.
    EXPECT_EQ(read, (Points{{0, 0}, {1.5, -2.25}, {100, 200}}));

    // The program's own reader takes the file back as points.
    EditHarness back;
    back.Layer().ReadDatFile(h.ui.chosenPath, 0);
    ExpectPoints(back, {{0, 0}, {1.5, -2.25}, {100, 200}});
    std::filesystem::remove(file);
}

TEST(PointCommands, EscAndRightClickEndEachStepWithoutChange) {
    using testing::CommandScript;
    // These factories return lambdas that capture their numbers by value, so the steps stay valid
    // after the factory call.
    const auto point = [](double x, double y) { return [x, y](EditHarness& h) { h.Point(x, y); }; };
    const auto value = [](double v) { return [v](EditHarness& h) { h.Value(v); }; };
    const auto pickCircle = [](EditHarness& h) { h.Pick(60, 50); };
    const auto circle = [](EditHarness& h) { h.AddCircle(50, 50, 10); };
    // Each script names a command, an optional setup and the steps that reach deeper prompts of
    // that command.
    for (const CommandScript& s : std::vector<CommandScript>{
             {id::kPointXY, nullptr, {}},
             {id::kPointPolar, nullptr, {point(1, 1), value(30)}},
             {id::kPointCursor, nullptr, {}},
             {id::kPointCentre, circle, {}},
             {id::kPointOnCircle, circle, {pickCircle}},
             {id::kPointDivide, circle, {pickCircle, value(0)}},
             {id::kPointMiddle, circle, {}},
             {id::kPointTwoMiddle, nullptr, {point(1, 1)}},
             {id::kPointArray, nullptr, {point(1, 1), point(1, 1), value(2)}},
             {id::kPointCrossing, circle, {pickCircle}},
             {id::kPointRotate, nullptr, {point(1, 1), point(0, 0), value(10)}},
             {id::kPointMirror, nullptr, {point(1, 1)}},
             {id::kQueryPointDistance, nullptr, {point(1, 1)}},
             {id::kQueryPointElement, circle, {point(1, 1)}},
         }) {
        testing::ExpectEscAndRightClickEndEachStep(s);
    }
}

}  // namespace
}  // namespace jq
