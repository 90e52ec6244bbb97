// Records of the job's code: appending, refusing what is no line or arc, dropping steps.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>

#include "JQ/code/tests/code_test_support.h"

namespace jq {
namespace {

// A pause leaves the current point where it was, yet it still counts as a record and sets Changed.
TEST(CodeRecords, PauseHasNoGeometryAndDoesNotMove) {
    testing::CodeWorkspace ws;
    CBCodeList list;
    list.CurPt = {1, 2};
    CBCode* p = list.AddPause(1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->G, u'D');
    EXPECT_EQ(p->Z, 1);
    EXPECT_EQ(p->Dx, 0);
    EXPECT_EQ(p->Len, 0);
    EXPECT_EQ(p->R4B, 0);
    EXPECT_EQ(list.CurPt.x, 1);
    EXPECT_EQ(list.RecordCount, 1);
    EXPECT_EQ(list.Changed, 1);
}

// bx, by and bj are the counts in micrometres, and g is the axis the count runs along. letter with
// digit gives the segment kind, and dx, dy is the expected displacement in millimetres.
struct DecodeCase {
    const char* name;
    int bx, by, bj;
    char16_t g;
    char letter;
    int digit;
    double dx, dy;
};

class Decoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decoding, Displacement) {
    testing::CodeWorkspace ws;
    const DecodeCase& c = GetParam();
    CBCodeList list;
    CBCode* r = list.AddCode(c.bx, c.by, c.bj, c.g, wedm::SegmentKind(c.letter, c.digit));
    ASSERT_NE(r, nullptr) << c.name;
    EXPECT_NEAR(r->Dx, c.dx, 1e-12) << c.name;
    EXPECT_NEAR(r->Dy, c.dy, 1e-12) << c.name;
    EXPECT_TRUE(ws.boxes.empty());
}

// A count of 3000 along X gives |dx| = 3 and |dy| = 3 × 1000/3000 = 1, with the signs taken from
// L2. With ratio 2:3 and a count of 1000 along Y, dx = 2/3 rounds to 0.667. For an arc, bx and by
// give the start relative to the centre. Example: from (3, 4) on radius 5, a ccw count of 1000
// along X ends at x = 2, y = √21 ≈ 4.583, so dy ≈ 0.583.
INSTANTIATE_TEST_SUITE_P(
    Cases, Decoding,
    ::testing::Values(DecodeCase{"line count x", 3000, 1000, 3000, u'X', 'L', 2, -3, 1},
                      DecodeCase{"line ratio rounds", 2, 3, 1000, u'Y', 'L', 3, -0.667, -1},
                      DecodeCase{"axis line zeros", 0, 0, 2000, u'Y', 'L', 4, 0, -2},
                      DecodeCase{"quarter ccw", 10000, 0, 10000, u'X', 'N', 1, -10, 10},
                      DecodeCase{"quarter cw", 0, 10000, 10000, u'Y', 'S', 2, 10, -10},
                      DecodeCase{"full circle", 5000, 0, 20000, u'Y', 'N', 1, 0, 0},
                      DecodeCase{"inside start quadrant", 3000, 4000, 1000, u'X', 'N', 1, -1,
                                 0.583}));

struct RefusalCase {
    const char* name;
    int bx, by, bj;
    char16_t g;
    char letter;
    int digit;
};

// Each refusal returns null, shows the same message box once, adds no record and leaves Changed as
// it was.
TEST(CodeRecords, RecordsThatAreNoLineOrArcAreRefusedOnce) {
    const RefusalCase cases[] = {
        {"radius under 1 um", 0, 0, 500, u'X', 'N', 1},
        {"count beyond a full turn", 1000, 0, 4100, u'X', 'N', 1},
        {"x count without x extent", 0, 500, 500, u'X', 'L', 1},
        {"y count without y extent", 500, 0, 500, u'Y', 'L', 1},
        {"negative extent", -5, 0, 5, u'X', 'L', 1},
        {"arc count axis", 1000, 0, 1000, u'R', 'N', 1},
        {"int32 overflow", INT_MAX, 1, INT_MAX, u'Y', 'L', 1},
        {"cw start without quadrant", 0, 0, 10, u'X', 'S', 1},
    };
    for (const RefusalCase& c : cases) {
        testing::CodeWorkspace ws;
        CBCodeList list;
        list.Changed = 0;
        EXPECT_EQ(list.AddCode(c.bx, c.by, c.bj, c.g, wedm::SegmentKind(c.letter, c.digit)),
                  nullptr)
            << c.name;
        ASSERT_EQ(ws.boxes.size(), 1u) << c.name;
        EXPECT_EQ(ws.boxes[0], u"未知错误009");
        EXPECT_EQ(list.RecordCount, 0);
        EXPECT_EQ(list.Changed, 0);
    }
}

// Each line moves the current point by (1, 2) and pauses do not move it, so the x left equals the
// number of lines kept. A pause with nonzero Z opens a step and is dropped with it. A pause with Z
// 0 opens none, so without a nonzero pause everything goes.
TEST(CodeRecords, DropLastStep) {
    testing::CodeWorkspace ws;
    struct Case {
        const char* name;
        std::vector<int> pauses;  // -1 a line, else a pause with that Z
        size_t left;
    };
    const Case cases[] = {
        {"first record opens the only step", {1, -1, -1}, 0},
        {"no opening pause", {-1, 0, -1}, 0},
        {"two steps", {-1, -1, 1, -1, 0, -1}, 2},
    };
    for (const Case& c : cases) {
        CBCodeList list;
        for (int p : c.pauses)
            p < 0 ? (void)list.AddLineTo(list.CurPt.x + 1, list.CurPt.y + 2, 0)
                  : (void)list.AddPause(p);
        list.EffLen = 7;
        list.DropLastStep();
        EXPECT_EQ(list.records.size(), c.left) << c.name;
        EXPECT_EQ(list.RecordCount, static_cast<int>(c.left)) << c.name;
        EXPECT_NEAR(list.CurPt.x, static_cast<double>(c.left), 1e-9) << c.name;
        // EffLen is reset only when nothing is left. Otherwise ContourFirst points at the last
        // remaining record.
        if (c.left == 0) {
            EXPECT_EQ(list.EffLen, 0) << c.name;
        } else {
            EXPECT_EQ(&*list.ContourFirst, &list.records.back());
        }
    }
}

// Whatever the numbers, a record either decodes to finite geometry or is refused.
TEST(CodeRecords, RandomRecordsDecodeOrAreRefused) {
    testing::CodeWorkspace ws;
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> small(0, 20000), any(INT_MIN, INT_MAX), digit(0, 5),
        pick(0, 3);
    const char letters[] = {'L', 'N', 'S', 'Q'};
    const char16_t axes[] = {u'X', u'Y', u'R', u'D'};
    CBCodeList list;
    int refused = 0;
    for (int i = 0; i < 20000; ++i) {
        auto value = [&] { return i % 3 == 0 ? any(rng) : small(rng); };
        const int bx = value(), by = value(), bj = value();
        const std::int32_t z = wedm::SegmentKind(letters[pick(rng)], digit(rng));
        CBCode* r = list.AddCode(bx, by, bj, axes[pick(rng)], z);
        if (!r) {
            ++refused;
            continue;
        }
        EXPECT_TRUE(std::isfinite(r->Dx) && std::isfinite(r->Dy) && std::isfinite(r->Len));
        EXPECT_GE(r->Len, 0.0);
        if (wedm::IsArcKind(z)) {
            // An arc never sweeps more than a full turn, within 1e-3 rad.
            EXPECT_LE(r->EndAngle - r->StartAngle, 2 * 3.14159265358979323846 + 1e-3);
            EXPECT_GE(r->EndAngle, r->StartAngle);
        }
    }
    // Each refusal shows exactly one box, and every record is either kept or refused.
    EXPECT_EQ(ws.boxes.size(), static_cast<size_t>(refused));
    EXPECT_GT(refused, 0);
    EXPECT_EQ(list.RecordCount + refused, 20000);
}

}  // namespace
}  // namespace jq
