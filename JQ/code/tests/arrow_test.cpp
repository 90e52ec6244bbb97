/*
 * Checks how the ways out of a junction are gathered and sorted. SetBackArrow turns the element
 * just travelled into a reference arrow pointing back along it. CArrowList takes candidates
 * through AddArrow, AddCircleArrows or AddArcArrow, refusing duplicates and any candidate that
 * runs back over the reference. OrderArrows then sorts the candidates by how sharply they turn
 * left. HasLine, HasArc and Differs compare stored points within about one micrometre. Each case
 * builds a fresh list, because arrows accumulate and a second offer of the same arrow is refused.
 */
#include "JQ/code/arrow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "JQ/code/tests/path_builders.h"
#include "JQ/model/element.h"
#include "JQ/model/geometry.h"

namespace jq {
namespace {

using testing::Arc;
using testing::Line;

// Only the geometry base of the track is assigned, so the arrow's own fields keep their defaults.
CArrow ArrowOf(const CTrack& track) {
    CArrow arrow;
    static_cast<TrackGeometry&>(arrow) = track;
    return arrow;
}

// Arrow list at junction (10, 0) after travelling the line from (0, 0).
struct Junction {
    // ref points back along the travelled line, from (10, 0) towards (0, 0) with heading π, and
    // the list measures every candidate against it.
    CArrow ref;
    CArrowList list;
    Junction() {
        SetBackArrow(ref, Line(0, 0, 10, 0));
        list.refArrow = &ref;
    }
};

TEST(ArrowTest, SetBackArrowReversesTheElementJustTravelled) {
    CArrow ref;
    SetBackArrow(ref, Line(0, 0, 10, 0));
    EXPECT_EQ(ref.kind, 'L');
    EXPECT_EQ(ref.x1, 10);
    EXPECT_EQ(ref.x2, 0);
    EXPECT_NEAR(ref.a1, kPi, 1e-12);

    // For an arc the angles stay the same and only the sense flips, so the back arrow starts where
    // the arc ended.
    const CTrack arc = Arc('N', 0, 0, 5, 0, 1);
    SetBackArrow(ref, arc);
    EXPECT_EQ(ref.kind, 'S');
    EXPECT_EQ(ref.a1, arc.a1);
    EXPECT_EQ(ref.a2, arc.a2);
    EXPECT_LT(Distance(ref.TravelStart(), arc.TravelEnd()), 1e-12);
}

TEST(ArrowTest, CircleThroughTheJunctionGivesBothWaysRound) {
    Junction j;
    CCircle circle;
    circle.cx = 10;
    circle.cy = 5;
    circle.r = 5;
    // The circle with centre (10, 5) and radius 5 passes through (10, 0) at angle 1.5π. Both
    // arrows therefore run a full turn from the junction back to it, clockwise first.
    j.list.AddCircleArrows(circle, 10, 0, 0.02);
    ASSERT_EQ(j.list.arrows.size(), 2u);
    EXPECT_EQ(j.list.arrows.front().kind, 'S');
    EXPECT_EQ(j.list.arrows.back().kind, 'N');
    for (const CArrow& a : j.list.arrows) {
        EXPECT_NEAR(a.a2 - a.a1, kTwoPi, 1e-12);
        EXPECT_NEAR(a.a1, 1.5 * kPi, 1e-12);
        EXPECT_LT(Distance(a.TravelStart(), {10, 0}), 1e-12);
        EXPECT_LT(Distance(a.TravelEnd(), {10, 0}), 1e-12);
        EXPECT_EQ(a.corr, 0.02);
        EXPECT_EQ(a.r, 5);
    }
    // Offered again: nothing new.
    j.list.AddCircleArrows(circle, 10, 0, 0.02);
    EXPECT_EQ(j.list.arrows.size(), 2u);
}

TEST(ArrowTest, AddArrowRejectsDuplicatesAndTheWayBack) {
    // A line back over the reference is refused when it covers all of it, as the exact reverse and
    // the longer one do; the 4 mm line back covers only part and is kept. AddArrow does not check
    // that a candidate starts at the junction.
    const struct {
        const char* name;
        CTrack candidate;
        int added;
    } cases[] = {
        {"back along the travelled line", Line(10, 0, 0, 0), 0},
        {"a shorter line back over it", Line(10, 0, 4, 0), 1},
        {"back beyond its start", Line(10, 0, -5, 0), 0},
        {"straight on", Line(10, 0, 20, 0), 1},
        {"turning off", Line(10, 0, 10, 8), 1},
        {"not from the junction", Line(11, 0, 20, 0), 1},
        {"arc", Arc('N', 10, 5, 5, 1.5 * kPi, 2 * kPi), 1},
    };
    for (const auto& c : cases) {
        Junction j;
        const CArrow arrow = ArrowOf(c.candidate);
        EXPECT_EQ(j.list.AddArrow(arrow), c.added) << c.name;
        EXPECT_EQ(j.list.AddArrow(arrow), 0) << c.name << " twice";
        EXPECT_EQ(j.list.arrows.size(), static_cast<size_t>(c.added)) << c.name;
    }
}

TEST(ArrowTest, TheWayBackAlongAnArc) {
    // Travelled counter-clockwise from angle 0 to angle 1 of a circle about the
    // origin; the junction is at angle 1.
    const CTrack travelled = Arc('N', 0, 0, 5, 0, 1);
    // 0 marks a way back: the travelled arc reversed, or a longer clockwise arc on the same
    // circle. A clockwise arc over half of it, the onward arc and an arc about another centre all
    // differ.
    const struct {
        const char* name;
        CTrack candidate;
        int differs;
    } cases[] = {
        {"the same arc backwards", Arc('S', 0, 0, 5, 0, 1), 0},
        {"backwards past its start", Arc('S', 0, 0, 5, 5.9, 7.283185307179586), 0},
        {"backwards part of it", Arc('S', 0, 0, 5, 0.5, 1), 1},
        {"onwards round the circle", Arc('N', 0, 0, 5, 1, 2), 1},
        {"other circle", Arc('S', 0, 1, 5, 0, 1), 1},
    };
    for (const auto& c : cases) {
        CArrow ref;
        SetBackArrow(ref, travelled);
        CArrowList list;
        list.refArrow = &ref;
        EXPECT_EQ(list.DiffersFromRef(ArrowOf(c.candidate)), c.differs) << c.name;
    }
    // Without a reference arrow every candidate counts as different.
    CArrowList unreferenced;
    EXPECT_EQ(unreferenced.DiffersFromRef(ArrowOf(travelled)), 1);
}

// Travel heads +x, so the line to (5, 5) turns 135° left, the sharpest turn in the set. The arc
// leaves heading straight on and only then curves left.
TEST(ArrowTest, OrderArrowsPutsTheSharpestLeftTurnFirst) {
    Junction j;
    const struct {
        const char* name;
        CTrack way;
    } ways[] = {
        {"right", Line(10, 0, 10, -5)},        {"straight", Line(10, 0, 20, 0)},
        {"slight right", Line(10, 0, 20, -1)}, {"left", Line(10, 0, 10, 5)},
        {"sharp left", Line(10, 0, 5, 5)},     {"arc left", Arc('N', 10, 5, 5, 1.5 * kPi, 2 * kPi)},
    };
    for (const auto& w : ways) {
        ASSERT_EQ(j.list.AddArrow(ArrowOf(w.way)), 1) << w.name;
    }
    OrderArrows(j.list, j.ref);
    const CArrow& head = j.list.arrows.front();
    EXPECT_NEAR(head.x2, 5, 1e-12);
    EXPECT_NEAR(head.y2, 5, 1e-12);

    // Straight on comes before every right turn.
    Junction k;
    // With no left turn offered, the way with no turn at all leads.
    for (const CTrack& way : {Line(10, 0, 10, -5), Line(10, 0, 20, -1), Line(10, 0, 20, 0)}) {
        k.list.AddArrow(ArrowOf(way));
    }
    OrderArrows(k.list, k.ref);
    EXPECT_NEAR(k.list.arrows.front().y2, 0, 1e-12);

    CArrowList empty;
    OrderArrows(empty, k.ref);
    EXPECT_TRUE(empty.arrows.empty());
}

TEST(ArrowTest, HasLineAndHasArc) {
    CArrowList list;
    list.AddArrow(ArrowOf(Line(0, 0, 10, 0)));
    list.AddArcArrow('S', 5, 0, 0, 5, 0.0, 0, 0);
    const struct {
        double x1, y1, x2, y2;
        int expected;
    } lines[] = {{0, 0, 10, 0, 1}, {10, 0, 0.0009, 0, 1}, {0, 0, 10.0011, 0, 0}};
    for (const auto& c : lines) {
        CLine line;
        line.x1 = c.x1;
        line.y1 = c.y1;
        line.x2 = c.x2;
        line.y2 = c.y2;
        EXPECT_EQ(list.HasLine(line), c.expected);
    }
    CArc arc;
    arc.cx = 0;
    arc.cy = 0;
    arc.x1 = 5;
    arc.y1 = 0;
    arc.x2 = 0;
    arc.y2 = 5;
    EXPECT_EQ(list.HasArc(arc), 1);
    // Moving the centre by 2 µm is enough to miss the stored arc.
    arc.cy = 0.002;
    EXPECT_EQ(list.HasArc(arc), 0);
    ASSERT_EQ(list.arrows.size(), 2u);
    EXPECT_NEAR(list.arrows.back().r, 5, 1e-12);
    EXPECT_NEAR(list.arrows.back().a2, kHalfPi, 1e-12);
    list.RemoveAll();
    EXPECT_TRUE(list.arrows.empty());
}

// Points match within a tolerance that lies between 0.9 and 1.1 µm. The centre counts only for
// arcs, so a line with another centre still compares equal.
TEST(ArrowTest, DiffersComparesStoredPointsAndCentres) {
    const CArrow a = ArrowOf(Arc('N', 0, 0, 5, 0, 1));
    CArrow b = a;
    EXPECT_EQ(a.Differs(b), 0);
    b.x1 += 0.0009;
    EXPECT_EQ(a.Differs(b), 0);
    b.x1 += 0.0002;
    EXPECT_EQ(a.Differs(b), 1);
    b = a;
    b.cx = 0.002;
    EXPECT_EQ(a.Differs(b), 1);
    CArrow line = ArrowOf(Line(0, 0, 1, 1));
    CArrow otherCentre = line;
    otherCentre.cx = 9;
    EXPECT_EQ(line.Differs(otherCentre), 0);
}

}  // namespace
}  // namespace jq
