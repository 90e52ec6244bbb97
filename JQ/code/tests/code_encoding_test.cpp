// Lines and arcs as code records, and records decoded back.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "JQ/code/tests/code_test_support.h"
#include "wedm/code_segment.h"

namespace jq {
namespace {

using testing::CodeArc;
using testing::CodeLine;
constexpr double kPiT = 3.14159265358979323846;

// dx, dy is the line's extent from the current point in millimetres; the other fields give the
// expected record.
struct LineCase {
    double dx, dy;
    int bx, by, bj;
    char16_t g;
    const char* kind;
};

class LineEncoding : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineEncoding, RecordFromCurrentPoint) {
    testing::CodeWorkspace ws;
    const LineCase& c = GetParam();
    CBCodeList list;
    list.CurPt = {5.0, -2.0};
    // The element's start point is ignored: the record starts at the current point.
    CBCode* r = list.AddLineCode(CodeLine(100, 100, 5.0 + c.dx, -2.0 + c.dy));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Bx, c.bx);
    EXPECT_EQ(r->By, c.by);
    EXPECT_EQ(r->BJ, c.bj);
    EXPECT_EQ(r->G, c.g);
    EXPECT_EQ(r->Z, wedm::SegmentKind(c.kind[0], c.kind[1] - '0'));
    EXPECT_EQ(r->IsLead, 0);
}

// Counts are the micrometre extents rounded half away from zero: 1.2346 gives 1235, −0.0015 gives
// 2 and −0.0025 gives 3. The count runs along the axis with the larger count, X on a tie, and BJ
// holds that count.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineEncoding,
    ::testing::Values(LineCase{0.0004, 3, 0, 3000, 3000, u'Y', "L2"},  // tiny x snaps to 0
                      LineCase{2, 2, 2000, 2000, 2000, u'X', "L1"},    // a tie counts along X
                      LineCase{-4, 0, 4000, 0, 4000, u'X', "L3"},      // back along -x
                      LineCase{0, -4, 0, 4000, 4000, u'Y', "L4"},      // straight down
                      LineCase{1.2346, -0.0015, 1235, 2, 1235, u'X', "L4"},
                      LineCase{-0.0025, 0.0035, 3, 4, 4, u'Y', "L2"}));  // half away from 0

// Extents that round to 0 make no record, and neither does a 1.5 µm line. The lead line to (3, 4)
// is the only record, so the failed calls added nothing.
TEST(LineEncoding, ZeroAndShortLinesMakeNoRecord) {
    testing::CodeWorkspace ws;
    CBCodeList list;
    EXPECT_EQ(list.AddLineCode(CodeLine(0, 0, 0.0004, -0.0004)), nullptr);
    EXPECT_EQ(list.AddLineTo(0.0015, 0, 1), nullptr);
    CBCode* lead = list.AddLineTo(3, 4, 1);
    ASSERT_NE(lead, nullptr);
    EXPECT_EQ(lead->IsLead, 1);
    EXPECT_EQ(lead->R4B, 0);
    EXPECT_EQ(list.RecordCount, 1);
}

// Bx, By is the start relative to the centre in micrometres, and the count runs along X as x falls
// from 10 to 0. Setting x2 to exactly 0 removes the rounding in cos(π/2).
TEST(ArcEncoding, CounterClockwiseQuarterCircle) {
    testing::CodeWorkspace ws;
    CBCodeList list;
    list.CurPt = {10, 0};
    CTrack arc = CodeArc('N', 0, 0, 10, 0, kPiT / 2);
    arc.x2 = 0;  // exactly (0, 10)
    CBCode* r = list.AddArcCode(arc);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Bx, 10000);
    EXPECT_EQ(r->By, 0);
    EXPECT_EQ(r->BJ, 10000);
    EXPECT_EQ(r->G, u'X');
    EXPECT_EQ(r->Z, wedm::SegmentKind('N', 1));
    EXPECT_DOUBLE_EQ(r->Dx, -10);
    EXPECT_DOUBLE_EQ(r->Dy, 10);
    // A best score under 0.8 means the fit search stopped on a good enough try.
    EXPECT_LT(list.BestScore, 0.8);
}

