/*
 * Checks that tilting a drawing about the X or Y axis foreshortens the other coordinate by the
 * cosine of the angle. Each visible element is replaced by a new one recorded under the given
 * step, so one toggle of that step restores the drawing. Arcs come back as arcs fitted to the
 * resulting ellipse.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/testing/fake_workspace.h"

namespace jq {
namespace {

class TiltTest : public ::testing::Test {
  protected:
    TiltTest() {
        layer = drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
        off = drawing.AddLayer(u"off", 1, 0xFFFFFF, 0);
        off->on = 0;
    }
    static std::size_t Visible(const CLineList& lines) {
        std::size_t count = 0;
        for (const auto& line : lines) {
            count += line->hidden ? 0 : 1;
        }
        return count;
    }
    testing::FakeWorkspace workspace;
    CLayerList drawing;
    CLayer* layer = nullptr;
    CLayer* off = nullptr;
};

TEST_F(TiltTest, LinesAreForeshortenedAlongTheTiltedAxis) {
    struct Case {
        double degrees;
        char axis;
        double x1, y1, x2, y2;
        bool kept;
        double ex1, ey1, ex2, ey2;
    };
    // At 60 degrees about X, y halves: (1, 2)-(5, 6) becomes (1, 1)-(5, 3); about Y, x halves
    // instead. At 90 degrees a horizontal line flattens onto y = 0 and is kept, while a vertical
    // one shrinks to a point and no new line is made.
    const Case cases[] = {
        {60, 'X', 1, 2, 5, 6, true, 1, 1, 5, 3},   {60, 'Y', 2, 1, 6, 5, true, 1, 1, 3, 5},
        {0, 'X', 1, 2, 5, 6, true, 1, 2, 5, 6},    {90, 'X', 0, 3, 10, 3, true, 0, 0, 10, 0},
        {90, 'X', 4, 0, 4, 10, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CLayerList one;
        CLayer* target = one.AddLayer(u"0", 1, 0, 0);
        NewLine(1, c.x2, c.y2, target->lines, c.x1, c.y1);
        one.TiltDrawing(c.degrees * kPi / 180.0, c.axis, 7);
        const CLine& source = *target->lines.GetHead();
        // The source is hidden as deleted at the step even when nothing replaces it.
        EXPECT_EQ(source.hidden, 1);
        EXPECT_EQ(source.deletedStep, 7);
        ASSERT_EQ(target->lines.GetCount(), c.kept ? 2u : 1u) << c.degrees;
        if (c.kept) {
            const CLine& made = *target->lines.GetTail();
            EXPECT_NEAR(made.x1, c.ex1, 1e-9);
            EXPECT_NEAR(made.y1, c.ey1, 1e-9);
            EXPECT_NEAR(made.x2, c.ex2, 1e-9);
            EXPECT_NEAR(made.y2, c.ey2, 1e-9);
            EXPECT_EQ(made.createdStep, 7);
        }
    }
}

TEST_F(TiltTest, ArcsBecomeFittedEllipsesAndOneUndoRestores) {
    NewArcByAngles(1, 10.0, 0.0, kPi, layer->arcs, 0.0, 0.0);
    NewLine(1, 5, 5, off->lines, 0, 0);
    CLine* hiddenLine = NewLine(1, 9, 9, layer->lines, 1, 1);
    hiddenLine->hidden = 1;
    hiddenLine->deletedStep = 1;
    drawing.TiltDrawing(kPi / 3.0, 'X', 4);

    // Off layers are tilted too; hidden elements are left alone.
    EXPECT_EQ(Visible(off->lines), 1u);
    // The off layer's line (0,0)-(5,5) ends at y = 5 cos 60 = 2.5.
    EXPECT_NEAR(off->lines.GetTail()->y2, 2.5, 1e-9);
    EXPECT_EQ(hiddenLine->deletedStep, 1);
    EXPECT_GT(layer->arcs.GetCount(), 1u);
    // Every piece lies on the ellipse with semi-axes 10 and 5.
    for (const auto& arc : layer->arcs) {
        // Only the pieces made by the tilt lie on the ellipse; the original half circle is
        // skipped.
        if (arc->createdStep != 4) {
            continue;
        }
        for (double f : {0.0, 0.5, 1.0}) {
            const double t = arc->a1 + (arc->a2 - arc->a1) * f;
            const double x = arc->cx + arc->r * std::cos(t);
            const double y = arc->cy + arc->r * std::sin(t);
            // A radius 10 arc tilted 60 degrees about X has y halved, giving semi-axes 10 and 5;
            // 0.02 allows for fitting circular pieces to it.
            EXPECT_NEAR(x * x / 100.0 + y * y / 25.0, 1.0, 0.02);
        }
    }
    drawing.ToggleStep(4);
    EXPECT_EQ(layer->arcs.GetHead()->hidden, 0);
    for (const auto& arc : layer->arcs) {
        // The toggle hides every piece the tilt made and shows again the arc it replaced.
        EXPECT_EQ(arc->hidden, arc->createdStep == 4 ? 1 : 0);
    }
    EXPECT_EQ(off->lines.GetHead()->hidden, 0);
    EXPECT_EQ(off->lines.GetTail()->hidden, 1);
}

TEST_F(TiltTest, ZeroTiltCopiesArcsThroughTheEllipse) {
    NewArcByAngles(1, 20.0, 0.5, 2.0, layer->arcs, 3.0, 4.0);
    drawing.TiltDrawing(0.0, 'Y', 2);
    ASSERT_GE(layer->arcs.GetCount(), 2u);
    const CArc& copy = *layer->arcs.GetTail();
    EXPECT_EQ(copy.createdStep, 2);
    // With no tilt the ellipse is the circle itself, so the fitted copy keeps its radius and
    // centre to 1e-6.
    EXPECT_NEAR(copy.r, 20.0, 1e-6);
    EXPECT_NEAR(copy.cx, 3.0, 1e-6);
    EXPECT_NEAR(copy.cy, 4.0, 1e-6);
}

}  // namespace
}  // namespace jq
