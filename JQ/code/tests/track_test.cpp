/*
 * Table-driven checks of one path element: angle normalisation and full-circle detection, the
 * degeneracy and containment tolerances, the travel-start direction, and offsetting to the left of
 * travel, both plain and with side, reversal and the global per-layer switch.
 */
#include "JQ/code/track.h"

#include <gtest/gtest.h>

#include <cmath>

#include "JQ/code/tests/path_builders.h"
#include "JQ/model/geometry.h"

namespace jq {
namespace {

using testing::Arc;
using testing::Line;

TEST(TrackTest, UpdateAnglesNormalisesArcsAndKeepsFullCircles) {
    struct Case {
        const char* name;
        CTrack track;
        int detect;
        double a1, a2;
        std::uint32_t flags;
    };
    CTrack wrapped = Arc('N', 0, 0, 5, 1.5 * kPi, 2.5 * kPi);  // crosses angle 0
    CTrack lostFlag = Arc('N', 1, 1, 2, 0.5, 0.5 + kTwoPi);
    lostFlag.flags = 0;
    // Copying the stored start into the end makes both computed angles equal. With detection off
    // the flag stays clear, so a2 stays at 0.5.
    CTrack notDetected = lostFlag;
    notDetected.x2 = notDetected.x1;
    notDetected.y2 = notDetected.y1;
    // The line's a1 becomes the direction of (-3, 3), 0.75pi. The lost flag is found again because
    // the span exceeds pi and the ends coincide, and the flag then lifts a2 by 2pi.
    const Case cases[] = {
        {"line", Line(0, 0, -3, 3), 1, 0.75 * kPi, 0, 0},
        {"arc across zero", wrapped, 1, 1.5 * kPi, 2.5 * kPi, 0},
        {"full circle found again", lostFlag, 1, 0.5, 0.5 + kTwoPi, 1},
        {"full circle not looked for", notDetected, 0, 0.5, 0.5, 0},
    };
    for (const Case& c : cases) {
        CTrack t = c.track;
        t.UpdateAngles(c.detect);
        EXPECT_NEAR(t.a1, c.a1, 1e-9) << c.name;
        // UpdateAngles never sets a line's a2.
        if (!t.IsLine()) {
            EXPECT_NEAR(t.a2, c.a2, 1e-9) << c.name;
        }
        EXPECT_EQ(t.flags, c.flags) << c.name;
    }
}

// Lines under 0.002 are degenerate. Arcs are degenerate when the radius or an end's distance from
// the centre is under 0.002, or when the span is below pi and the chord is under 0.002, such as
// span 0.0003 at radius 5 (chord 0.0015). A full circle's ends coincide but its span is not below
// pi, and an unknown kind never counts.
TEST(TrackTest, IsDegenerate) {
    CTrack other = Line(0, 0, 0, 0);
    other.kind = 'X';
    CTrack badCentre = Arc('N', 0, 0, 5, 0, 1);
    badCentre.x1 = 0.001;
    badCentre.y1 = 0;
    const struct {
        const char* name;
        CTrack track;
        int expected;
    } cases[] = {
        {"line 0.0019 long", Line(0, 0, 0.0019, 0), 1},
        {"line 0.0021 long", Line(0, 0, 0.0021, 0), 0},
        {"arc radius 0.0015", Arc('N', 0, 0, 0.0015, 0, 1), 1},
        {"arc start on its centre", badCentre, 1},
        {"tiny arc", Arc('S', 0, 0, 5, 1, 1.0003), 1},
        {"full circle", Arc('N', 0, 0, 5, 1, 1 + kTwoPi), 0},
        {"ordinary arc", Arc('S', 0, 0, 5, 1, 2), 0},
        {"unknown kind", other, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.track.IsDegenerate(), c.expected) << c.name;
    }
}

// A line holds a point within 0.001 of its perpendicular and within half its length plus 0.001 of
// its midpoint, so x 10.0009 is in and 10.0011 out. An arc allows 0.001 on the radius but only
// 1e-7 on its angle span, and a whole circle holds every angle.
TEST(TrackTest, ContainsPointWithinOneMicronSlackOfTheElement) {
    const CTrack line = Line(0, 0, 10, 0);
    const CTrack arc = Arc('N', 0, 0, 10, 0, kHalfPi);
    const CTrack circle = Arc('S', 0, 0, 10, 1, 1 + kTwoPi);
    const struct {
        const char* name;
        const CTrack& track;
        double x, y;
        int expected;
    } cases[] = {
        {"line middle", line, 5, 0, 1},
        {"line 0.0009 beyond its end", line, 10.0009, 0, 1},
        {"line 0.0011 beyond its end", line, 10.0011, 0, 0},
        {"line 0.0009 beside", line, 5, 0.0009, 1},
        {"line 0.0011 beside", line, 5, -0.0011, 0},
        {"arc middle", arc, 10 * std::cos(0.7), 10 * std::sin(0.7), 1},
        {"arc end", arc, 0, 10, 1},
        {"arc beyond its end", arc, 10 * std::cos(1.6), 10 * std::sin(1.6), 0},
        {"arc before its start", arc, 10 * std::cos(-0.01), 10 * std::sin(-0.01), 0},
        {"arc radius off", arc, 10.0011 * std::cos(0.7), 10.0011 * std::sin(0.7), 0},
        {"arc radius nearly off", arc, 10.0009 * std::cos(0.7), 10.0009 * std::sin(0.7), 1},
        {"circle anywhere", circle, -10, 0, 1},
        {"circle at its own start", circle, 10 * std::cos(1), 10 * std::sin(1), 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.track.ContainsPoint(c.x, c.y), c.expected) << c.name;
    }
}

// An N arc starts at a1 heading a1 + pi/2. An S arc starts at its stored end (0, 2) heading pi/2 +
// 3pi/2, which reduces to 0. An unknown kind overwrites the -1 presets with zeros.
TEST(TrackTest, GetStartDirectionFollowsTheTravelSense) {
    CTrack other;
    other.kind = 'Q';
    other.x1 = 3;
    const struct {
        const char* name;
        CTrack track;
        double x, y, angle;
    } cases[] = {
        {"line", Line(1, 2, 1, -5), 1, 2, 1.5 * kPi},
        {"N arc", Arc('N', 0, 0, 2, 0, kHalfPi), 2, 0, kHalfPi},
        {"S arc", Arc('S', 0, 0, 2, 0, kHalfPi), 0, 2, 0},
        {"unknown kind", other, 0, 0, 0},
    };
    for (const auto& c : cases) {
        double x = -1, y = -1, angle = -1;
        c.track.GetStartDirection(x, y, angle);
        EXPECT_NEAR(x, c.x, 1e-9) << c.name;
        EXPECT_NEAR(y, c.y, 1e-9) << c.name;
        EXPECT_NEAR(angle, c.angle, 1e-9) << c.name;
    }
}

// A positive d moves left of travel: up for a line along x, and right by 2 for an upward line with
// d -2. An N arc's centre is on its left, so its radius shrinks, while an S arc's grows. Shrinking
// to 0 returns 0 after the move, but a degenerate line is not moved at all.
TEST(TrackTest, OffsetByMovesToTheLeftOfTheTravel) {
    const struct {
        const char* name;
        CTrack track;
        double d;
        int result;
        double x1, y1, r;
    } cases[] = {
        {"line left", Line(0, 0, 10, 0), 1, 1, 0, 1, 0},
        {"line right", Line(0, 0, 0, 10), -2, 1, 2, 0, 0},
        {"N arc shrinks", Arc('N', 0, 0, 5, 0, 1), 1, 1, 4, 0, 4},
        {"S arc grows", Arc('S', 0, 0, 5, 0, 1), 1, 1, 6, 0, 6},
        {"N arc collapses", Arc('N', 0, 0, 5, 0, 1), 5, 0, 0, 0, 0},
        {"degenerate line untouched", Line(0, 0, 0.001, 0), 1, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        CTrack t = c.track;
        EXPECT_EQ(t.OffsetBy(c.d), c.result) << c.name;
        EXPECT_NEAR(t.x1, c.x1, 1e-9) << c.name;
        EXPECT_NEAR(t.y1, c.y1, 1e-9) << c.name;
        EXPECT_NEAR(t.r, c.r, 1e-9) << c.name;
    }
}

// Every case offsets a line along x, so y1 is the signed move. When the switch is on the
// correction is added. A reversed element moves the other way and subtracts its correction, so a
// negated correction of -0.05 still gives 0.15. Moves under 1e-4 return 1 and change nothing.
TEST(TrackTest, OffsetWithCorrectionTakesSideReversalAndLayerCorrection) {
    const struct {
        const char* name;
        int perLayer;
        double corr, value, side;
        int reversed;
        int result;
        double movedLeft;
    } cases[] = {
        {"plain left", 0, 0.05, 0.1, 1, 0, 0, 0.1},
        {"plain right", 0, 0.05, 0.1, -1, 0, 0, -0.1},
        {"layer correction added", 1, 0.05, 0.1, 1, 0, 0, 0.15},
        {"reversed turns the side", 0, 0.05, 0.1, 1, 1, 0, -0.1},
        {"reversed with negated correction", 1, -0.05, 0.1, 1, 1, 0, -0.15},
        {"correction cancels the value", 1, -0.1, 0.1, 1, 0, 1, 0},
        {"zero value", 0, 0.05, 0, 1, 0, 1, 0},
    };
    for (const auto& c : cases) {
        PerLayerCompensation = c.perLayer;
        CTrack t = Line(0, 0, 10, 0);
        t.corr = c.corr;
        EXPECT_EQ(t.OffsetWithCorrection(c.value, c.side, c.reversed), c.result) << c.name;
        EXPECT_NEAR(t.y1, c.movedLeft, 1e-12) << c.name;
    }
    // Resets the global switch so later tests run without it.
    PerLayerCompensation = 0;

    // A line too short to offset and an N arc of radius 0.05 shrunk by 0.1 both return 10.
    CTrack degenerate = Line(0, 0, 0, 0.001);
    EXPECT_EQ(degenerate.OffsetWithCorrection(0.1, 1, 0), 10);
    CTrack small = Arc('N', 0, 0, 0.05, 0, 1);
    EXPECT_EQ(small.OffsetWithCorrection(0.1, 1, 0), 10);
}

}  // namespace
}  // namespace jq
