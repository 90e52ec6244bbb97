// Extents, cut length and line numbers of the code.

#include <gtest/gtest.h>

#include <cmath>

#include "JQ/code/tests/code_test_support.h"

namespace jq {
namespace {

constexpr double kPiT = 3.14159265358979323846;

// The box of a single vertical line keeps its zero width in x.
TEST(CodeMeasures, Extents) {
    testing::CodeWorkspace ws;
    struct Box {
        double minX, minY, maxX, maxY;
    };
    {
        // One vertical line is narrow in x only: not widened.
        CBCodeList list;
        list.StartPt = list.CurPt = {1, 2};
        list.AddLineTo(1, 7, 0);
        Box b{};
        list.GetCodeExtents(1, b.minX, b.minY, b.maxX, b.maxY);
        EXPECT_DOUBLE_EQ(b.minX, 1);
        EXPECT_DOUBLE_EQ(b.maxX, 1);
        EXPECT_DOUBLE_EQ(b.maxY, 7);
    }
    {
        // With only a pause and no movement, the expected extents are a fixed box from -150 to 150
        // in x and -100 to 100 in y.
        CBCodeList list;
        list.AddPause(1);
        Box b{};
        list.GetCodeExtents(1, b.minX, b.minY, b.maxX, b.maxY);
        EXPECT_EQ(b.minX, -150);
        EXPECT_EQ(b.minY, -100);
        EXPECT_EQ(b.maxX, 150);
        EXPECT_EQ(b.maxY, 100);
    }
    {
        // A counter-clockwise arc from 0.1 to 3.0 rad passes pi/2 only.
        CBCodeList list;
        const double r = 10;
        CTrack arc = testing::CodeArc('N', 0, 0, r, 0.1, 3.0);
        list.StartPt = list.CurPt = arc.TravelStart();
        ASSERT_NE(list.AddArcCode(arc), nullptr);
        Box b{};
        // Worked numbers for r = 10: maxY is 10 at pi/2, maxX is 10·cos 0.1 ≈ 9.950 at the start,
        // minX is 10·cos 3.0 ≈ -9.900 at the end, and minY is 10·sin 0.1 ≈ 0.998 at the start,
        // because 10·sin 3.0 ≈ 1.411 is larger.
        list.GetCodeExtents(1, b.minX, b.minY, b.maxX, b.maxY);
        EXPECT_NEAR(b.maxY, 10, 1e-3);
        EXPECT_NEAR(b.maxX, r * std::cos(0.1), 1e-3);
        EXPECT_NEAR(b.minX, r * std::cos(3.0), 1e-3);
        EXPECT_NEAR(b.minY, r * std::sin(0.1), 1e-3);
    }
}

// Builds the records of generation steps by hand: lead-in, a 10 x 10 square, lead-out;
// later steps join with a pause, a lead line and a pause.
void AddStep(CBCodeList& list, TrackPoint start) {
    // A later step starts from where the previous one ended, (start.x - 30, 0) here, so the
    // joining lead line (last argument 1) runs 30 mm between the two pauses.
    if (!list.records.empty()) {
        list.AddPause(1);
        list.AddLineTo(start.x, start.y, 1);
        list.AddPause(0);
    } else {
        list.StartPt = list.CurPt = start;
    }
    // Each step cuts a 5 mm lead-in, a square of 40 mm perimeter and a 5 mm lead-out back to
    // `start`, all with last argument 0.
    const TrackPoint cut{start.x + 5, start.y};
    list.AddLineTo(cut.x, cut.y, 0);
    list.AddLineTo(cut.x + 10, cut.y, 0);
    list.AddLineTo(cut.x + 10, cut.y + 10, 0);
    list.AddLineTo(cut.x, cut.y + 10, 0);
    list.AddLineTo(cut.x, cut.y, 0);
    list.AddLineTo(start.x, start.y, 0);
}

TEST(CodeMeasures, CutLength) {
    testing::CodeWorkspace ws;
    struct Case {
        int steps;
        int keepLead;
        double minLen;
        int contours, shortOnes;
        double effLen, leadLen;
    };
    // With keepLead 1 the expected totals are 45 cut and 5 lead per step, and with 0 only the 40
    // of the square; the 30 mm joining line counts in neither. A minLen of 50 exceeds each 40 mm
    // contour, so both are counted short and EffLen is 0.
    const Case cases[] = {
        {1, 1, 0, 1, 0, 45, 5}, {1, 0, 0, 1, 0, 40, 0}, {2, 1, 0, 2, 0, 90, 10},
        {2, 0, 0, 2, 0, 80, 0}, {2, 0, 50, 2, 2, 0, 0},
    };
    for (const Case& c : cases) {
        CBCodeList list;
        for (int s = 0; s < c.steps; ++s)
            AddStep(list, {s * 30.0, 0});
        EXPECT_EQ(list.GetCutLength(c.minLen, c.keepLead), c.shortOnes);
        EXPECT_EQ(list.ContourCount, c.contours);
        EXPECT_NEAR(list.EffLen, c.effLen, 1e-9);
        EXPECT_NEAR(list.LeadLen, c.leadLen, 1e-9);
        // Two steps span x from 0 to 30 + 5 + 10 = 45; one step spans 0 to 15.
        EXPECT_NEAR(list.SizeX, 30.0 * (c.steps - 1) + 15, 1e-9);
        EXPECT_NEAR(list.SizeY, 10, 1e-9);
    }
}

TEST(CodeMeasures, LineNumbers) {
    testing::CodeWorkspace ws;
    CBCode line, pause, raw, arcMark;
    line.G = u'X';
    pause.G = u'D';
    raw.G = u'R';
    arcMark.G = u'A';
    struct Case {
        const char* name;
        const char16_t* od;
        int p;
        const CBCode* record;
        int numbered;
        std::u16string expected;
        int counterAfter;
    };
    // The counter starts at 7 and advances only when a number is written. Refused formats fall
    // back to "N%5d:", and every written number is followed by one space.
    const Case cases[] = {
        {"default", u"N%5d:", 0, &line, 1, u"N    7: ", 8},
        {"pause numbered", u"N%5d:", 0, &pause, 1, u"N    7: ", 8},
        {"pause blank", u"N%5d:", 1, &pause, 1, u"        ", 7},
        {"A blank", u"N%5d:", 0, &arcMark, 1, u"        ", 7},
        {"R empty", u"N%5d:", 0, &raw, 1, u"", 7},
        {"not numbered", u"N%5d:", 0, &line, 0, u"", 7},
        {"flags and a percent sign", u"%%%-4d|", 0, &line, 1, u"%7   | ", 8},
        {"length refused", u"%%%-4hd|", 0, &line, 1, u"N    7: ", 8},
        {"too wide refused", u"%21d", 0, &line, 1, u"N    7: ", 8},
        {"too long refused", u"N%5d:--------------=", 0, &line, 1, u"N    7: ", 8},
        {"unreadable refused", u"B%d", 0, &line, 1, u"N    7: ", 8},
        {"string refused", u"N%s", 0, &line, 1, u"N    7: ", 8},
        {"two numbers refused", u"%d%d", 0, &line, 1, u"N    7: ", 8},
        {"precision refused", u"%.3d", 0, &line, 1, u"N    7: ", 8},
        {"no number refused", u"line", 0, &line, 1, u"N    7: ", 8},
        {"unsigned", u"%03u", 0, &line, 1, u"007 ", 8},
    };
    for (const Case& c : cases) {
        CBCodeList list;
        ws.codeSettings.od = c.od;
        ws.codeSettings.p = c.p;
        // None of the expected results holds "junk", so the buffer is replaced, not appended to.
        std::u16string buffer = u"junk";
        int counter = 7;
        EXPECT_EQ(list.FormatCodeLineNumber(buffer, c.numbered, *c.record, counter), 0);
        EXPECT_EQ(buffer, c.expected) << c.name;
        EXPECT_EQ(counter, c.counterAfter) << c.name;
    }
}

}  // namespace
}  // namespace jq
