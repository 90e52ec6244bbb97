/*
 * Checks RoundCorners, which replaces the corner between two consecutive elements with a tangent
 * arc of the given radius and trims both neighbours to its tangent points. It also checks
 * InsertCornerArc. Cases cover a right angle worked through with numbers, every pairing of line
 * and arc kinds turning both ways, inputs that must come out unchanged along with the result code
 * they return, a closed square with one failing corner, and how the list's state field governs
 * InsertCornerArc.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "JQ/code/tests/path_builders.h"
#include "JQ/code/track_list.h"
#include "JQ/model/geometry.h"

namespace jq {
namespace {

using testing::Arc;
using testing::ArcFrom;
using testing::FillPath;
using testing::Line;
using testing::LineFrom;
using testing::ToVector;

// Folds the difference of two angles into [0, π], so a whole turn apart counts as 0.
double AngleGap(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), kTwoPi);
    return std::min(d, kTwoPi - d);
}

// Consecutive elements meet, and their travel directions agree where they do.
void ExpectSmoothJoin(const CTrack& p, const CTrack& q, const std::string& name) {
    // The direction leaving p, its backward direction turned by π, must match q's starting
    // direction within 1e-6 rad.
    EXPECT_LT(Distance(p.TravelEnd(), q.TravelStart()), 1e-9) << name;
    EXPECT_LT(AngleGap(p.BackwardDirection() + kPi, q.ForwardDirection()), 1e-6) << name;
}

TEST(CornerArcsTest, RightAngleCornerOfTenWithRadiusOne) {
    const struct {
        const char* name;
        double endY;
        char kind;
    } cases[] = {{"left turn", 10, 'N'}, {"right turn", -10, 'S'}};
    for (const auto& c : cases) {
        CTrackList path;
        FillPath(path, {Line(0, 0, 10, 0), Line(10, 0, 10, c.endY)}, false);
        EXPECT_EQ(path.RoundCorners(1), 0) << c.name;
        const std::vector<CTrack> out = ToVector(path);
        ASSERT_EQ(out.size(), 3u) << c.name;
        // For a 90° turn each tangent point lies r·tan(45°) = 1 from the corner, so the first line
        // is cut to end at (9, 0), the second starts at (10, ±1), and the arc spans π/2.
        EXPECT_NEAR(out[0].x2, 9, 1e-9) << c.name;
        EXPECT_NEAR(out[0].y2, 0, 1e-9) << c.name;
        EXPECT_NEAR(out[2].x1, 10, 1e-9) << c.name;
        EXPECT_NEAR(out[2].y1, std::copysign(1.0, c.endY), 1e-9) << c.name;
        EXPECT_EQ(out[1].kind, c.kind) << c.name;
        EXPECT_NEAR(out[1].r, 1, 1e-9) << c.name;
        EXPECT_NEAR(out[1].a2 - out[1].a1, kHalfPi, 1e-9) << c.name;
        ExpectSmoothJoin(out[0], out[1], c.name);
        ExpectSmoothJoin(out[1], out[2], c.name);
    }
}

TEST(CornerArcsTest, EveryPairOfKindsGetsATangentArc) {
    // Turns in radians from +x, left positive: ±0.6 is gentle, ±2.0 sharp; with three kinds on
    // each side this makes 36 cases.
    const double turns[] = {0.6, -0.6, 2.0, -2.0};
    const char kinds[] = {'L', 'N', 'S'};
    for (char firstKind : kinds) {
        for (char secondKind : kinds) {
            for (double turn : turns) {
                const std::string name =
                    std::string(1, firstKind) + secondKind + " turn " + std::to_string(turn);
                // The first element ends at the origin heading along +x.
                CTrack first = firstKind == 'L'
                                   ? LineFrom({0, 0}, kPi, 10)
                                   : ArcFrom(firstKind == 'N' ? 'S' : 'N', {0, 0}, kPi, 8, 1.0);
                // Built leaving the origin at angle π and reversed to arrive there heading +x; an
                // arc is built with the opposite kind because reversing travel swaps its turning
                // sense.
                first.Reverse();
                const CTrack second = secondKind == 'L' ? LineFrom({0, 0}, turn, 10)
                                                        : ArcFrom(secondKind, {0, 0}, turn, 8, 1.0);
                CTrackList path;
                FillPath(path, {first, second}, false);
                EXPECT_EQ(path.RoundCorners(0.5), 0) << name;
                const std::vector<CTrack> out = ToVector(path);
                ASSERT_EQ(out.size(), 3u) << name;
                EXPECT_NEAR(out[1].r, 0.5, 1e-9) << name;
                // The arc's kind depends only on the sign of the turn, whatever the neighbours'
                // kinds.
                EXPECT_EQ(out[1].kind, turn > 0 ? 'N' : 'S') << name;
                ExpectSmoothJoin(out[0], out[1], name);
                ExpectSmoothJoin(out[1], out[2], name);
            }
        }
    }
}

TEST(CornerArcsTest, CornersThatStaySharp) {
    CTrack splitFirst = Line(0, 0, 10, 0);
    splitFirst.flags = 2;
    CTrack splitSecond = Line(10, 0, 10, 10);
    splitSecond.flags = 2;
    CTrack returnLeg = Line(10, 0, 0, 0);
    returnLeg.flags = 4;
    const struct {
        std::string name;
        std::vector<CTrack> shape;
        double radius;
        int result;
    } cases[] = {
        {"radius below 0.002", {Line(0, 0, 10, 0), Line(10, 0, 10, 10)}, 0.0019, 0},
        {"one element", {Line(0, 0, 10, 0)}, 1, 0},
        {"collinear lines", {Line(0, 0, 5, 0), Line(5, 0, 10, 0)}, 1, 5},
        {"tangent line and arc", {Line(-10, 0, 0, 0), ArcFrom('N', {0, 0}, 0, 5, 1)}, 1, 5},
        {"radius too large for the elements", {Line(0, 0, 10, 0), Line(10, 0, 10, 10)}, 20, 6},
        {"split point", {splitFirst, splitSecond}, 1, 0},
        {"return leg", {Line(0, 0, 10, 0), returnLeg}, 1, 5},
        {"full circle",
         {Line(-10, 0, 0, 0), Arc('N', 0, 5, 5, 1.5 * kPi, 3.5 * kPi), Line(0, 0, 0, -10)},
         1,
         0},
        {"degenerate second element", {Line(0, 0, 10, 0), Line(10, 0, 10, 0.001)}, 1, 0},
    };
    // Each case must leave every stored end exactly in place and return its code: 0 for a radius
    // below 0.002, one element, a split point, a full circle or a 0.001-long second element; 5 for
    // collinear lines, a tangent line and arc, or the return leg; 6 for radius 20 on elements 10
    // long.
    for (const auto& c : cases) {
        CTrackList path;
        FillPath(path, c.shape, false);
        EXPECT_EQ(path.RoundCorners(c.radius), c.result) << c.name;
        const std::vector<CTrack> out = ToVector(path);
        ASSERT_EQ(out.size(), c.shape.size()) << c.name;
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(Distance(out[i].StoredStart(), c.shape[i].StoredStart()), 0) << c.name;
            EXPECT_EQ(Distance(out[i].StoredEnd(), c.shape[i].StoredEnd()), 0) << c.name;
        }
    }
}

TEST(CornerArcsTest, ClosingCornerIsNotRoundedAndErrorsDoNotStopTheWalk) {
    // A square whose last corner fails with a radius too large for it.
    CTrackList path;
    // The last side runs only 0.5, from (0, 10) to (0, 9.5), too short for a radius 1 arc at the
    // corner before it.
    FillPath(path,
             {Line(0, 0, 10, 0), Line(10, 0, 10, 10), Line(10, 10, 0, 10), Line(0, 10, 0, 9.5)},
             true);
    // That corner yields 6, yet the first two corners still get arcs: four elements plus two arcs
    // make six tracks.
    EXPECT_EQ(path.RoundCorners(1), 6);
    EXPECT_EQ(path.tracks.size(), 6u);
    // The first element still starts at (0, 0), so the junction from the last element back to the
    // first was not rounded.
    EXPECT_NEAR(path.tracks.front().x1, 0, 1e-12);
    EXPECT_NEAR(path.endX, 0, 1e-12);
    EXPECT_NEAR(path.endY, 10, 1e-12);
}

TEST(CornerArcsTest, InsertCornerArcNeedsTangentPointsOnTheElements) {
    CTrackList path;
    FillPath(path, {Line(0, 0, 10, 0), Line(10, 0, 10, 10)}, false);
    // p and q are the two lines meeting at (10, 0).
    auto p = path.tracks.begin();
    auto q = std::next(p);
    EXPECT_EQ(path.InsertCornerArc(p, q, 'N', 11, 1), 0);
    // Under state 2 the call returns 0 and inserts nothing.
    path.state = 2;
    EXPECT_EQ(path.InsertCornerArc(p, q, 'N', 9, 1), 0);
    EXPECT_EQ(path.tracks.size(), 2u);
    // Only under state 3 is an arc inserted, and only for 'N', the left turn here; 'S' returns 1
    // but the list keeps two elements.
    path.state = 3;
    // Stored the wrong way round, the arc would span three quarters of a turn.
    EXPECT_EQ(path.InsertCornerArc(p, q, 'S', 9, 1), 1);
    EXPECT_EQ(path.tracks.size(), 2u);
    EXPECT_EQ(path.InsertCornerArc(p, q, 'N', 9, 1), 1);
    EXPECT_EQ(path.tracks.size(), 3u);
}

}  // namespace
}  // namespace jq
