/*
 * Tests of the block transforms on CLayerList: move, rotate, mirror and scale, each run in copy
 * mode (keep 1) and modify mode (keep 0) over a selected point and a selected arc. New elements
 * carry the step number. In modify mode the sources are hidden and marked deleted at that same
 * step, so a single ToggleStep undoes the whole operation. Further tests cover an empty or
 * unusable block, refused arguments, deletion, and scales that are negative or so small that some
 * results cannot exist.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/testing/fake_workspace.h"

namespace jq {
namespace {

// The step number stamped both on created elements and on deleted sources; ToggleStep with it
// reverses the operation.
constexpr std::int32_t kStep = 5;

struct Xy {
    double x, y;
};

// One selected point at (2, 3) and one selected arc about (0, 0) from (1, 0)
// to (0, 1); each transform runs in copy mode and in modify mode.
struct TransformCase {
    const char* name;
    // Returns the operation's result, 1 when it changed the drawing; keep selects copy (1) or
    // modify (0).
    std::function<int(CLayerList&, int keep)> run;
    // The new points in the order they appear in the layer's list; several copies give one point
    // each.
    std::vector<Xy> dots;  // the new points
    // A mirror reverses the arc's direction, so the new start is the image of the old end: about
    // the x axis, (0, 1) goes to (0, -1) and becomes the start.
    Xy arcStart, arcEnd;   // the last new arc
    std::size_t newArcs;
};

// Worked results for point (2, 3): three moves of (10, 0) give x = 12, 22 and 32; two quarter
// turns about the origin give (-3, 2) and then (-2, -3); a mirror about the vertical line through
// (5, 0) gives (8, 3); a scale of 2 gives (4, 6). The last arc of the rotation has turned half a
// circle.
const TransformCase kTransforms[] = {
    {"MoveThreeCopies",
     [](CLayerList& d, int keep) { return d.MoveSelection(3, kStep, keep, 10, 0); },
     {{12, 3}, {22, 3}, {32, 3}},
     {31, 0},
     {30, 1},
     3},
    {"RotateTwoCopies",
     [](CLayerList& d, int keep) { return d.RotateSelection(2, kStep, keep, 0, 0, kHalfPi); },
     {{-3, 2}, {-2, -3}},
     {-1, 0},
     {0, -1},
     2},
    {"MirrorAboutTheXAxis",
     [](CLayerList& d, int keep) { return d.MirrorSelection(kStep, keep, 0, 0, 0); },
     {{2, -3}},
     {0, -1},
     {1, 0},
     1},
    {"MirrorAboutXIsFive",
     [](CLayerList& d, int keep) { return d.MirrorSelection(kStep, keep, 5, 0, kHalfPi); },
     {{8, 3}},
     {10, 1},
     {9, 0},
     1},
    {"ScaleByTwoAboutTheOrigin",
     [](CLayerList& d, int keep) { return d.ScaleSelection(2, kStep, keep); },
     {{4, 6}},
     {2, 0},
     {0, 2},
     1},
    {"ScaleByMinusOneReflectsThroughTheOrigin",
     [](CLayerList& d, int keep) { return d.ScaleSelection(-1, kStep, keep); },
     {{-2, -3}},
     {-1, 0},
     {0, -1},
     1},
};

class BlockTransforms : public ::testing::TestWithParam<std::tuple<TransformCase, int>> {
  protected:
    testing::FakeWorkspace workspace;
    CLayerList drawing;
    CLayer* layer = drawing.AddLayer(u"0", 1, 0xFFFFFF, 1);
};

TEST_P(BlockTransforms, CopyOrModify) {
    const auto& [c, keep] = GetParam();
    // Arc of radius 1 about the origin from (1, 0) to (0, 1).
    CDot* dot = NewDot(layer->dots, 2, 3, 2);
    CArc* arc = NewArcByPoints(2, 1, 0, 0, 1, layer->arcs, 0, 0);
    // This point is not selected, so no transform may hide it or copy it.
    CDot* unselected = NewDot(layer->dots, 7, 7, 2);
    dot->selected = arc->selected = 1;

    EXPECT_EQ(c.run(drawing, keep), 1);

    // Copy mode leaves the source alive with deletedStep ALIVE_STEP, while modify mode hides it at
    // kStep; in both modes the source stays selected.
    for (CDot* source : {dot}) {
        EXPECT_EQ(source->hidden, keep ? 0 : 1);
        EXPECT_EQ(source->deletedStep, keep ? ALIVE_STEP : kStep);
        EXPECT_EQ(source->selected, 1);
    }
    EXPECT_EQ(arc->hidden, keep ? 0 : 1);
    EXPECT_EQ(unselected->hidden, 0);

    // New points are told apart from old ones only by createdStep, and they are collected in list
    // order to match the expected positions.
    std::vector<CDot*> added;
    for (auto& d : layer->dots) {
        if (d->createdStep == kStep) {
            added.push_back(d.get());
        }
    }
    ASSERT_EQ(added.size(), c.dots.size());
    for (std::size_t i = 0; i < added.size(); ++i) {
        EXPECT_NEAR(added[i]->x, c.dots[i].x, 1e-9);
        EXPECT_NEAR(added[i]->y, c.dots[i].y, 1e-9);
        // Copies come out unselected, so the block still holds only the sources.
        EXPECT_EQ(added[i]->selected, 0);
        EXPECT_EQ(added[i]->hidden, 0);
    }
    // GetTail yields the last arc added, which is the last copy when there are several.
    ASSERT_EQ(layer->arcs.GetCount(), 1 + c.newArcs);
    const CArc& last = *layer->arcs.GetTail();
    EXPECT_EQ(last.createdStep, kStep);
    EXPECT_NEAR(last.x1, c.arcStart.x, 1e-9);
    EXPECT_NEAR(last.y1, c.arcStart.y, 1e-9);
    EXPECT_NEAR(last.x2, c.arcEnd.x, 1e-9);
    EXPECT_NEAR(last.y2, c.arcEnd.y, 1e-9);

    // One undo takes the whole operation back.
    drawing.ToggleStep(kStep);
    EXPECT_EQ(dot->hidden, 0);
    EXPECT_EQ(arc->hidden, 0);
    for (CDot* d : added) {
        EXPECT_EQ(d->hidden, 1);
    }
}

// Each transform is paired with copy and with modify, giving twelve cases whose names end in
// "Copy" or "Modify".
INSTANTIATE_TEST_SUITE_P(Cases, BlockTransforms,
                         ::testing::Combine(::testing::ValuesIn(kTransforms),
                                            ::testing::Values(1, 0)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "Copy" : "Modify");
                         });

class BlockTransformTest : public ::testing::Test {
  protected:
    testing::FakeWorkspace workspace;
    CLayerList drawing;
    CLayer* layer = drawing.AddLayer(u"0", 1, 0xFFFFFF, 1);
};

// With nothing selected, every operation returns 0 and adds no element.
TEST_F(BlockTransformTest, NothingSelectedReturnsZero) {
    NewDot(layer->dots, 1, 1, 2);
    EXPECT_EQ(drawing.MoveSelection(1, kStep, 1, 1, 1), 0);
    EXPECT_EQ(drawing.RotateSelection(1, kStep, 0, 0, 0, 1), 0);
    EXPECT_EQ(drawing.MirrorSelection(kStep, 0, 0, 0, 0), 0);
    EXPECT_EQ(drawing.ScaleSelection(2, kStep, 0), 0);
    EXPECT_EQ(drawing.DeleteSelection(kStep), 0);
    EXPECT_EQ(layer->dots.GetCount(), 1u);
}

// Selected elements that are hidden or on a layer that is off are not transformed, so the call
// reports no change.
TEST_F(BlockTransformTest, SelectedElementsOffOrHiddenAreLeftAlone) {
    CDot* hidden = NewDot(layer->dots, 1, 1, 2);
    hidden->selected = hidden->hidden = 1;
    CLayer* off = drawing.AddLayer(u"off", 1, 0, 0);
    off->on = 0;
    CDot* offDot = NewDot(off->dots, 1, 1, 2);
    offDot->selected = 1;
    EXPECT_EQ(drawing.MoveSelection(1, kStep, 0, 1, 1), 0);
    EXPECT_EQ(off->dots.GetCount(), 1u);
    EXPECT_EQ(offDot->hidden, 0);
}

// Deleting hides the selected line at the step but leaves its selected flag set, and it raises the
// workspace's drawingModified flag.
TEST_F(BlockTransformTest, DeleteHidesTheBlockAtTheStepAndMarksTheDrawing) {
    CLine* line = NewLine(2, 5, 5, layer->lines, 0, 0);
    CCircle* circle = NewCircle(2, 2, layer->circles, 0, 0);
    line->selected = 1;
    workspace.drawingModified = 0;
    EXPECT_EQ(drawing.DeleteSelection(kStep), 1);
    EXPECT_EQ(line->hidden, 1);
    EXPECT_EQ(line->deletedStep, kStep);
    EXPECT_EQ(line->selected, 1);
    EXPECT_EQ(circle->hidden, 0);
    EXPECT_EQ(workspace.drawingModified, 1);
}

// A scale of 0 or NaN, a move count of 0 and an infinite offset are each refused with 0, and the
// circle is neither hidden nor copied.
TEST_F(BlockTransformTest, RefusedArgumentsLeaveTheBlock) {
    CCircle* circle = NewCircle(2, 2, layer->circles, 1, 1);
    circle->selected = 1;
    EXPECT_EQ(drawing.ScaleSelection(0, kStep, 0), 0);
    EXPECT_EQ(drawing.ScaleSelection(std::nan(""), kStep, 0), 0);
    EXPECT_EQ(drawing.MoveSelection(0, kStep, 0, 1, 1), 0);
    EXPECT_EQ(drawing.MoveSelection(1, kStep, 0, INFINITY, 1), 0);
    EXPECT_EQ(circle->hidden, 0);
    EXPECT_EQ(layer->circles.GetCount(), 1u);
}

// A scale of -2 about the origin takes centre (1, 1) to (-2, -2) and radius 2 to 4, using the
// factor's magnitude for the radius.
TEST_F(BlockTransformTest, NegativeScaleKeepsCircles) {
    CCircle* circle = NewCircle(2, 2, layer->circles, 1, 1);
    circle->selected = 1;
    EXPECT_EQ(drawing.ScaleSelection(-2, kStep, 0), 1);
    ASSERT_EQ(layer->circles.GetCount(), 2u);
    const CCircle& scaled = *layer->circles.GetTail();
    EXPECT_EQ(scaled.r, 4);
    EXPECT_EQ(scaled.cx, -2);
}

}  // namespace
}  // namespace jq

namespace jq {
namespace {

// Scaling by 1e-5 would shrink the radius and the line's length from 1 to 1e-5, while point (3, 4)
// moves to (3e-5, 4e-5); in modify mode a source is hidden only when its replacement was made.
TEST_F(BlockTransformTest, ModifyScaleKeepsWhatItCouldNotScale) {
    CCircle* circle = NewCircle(2, 1.0, layer->circles, 5, 5);
    CLine* line = NewLine(2, 1, 0, layer->lines, 0, 0);
    CDot* dot = NewDot(layer->dots, 3, 4, 2);
    circle->selected = line->selected = dot->selected = 1;
    // The circle's and the line's replacements are too small to exist; the
    // point's is made, so the operation reports a change.
    EXPECT_EQ(drawing.ScaleSelection(1e-5, kStep, 0), 1);
    EXPECT_EQ(circle->hidden, 0);
    EXPECT_EQ(line->hidden, 0);
    EXPECT_EQ(dot->hidden, 1);
    EXPECT_EQ(layer->circles.GetCount(), 1u);
    EXPECT_EQ(layer->lines.GetCount(), 1u);
    EXPECT_EQ(layer->dots.GetCount(), 2u);
    // HUGE_VAL is refused like 0 and NaN, and the circle that could not be scaled stays visible.
    for (const double refused : {0.0, std::nan(""), HUGE_VAL}) {
        EXPECT_EQ(drawing.ScaleSelection(refused, kStep, 0), 0);
        EXPECT_EQ(circle->hidden, 0);
    }
}

}  // namespace
}  // namespace jq
