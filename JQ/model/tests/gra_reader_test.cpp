#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "JQ/model/geometry.h"
#include "JQ/model/layer.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/testing/fake_workspace.h"
#include "JQ/model/tests/drawing_file_fixture.h"

namespace jq {
namespace {

using testing::ExpectLeftOutTold;
using testing::LittleEndianWriter;

struct GraPoint {
    double x, y;
};

// One element record: a line between point numbers, or an arc of kind 1 or 2.
struct GraElement {
    std::uint16_t kind;
    std::uint16_t first = 0, second = 0;
    double cx = 0, cy = 0, angle1 = 0, angle2 = 0, radius = 0;
};

LittleEndianWriter GraFile(const std::vector<GraPoint>& points,
                           const std::vector<GraElement>& elements, int claimedPoints = -1) {
    LittleEndianWriter w;
    w.Zeros(4)
        .U16(claimedPoints < 0 ? points.size() : claimedPoints)
        .U16(elements.size())
        .Zeros(20);
    for (const auto& p : points) {
        w.F64(p.x).F64(p.y);
    }
    for (const auto& e : elements) {
        w.U16(e.first).U16(e.second).U16(e.kind);
        if (e.kind > 2) {
            continue;
        }
        w.F64(e.cx).F64(e.cy).F64(e.angle1).F64(e.angle2).F64(e.radius);
    }
    return w;
}

GraElement Line(std::uint16_t first, std::uint16_t second) {
    return {0, first, second};
}
GraElement Arc(std::uint16_t kind, double a1, double a2, double radius = 2.0) {
    return {kind, 0, 0, 1.0, -1.0, a1, a2, radius};
}

class GraReaderTest : public ::testing::Test {
  protected:
    GraReaderTest() { layer.arcs.pairedCircles = &layer.circles; }
    int Read(const LittleEndianWriter& file) {
        return layer.ReadGraFile(scratch.Write("drawing.gra", file), 4, &why);
    }
    testing::FakeWorkspace workspace;
    testing::ScratchFolder scratch;
    CLayer layer;
    std::u16string why;
};

TEST_F(GraReaderTest, ArcsAndCirclesByAngles) {
    const struct {
        const char* what;
        GraElement element;
        bool circle;
        double a1, a2;  // degrees
    } cases[] = {
        {"counter-clockwise quarter", Arc(1, 0, 90), false, 0, 90},
        {"clockwise quarter, same arc", Arc(2, 90, 0), false, 0, 90},
        {"angles a turn apart", Arc(1, 30, 390), true, 0, 0},
        {"equal angles", Arc(1, 30, 30), true, 0, 0},
        {"through zero", Arc(1, 300, 60), false, 300, 420},
        {"more than a turn apart", Arc(1, 30, 400), false, 30, 40},
        {"start a turn beyond the end", Arc(1, 800, 0), false, 800, 1080},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        layer.arcs.RemoveAll();
        layer.circles.RemoveAll();
        ASSERT_EQ(Read(GraFile({}, {c.element})), 1);
        ASSERT_EQ(layer.circles.GetCount(), c.circle ? 1u : 0u);
        ASSERT_EQ(layer.arcs.GetCount(), c.circle ? 0u : 1u);
        if (c.circle) {
            const CCircle& circle = *layer.circles.GetHead();
            EXPECT_EQ(circle.cx, 1.0);
            EXPECT_EQ(circle.cy, -1.0);
            EXPECT_EQ(circle.r, 2.0);
            EXPECT_EQ(circle.createdStep, 4);
        } else {
            const CArc& arc = *layer.arcs.GetHead();
            EXPECT_NEAR(arc.a1, c.a1 * kPi / 180, 1e-12);
            EXPECT_NEAR(arc.a2, c.a2 * kPi / 180, 1e-12);
            EXPECT_EQ(arc.r, 2.0);
            EXPECT_EQ(arc.createdStep, 4);
        }
    }
}

TEST_F(GraReaderTest, LinesJoinNumberedPoints) {
    const std::vector<GraPoint> points = {{0, 0}, {10, 5e-7}, {10, 10}};
    // Point 9 is not in the table: that line is left out and told, never drawn to another point;
    // the point table itself adds no points.
    ASSERT_EQ(Read(GraFile(points, {Line(1, 2), Line(2, 9), Line(2, 3), Line(3, 3)})), 1);
    ASSERT_EQ(layer.lines.GetCount(), 2u);
    const CLine& first = *layer.lines.GetHead();
    EXPECT_EQ(first.x2, 10.0);
    EXPECT_EQ(first.y2, 0.0);
    const CLine& second = *layer.lines.GetTail();
    EXPECT_EQ(second.x2, 10.0);
    EXPECT_EQ(second.y2, 10.0);
    EXPECT_EQ(second.createdStep, 4);
    EXPECT_TRUE(layer.dots.IsEmpty());
    ExpectLeftOutTold(workspace.shownMessages, 1);
}

TEST_F(GraReaderTest, WhatEndsTheElementList) {
    const std::vector<GraPoint> points = {{0, 0}, {10, 0}};
    const struct {
        const char* what;
        std::vector<GraPoint> points;
        std::vector<GraElement> elements;
        std::size_t lines, arcs;
        std::size_t told;
    } cases[] = {
        {"point number 0", points, {Line(1, 2), Line(0, 2), Arc(1, 0, 90)}, 1, 0, 0},
        // A line of a file without points names points it does not hold: told, and the arcs
        // after it are read.
        {"no points: lines are told", {}, {Arc(1, 0, 90), Line(1, 2), Arc(1, 0, 45)}, 0, 2, 1},
        {"other kinds are a bare head", points, {{7}, Arc(1, 0, 90), {9}, Line(2, 1)}, 1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        workspace.shownMessages.clear();
        CLayer fresh;
        fresh.arcs.pairedCircles = &fresh.circles;
        ASSERT_EQ(fresh.ReadGraFile(scratch.Write("x.gra", GraFile(c.points, c.elements)), 0), 1);
        EXPECT_EQ(fresh.lines.GetCount(), c.lines);
        EXPECT_EQ(fresh.arcs.GetCount(), c.arcs);
        ExpectLeftOutTold(workspace.shownMessages, c.told);
    }
}

// The record cut short is told; what came whole before the cut is drawn.
TEST_F(GraReaderTest, TruncatedFileKeepsWhatWasWhole) {
    LittleEndianWriter file =
        GraFile({{0, 0}, {10, 0}}, {Line(1, 2), Arc(1, 0, 90), Arc(1, 0, 45)});
    file.Truncate(file.Size() - 1);
    ASSERT_EQ(Read(file), 1);
    EXPECT_EQ(layer.lines.GetCount(), 1u);
    EXPECT_EQ(layer.arcs.GetCount(), 1u);
    ExpectLeftOutTold(workspace.shownMessages, 1);
}

// Elements whose numbers cannot be drawn are left out and told once, with their count; what the
// format itself leaves out (short lines, degenerate arcs, the elements after point number 0)
// is not told.
TEST_F(GraReaderTest, ElementsThatCannotBeDrawnAreTold) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        std::vector<GraPoint> points;
        std::vector<GraElement> elements;
        std::size_t lines, circles, arcs;
        std::size_t told;
    } cases[] = {
        {"a line to a point at 1.7e308",
         {{0, 0}, {1.7e308, 0}, {10, 0}},
         {Line(1, 2), Line(1, 3)},
         1,
         0,
         0,
         1},
        {"lines to infinite points and points of no number",
         {{inf, 0}, {0, -inf}, {nan, nan}, {0, 0}, {5, 5}},
         {Line(1, 4), Line(4, 2), Line(3, 5), Line(4, 5)},
         1,
         0,
         0,
         3},
        {"a number beyond the table is its last point, of no number",
         {{0, 0}, {0, nan}},
         {Line(1, 9)},
         0,
         0,
         0,
         1},
        {"arcs whose centre, radius or angle is none",
         {},
         {{1, 0, 0, 1.7e308, 0, 0, 90, 1},
          {2, 0, 0, 0, nan, 90, 0, 1},
          Arc(1, 0, 90, inf),
          Arc(1, 0, 90, -1e300),
          Arc(1, 0, inf),
          Arc(1, 30, 30, nan),
          Arc(1, 0, 90),
          Arc(2, 30, 30)},
         0,
         1,
         1,
         6},
        // A line too short to cut and the list's end pass in silence; arcs and circles of no
        // radius are told.
        {"what the format leaves out",
         {{0, 0}, {0.001, 0}, {10, 0}, {nan, 0}},
         {Line(1, 2), Arc(1, 0, 90, -3), Arc(1, 0, 90, 0), Arc(1, 0, 0, 0), Line(0, 3), Line(1, 4),
          Arc(1, 0, 90, nan)},
         0,
         0,
         0,
         3},
        {"numbers of every kind in one file",
         {{0, 0}, {nan, 1}, {1e300, 0}},
         {Line(1, 2),
          Line(1, 3),
          Arc(1, 0, inf),
          Arc(1, 0, 90, nan),
          {1, 0, 0, nan, 0, 0, 90, 1},
          Arc(1, 0, 90, -3)},
         0,
         0,
         0,
         6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        workspace.shownMessages.clear();
        CLayer fresh;
        fresh.arcs.pairedCircles = &fresh.circles;
        ASSERT_EQ(fresh.ReadGraFile(scratch.Write("x.gra", GraFile(c.points, c.elements)), 0), 1);
        EXPECT_EQ(fresh.lines.GetCount(), c.lines);
        EXPECT_EQ(fresh.circles.GetCount(), c.circles);
        EXPECT_EQ(fresh.arcs.GetCount(), c.arcs);
        ExpectLeftOutTold(workspace.shownMessages, c.told);
    }
}

// Opened as a drawing, such a file is whole: the notice is the reader's only word.
TEST_F(GraReaderTest, UndrawableElementsLeaveTheReadWhole) {
    const std::u16string path = scratch.Write(
        "issue.GRA", GraFile({{0, 0}, {10, 0}, {1.7e308, 0}}, {Line(1, 2), Line(2, 3)}));
    CLayerList drawing;
    CLayer* zero = drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
    EXPECT_EQ(drawing.OpenDrawingByType(path, zero, &why), FileRead::kWhole);
    EXPECT_EQ(why, u"");
    EXPECT_EQ(zero->lines.GetCount(), 1u);
    ExpectLeftOutTold(workspace.shownMessages, 1);
}

TEST_F(GraReaderTest, ClaimedCountsBeyondTheFileAreHarmless) {
    // 65535 points claimed, two present: the element record ends the file after the two points,
    // so it is read from there and the count the file does not bear out is told.
    ASSERT_EQ(Read(GraFile({{0, 0}, {10, 0}}, {Line(1, 2)}, 65535)), 1);
    EXPECT_EQ(layer.lines.GetCount(), 1u);
    ExpectLeftOutTold(workspace.shownMessages, 1);
}

TEST_F(GraReaderTest, UnreadableFilesLeaveTheLayerAlone) {
    EXPECT_EQ(layer.ReadGraFile(scratch.PathText("missing.gra"), 0, &why), 0);
    EXPECT_EQ(why, u"无法打开文件！");
    EXPECT_EQ(layer.ReadGraFile(scratch.Write("short.gra", "\x01\x02\x03"), 0, &why), 0);
    EXPECT_EQ(why, u"文件格式错误，无法读取！");
    EXPECT_EQ(layer.ReadGraFile(scratch.PathText(""), 0, &why), 0);
    EXPECT_TRUE(layer.lines.IsEmpty());
    EXPECT_EQ(workspace.drawingModified, 0);
}

}  // namespace
}  // namespace jq
