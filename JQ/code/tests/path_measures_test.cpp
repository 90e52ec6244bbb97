/*
 * Checks CTrackList measures and cut preparation on small paths made with the path builders: total
 * length and the point at a length along the travel, SplitAtLengthFromEnd and the flags it sets,
 * LeadSide and ComputeStartHalfAngle, and PrepareCutLoop's over-cut and handling of split
 * elements. Each test starts from FillPath, which leaves a state-3 contour whose cut-in is the
 * first element's travel start. Results are compared as one flag digit per element, where 2 marks
 * elements at a split point and 4 the return leg of an over-cut.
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
using testing::ToVector;

// One digit per element in path order, e.g. "022" for a line followed by the two halves of a split
// element.
std::string Flags(const CTrackList& path) {
    std::string out;
    for (const CTrack& t : path.tracks) {
        out += std::to_string(t.flags);
    }
    return out;
}

// Line 10, N quarter arc of radius 4 (length 2pi), S quarter arc of radius 4.
std::vector<CTrack> Mixed() {
    return {Line(0, 0, 10, 0), Arc('N', 10, 4, 4, 1.5 * kPi, 2 * kPi),
            Arc('S', 18, 4, 4, kHalfPi, kPi)};
}

TEST(PathMeasuresTest, LengthAndPointAtLength) {
    CTrackList empty;
    EXPECT_EQ(empty.GetLength(), 0.0);
    double x = 0, y = 0;
    EXPECT_EQ(empty.PointAtLength(x, y), 0);

    CTrackList path;
    FillPath(path, Mixed(), false);
    const double quarter = kHalfPi * 4;
    EXPECT_NEAR(path.GetLength(), 10 + 2 * quarter, 1e-12);
    // Lengths inside the path map to points on its travel, e.g. half of the N arc lies at angle
    // -pi/4 of its circle; the exact total 10 + 4pi and anything beyond find no point.
    const struct {
        double length;
        int found;
        double x, y;
    } cases[] = {
        {0, 1, 0, 0},
        {4, 1, 4, 0},
        {10 + quarter / 2, 1, 10 + 4 * std::cos(-kPi / 4), 4 + 4 * std::sin(-kPi / 4)},
        {10 + quarter, 1, 14, 4},
        {10 + 1.5 * quarter, 1, 18 - 4 * std::cos(kPi / 4), 4 + 4 * std::sin(kPi / 4)},
        {10 + 2 * quarter, 0, -1, -1},
        {100, 0, -1, -1},
    };
    for (const auto& c : cases) {
        // PointAtLength takes the length in its first argument and overwrites both with the point;
        // on failure that argument must keep its value.
        double px = c.length, py = -1;
        if (!c.found) {
            px = -1;
            double length = c.length;
            EXPECT_EQ(path.PointAtLength(length, py), 0) << c.length;
            EXPECT_EQ(length, c.length) << "left unchanged";
            continue;
        }
        EXPECT_EQ(path.PointAtLength(px, py), 1) << c.length;
        EXPECT_NEAR(px, c.x, 1e-9) << c.length;
        EXPECT_NEAR(py, c.y, 1e-9) << c.length;
    }
}

TEST(PathMeasuresTest, SplitAtLengthFromEnd) {
    const std::vector<CTrack> lines = {Line(0, 0, 10, 0), Line(10, 0, 10, 20)};
    // The last element is only 0.05 long and is not measured, so the split still lands at (10,
    // 15).
    const std::vector<CTrack> withShort = {Line(0, 0, 10, 0), Line(10, 0, 10, 20),
                                           Line(10, 20, 10.05, 20)};
    // The lines give a path of 30: a split 5 back cuts the second line at (10, 15) and flags both
    // halves 2; within 0.05 of a junction the two elements meeting there are flagged instead of
    // split, near the end only the last, and near or past the start nothing.
    const struct {
        std::string name;
        std::vector<CTrack> shape;
        double d;
        std::string flags;
        double splitX, splitY;  // travel start of the marked later part
    } cases[] = {
        {"inside the last line", lines, 5, "022", 10, 15},
        {"close to its start", lines, 19.95, "22", 10, 0},
        {"close to the junction past it", lines, 20.05, "22", 10, 0},
        {"inside the first line", lines, 25, "220", 5, 0},
        {"very short distance", lines, 0.05, "02", 10, 0},
        {"longer than the path", lines, 31, "00", 0, 0},
        {"junction of the first element only", lines, 29.95, "00", 0, 0},
        {"short elements do not count", withShort, 5, "0220", 10, 15},
    };
    for (const auto& c : cases) {
        CTrackList path;
        FillPath(path, c.shape, false);
        path.SplitAtLengthFromEnd(c.d);
        EXPECT_EQ(Flags(path), c.flags) << c.name;
        const size_t inserted = path.tracks.size() - c.shape.size();
        if (inserted == 1) {
            // The earlier part comes first and ends where the later part starts.
            auto later = std::find_if(path.tracks.begin(), path.tracks.end(),
                                      [](const CTrack& t) { return t.flags == 2; });
            ++later;
            EXPECT_NEAR(later->TravelStart().x, c.splitX, 1e-9) << c.name;
            EXPECT_NEAR(later->TravelStart().y, c.splitY, 1e-9) << c.name;
            EXPECT_NEAR(std::prev(later)->TravelEnd().x, c.splitX, 1e-9) << c.name;
            EXPECT_NEAR(std::prev(later)->TravelEnd().y, c.splitY, 1e-9) << c.name;
        }
        EXPECT_NEAR(
            path.GetLength(),
            [&] {
                double l = 0;
                for (const CTrack& t : c.shape) {
                    l += t.Length();
                }
                return l;
            }(),
            1e-9)
            << c.name;
    }
}

TEST(PathMeasuresTest, SplittingArcsKeepsTheirCircle) {
    for (char kind : {'N', 'S'}) {
        CTrackList path;
        FillPath(path, {Line(-5, 0, 0, 0), Arc(kind, 0, 0, 0, 0, 0)}, false);
        // Each arc is a half circle of radius 5 from the origin, the N one turning left around (0,
        // 5) and the S one right around (0, -5), so halfway lies at (5, 5) or (5, -5) and each
        // piece must keep a quarter sweep of that circle.
        CTrack arc = kind == 'N' ? Arc('N', 0, 5, 5, 1.5 * kPi, 2.5 * kPi)
                                 : Arc('S', 0, -5, 5, 1.5 * kPi, 2.5 * kPi);
        path.tracks.back() = arc;
        path.SplitAtLengthFromEnd(5 * kHalfPi);  // half the arc back from its end
        ASSERT_EQ(path.tracks.size(), 3u) << kind;
        const CTrack& earlier = *std::next(path.tracks.begin());
        const CTrack& later = path.tracks.back();
        EXPECT_EQ(Flags(path), "022") << kind;
        const double sign = kind == 'N' ? 1 : -1;
        EXPECT_NEAR(later.TravelStart().x, 5, 1e-9) << kind;
        EXPECT_NEAR(later.TravelStart().y, sign * 5, 1e-9) << kind;
        EXPECT_NEAR(earlier.TravelEnd().x, 5, 1e-9) << kind;
        EXPECT_NEAR(earlier.a2 - earlier.a1, kHalfPi, 1e-9) << kind;
        EXPECT_NEAR(later.a2 - later.a1, kHalfPi, 1e-9) << kind;
    }
}

TEST(PathMeasuresTest, LeadSideAndStartHalfAngle) {
    // The polygon runs counter-clockwise from (5, 0) along +x, so (5, 2) is inside and left of the
    // first element and (5, -2) outside and right; flag 1 gives 1 inside and -1 outside, and flag
    // 2 reverses both.
    const struct {
        const char* name;
        double startX, startY;
        int sideFlag;
        int expected;
    } cases[] = {
        {"inside, left of the travel", 5, 2, 1, 1},
        {"inside, other flag", 5, 2, 2, -1},
        {"outside, right of the travel", 5, -2, 1, -1},
        {"outside, other flag", 5, -2, 2, 1},
    };
    for (const auto& c : cases) {
        CTrackList path;
        FillPath(path, Polygon({{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}), true);
        path.startX = c.startX;
        path.startY = c.startY;
        EXPECT_EQ(path.LeadSide(c.sideFlag), c.expected) << c.name;
    }

    // The expected half angle is 0.75pi at the square's corner cut-in, at both start and end, and
    // pi/2 where the cut-in lies mid-side on a straight run.
    CTrackList square;
    FillPath(square, Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), true);
    square.ComputeStartHalfAngle();
    EXPECT_NEAR(square.startHalfAngle, 0.75 * kPi, 1e-12);
    EXPECT_NEAR(square.endHalfAngle, 0.75 * kPi, 1e-12);
    CTrackList straight;
    FillPath(straight, Polygon({{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}), true);
    straight.ComputeStartHalfAngle();
    EXPECT_NEAR(straight.startHalfAngle, kHalfPi, 1e-12);
}

TEST(PathMeasuresTest, OvercutRunsPastTheCutInPointAndComesBack) {
    // Over-cut on the square from (0, 0) adds a leg along the first side to reachX and one back to
    // the cut-in flagged 4; 9.95 reaches the corner at 10, while 0.01 or switching it off adds
    // nothing, and loopMark points at the element before any added legs.
    const struct {
        const char* name;
        double overcut;
        int noOvercut;
        size_t added;
        double reachX;
    } cases[] = {
        {"short over-cut", 2, 0, 2, 2},
        {"over-cut near the whole first side", 9.95, 0, 2, 10},
        {"tiny over-cut", 0.01, 0, 0, 0},
        {"over-cut switched off", 2, 1, 0, 0},
    };
    for (const auto& c : cases) {
        CTrackList path;
        FillPath(path, Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), true);
        path.overcut = c.overcut;
        path.PrepareCutLoop(1, 0, 0, c.noOvercut);
        ASSERT_EQ(path.tracks.size(), 4 + c.added) << c.name;
        EXPECT_EQ(path.loopMark, &*std::prev(path.tracks.end(), 1 + c.added)) << c.name;
        if (c.added == 0) {
            continue;
        }
        const std::vector<CTrack> out = ToVector(path);
        EXPECT_NEAR(out[4].x2, c.reachX, 1e-9) << c.name;
        EXPECT_EQ(out[4].flags, 0u) << c.name;
        EXPECT_NEAR(out[5].x1, c.reachX, 1e-9) << c.name;
        EXPECT_NEAR(out[5].x2, 0, 1e-9) << c.name;
        EXPECT_EQ(out[5].flags, 4u) << c.name;
    }

    // An arc's section keeps its circle.
    for (char kind : {'N', 'S'}) {
        // A full circle's over-cut is a 1-long piece of the same circle from (5, 0) and a return
        // of the opposite turn ending at (5, 0).
        CTrackList circle;
        FillPath(circle, {Arc(kind, 0, 0, 5, 0, kTwoPi)}, true);
        circle.overcut = 1;
        circle.PrepareCutLoop(1, 0, 0, 0);
        ASSERT_EQ(circle.tracks.size(), 3u);
        const CTrack& part = *std::next(circle.tracks.begin());
        EXPECT_NEAR(part.Length(), 1, 1e-9) << kind;
        EXPECT_LT(Distance(part.TravelStart(), {5, 0}), 1e-9) << kind;
        EXPECT_LT(Distance(circle.tracks.back().TravelEnd(), {5, 0}), 1e-9) << kind;
        EXPECT_EQ(circle.tracks.back().kind, kind == 'N' ? 'S' : 'N');
    }
}

TEST(PathMeasuresTest, PrepareCutLoopWithASplit) {
    // Square split 5 before its end: flags 0 0 0 2 2.
    const auto make = [](CTrackList& path) {
        FillPath(path, Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), true);
        path.SplitAtLengthFromEnd(5);
    };
    {
        CTrackList path;
        make(path);
        // With the first argument 1 nothing is dropped and loopMark is the last element.
        path.PrepareCutLoop(1, 1, 0, 0);
        EXPECT_EQ(Flags(path), "00022");
        EXPECT_EQ(path.loopMark, &path.tracks.back());
    }
    {
        CTrackList path;
        make(path);
        // The section beyond the split point is left uncut.
        path.PrepareCutLoop(0, 1, 0, 0);
        EXPECT_EQ(Flags(path), "0002");
        EXPECT_EQ(path.loopMark, nullptr);
    }
    {
        // A reversed copy has its split elements at the head.
        CTrackList source;
        make(source);
        CTrackList path;
        path.CopyContour(source, 1);
        EXPECT_EQ(Flags(path), "22000");
        path.overcut = 0;
        // One flag-2 element moves from the head to the tail and the cut-in moves to the split
        // point (0, 5).
        path.PrepareCutLoop(1, 1, 1, 0);
        EXPECT_EQ(Flags(path), "20002");
        EXPECT_LT(Distance({path.cutInX, path.cutInY}, {0, 5}), 1e-9);

        CTrackList dropped;
        dropped.CopyContour(source, 1);
        // With the first argument 0, one of the two flag-2 elements is dropped.
        dropped.PrepareCutLoop(0, 1, 1, 0);
        EXPECT_EQ(Flags(dropped), "2000");
    }
    {
        CTrackList path;
        FillPath(path, Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), true);
        path.PrepareCutLoop(0, 1, 0, 0);
        EXPECT_EQ(path.tracks.size(), 4u) << "no split mark, nothing dropped";
    }
}

}  // namespace
}  // namespace jq