// Runs the fit steps by hand. PrepareArc fills WorkArc, FitDx and FitDy take its extent, and with
// BestScore at 100 every candidate beats it. The count that stands is 10001, one micrometre above
// the 10000 that AddArcCode chose for the same arc.
TEST(ArcEncoding, UnshiftedTryKeepsTheLastCandidateBelowTheStartScore) {
    testing::CodeWorkspace ws;
    CBCodeList list;
    CTrack arc = CodeArc('N', 0, 0, 10, 0, kPiT / 2);
    arc.x2 = 0;
    list.PrepareArc(arc);
    list.BestScore = 100;
    list.FitDx = list.WorkArc.x2 - list.WorkArc.x1;
    list.FitDy = list.WorkArc.y2 - list.WorkArc.y1;
    std::int32_t bx = 0, by = 0, bj = 0;
    char16_t g = 0;
    const std::int32_t z = list.ArcKind('N', bx, by);
    EXPECT_EQ(z, wedm::SegmentKind('N', 1));
    ASSERT_EQ(list.FitArcCount(bx, by, bj, g), 1);
    EXPECT_EQ(bj, 10001);
    EXPECT_EQ(g, u'X');
}

// A clockwise arc from (0, 10) runs from angle π/2 down to 0, so the count of 10000 runs along Y.
// The record still stores StartAngle below EndAngle.
TEST(ArcEncoding, ClockwiseQuarterCircle) {
    testing::CodeWorkspace ws;
    CBCodeList list;
    list.CurPt = {0, 10};
    CTrack arc = CodeArc('S', 0, 0, 10, 0, kPiT / 2);
    arc.x2 = 0;
    CBCode* r = list.AddArcCode(arc);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Bx, 0);
    EXPECT_EQ(r->By, 10000);
    EXPECT_EQ(r->BJ, 10000);
    EXPECT_EQ(r->G, u'Y');
    EXPECT_EQ(r->Z, wedm::SegmentKind('S', 2));
    EXPECT_DOUBLE_EQ(r->Dx, 10);
    EXPECT_DOUBLE_EQ(r->Dy, -10);
    EXPECT_NEAR(r->StartAngle, 0, 1e-12);
    EXPECT_NEAR(r->EndAngle, kPiT / 2, 1e-12);
}

// Random lines and arcs chained on one code: every record ends near the wanted point and
// the error never accumulates, since each element starts at the code's current point.
TEST(ArcEncoding, RandomRoundTripsEndOnTheWantedPoint) {
    // Each arc's centre is placed so that its travel start is the current point: angle a for 'N'
    // and a + s for 'S'. Lines that make no record are skipped. The sweep may be off by 0.008 mm
    // of arc length, that is 0.008/r radians.
    testing::CodeWorkspace ws;
    std::mt19937 rng(20261213);
    std::uniform_real_distribution<double> coord(-200, 200), radius(0.05, 300), angle(0, 2 * kPiT),
        sweep(0.01, 2 * kPiT);
    CBCodeList list;
    double worst = 0;
    for (int i = 0; i < 600; ++i) {
        TrackPoint wanted;
        // √2 × 0.0005 mm is about 0.00071 mm.
        double limit = 0.00071;  // half a micrometre on each axis
        if (i % 2 == 0) {
            wanted = {coord(rng), coord(rng)};
            if (!list.AddLineCode(CodeLine(0, 0, wanted.x, wanted.y)))
                continue;
        } else {
            const double r = radius(rng), a = angle(rng), s = sweep(rng);
            const char kind = (i % 4 == 1) ? 'N' : 'S';
            const double startAngle = kind == 'N' ? a : a + s;
            const double cx = list.CurPt.x - r * std::cos(startAngle);
            const double cy = list.CurPt.y - r * std::sin(startAngle);
            CTrack arc = CodeArc(kind, cx, cy, r, a, a + s);
            wanted = arc.TravelEnd();
            ASSERT_NE(list.AddArcCode(arc), nullptr) << i;
            const CBCode& rec = list.records.back();
            // Z's higher byte holds the kind letter.
            EXPECT_EQ(rec.Z >> 8, kind == 'N' ? 'N' : 'S') << i;
            EXPECT_NEAR(rec.EndAngle - rec.StartAngle, s, 0.008 / r + 1e-9) << i;
            // The search stops below 0.8; otherwise its best try stands.
            limit = list.BestScore < 0.8 ? 0.001 : 0.0025;
        }
        const double error = std::hypot(list.CurPt.x - wanted.x, list.CurPt.y - wanted.y);
        worst = std::max(worst, error);
        EXPECT_LE(error, limit) << i;
    }
    EXPECT_GT(list.RecordCount, 500);
    EXPECT_LE(worst, 0.0025);
}

