/*
 * Tests of how CLayerList finds the break points around a click on a line, circle or arc: the
 * nearest junction on each side of the click, or the element's own end where a line or arc has
 * none on that side. A junction is a point, or an end of another element, that lies on the clicked
 * element. Crossings count only with control held or with the CAD break style, and the axes count
 * only while shown. Scene builds drawings whose elements are all marked shown, because elements
 * that are hidden, unshown or on a layer that is off are ignored.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/testing/fake_workspace.h"

namespace jq {
namespace {

// A drawing as the last repaint left it: everything drawn inside the view.
struct Scene {
    testing::FakeWorkspace workspace;
    CLayerList drawing;
    // Shown marks each entry of the layer's refers as shown before the layer is used.
    CLayer* layer = Shown(drawing.AddLayer(u"0", 1, 0xFFFFFF, 1));

    static CLayer* Shown(CLayer* l) {
        for (auto& r : l->refers) {
            r->shown = 1;
        }
        return l;
    }
    CLine* Line(double x1, double y1, double x2, double y2, CLayer* in = nullptr) {
        // The factory takes the end point before the list and the start point after it, so Line
        // reorders its arguments into start and then end.
        CLine* l = NewLine(2, x2, y2, (in ? in : layer)->lines, x1, y1);
        l->shown = 1;
        return l;
    }
    CDot* Dot(double x, double y) {
        CDot* d = NewDot(layer->dots, x, y, 2);
        d->shown = 1;
        return d;
    }
    CCircle* Circle(double cx, double cy, double r) {
        CCircle* c = NewCircle(2, r, layer->circles, cx, cy);
        c->shown = 1;
        return c;
    }
    CArc* Arc(double cx, double cy, double r, double a1, double a2) {
        CArc* a = NewArcByAngles(2, r, a1, a2, layer->arcs, cx, cy);
        a->shown = 1;
        return a;
    }
};

struct Point {
    double x, y;
};

// ctrl and cadStyle set the workspace flags; p1 and p2 are the expected points before and after
// the click.
struct LineCase {
    const char* name;
    std::function<void(Scene&)> build;
    bool ctrl;
    bool cadStyle;
    Point click;
    Point p1, p2;
};

// The clicked line runs from (0, 0) to (10, 0).
const LineCase kLineCases[] = {
    {"NoJunction", [](Scene&) {}, false, false, {5, 1}, {0, 0}, {10, 0}},
    {"CrossingIgnoredNormally",
     [](Scene& s) {
         // Vertical lines crossing at (4, 0) and (7, 0); without control or the CAD style these
         // crossings are not junctions, so the line's ends remain.
         s.Line(4, -5, 4, 5);
         s.Line(7, -5, 7, 5);
     },
     false,
     false,
     {5, 1},
     {0, 0},
     {10, 0}},
    {"CrossingsWithCtrl",
     [](Scene& s) {
         // With control held, the crossings nearest the click at x = 5 bound the piece.
         s.Line(4, -5, 4, 5);
         s.Line(7, -5, 7, 5);
     },
     true,
     false,
     {5, 1},
     {4, 0},
     {7, 0}},
    {"CrossingsWithCadStyle",
     [](Scene& s) {
         // The CAD break style alone counts crossings just as control does.
         s.Line(4, -5, 4, 5);
         s.Line(7, -5, 7, 5);
     },
     false,
     true,
     {5, 1},
     {4, 0},
     {7, 0}},
    {"TwoCrossingsAtOnePlace",
     [](Scene& s) {
         // Both crossings fall at x = 4, left of the click, so the right side has no junction and
         // keeps the end (10, 0).
         s.Line(4, -5, 4, 5);
         s.Line(4, -3, 4, 3);
     },
     true,
     false,
     {5, 1},
     {4, 0},
     {10, 0}},
    {"JunctionsNearestOnEachSide",
     [](Scene& s) {
         // Points on the line at x = 1 and 3; the one nearer the click at x = 5 wins.
         s.Dot(1, 0);
         s.Dot(3, 0);
         // Lines that end or start on the clicked line give junctions without control; of x = 8
         // and 9, the nearer one, 8, is chosen.
         s.Line(8, 5, 8, 0);
         s.Line(9, 0, 9, 5);
         s.Dot(3, 0.5);  // not on the line
     },
     false,
     false,
     {5, 0.5},
     {3, 0},
     {8, 0}},
    {"PointAtTheFootIsBoth", [](Scene& s) { s.Dot(5, 0); }, false, false, {5, 1}, {5, 0}, {5, 0}},
    {"HiddenNotShownAndOffGiveNothing",
     [](Scene& s) {
         // Hidden, not shown, and on a layer that is off: none of the three counts, so the line's
         // ends are returned.
         s.Dot(3, 0)->hidden = 1;
         s.Dot(7, 0)->shown = 0;
         CLayer* off = s.drawing.AddLayer(u"off", 1, 0, 0);
         off->on = 0;
         s.Line(2, 0, 2, 5, off);
     },
     false,
     false,
     {5, 1},
     {0, 0},
     {10, 0}},
    {"CircleCrossings", [](Scene& s) { s.Circle(5, 0, 2); }, true, false, {5, 1}, {3, 0}, {7, 0}},
    {"ArcCrossingOutsideItsSweep",
     [](Scene& s) { s.Arc(5, 0, 2, 0, kHalfPi); },
     true,
     false,
     {5, 1},
     {0, 0},
     {7, 0}},
};

class LineBreakPoints : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineBreakPoints, Find) {
    const LineCase& c = GetParam();
    Scene s;
    CLine* clicked = s.Line(0, 0, 10, 0);
    c.build(s);
    s.workspace.ctrlKeyHeld = c.ctrl ? 1 : 0;
    s.workspace.cadBreakStyle = c.cadStyle ? 1 : 0;
    // The end points go in as the starting answer and come back narrowed to the break points.
    double p1x = clicked->x1, p1y = clicked->y1, p2x = clicked->x2, p2y = clicked->y2;
    EXPECT_EQ(s.drawing.GetLineBreakPoints(*clicked, p1x, p1y, p2x, p2y, c.click.x, c.click.y), 1);
    EXPECT_NEAR(p1x, c.p1.x, 1e-9);
    EXPECT_NEAR(p1y, c.p1.y, 1e-9);
    EXPECT_NEAR(p2x, c.p2.x, 1e-9);
    EXPECT_NEAR(p2y, c.p2.y, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cases, LineBreakPoints, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The vertical line at x = 2 crosses the x axis at (2, 0); with control held that crossing bounds
// the lower side only while the axes are shown, otherwise p1 stays at y = -5.
TEST(AxisBreakPoints, AxesCrossOnlyWhileShown) {
    for (int axesShown : {1, 0}) {
        Scene s;
        s.drawing.AxesShown = axesShown;
        s.workspace.ctrlKeyHeld = 1;
        CLine* clicked = s.Line(2, -5, 2, 5);
        double p1x = 2, p1y = -5, p2x = 2, p2y = 5;
        s.drawing.GetLineBreakPoints(*clicked, p1x, p1y, p2x, p2y, 2.5, 1);
        EXPECT_NEAR(p1y, axesShown ? 0.0 : -5.0, 1e-9) << "axes shown " << axesShown;
        EXPECT_NEAR(p2y, 5.0, 1e-9);
    }
}

struct CirclePoints {
    int result;
    double p1x, p1y, p2x, p2y;
};

// Zero-initialised, so unset outputs read 0 when the call returns without a break.
CirclePoints BreakCircle(Scene& s, const CCircle& circle, double clickX, double clickY) {
    CirclePoints r{};
    r.result = s.drawing.GetCircleBreakPoints(circle, r.p1x, r.p1y, r.p2x, r.p2y, clickX, clickY);
    return r;
}

// A closed circle cannot be split at fewer than two junctions, so none and one both return 0.
TEST(CircleBreakPoints, OneJunctionDoesNotBreak) {
    Scene s;
    CCircle* circle = s.Circle(0, 0, 5);
    EXPECT_EQ(BreakCircle(s, *circle, 0, 5).result, 0);
    s.Dot(5, 0);
    EXPECT_EQ(BreakCircle(s, *circle, 0, 5).result, 0);
}

// Clicking above the top of the circle, the nearest junctions going each way round are (5, 0) and
// (-5, 0); (0, -5) lies farther along either way.
TEST(CircleBreakPoints, NearestJunctionOnEachSideOfTheClick) {
    Scene s;
    CCircle* circle = s.Circle(0, 0, 5);
    s.Dot(5, 0);
    s.Dot(-5, 0);
    s.Dot(0, -5);
    const CirclePoints r = BreakCircle(s, *circle, 0, 6);
    EXPECT_EQ(r.result, 1);
    EXPECT_NEAR(r.p1x, 5, 1e-9);
    EXPECT_NEAR(r.p1y, 0, 1e-9);
    EXPECT_NEAR(r.p2x, -5, 1e-9);
    EXPECT_NEAR(r.p2y, 0, 1e-9);
}

// The circles of radius 5 about (0, 0) and (5, 0) cross at (2.5, ±5√3/2). With the axes off, the
// axis crossings at (±5, 0) do not count, and the click at (-5, 0) lies between the two crossings
// going the long way round.
TEST(CircleBreakPoints, CrossingCircleWithCtrl) {
    Scene s;
    CCircle* circle = s.Circle(0, 0, 5);
    s.Circle(5, 0, 5);
    s.Circle(0, 0, 7);  // concentric: no crossing
    s.drawing.AxesShown = 0;
    s.workspace.ctrlKeyHeld = 1;
    const CirclePoints r = BreakCircle(s, *circle, -5, 0);
    EXPECT_EQ(r.result, 1);
    EXPECT_NEAR(r.p1x, 2.5, 1e-9);
    EXPECT_NEAR(r.p1y, 5 * std::sqrt(3.0) / 2, 1e-9);
    EXPECT_NEAR(r.p2x, 2.5, 1e-9);
    EXPECT_NEAR(r.p2y, -5 * std::sqrt(3.0) / 2, 1e-9);
}

// A point exactly where the click projects onto the arc is returned as both break points.
TEST(ArcBreakPoints, JunctionAtTheClickIsBoth) {
    Scene s;
    CArc* arc = s.Arc(0, 0, 5, 0, kPi);
    s.Dot(0, 5);
    double p1x = arc->x1, p1y = arc->y1, p2x = arc->x2, p2y = arc->y2;
    EXPECT_EQ(s.drawing.GetArcBreakPoints(*arc, p1x, p1y, p2x, p2y, 0, 6), 1);
    EXPECT_NEAR(p1x, 0, 1e-9);
    EXPECT_NEAR(p1y, 5, 1e-9);
    EXPECT_NEAR(p2x, 0, 1e-9);
    EXPECT_NEAR(p2y, 5, 1e-9);
}

// The half arc of radius 5 runs from angle 0 to π; x = 3 meets its circle at (3, 4) and (3, -4),
// but only (3, 4) lies within the sweep, and the line from (-4, 0) upward meets it at (-4, 3).
TEST(ArcBreakPoints, CrossingsBeyondItsEndsAreIgnored) {
    Scene s;
    CArc* arc = s.Arc(0, 0, 5, 0, kPi);
    s.drawing.AxesShown = 0;
    s.workspace.ctrlKeyHeld = 1;
    s.Line(3, -10, 3, 10);  // crosses at angles above and below the x axis
    s.Line(-4, 0, -4, 10);  // crosses once, within the arc
    double p1x = arc->x1, p1y = arc->y1, p2x = arc->x2, p2y = arc->y2;
    EXPECT_EQ(s.drawing.GetArcBreakPoints(*arc, p1x, p1y, p2x, p2y, 0, 6), 1);
    EXPECT_NEAR(p1x, 3, 1e-9);
    EXPECT_NEAR(p1y, 4, 1e-9);
    EXPECT_NEAR(p2x, -4, 1e-9);
    EXPECT_NEAR(p2y, 3, 1e-9);
}

}  // namespace
}  // namespace jq
