// Dimension and text marks: texts with trimmed zeros, where they go, and the
// lines of each kind.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "JQ/model/geometry.h"
#include "JQ/model/mark.h"
#include "JQ/workspace/engine/scene_renderer.h"
#include "JQ/workspace/engine/testing/engine_harness.h"
#include "JQ/workspace/engine/tests/recording_canvas.h"

namespace jq {
namespace {

using testing::CanvasCall;

struct TrimCase {
    const char16_t* in;
    const char16_t* out;
};

class TrimTest : public ::testing::TestWithParam<TrimCase> {};

// Zeros after the point go but the point stays, 12.000 to 12.; a nonzero digit ends the cut,
// 10.030 to 10.03; a leading Ｒ is kept.
TEST_P(TrimTest, CutsTheZerosThatEndTheText) {
    EXPECT_EQ(TrimTrailingZeros(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Texts, TrimTest,
                         ::testing::Values(TrimCase{u"12.000", u"12."}, TrimCase{u"0.000", u"0."},
                                           TrimCase{u"10.030", u"10.03"},
                                           TrimCase{u"12.500", u"12.5"},
                                           TrimCase{u"Ｒ5.000", u"Ｒ5."}));

class MarkTest : public ::testing::Test {
  protected:
    CMarkList& Marks() { return h.view.layers.marks; }
    // Clears the canvas first, so each check sees only the calls of this one mark.
    void Draw(const CMark& mark) {
        canvas.Clear();
        renderer.DrawMark(mark);
    }
    // Counts strokes in whatever pen colour the canvas holds when asked.
    std::size_t Lines() { return canvas.Strokes(canvas.pen.colour).size(); }

    testing::EngineHarness h;
    testing::RecordingCanvas canvas;
    // Declared after h and canvas, which it takes, so both exist when it is built.
    SceneRenderer renderer{h.view, canvas};
};

struct KindCase {
    const char* name;
    std::function<CMark*(CMarkList&)> make;
    const char16_t* text;
    std::size_t lines;
};

class MarkKindTest : public MarkTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(MarkKindTest, DrawsItsTextAndLines) {
    CMark* mark = GetParam().make(Marks());
    ASSERT_NE(mark, nullptr);
    Draw(*mark);
    const auto texts = canvas.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], GetParam().text);
    // Segments plus the chords of an angle's arc.
    std::size_t segments = canvas.Of(CanvasCall::kSegment).size();
    // An angle's arc comes as one polyline beside its segments.
    if (mark->kind == mark_kind::kAngle) {
        EXPECT_EQ(canvas.Of(CanvasCall::kPolyline).size(), 1u);
    }
    EXPECT_EQ(segments, GetParam().lines);
}

// Texts lose trailing zeros: the angle kPi/2 shows as ∠90., a diameter mark built from 12.5 shows
// Φ25., and a radius mark is outside when its third argument, 50, lies beyond the radius 5, and
// inside when the radius is 100.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MarkKindTest,
    ::testing::Values(
        KindCase{"coordinate",
                 [](CMarkList& l) { return NewCoordinateMark(0, 60, 40, l, 12, 10.03); }, u"x12.",
                 2},
        KindCase{"text", [](CMarkList& l) { return NewTextMark(l, 0, 0, u"100", 0); }, u"100", 0},
        KindCase{"angle", [](CMarkList& l) { return NewAngleMark(0, 80, 0, kPi / 2, l, 0, 0); },
                 u"∠90.", 8},
        KindCase{"distance", [](CMarkList& l) { return NewDistanceMark(0, 12, 0, l, 0, 0); },
                 u"12.", 9},
        KindCase{"radius_outside", [](CMarkList& l) { return NewRadiusMark(0, 5, 50, 0, l, 0, 0); },
                 u"Ｒ5.", 6},
        KindCase{"radius_inside",
                 [](CMarkList& l) { return NewRadiusMark(0, 100, 50, 0, l, 0, 0); }, u"Ｒ100.", 5},
        KindCase{"diameter", [](CMarkList& l) { return NewDiameterMark(0, 12.5, 60, 0, l, 0, 0); },
                 u"Φ25.", 9}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MarkTest, CoordinateTextsGoLeftOfALeftwardLeader) {
    // A leader towards x -60 puts both texts to its left: each right edge sits 5 pixels right of
    // the anchor, with the x text above the y text.
    CMark* mark = NewCoordinateMark(0, -60, 40, Marks(), 10, 20);
    Draw(*mark);
    const auto texts = canvas.Of(CanvasCall::kText);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, u"x10.");
    EXPECT_EQ(texts[1].text, u"y20.");
    const int anchor = h.PixelX(-60);
    for (const CanvasCall& t : texts) {
        EXPECT_EQ(t.rect.right, anchor + 5);
        EXPECT_LT(t.rect.left, anchor - 20);
    }
    EXPECT_LT(texts[0].rect.bottom, texts[1].rect.top + 2);
}

TEST_F(MarkTest, AnchorOutsideTheClientAreaDrawsABareShelf) {
    // Anchored at x 500, past the client area: no text is drawn, and the one segment that is drawn
    // starts at x 300.
    CMark* mark = NewCoordinateMark(0, 500, 0, Marks(), 300, 0);
    Draw(*mark);
    EXPECT_TRUE(canvas.Texts().empty());
    // The shelf runs 45 pixels on from the leader end (clipped at the edge).
    const auto segments = canvas.Of(CanvasCall::kSegment);
    ASSERT_EQ(segments.size(), 1u);  // only the leader reaches the client area
    EXPECT_EQ(segments[0].points[0].x, h.PixelX(300));
    h.SetWindow(-400, -300, 0.5);  // now the leader end is inside
    Draw(*mark);
    EXPECT_FALSE(canvas.Texts().empty());
}

TEST_F(MarkTest, RadiusArrowPointsOutFromInsideAndInFromOutside) {
    // Inside: the head's base lies towards the centre of the tip at (100, 0).
    CMark* inside = NewRadiusMark(0, 100, 50, 0, Marks(), 0, 0);
    Draw(*inside);
    int baseX = 0;
    // The head's base is where its sides run to from the tip; requiring the other end off the
    // centre's x skips the radius line itself.
    for (const CanvasCall& c : canvas.Of(CanvasCall::kSegment)) {
        if (c.points[0] == CanvasPoint{h.PixelX(100), h.PixelY(0)} &&
            c.points[1].x != h.PixelX(0)) {
            baseX = c.points[1].x;
        }
    }
    // Inside, the base lies 15 units back towards the centre, at 100 - 15 = 85.
    EXPECT_EQ(baseX, h.PixelX(85));
    CMark* outside = NewRadiusMark(0, 100, 150, 0, Marks(), 0, 0);
    Draw(*outside);
    baseX = 0;
    for (const CanvasCall& c : canvas.Of(CanvasCall::kSegment)) {
        if (c.points[0] == CanvasPoint{h.PixelX(100), h.PixelY(0)} &&
            std::abs(c.points[1].y - h.PixelY(0)) == 3) {
            baseX = c.points[1].x;
        }
    }
    EXPECT_EQ(baseX, h.PixelX(115));
}

TEST_F(MarkTest, HiddenMarksAndUnknownKindsDrawNothing) {
    CMark* mark = NewDistanceMark(0, 12, 0, Marks(), 0, 0);
    mark->hidden = 1;
    // A hidden mark makes no canvas call at all.
    Draw(*mark);
    EXPECT_TRUE(canvas.calls.empty());
    mark->hidden = 0;
    // The kOldRadius kind is not drawn either.
    mark->kind = mark_kind::kOldRadius;
    Draw(*mark);
    EXPECT_TRUE(canvas.calls.empty());
}

TEST_F(MarkTest, SceneDrawsMarksInTheBluePenOnlyWhileShown) {
    NewDistanceMark(0, 12, 0, Marks(), 0, 0);
    renderer.DrawScene();
    // The distance mark gives the same nine strokes in the 0xFF0000 pen as in its kind case; with
    // MarksShown at 0 there are none.
    EXPECT_EQ(canvas.Strokes(0xFF0000).size(), 9u);
    canvas.Clear();
    h.view.layers.MarksShown = 0;
    renderer.DrawScene();
    EXPECT_TRUE(canvas.Strokes(0xFF0000).empty());
}

TEST_F(MarkTest, DimensionRubberBandIsTheGeometryWithoutText) {
    h.view.scratchMark = *NewDistanceMark(0, 12, 0, Marks(), 0, 0);
    h.view.inputMask = input_mask::kDimensionBand;
    // With the dimension band mask set, DrawOverlays draws the scratch mark's nine strokes but no
    // text.
    renderer.DrawOverlays();
    EXPECT_EQ(canvas.Strokes(0xFF0000).size(), 9u);
    EXPECT_TRUE(canvas.Texts().empty());
}

}  // namespace
}  // namespace jq
