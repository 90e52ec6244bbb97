/*
 * Checks gap compensation on CTrackList. FillPath turns Line and Arc elements into a path, then
 * OffsetPath or OffsetFrom moves every element by a value to one side and joins neighbours.
 * ExpectPath compares each element's travel start, travel end and radius with the expected
 * numbers. Side 1 lands left of the direction of travel, which is inside a counter-clockwise shape
 * and outside a clockwise one. OffsetPath returns 0 on success, and the cases expect 1 for arcs or
 * first elements too small for the offset, 3 when neighbours no longer meet and 101 for an empty
 * path. Tests that turn on the shared PerLayerCompensation set it back to 0 so later tests see it
 * off.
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
using testing::FillPath;
using testing::Line;
using testing::Polygon;

// What each element of an offset path should look like.
struct Expected {
    double sx, sy;  // travel start
    double ex, ey;  // travel end
    // Radius after the offset, for example 4 for a circle of 5 moved 1 inwards.
    double r;       // 0 for a line
};

void ExpectPath(const CTrackList& path, const std::vector<Expected>& expected,
                const std::string& name) {
    // ASSERT stops the test before the loop can index past the end of expected when the counts
    // differ.
    ASSERT_EQ(path.tracks.size(), expected.size()) << name;
    size_t i = 0;
    for (const CTrack& t : path.tracks) {
        const Expected& e = expected[i];
        const TrackPoint s = t.TravelStart();
        const TrackPoint end = t.TravelEnd();
        EXPECT_NEAR(s.x, e.sx, 1e-6) << name << " element " << i;
        EXPECT_NEAR(s.y, e.sy, 1e-6) << name << " element " << i;
        EXPECT_NEAR(end.x, e.ex, 1e-6) << name << " element " << i;
        EXPECT_NEAR(end.y, e.ey, 1e-6) << name << " element " << i;
        EXPECT_NEAR(t.r, e.r, 1e-6) << name << " element " << i;
        ++i;
    }
}

std::vector<CTrack> Slot() {
    // A counter-clockwise slot: sides at y 0 and y 6, each 10 long, closed by half circles of
    // radius 3 about (10,3) and (0,3). Moving it 1 inwards gives sides at y 1 and y 5 with radii
    // 2; moving it outwards gives y -1 and y 7 with radii 4.
    return {Line(0, 0, 10, 0), Arc('N', 10, 3, 3, 1.5 * kPi, 2.5 * kPi), Line(10, 6, 0, 6),
            Arc('N', 0, 3, 3, 0.5 * kPi, 1.5 * kPi)};
}

std::vector<CTrack> ClockwiseRectangle() {
    // The path goes up the y axis first, so it runs clockwise and left of travel is outside. Side
    // 1 with 0.5 grows it to span -0.5..20.5 by -0.5..6.5.
    return Polygon({{0, 0}, {0, 6}, {20, 6}, {20, 0}});
}

TEST(GapCompensationTest, ClosedShapesInwardsAndOutwards) {
    const struct {
        std::string name;
        std::vector<CTrack> shape;
        double value, side;
        std::vector<Expected> expected;
    } cases[] = {
        {"square inwards",
         Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
         1,
         1,
         {{1, 1, 9, 1, 0}, {9, 1, 9, 9, 0}, {9, 9, 1, 9, 0}, {1, 9, 1, 1, 0}}},
        {"square outwards",
         Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
         1,
         -1,
         {{-1, -1, 11, -1, 0}, {11, -1, 11, 11, 0}, {11, 11, -1, 11, 0}, {-1, 11, -1, -1, 0}}},
        {"clockwise rectangle, left is outside",
         ClockwiseRectangle(),
         0.5,
         1,
         {{-0.5, -0.5, -0.5, 6.5, 0},
          {-0.5, 6.5, 20.5, 6.5, 0},
          {20.5, 6.5, 20.5, -0.5, 0},
          {20.5, -0.5, -0.5, -0.5, 0}}},
        {"clockwise rectangle inwards",
         ClockwiseRectangle(),
         0.5,
         -1,
         {{0.5, 0.5, 0.5, 5.5, 0},
          {0.5, 5.5, 19.5, 5.5, 0},
          {19.5, 5.5, 19.5, 0.5, 0},
          {19.5, 0.5, 0.5, 0.5, 0}}},
        {"counter-clockwise circle inwards",
         {Arc('N', 0, 0, 5, 0, kTwoPi)},
         1,
         1,
         {{4, 0, 4, 0, 4}}},
        {"counter-clockwise circle outwards",
         {Arc('N', 0, 0, 5, 0, kTwoPi)},
         1,
         -1,
         {{6, 0, 6, 0, 6}}},
        {"clockwise circle, left is outside",
         {Arc('S', 0, 0, 5, 0, kTwoPi)},
         1,
         1,
         {{6, 0, 6, 0, 6}}},
        {"slot inwards",
         Slot(),
         1,
         1,
         {{0, 1, 10, 1, 0}, {10, 1, 10, 5, 2}, {10, 5, 0, 5, 0}, {0, 5, 0, 1, 2}}},
        {"slot outwards",
         Slot(),
         1,
         -1,
         {{0, -1, 10, -1, 0}, {10, -1, 10, 7, 4}, {10, 7, 0, 7, 0}, {0, 7, 0, -1, 4}}},
    };
    // The last argument of OffsetPath takes what CopyContour returns for a reversed copy; it is 0
    // here because none of these paths is reversed.
    for (const auto& c : cases) {
        CTrackList path;
        FillPath(path, c.shape, true);
        EXPECT_EQ(path.OffsetPath(c.value, c.side, 0), 0) << c.name;
        ExpectPath(path, c.expected, c.name);
    }
}

TEST(GapCompensationTest, FullCircleStaysAFullCircle) {
    CTrackList path;
    // A full circle starting at 0.3 rad; after the offset its sweep must still be 2π instead of
    // collapsing to zero.
    FillPath(path, {Arc('N', 0, 0, 5, 0.3, 0.3 + kTwoPi)}, true);
    ASSERT_EQ(path.OffsetPath(0.2, -1, 0), 0);
    EXPECT_NEAR(path.tracks.front().a2 - path.tracks.front().a1, kTwoPi, 1e-9);
}

TEST(GapCompensationTest, NeighboursWithoutACornerAndOpenPaths) {
    const struct {
        std::string name;
        std::vector<CTrack> shape;
        bool closed;
        std::vector<Expected> expected;
    } cases[] = {
        {"collinear lines meet at the corner reference",
         {Line(0, 0, 5, 0), Line(5, 0, 10, 0)},
         false,
         {{0, 1, 5, 1, 0}, {5, 1, 10, 1, 0}}},
        {"open path gets no closing join",
         {Line(0, 0, 10, 0), Line(10, 0, 10, 10)},
         false,
         {{0, 1, 9, 1, 0}, {9, 1, 9, 10, 0}}},
        {"tangent arc then line",
         {Arc('N', 0, 0, 5, 1.5 * kPi, 2 * kPi), Line(5, 0, 5, 8)},
         false,
         {{0, -4, 4, 0, 4}, {4, 0, 4, 8, 0}}},
        {"concave corner: the offset lines are cut back",
         {Line(0, 0, 10, 0), Line(10, 0, 10, -10)},
         false,
         {{0, 1, 11, 1, 0}, {11, 1, 11, -10, 0}}},
    };
    // In each case side 1 is the left. The open L path meets at its inner corner (9,1) and keeps
    // its ends in place. The radius 5 arc about the origin shrinks to 4 and meets the line moved
    // to x 4. The right turn extends both offset lines until they meet at (11,1).
    for (const auto& c : cases) {
        CTrackList path;
        FillPath(path, c.shape, c.closed);
        EXPECT_EQ(path.OffsetPath(1, 1, 0), 0) << c.name;
        ExpectPath(path, c.expected, c.name);
    }
}

TEST(GapCompensationTest, NothingToCompensateMakesNoJoins) {
    // The elements do not quite meet: a join would move their ends.
    const std::vector<CTrack> shape = {Line(0, 0, 10, 0), Line(10, 0.001, 10, 10)};
    const struct {
        const char* name;
        int perLayer;
        double value, corr;
    } cases[] = {{"zero value", 0, 0, 0.2}, {"correction cancels", 1, 0.2, -0.2}};
    // Either way the total offset is zero: value 0 with corrections off, or 0.2 plus -0.2 with
    // them on. So the 0.001 gap between the ends must stay, with the first line still ending at x
    // 10 and the second still starting at y 0.001.
    for (const auto& c : cases) {
        PerLayerCompensation = c.perLayer;
        CTrackList path;
        std::vector<CTrack> elements = shape;
        for (CTrack& e : elements) {
            e.corr = c.corr;
        }
        FillPath(path, elements, true);
        EXPECT_EQ(path.OffsetPath(c.value, 1, 0), 0) << c.name;
        EXPECT_DOUBLE_EQ(path.tracks.front().x2, 10) << c.name;
        EXPECT_DOUBLE_EQ(path.tracks.back().y1, 0.001) << c.name;
    }
    // PerLayerCompensation is shared state; leaving it at 1 would change later tests.
    PerLayerCompensation = 0;
}

TEST(GapCompensationTest, PerLayerCorrectionsAddToTheValueAndSurviveReversal) {
    // With PerLayerCompensation on, each element moves by value plus its own corr. The bottom line
    // moves 1 + 0.5 = 1.5 to y 1.5, the top line moves 1 - 0.25 = 0.75 to y 9.25, and the sides
    // move 1.
    PerLayerCompensation = 1;
    std::vector<CTrack> square = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    square[0].corr = 0.5;
    square[2].corr = -0.25;

    CTrackList forward;
    FillPath(forward, square, true);
    ASSERT_EQ(forward.OffsetPath(1, 1, 0), 0);
    ExpectPath(
        forward,
        {{1, 1.5, 9, 1.5, 0}, {9, 1.5, 9, 9.25, 0}, {9, 9.25, 1, 9.25, 0}, {1, 9.25, 1, 1.5, 0}},
        "forward");

    // The odd pass cuts the same contour backwards and must land on the same lines.
    CTrackList source;
    FillPath(source, square, true);
    CTrackList backward;
    // CopyContour returns 1 for a reversed copy. Passed to OffsetPath, that 1 keeps side 1 inside
    // even though the copy runs clockwise. Each element keeps its corr, so the same four lines
    // come out in the opposite order.
    const int reversed = backward.CopyContour(source, 1);
    ASSERT_EQ(reversed, 1);
    ASSERT_EQ(backward.OffsetPath(1, 1, reversed), 0);
    ExpectPath(
        backward,
        {{1, 1.5, 1, 9.25, 0}, {1, 9.25, 9, 9.25, 0}, {9, 9.25, 9, 1.5, 0}, {9, 1.5, 1, 1.5, 0}},
        "backward");
    PerLayerCompensation = 0;
}

TEST(GapCompensationTest, ReturnLegStaysOnTheSameSideOfThePart) {
    std::vector<CTrack> loop = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // After the square comes a lead line out along the bottom to (2,0) and back, with the back leg
    // marked with flags 4.
    loop.push_back(Line(0, 0, 2, 0));
    CTrack back = Line(2, 0, 0, 0);
    back.flags = 4;
    loop.push_back(back);

    CTrackList path;
    FillPath(path, loop, false);
    // With OffsetFrom both legs stay on the part's inner side at y 1, and cutInX, cutInY hold the
    // start of the first moved element, (0,1).
    ASSERT_EQ(path.OffsetFrom(path.tracks.begin(), 0, 1, 1), 0);
    ExpectPath(path,
               {{0, 1, 9, 1, 0},
                {9, 1, 9, 9, 0},
                {9, 9, 1, 9, 0},
                {1, 9, 1, 1, 0},
                {1, 1, 2, 1, 0},
                {2, 1, 0, 1, 0}},
               "return leg");
    EXPECT_NEAR(path.cutInX, 0, 1e-9);
    EXPECT_NEAR(path.cutInY, 1, 1e-9);

    // Without turning the side round, the return leg would break away.
    CTrackList unturned;
    FillPath(unturned, loop, false);
    // OffsetPath without that handling returns 3 for this loop, the same result as for neighbours
    // that no longer meet.
    EXPECT_EQ(unturned.OffsetPath(1, 1, 0), 3);
}

TEST(GapCompensationTest, OffsetFromStartsAtTheGivenNode) {
    CTrackList path;
    FillPath(path, {Line(0, 0, 10, 0), Line(10, 0, 10, 10), Line(10, 10, 0, 10)}, false);
    // Starting at the second node leaves the first line where it was and moves only the rest.
    // cutIn is the moved start of the second line, (9,0).
    ASSERT_EQ(path.OffsetFrom(std::next(path.tracks.begin()), 0, 1, 1), 0);
    ExpectPath(path, {{0, 0, 10, 0, 0}, {9, 0, 9, 9, 0}, {9, 9, 0, 9, 0}}, "tail only");
    EXPECT_NEAR(path.cutInX, 9, 1e-9);
    EXPECT_NEAR(path.cutInY, 0, 1e-9);
}

TEST(GapCompensationTest, ArcsSmallerThanTheOffset) {
    // Inside a rounded square the small corner arcs vanish and the lines meet sharply.
    std::vector<CTrack> rounded = {
        Line(0.5, 0, 9.5, 0),   Arc('N', 9.5, 0.5, 0.5, 1.5 * kPi, 2 * kPi),
        Line(10, 0.5, 10, 9.5), Arc('N', 9.5, 9.5, 0.5, 0, kHalfPi),
        Line(9.5, 10, 0.5, 10), Arc('N', 0.5, 9.5, 0.5, kHalfPi, kPi),
        Line(0, 9.5, 0, 0.5),   Arc('N', 0.5, 0.5, 0.5, kPi, 1.5 * kPi)};
    CTrackList path;
    FillPath(path, rounded, true);
    // Corner arcs of radius 0.5 moved 1 inwards have no radius left, so they come out degenerate.
    // The four lines then meet at (9,1), (9,9), (1,9) and (1,1).
    ASSERT_EQ(path.OffsetPath(1, 1, 0), 0);
    std::vector<TrackPoint> lineEnds;
    for (const CTrack& t : path.tracks) {
        if (t.IsLine()) {
            lineEnds.push_back(t.TravelEnd());
        } else {
            EXPECT_TRUE(t.IsDegenerate());
        }
    }
    ASSERT_EQ(lineEnds.size(), 4u);
    const TrackPoint corners[] = {{9, 1}, {9, 9}, {1, 9}, {1, 1}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(lineEnds[i].x, corners[i].x, 1e-9);
        EXPECT_NEAR(lineEnds[i].y, corners[i].y, 1e-9);
    }

    const struct {
        const char* name;
        std::vector<CTrack> shape;
        double value, side;
        int result;
    } failures[] = {
        {"circle smaller than the offset", {Arc('N', 0, 0, 0.5, 0, kTwoPi)}, 1, 1, 1},
        {"first arc smaller than the offset",
         {Arc('S', 0, 0, 0.8, 0, kHalfPi), Line(0.8, 0, 5, 0)},
         1,
         -1,
         1},
        {"degenerate first element", {Line(0, 0, 0.001, 0), Line(0.001, 0, 5, 0)}, 1, 1, 1},
        {"empty path", {}, 1, 1, 101},
    };
    // Each failure returns its own code. It is 1 for a circle of radius 0.5 or a first arc of
    // radius 0.8 against an offset of 1, and also for a first element only 0.001 long. It is 101
    // for a path that FillPath never filled.
    for (const auto& c : failures) {
        CTrackList failing;
        if (!c.shape.empty()) {
            FillPath(failing, c.shape, false);
        }
        EXPECT_EQ(failing.OffsetPath(c.value, c.side, 0), c.result) << c.name;
    }
}

TEST(GapCompensationTest, NeighboursThatNoLongerMeetBreakThePath) {
    CTrackList path;
    FillPath(path, {Line(0, 0, 10, 0), Line(10, 0, 0, 0)}, false);
    // A line out and straight back: moved to the left, the two lines lie apart at y 1 and y -1 and
    // can't be joined. OffsetPath returns 3, with endX, endY at (10,1), the end of the first moved
    // line.
    EXPECT_EQ(path.OffsetPath(1, 1, 0), 3);
    EXPECT_NEAR(path.endX, 10, 1e-9);
    EXPECT_NEAR(path.endY, 1, 1e-9);
}

TEST(GapCompensationTest, ChooseIntersectionPrefersTheNearerPointThenTheOneOverTheElement) {
    CTrackList path;
    path.state = 3;
    const CTrack line = Line(0, 0, 10, 0);
    const struct {
        const char* name;
        double x0, y0, x1, y1;
        int state;
        int expected;
    } cases[] = {
        {"second nearer", 20, 1, 9, 1, 3, 1},
        {"first nearer", 10.5, 1, 12, 1, 3, 0},
        {"tie, first over the element", 9.9985, 1, 10.0015, 1, 3, 0},
        {"tie, first beyond the element", 10.0015, 1, 9.9985, 1, 3, 1},
        {"tie outside state 3", 9.9985, 1, 10.0015, 1, 2, 1},
    };
    for (const auto& c : cases) {
        path.state = c.state;
        const double x[2] = {c.x0, c.x1};
        const double y[2] = {c.y0, c.y1};
        // Candidates are measured from (10,0): (9,1) beats (20,1), and (10.5,1) beats (12,1). Each
        // tie pair lies at equal distance. In state 3 the point whose x lies over the element, at
        // most 10, wins; in state 2 the second point is taken.
        EXPECT_EQ(path.ChooseIntersection(line, x, y, 10, 0), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace jq