// Whole circles and nearly whole ones, large and a few micrometres small, make records every
// reader of code can cut: never a count past a full turn, of 0, or an arc shorter than 1 µm. An
// arc too short to cut as an arc is cut as the straight line to its end, without a word.
TEST(ArcEncoding, EveryArcMakesARecordThatCanBeCut) {
    // Radii fall in three bands. Tiny arcs are 1.5–4.5 µm and sweep 0.1–0.6 rad; the other bands
    // are 2–22 µm and 0.05–200 mm. Those larger arcs sweep a full turn on even i, with flags bit 1
    // set, or up to 0.01 rad less. A tiny arc may make no record, but the current point must still
    // end within 2.5 µm of the arc's end.
    testing::CodeWorkspace ws;
    std::mt19937 rng(20261216);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 4000; ++i) {
        CBCodeList list;
        list.CurPt = {unit(rng) * 100 - 50, unit(rng) * 100 - 50};
        const bool tiny = i % 4 == 3;
        const double r = tiny         ? 0.0015 + unit(rng) * 0.003
                         : i % 3 == 0 ? 0.002 + unit(rng) * 0.02
                                      : 0.05 + unit(rng) * 200;
        const double a = unit(rng) * 2 * kPiT;
        const double s = tiny         ? 0.1 + unit(rng) * 0.5
                         : i % 2 == 0 ? 2 * kPiT
                                      : 2 * kPiT - unit(rng) * 0.01;
        const char kind = i % 8 < 4 ? 'N' : 'S';
        const double startAngle = kind == 'N' ? a : a + s;
        CTrack arc = CodeArc(kind, list.CurPt.x - r * std::cos(startAngle),
                             list.CurPt.y - r * std::sin(startAngle), r, a, a + s);
        if (s == 2 * kPiT)
            arc.flags |= 1;
        const TrackPoint end = arc.TravelEnd();
        const CBCode* made = list.AddArcCode(arc);
        if (!tiny) {
            ASSERT_NE(made, nullptr) << i;
        }
        for (const CBCode& record : list.records) {
            CBCode again = record;
            // Decode takes a record it may change, so each one is checked on a copy.
            EXPECT_EQ(CBCodeList::Decode(again), wedm::code3b::Cut::kSegment) << i;
        }
        EXPECT_LE(std::hypot(list.CurPt.x - end.x, list.CurPt.y - end.y), 0.0025) << i;
    }
    EXPECT_TRUE(ws.boxes.empty());
}

TEST(ArcEncoding, LargeArcsBecomeChordsWithinPrecision) {
    testing::CodeWorkspace ws;
    struct Case {
        double sweepSteps;
        int expectedChords;
    };
    // One-step chords, then one chord of the rest; up to 2.5 steps a single chord.
    for (const Case c : {Case{2.4, 1}, Case{7.3, 6}, Case{7.6, 7}}) {
        CBCodeList list;
        ws.codeSettings.mr = 100;
        ws.codeSettings.dp = 0.01;
        const double r = 150;
        // step is the angle of a chord whose midpoint lies 0.01 inside a circle of radius 150:
        // 2·acos(149.99/150) ≈ 0.0231 rad. A sweep of 7.3 steps gives five one-step chords and a
        // last one of 2.3 steps. A sweep of 7.6 gives six one-step chords and a last one of 1.6.
        const double step = 2 * std::acos((r - 0.01) / r);
        CTrack arc = CodeArc('N', 0, 0, r, 0.2, 0.2 + c.sweepSteps * step);
        list.CurPt = arc.TravelStart();
        ASSERT_NE(list.AddArcCode(arc), nullptr);
        EXPECT_EQ(list.RecordCount, c.expectedChords);
        TrackPoint pos = arc.TravelStart();
        int index = 0;
        for (const CBCode& rec : list.records) {
            const TrackPoint end{pos.x + rec.Dx, pos.y + rec.Dy};
            const TrackPoint mid{(pos.x + end.x) / 2, (pos.y + end.y) / 2};
            // Turns the chord length back into its angle, measured in steps.
            const double span = 2 * std::asin(std::hypot(rec.Dx, rec.Dy) / (2 * r)) / step;
            if (++index < c.expectedChords) {
                EXPECT_NEAR(span, 1.0, 1e-3);
                EXPECT_LE(r - std::hypot(mid.x, mid.y), 0.01 + 1e-3);
            } else {
                EXPECT_LE(span, 2.5 + 1e-3);
                EXPECT_GT(span, c.expectedChords == 1 ? 0.0 : 1.5 - 1e-3);
            }
            pos = end;
        }
        // For an 'N' arc the stored end point is its travel end.
        EXPECT_NEAR(pos.x, arc.x2, 0.001);
        EXPECT_NEAR(pos.y, arc.y2, 0.001);
    }
}

}  // namespace
}  // namespace jq
