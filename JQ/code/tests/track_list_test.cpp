/*
 * Exercises CTrackList path building through its public fields: two SetStartPoint calls record the
 * start point and then the cut-in point with a lead line, and AddTrack cuts contour elements at
 * the cut-in point or a recorded stop. It also covers the two closure tolerances of IsClosed and
 * SyncEndPoint and the copy, reverse and merge helpers. Elements come from the Line and Arc
 * builders, and results are read from state, the end and cut-in coordinates and the travel ends of
 * stored elements.
 */
#include "JQ/code/track_list.h"

#include <gtest/gtest.h>

#include <cmath>

#include "JQ/code/tests/path_builders.h"
#include "JQ/model/geometry.h"

namespace jq {
namespace {

using testing::Arc;
using testing::Line;

// Checks both coordinates to 1e-9 and tags a failure with the case name, so one table row can be
// told from another.
void ExpectPoint(TrackPoint p, double x, double y, const char* what) {
    EXPECT_NEAR(p.x, x, 1e-9) << what;
    EXPECT_NEAR(p.y, y, 1e-9) << what;
}

// The second point becomes both cut-in and end point. A lead line is added only when that point is
// at least 0.002 from the start, so points 0.0019 apart give none. State still moves 1, 2, then 3
// on the first contour element.
TEST(TrackListTest, StartPointThenCutInPointMakeTheLeadLine) {
    const struct {
        const char* name;
        double sx, sy, cx, cy;
        size_t leadLines;
    } cases[] = {
        {"lead line", 0, 0, 5, 0, 1},
        {"same point twice", 2, 3, 2, 3, 0},
        {"within 0.002", 2, 3, 2.0019, 3, 0},
    };
    for (const auto& c : cases) {
        CTrackList path;
        path.SetStartPoint(c.sx, c.sy);
        EXPECT_EQ(path.state, 1) << c.name;
        path.SetStartPoint(c.cx, c.cy);
        EXPECT_EQ(path.state, 2) << c.name;
        EXPECT_EQ(path.tracks.size(), c.leadLines) << c.name;
        ExpectPoint({path.cutInX, path.cutInY}, c.cx, c.cy, c.name);
        ExpectPoint({path.endX, path.endY}, c.cx, c.cy, c.name);
        path.AddTrack(Line(c.cx, c.cy, c.cx + 10, c.cy));
        EXPECT_EQ(path.state, 3) << c.name;
        ExpectPoint(path.tracks.back().TravelStart(), c.cx, c.cy, c.name);
    }
}

// A further SetStartPoint empties the list and draws a fresh lead from the recorded start (0, 0),
// so the contour element is gone and state falls back to 2.
TEST(TrackListTest, NewCutInPointReplacesTheLeadLine) {
    CTrackList path;
    path.SetStartPoint(0, 0);
    path.SetStartPoint(5, 5);
    path.AddTrack(Line(5, 5, 10, 5));
    path.SetStartPoint(-3, 4);
    ASSERT_EQ(path.tracks.size(), 1u);
    ExpectPoint(path.tracks.front().StoredStart(), 0, 0, "lead from the start point");
    ExpectPoint(path.tracks.front().StoredEnd(), -3, 4, "lead to the new cut-in point");
    EXPECT_EQ(path.state, 2);
}

TEST(TrackListTest, AddTrackCutsOnlyOnceTheContourIsEntered) {
    CTrackList path;
    path.SetStartPoint(5, -5);
    path.SetStartPoint(5, 0);
    // The first contour element may pass through the cut-in point.
    path.AddTrack(Line(0, 0, 10, 0));
    EXPECT_NEAR(path.tracks.back().x2, 10, 1e-12);
    EXPECT_EQ(path.state, 3);
    path.AddTrack(Line(10, 0, 10, 10));
    path.AddTrack(Line(10, 10, 0, 10));
    path.AddTrack(Line(0, 10, 0, 0));
    // After the square the end is back at (0, 0), 5 from the cut-in point and far beyond the 0.01
    // closure tolerance.
    EXPECT_EQ(path.IsClosed(), 0);
    // Runs past the cut-in point: cut there.
    path.AddTrack(Line(0, 0, 20, 0));
    ExpectPoint(path.tracks.back().TravelEnd(), 5, 0, "cut at the cut-in point");
    EXPECT_EQ(path.IsClosed(), 1);
    // The cut left the travel end exactly on the cut-in point, which is within SyncEndPoint's
    // tighter 0.002.
    EXPECT_EQ(path.SyncEndPoint(), 1);
    EXPECT_EQ(path.closed, 1);
}

// The gap separates the two tolerances: IsClosed accepts under 0.01 and SyncEndPoint only under
// 0.002, so 0.0019 passes both, 0.005 passes only the first and 0.0101 passes neither. The cut-in
// point lies about the gap's size off the second line, more than 0.001, so AddTrack leaves that
// line whole.
TEST(TrackListTest, ClosureToleranceOfTracingAndOfOffsetting) {
    const struct {
        double gap;
        int isClosed, sync;
    } cases[] = {{0.0019, 1, 1}, {0.005, 1, 0}, {0.0101, 0, 0}};
    for (const auto& c : cases) {
        CTrackList path;
        path.SetStartPoint(0, 0);
        path.SetStartPoint(0, 0);
        path.AddTrack(Line(0, 0, 10, 0));
        path.AddTrack(Line(10, 0, 0, c.gap));
        // A value that neither check writes shows that IsClosed leaves closed alone when it fails,
        // while SyncEndPoint always overwrites it.
        path.closed = 7;
        EXPECT_EQ(path.IsClosed(), c.isClosed) << c.gap;
        EXPECT_EQ(path.closed, c.isClosed ? 1 : 7) << c.gap;
        EXPECT_EQ(path.SyncEndPoint(), c.sync) << c.gap;
        EXPECT_EQ(path.closed, c.sync) << c.gap;
    }
}

// Candidates are tried cut-in point first, then stops in order. (0, 0) and the stop at x 50 are
// off the line from (0, 10) to (20, 10), so (6, 10) cuts it and (3, 10) is never tried.
TEST(TrackListTest, AddTrackCutsAtTheFirstStopPointInside) {
    CTrackList path;
    path.SetStartPoint(0, 0);
    path.SetStartPoint(0, 0);
    path.AddTrack(Line(0, 0, 0, 10));
    CDot outside;
    outside.x = 50;
    CDot inside;
    inside.x = 6;
    inside.y = 10;
    CDot later;
    later.x = 3;
    later.y = 10;
    path.stops = {outside, inside, later};
    path.AddTrack(Line(0, 10, 20, 10));
    ExpectPoint(path.tracks.back().TravelEnd(), 6, 10, "first stop inside wins");
    ExpectPoint({path.endX, path.endY}, 6, 10, "end point follows");

    // A stop at the element's own end ends the walk: no later stop cuts it.
    CDot atEnd;
    atEnd.x = 6;
    atEnd.y = 20;
    CDot onIt;
    onIt.x = 6;
    onIt.y = 15;
    path.stops = {atEnd, onIt};
    path.AddTrack(Line(6, 10, 6, 20));
    ExpectPoint(path.tracks.back().TravelEnd(), 6, 20, "not cut");
}

// AddTrack first marks the arc as a full circle, because its ends coincide over a 2pi span. It
// then cuts the travel end at the stop at angle 0.5, so the span runs from 1.5pi to 0.5 + 2pi,
// that is 0.5 + pi/2.
TEST(TrackListTest, FullCircleCutAtAStopKeepsOnlyThePartTravelled) {
    CTrackList path;
    path.SetStartPoint(-5, 0);
    path.SetStartPoint(0, 0);
    path.AddTrack(Line(0, 0, 10, 0));
    CDot stop;
    stop.x = 10 + 5 * std::cos(0.5);
    stop.y = 5 + 5 * std::sin(0.5);
    path.stops = {stop};
    // Circle through (10, 0) about (10, 5), travelled counter-clockwise from there.
    path.AddTrack(Arc('N', 10, 5, 5, 1.5 * kPi, 3.5 * kPi));
    const CTrack& arc = path.tracks.back();
    EXPECT_EQ(arc.flags & 1u, 0u);
    EXPECT_NEAR(arc.a2 - arc.a1, 0.5 + kHalfPi, 1e-9);
    ExpectPoint(arc.TravelEnd(), stop.x, stop.y, "arc ends at the stop");
}

// Reversing an S arc gives an N arc with the same stored points, angles and radius, and negates
// its correction from 0.03 to -0.03.
TEST(TrackListTest, AppendCopyReversesAndKeepsFullCircles) {
    CTrackList path;
    CTrack s = Arc('S', 1, 2, 3, 0.2, 1.4);
    s.corr = 0.03;
    const CTrack* n = path.AppendCopy(s, 1);
    EXPECT_EQ(n->kind, 'N');
    EXPECT_DOUBLE_EQ(n->x1, s.x1);
    EXPECT_DOUBLE_EQ(n->x2, s.x2);
    EXPECT_DOUBLE_EQ(n->a1, s.a1);
    EXPECT_DOUBLE_EQ(n->a2, s.a2);
    EXPECT_DOUBLE_EQ(n->r, s.r);
    EXPECT_DOUBLE_EQ(n->corr, -0.03);

    // A reversed line swaps its points and keeps its length of 5, while its angle turns by pi.
    const CTrack line = Line(0, 0, 3, 4);
    const CTrack* back = path.AppendCopy(line, 1);
    EXPECT_NEAR(back->Length(), 5, 1e-12);
    EXPECT_NEAR(back->a1, std::fmod(line.a1 + kPi, kTwoPi), 1e-9);

    // A 2pi span sets the full-circle bit on the copy, even with the bit cleared in the source and
    // no reversal. AppendCopy never changes state.
    CTrack circle = Arc('N', 0, 0, 2, 1, 1 + kTwoPi);
    circle.flags = 0;
    EXPECT_EQ(path.AppendCopy(circle, 0)->flags & 1u, 1u);
    EXPECT_EQ(path.state, 0);
}

// The N arc from (2, 0) to (0, 2) becomes an S arc, travelled from its stored end back to (2, 0),
// and its correction is zeroed. State jumps to 3 even from an empty list.
TEST(TrackListTest, AddTrackDirectedReversesAndDropsTheCorrection) {
    CTrackList path;
    CTrack arc = Arc('N', 0, 0, 2, 0, kHalfPi);
    arc.corr = 0.5;
    path.AddTrackDirected(arc, 1);
    EXPECT_EQ(path.tracks.back().kind, 'S');
    EXPECT_EQ(path.tracks.back().corr, 0.0);
    ExpectPoint({path.endX, path.endY}, 2, 0, "travel end of the reversed arc");
    EXPECT_EQ(path.state, 3);
    // Reversed, the line from (2, 0) to (2, 5) ends its travel where it was drawn from.
    path.AddTrackDirected(Line(2, 0, 2, 5), 1);
    ExpectPoint({path.endX, path.endY}, 2, 0, "travel end of the reversed line");
}

// The source holds the lead from (-5, 0), a line, an N arc and a closing line. Even passes copy
// these in order and drop the front lead. Odd passes copy them backwards with each element
// reversed, so the lead comes last and is dropped there, the arc becomes S and the closing line
// from (10, 10) to (0, 0) becomes the head.
TEST(TrackListTest, CopyContourDropsTheLeadAndReversesOddPasses) {
    CTrackList source;
    source.SetStartPoint(-5, 0);
    source.SetStartPoint(0, 0);
    CTrack first = Line(0, 0, 10, 0);
    first.corr = 0.01;
    CTrack second = Arc('N', 10, 5, 5, 1.5 * kPi, 2.5 * kPi);
    second.corr = 0.02;
    source.AddTrack(first);
    source.AddTrack(second);
    source.AddTrack(Line(10, 10, 0, 0));
    // Sets the source's closed flag, which CopyContour takes over, because the end (0, 0) is the
    // cut-in point.
    source.IsClosed();

    const struct {
        int pass;
        int reversed;
        const char* kinds;
        double firstCorr;
    } cases[] = {{0, 0, "LNL", 0.01}, {2, 0, "LNL", 0.01}, {1, 1, "LSL", 0.0}};
    for (const auto& c : cases) {
        CTrackList copy;
        copy.SetStartPoint(100, 100);
        EXPECT_EQ(copy.CopyContour(source, c.pass), c.reversed);
        ASSERT_EQ(copy.tracks.size(), 3u);
        std::string kinds;
        for (const CTrack& t : copy.tracks) {
            kinds += t.kind;
        }
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(copy.closed, 1);
        EXPECT_EQ(copy.state, 3);
        ExpectPoint({copy.cutInX, copy.cutInY}, 0, 0, "cut-in point taken over");
        ExpectPoint({copy.startX, copy.startY}, 100, 100, "start point kept");
        const CTrack& head = copy.tracks.front();
        if (c.reversed) {
            ExpectPoint(head.TravelStart(), 0, 0, "reversed head");
            ExpectPoint(head.TravelEnd(), 10, 10, "reversed head");
            // The arc's correction comes back negated by the reversal.
            EXPECT_DOUBLE_EQ(std::next(copy.tracks.begin())->corr, -0.02);
        } else {
            EXPECT_DOUBLE_EQ(head.corr, c.firstCorr);
        }
    }
}

// A lead from (0, 0) to (5, 0) merges only with a line that goes straight on. To (12, 0) the
// lengths 5 + 7 equal the straight 12. To (12, 1) the sum 5 + 7.071 exceeds 12.042 by about 0.03,
// well over 0.002. An arc never merges.
TEST(TrackListTest, MergeLeadLineJoinsAStraightContinuation) {
    const struct {
        const char* name;
        CTrack second;
        int result;
        size_t left;
    } cases[] = {
        {"straight on", Line(5, 0, 12, 0), 0, 1},
        {"turning", Line(5, 0, 12, 1), 1, 2},
        {"arc", Arc('N', 5, 3, 3, 1.5 * kPi, 2 * kPi), 1, 2},
    };
    for (const auto& c : cases) {
        CTrackList path;
        path.SetStartPoint(0, 0);
        path.SetStartPoint(5, 0);
        path.AddTrack(c.second);
        EXPECT_EQ(path.MergeLeadLine(), c.result) << c.name;
        ASSERT_EQ(path.tracks.size(), c.left) << c.name;
        if (c.result == 0) {
            ExpectPoint(path.tracks.front().StoredStart(), 0, 0, c.name);
        }
    }
    // With only the lead line there is no second element, and the result is 0, the same value a
    // merge returns.
    CTrackList single;
    single.SetStartPoint(0, 0);
    single.SetStartPoint(5, 0);
    EXPECT_EQ(single.MergeLeadLine(), 0);
}

}  // namespace
}  // namespace jq
