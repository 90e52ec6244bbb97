// Generation steps: lead lines, pauses, stopping, 4B values.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "JQ/code/tests/code_test_support.h"

namespace jq {
namespace {

using testing::CodeArc;
using testing::CodeLine;
constexpr double kPiT = 3.14159265358979323846;

// A closed square of side `side` from (x, y), counter-clockwise, with a lead line from
// `start` when it differs from the cut-in point.
void SquarePath(CTrackList& path, TrackPoint start, double x, double y, double side) {
    path.RemoveAll();
    if (Distance(start, {x, y}) > 0.002)
        path.tracks.push_back(CodeLine(start.x, start.y, x, y));
    const TrackPoint v[4] = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
    for (int i = 0; i < 4; ++i) {
        CTrack t = CodeLine(v[i].x, v[i].y, v[(i + 1) % 4].x, v[(i + 1) % 4].y);
        t.a1 = std::atan2(t.y2 - t.y1, t.x2 - t.x1);
        if (t.a1 < 0)
            t.a1 += 2 * kPiT;
        path.tracks.push_back(t);
    }
    path.state = 3;
    path.closed = 1;
    path.startX = start.x;
    path.startY = start.y;
    path.cutInX = x;
    path.cutInY = y;
    path.endX = x;
    path.endY = y;
}

std::vector<char16_t> Letters(const CBCodeList& list) {
    std::vector<char16_t> out;
    for (const CBCode& r : list.records)
        out.push_back(r.G == u'D' ? (r.Z ? u'P' : u'p') : r.IsLead ? u'J' : u'L');
    return out;
}

TEST(Generation, FirstAndSecondStep) {
    testing::CodeWorkspace ws;
    CBCodeList list;
    SquarePath(list.Path, {-5, 0}, 0, 0, 10);
    ASSERT_EQ(list.BuildCodeFromPath(), 0);
    // Lead-in, four sides, lead-out; no pause on an empty list.
    EXPECT_EQ(list.RecordCount, 6);
    EXPECT_EQ(list.records.front().Bx, 5000);
    EXPECT_EQ(list.records.front().Z, wedm::SegmentKind('L', 1));
    EXPECT_NEAR(list.CurPt.x, -5, 1e-9);
    EXPECT_TRUE(list.Path.tracks.empty());
    EXPECT_TRUE(list.WorkPath.tracks.empty());
    // Sides of the square: their corner bisectors meet half a side away.
    auto it = std::next(list.records.begin(), 2);
    EXPECT_EQ(std::abs(it->R4B), 5000);
    EXPECT_EQ(it->Signed4B, list.SideSign * it->R4B);

    SquarePath(list.Path, {30, 0}, 40, 0, 10);
    ASSERT_EQ(list.BuildCodeFromPath(), 0);
    const std::vector<char16_t> expected = {u'L', u'L', u'L', u'L', u'L', u'L', u'P', u'J',
                                            u'p', u'L', u'L', u'L', u'L', u'L', u'L'};
    EXPECT_EQ(Letters(list), expected);
    const CBCode& lead = *std::next(list.records.begin(), 7);
    EXPECT_EQ(lead.R4B, 0);
    EXPECT_EQ(lead.Bx, 35000);
    list.DropLastStep();
    EXPECT_EQ(list.RecordCount, 6);
    EXPECT_NEAR(list.CurPt.x, -5, 1e-9);
}

TEST(Generation, StopBeforeAndAfterRecords) {
    struct Case {
        const char* name;
        bool codeBefore;
        TrackPoint start;
        int expected;
        int recordsLeft;
    };
    const Case cases[] = {
        {"empty list, no lead: nothing made", false, {0, 0}, 100, 0},
        {"empty list, lead-in made", false, {-5, 0}, 1100, 1},
        {"code before: pause, lead line, pause", true, {0, 0}, 1100, 6 + 3},
    };
    for (const Case& c : cases) {
        testing::CodeWorkspace ws;
        CBCodeList list;
        if (c.codeBefore) {
            SquarePath(list.Path, {-5, 0}, 0, 0, 10);
            ASSERT_EQ(list.BuildCodeFromPath(), 0);
        }
        SquarePath(list.Path, c.start, 0, 0, 10);
        list.control.stop = [] { return true; };
        EXPECT_EQ(list.BuildCodeFromPath(), c.expected) << c.name;
        EXPECT_EQ(list.RecordCount, c.recordsLeft) << c.name;
        if (c.expected > 999) {
            list.DropLastStep();
            EXPECT_EQ(list.RecordCount, c.codeBefore ? 6 : 0) << c.name;
        }
    }
}

TEST(Generation, LeadLinesCarryTheirLengthAsNegative4BInside) {
    testing::CodeWorkspace ws;
    CBCodeList list;
    list.StartSide = 1;
    SquarePath(list.Path, {3, 4}, 0, 0, 10);
    ASSERT_EQ(list.BuildCodeFromPath(), 0);
    EXPECT_EQ(list.records.front().R4B, -5000);
    EXPECT_EQ(list.records.front().Signed4B, -5000);
    EXPECT_EQ(list.records.back().R4B, -5000);
}

TEST(Generation, PauseBeforeTheLastStretch) {
    testing::CodeWorkspace ws;
    CBCodeList list;
    list.PauseLength = 5;
    list.PauseBeforeClose = 1;
    SquarePath(list.Path, {0, 0}, 0, 0, 10);
    ASSERT_EQ(list.BuildCodeFromPath(), 0);
    // The last side is cut 5 mm before its end; the pause stands before that stretch.
    ASSERT_GE(list.records.size(), 6u);
    const CBCode& pause = *std::prev(list.records.end(), 2);
    EXPECT_EQ(pause.G, u'D');
    EXPECT_EQ(pause.Z, 0);
    EXPECT_NEAR(list.records.back().Len, 5, 1e-9);
}

TEST(Generation, FullCircleTakesItsOwnJunction) {
    testing::CodeWorkspace ws;
    CBCodeList list;
    list.Path.RemoveAll();
    list.Path.tracks.push_back(CodeArc('S', 0, 0, 10, 0, 2 * kPiT));
    list.Path.state = 3;
    list.Path.closed = 1;
    list.Path.startX = list.Path.cutInX = list.Path.endX = 10;
    list.Path.startY = list.Path.cutInY = list.Path.endY = 0;
    ASSERT_EQ(list.BuildCodeFromPath(), 0);
    ASSERT_EQ(list.RecordCount, 1);
    const CBCode& r = list.records.front();
    EXPECT_EQ(r.Z >> 8, 'S');
    EXPECT_EQ(r.R4B, 10000);
    EXPECT_NEAR(list.CurPt.x, 10, 1e-9);
}

TEST(Generation, Compensation4BLimits) {
    testing::CodeWorkspace ws;
    CBCodeList list;
    CBCode* line = list.AddLineTo(10, 0, 0);
    ASSERT_NE(line, nullptr);
    struct Case {
        double a, b, mrf;
        std::int32_t expected;
    };
    const Case cases[] = {
        {kPiT / 4, kPiT / 4, 10000, 4999},   // truncated   // bisectors of two right angles
        {kPiT / 2, kPiT / 2, 10000, 0},      // straight on both ends
        {kPiT / 4, 3 * kPiT / 4, 10000, 0},  // parallel bisectors
        {kPiT / 4, kPiT / 4, 4.9, 0},        // beyond the largest radius
        {0, kPiT / 4, 10000, 0},             // a reversal
        {kPiT / 2, kPiT / 4, 10000, 9999},   // straight at the start
        {kPiT / 3, kPiT / 3, 10000, 8660},
    };
    for (const Case& c : cases) {
        ws.codeSettings.mrf = c.mrf;
        EXPECT_EQ(list.Compensation4B(*line, c.a, c.b), c.expected) << c.a << " " << c.b;
    }
}

// Compensated contours with corner arcs, rounded before or after the compensation: the
// code returns to the machining start and every corner arc carries its radius as 4B value.
TEST(Generation, CompensatedContourWithCornerArcsCloses) {
    for (int complex : {0, 1}) {
        for (double side : {1.0, -1.0}) {
            testing::CodeWorkspace ws;
            CBCodeList list;
            list.Offset = 0.1;
            list.OffsetSide = side;
            list.CornerRadius = 0.5;
            list.Complex = complex;
            list.StartSide = 2;
            SquarePath(list.Path, {-5, 0}, 0, 0, 10);
            ASSERT_EQ(list.BuildCodeFromPath(), 0) << complex << side;
            EXPECT_NEAR(list.CurPt.x, -5, 0.001);
            EXPECT_NEAR(list.CurPt.y, 0, 0.001);
            int arcs = 0;
            for (const CBCode& r : list.records) {
                if ((r.Z >> 8) == 'N' || (r.Z >> 8) == 'S') {
                    ++arcs;
                    EXPECT_EQ(std::abs(r.R4B), static_cast<int>(std::lround(r.Radius * 1000)));
                    EXPECT_EQ(r.Signed4B, list.SideSign * r.R4B);
                }
            }
            EXPECT_GE(arcs, 3) << complex << side;
        }
    }
}

// An ellipse (semi-axes 100 and 50, centre off the micrometre grid) as `count` arcs through
// points of it, travelled counter-clockwise (N arcs) or clockwise (S arcs), with a lead line
// from `start` when it differs from the first point.
void EllipseOfArcs(CTrackList& path, TrackPoint start, int count, char kind) {
    path.RemoveAll();
    const TrackPoint centre{0.00037, -0.00071};
    std::vector<TrackPoint> points;
    for (int i = 0; i < count; ++i) {
        const double t = 2 * kPiT * i / count + 0.0123;
        points.push_back({centre.x + 100 * std::cos(t), centre.y + 50 * std::sin(t)});
    }
    if (kind == 'S')
        std::reverse(points.begin() + 1, points.end());
    const TrackPoint first = points.front();
    if (Distance(start, first) > 0.002)
        path.tracks.push_back(CodeLine(start.x, start.y, first.x, first.y));
    const double sweep = 2 * kPiT / count;
    for (int i = 0; i < count; ++i) {
        const TrackPoint from = points[i];
        const TrackPoint to = points[(i + 1) % count];
        // The circle through both ends that turns by `sweep` towards the inside.
        const double length = Distance(from, to);
        const double ux = (to.x - from.x) / length, uy = (to.y - from.y) / length;
        const double inward = kind == 'N' ? 1.0 : -1.0;
        const double d = length / 2 / std::tan(sweep / 2);
        const double cx = (from.x + to.x) / 2 - inward * uy * d;
        const double cy = (from.y + to.y) / 2 + inward * ux * d;
        const double r = length / 2 / std::sin(sweep / 2);
        // Stored counter-clockwise: an S arc from its travel end.
        const TrackPoint low = kind == 'N' ? from : to;
        double a1 = std::atan2(low.y - cy, low.x - cx);
        if (a1 < 0)
            a1 += 2 * kPiT;
        CTrack arc = CodeArc(kind, cx, cy, r, a1, a1 + sweep);
        // Ends exactly on the points, so that each arc starts where the last ended.
        arc.SetTravelStart(from);
        arc.SetTravelEnd(to);
        path.tracks.push_back(arc);
    }
    path.state = 3;
    path.closed = 1;
    path.startX = start.x;
    path.startY = start.y;
    path.cutInX = first.x;
    path.cutInY = first.y;
    path.endX = first.x;
    path.endY = first.y;
}

// The moves of a closed contour's code add up to nothing, to the micrometre: the wire comes
// back exactly where it started, with or without lead lines, whichever way it runs.
TEST(Generation, ClosedContourOfManyArcsOffTheGridCloses) {
    struct Case {
        char kind;
        TrackPoint start;
        int count;
    };
    const Case cases[] = {
        {'N', {-109.9004, 0.0003}, 135},
        {'S', {-109.9004, 0.0003}, 135},
        {'N', {0, 0}, 135},  // no lead: the start is the first point itself (set below)
        {'S', {0, 0}, 64},
        {'N', {-120.0006, 10.0009}, 40},
    };
    for (const Case& c : cases) {
        testing::CodeWorkspace ws;
        CBCodeList list;
        list.StartSide = 2;
        EllipseOfArcs(list.Path, c.start, c.count, c.kind);
        const bool lead = c.start.x != 0;
        if (!lead) {
            // The line from (0, 0) goes too: a path started at its cut-in point has no lead.
            list.Path.tracks.pop_front();
            list.Path.startX = list.Path.cutInX;
            list.Path.startY = list.Path.cutInY;
        }
        const TrackPoint start{list.Path.startX, list.Path.startY};
        ASSERT_EQ(list.BuildCodeFromPath(), 0);
        long long x = 0, y = 0;
        int arcs = 0;
        for (const CBCode& r : list.records) {
            x += std::llround(r.Dx * 1000);
            y += std::llround(r.Dy * 1000);
            arcs += (r.Z >> 8) == 'N' || (r.Z >> 8) == 'S' ? 1 : 0;
        }
        SCOPED_TRACE(std::string(1, c.kind) + " " + std::to_string(c.count) +
                     (lead ? " lead" : ""));
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        EXPECT_NEAR(list.CurPt.x, start.x, 1e-9);
        EXPECT_NEAR(list.CurPt.y, start.y, 1e-9);
        EXPECT_EQ(arcs, c.count);
    }
}

// Lines whose ends lie off the grid: each record ends on the grid point nearest the wanted
// end, also where a component is below a micrometre, so the square closes.
TEST(Generation, SquareOffTheGridCloses) {
    testing::CodeWorkspace ws;
    CBCodeList list;
    // Corners 0.0007 mm off the grid of the start in y: below a micrometre each way.
    SquarePath(list.Path, {-5, 0}, 0.0004, 0.0007, 10.0003);
    ASSERT_EQ(list.BuildCodeFromPath(), 0);
    ASSERT_EQ(list.RecordCount, 6);
    auto it = list.records.begin();
    // Lead-in from (-5, 0) to (0.0004, 0.0007): 5000 and 1 micrometres.
    EXPECT_EQ(it->Bx, 5000);
    EXPECT_EQ(it->By, 1);
    long long x = 0, y = 0;
    for (const CBCode& r : list.records) {
        x += std::llround(r.Dx * 1000);
        y += std::llround(r.Dy * 1000);
    }
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

}  // namespace
}  // namespace jq
