/*
 * Tests UpdateRenderState, which records the window and sets each visible element's shown flag and
 * snapPoints mask from what lies in the window. The cases show the line bits 0x02 start, 0x04 end
 * and 0x80 midpoint, and the circle and arc bit 0x01 centre. They also show 0x08 for the point at
 * angle pi and 0x20 for the point at pi/2. Points on the window edge count as inside; hidden
 * elements and elements on off layers keep their old values.
 */
#include "JQ/model/render_state.h"

#include <gtest/gtest.h>

#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/testing/fake_workspace.h"

namespace jq {
namespace {

class RenderStateTest : public ::testing::Test {
  protected:
    testing::FakeWorkspace workspace;
    CLayerList drawing;
    CLayer* layer = drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);

    // The window spans (0,0) to (10,10).
    void Render() { UpdateRenderState(drawing, 10, 10, 0, 0); }  // corners in any order
};

TEST_F(RenderStateTest, WindowIsRecorded) {
    Render();
    EXPECT_EQ(drawing.windowX1, 10);
    EXPECT_EQ(drawing.windowY2, 0);
}

TEST_F(RenderStateTest, PointsInsideWithEdges) {
    const struct {
        double x, y;
        int shown;
    } cases[] = {{0, 0, 1}, {10, 5, 1}, {10.0001, 5, 0}, {5, -1, 0}};
    for (const auto& c : cases) {
        // Earlier dots stay in the layer, but only the new one is checked.
        CDot* dot = NewDot(layer->dots, c.x, c.y, 1);
        Render();
        EXPECT_EQ(dot->shown, c.shown) << c.x << "," << c.y;
        EXPECT_EQ(dot->snapPoints, c.shown);
    }
}

TEST_F(RenderStateTest, LineBits) {
    const struct {
        double x1, y1, x2, y2;
        int shown, bits;
    } cases[] = {
        {1, 1, 9, 9, 1, 0x02 | 0x04 | 0x80},
        {5, 5, 15, 5, 1, 0x02 | 0x80},
        {-5, 5, 15, 5, 1, 0x80},
        {-5, 5, 5, 25, 0, 0},   // passes above the corner
        {-5, -5, 4, 15, 1, 0},  // crosses, midpoint outside
        {-20, 5, -1, 5, 0, 0},
    };
    for (const auto& c : cases) {
        CLine* line = NewLine(1, c.x2, c.y2, layer->lines, c.x1, c.y1);
        Render();
        EXPECT_EQ(line->shown, c.shown) << c.x1 << "," << c.y1;
        EXPECT_EQ(line->snapPoints, c.bits) << c.x1 << "," << c.y1;
    }
}

TEST_F(RenderStateTest, CircleAndArcBits) {
    CCircle* inside = NewCircle(1, 2, layer->circles, 5, 5);
    CCircle* around = NewCircle(1, 100, layer->circles, 5, 5);
    // Centre (11,5), radius 3: only the point at angle pi, (8,5), is inside, giving 0x08.
    CCircle* crossing = NewCircle(1, 3, layer->circles, 11, 5);  // only its left point inside
    // Quarter arc from angle 0 to pi/2 about (5, 5) with radius 6: start (11, 5) and
    // end (5, 11) outside, but it passes through the window near (10, 8.3).
    CArc* arc = NewArcByAngles(1, 6, 0, kHalfPi, layer->arcs, 5, 5);
    CArc* missing = NewArcByAngles(1, 8, 0, kHalfPi, layer->arcs, 5, 5);
    // Half arc from 0 to pi: the quadrant point at pi/2 (5, 7) inside.
    CArc* half = NewArcByAngles(1, 2, 0, kPi, layer->arcs, 5, 5);
    Render();
    EXPECT_EQ(inside->shown, 1);
    EXPECT_EQ(inside->snapPoints, 0x01 | 0x10 | 0x20 | 0x08 | 0x40);
    // The radius-100 circle encloses the window without crossing it, so it is not shown, though
    // its centre still gives 0x01.
    EXPECT_EQ(around->shown, 0);
    EXPECT_EQ(around->snapPoints, 0x01);
    EXPECT_EQ(crossing->shown, 1);
    EXPECT_EQ(crossing->snapPoints, 0x08);
    EXPECT_EQ(arc->shown, 1);
    EXPECT_EQ(arc->snapPoints, 0x01);
    EXPECT_EQ(missing->shown, 0);
    EXPECT_EQ(half->shown, 1);
    // The centre, start (7,5), end (3,5) and top point (5,7) are inside.
    EXPECT_EQ(half->snapPoints, 0x01 | 0x02 | 0x04 | 0x20);
}

TEST_F(RenderStateTest, HiddenAndOffElementsKeepOldWords) {
    CDot* hidden = NewDot(layer->dots, 5, 5, 1);
    hidden->hidden = 1;
    hidden->shown = 7;
    CLayer* off = drawing.AddLayer(u"off", 1, 0, 0);
    off->on = 0;
    CDot* offDot = NewDot(off->dots, 5, 5, 1);
    offDot->snapPoints = 9;
    Render();
    EXPECT_EQ(hidden->shown, 7);
    EXPECT_EQ(offDot->snapPoints, 9);
}

TEST_F(RenderStateTest, AxesOnlyWhileShown) {
    CRefer* xAxis = layer->refers.GetXAxis();
    CRefer* slanted = NewRefer(layer->refers, 50, 50, kPi / 4, 1);
    drawing.AxesShown = 0;
    Render();
    EXPECT_EQ(xAxis->shown, 0);
    // The refer at (50,50) with angle pi/4 lies on y = x, which crosses the window, so it is shown
    // even while axes are off.
    EXPECT_EQ(slanted->shown, 1);
    drawing.AxesShown = 1;
    Render();
    EXPECT_EQ(xAxis->shown, 1);
    EXPECT_EQ(xAxis->snapPoints, 0x01);
}

}  // namespace
}  // namespace jq
