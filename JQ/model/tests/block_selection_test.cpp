/*
 * Tests of how CLayerList selects a block: SelectInWindow picks an element only when each snap
 * point its bits mark lies inside the window, and SetSelection and InvertSelection set or flip the
 * selected flag. The tests also cover the control key, a small tolerance at the window's edge, and
 * hidden, unshown and switched-off elements. The fixture builds the fake workspace, whose key
 * state the drawing follows, before one drawing with one layer that is on.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/testing/fake_workspace.h"

namespace jq {
namespace {

// With every bit of the low byte set, the window test checks all of an element's snap points
// unless a test narrows them, as the arc test does.
constexpr std::int32_t kAllSnapPoints = 0xFF;

class BlockSelectionTest : public ::testing::Test {
  protected:
    // Window selection only considers elements marked shown, as if the last repaint drew them, so
    // every element a test expects to be picked passes through here.
    template <class Element>
    Element* Drawn(Element* e) {
        e->shown = 1;
        e->snapPoints = kAllSnapPoints;
        return e;
    }

    testing::FakeWorkspace workspace;
    CLayerList drawing;
    CLayer* layer = drawing.AddLayer(u"0", 1, 0xFFFFFF, 1);
};

TEST_F(BlockSelectionTest, WindowInEitherCornerOrder) {
    // The same rectangle is given from three different first corners; all must select alike, so
    // SelectInWindow cannot rely on the first corner being the lower left.
    const double corners[][4] = {{0, 0, 10, 10}, {10, 0, 0, 10}, {10, 10, 0, 0}};
    for (const auto& w : corners) {
        // Each corner order gets its own drawing, so a selection left by the previous pass cannot
        // satisfy the checks.
        CLayerList d;
        CLayer* l = d.AddLayer(u"0", 1, 0, 1);
        CDot* in = Drawn(NewDot(l->dots, 5, 5, 2));
        // At x = 11 this point lies one unit past the window's right edge.
        CDot* out = Drawn(NewDot(l->dots, 11, 5, 2));
        CLine* line = Drawn(NewLine(2, 9, 9, l->lines, 1, 1));
        // From (1, 1) to (12, 9): one end inside is not enough, because every snap point has to be
        // in the window.
        CLine* half = Drawn(NewLine(2, 12, 9, l->lines, 1, 1));
        d.SelectInWindow(w[0], w[1], w[2], w[3]);
        EXPECT_EQ(in->selected, 1);
        EXPECT_EQ(out->selected, 0);
        EXPECT_EQ(line->selected, 1);
        EXPECT_EQ(half->selected, 0);
    }
}

TEST_F(BlockSelectionTest, CtrlLeavesPointsOut) {
    // With control held, points are left out of the block while lines and circles are still
    // picked.
    workspace.ctrlKeyHeld = 1;
    CDot* dot = Drawn(NewDot(layer->dots, 5, 5, 2));
    CLine* line = Drawn(NewLine(2, 9, 9, layer->lines, 1, 1));
    CCircle* circle = Drawn(NewCircle(2, 2, layer->circles, 5, 5));
    drawing.SelectInWindow(0, 0, 10, 10);
    EXPECT_EQ(dot->selected, 0);
    EXPECT_EQ(line->selected, 1);
    EXPECT_EQ(circle->selected, 1);
}

TEST_F(BlockSelectionTest, CircleNeedsItsExtremePointsWithinTheTolerance) {
    struct Case {
        double outside;
        int selected;
    };
    // The circle at (5, 5) with radius 2 has its leftmost point at x = 3; moving the window's left
    // edge 0.0009 past it still selects the circle, but 0.0011 does not, so the tolerance lies
    // between them.
    for (const Case c : {Case{0.0009, 1}, Case{0.0011, 0}}) {
        CCircle* circle = Drawn(NewCircle(2, 2, layer->circles, 5, 5));
        drawing.SelectInWindow(3 + c.outside, 0, 10, 10);
        EXPECT_EQ(circle->selected, c.selected) << c.outside;
    }
}

TEST_F(BlockSelectionTest, ArcTestsOnlyTheQuadrantPointsItsSnapBitsMark) {
    // Radius 5 about the origin from 45° to 135°: its ends sit near (±3.54, 3.54) and its top at
    // (0, 5).
    CArc* arc = Drawn(NewArcByAngles(2, 5, kPi / 4, 3 * kPi / 4, layer->arcs, 0, 0));
    arc->snapPoints = snap_bit::kStart | snap_bit::kEnd | snap_bit::kQuadrant90;
    // The window holds the ends and the top, not the full circle's sides.
    drawing.SelectInWindow(-4, 3, 4, 5);
    EXPECT_EQ(arc->selected, 1);
    // The flag is cleared by hand so that the second window's result is seen on its own.
    arc->selected = 0;
    drawing.SelectInWindow(-4, 3, 4, 4.9);  // top outside
    EXPECT_EQ(arc->selected, 0);
}

// All three lines lie inside the window; each one fails for a different reason: not shown, hidden,
// or on a layer that is off.
TEST_F(BlockSelectionTest, ElementsWithoutSnapPointsInViewHiddenOrOffAreNotSelected) {
    CLine* notInView = NewLine(2, 9, 9, layer->lines, 1, 1);
    CLine* hidden = Drawn(NewLine(2, 9, 9, layer->lines, 1, 1));
    hidden->hidden = 1;
    CLayer* off = drawing.AddLayer(u"off", 1, 0, 0);
    off->on = 0;
    CLine* inOff = Drawn(NewLine(2, 9, 9, off->lines, 1, 1));
    drawing.SelectInWindow(0, 0, 10, 10);
    EXPECT_EQ(notInView->selected + hidden->selected + inOff->selected, 0);
}

// These elements are never marked shown, so SetSelection and InvertSelection do not depend on the
// last repaint; a hidden element keeps its flag through both, and an element on a layer that is
// off stays unselected.
TEST_F(BlockSelectionTest, SelectAllClearAndInvert) {
    CDot* dot = NewDot(layer->dots, 1, 1, 2);
    CArc* arc = NewArcByAngles(2, 1, 0, 1, layer->arcs, 0, 0);
    CLine* hidden = NewLine(2, 5, 5, layer->lines, 0, 0);
    hidden->hidden = 1;
    hidden->selected = 1;
    CLayer* off = drawing.AddLayer(u"off", 1, 0, 0);
    off->on = 0;
    CDot* offDot = NewDot(off->dots, 1, 1, 2);

    drawing.SetSelection(1);
    EXPECT_EQ(dot->selected, 1);
    EXPECT_EQ(arc->selected, 1);
    EXPECT_EQ(offDot->selected, 0);
    drawing.SetSelection(0);
    EXPECT_EQ(dot->selected, 0);
    EXPECT_EQ(hidden->selected, 1);

    dot->selected = 1;
    drawing.InvertSelection();
    EXPECT_EQ(dot->selected, 0);
    EXPECT_EQ(arc->selected, 1);
    EXPECT_EQ(hidden->selected, 1);
    drawing.InvertSelection();
    EXPECT_EQ(dot->selected, 1);
    EXPECT_EQ(arc->selected, 0);
    EXPECT_EQ(offDot->selected, 0);
}

}  // namespace
}  // namespace jq
