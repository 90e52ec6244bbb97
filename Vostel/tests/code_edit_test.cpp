// Typed code lines accepted or refused, and the list commands that choose what is sent.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "Vostel/code_edit.h"
#include "Vostel/code_line_text.h"

namespace vostel {
namespace {

struct TypedCase {
    const char16_t* text;
    bool accepted;
    int32_t x, y, J, v;
    char16_t letter;
    int32_t kind;
    double dx, dy;  // checked for lines
};

constexpr int32_t L(int q) {
    return SegmentKind('L', q);
}

TypedCase Refused(const char16_t* text) {
    return {text, false, 0, 0, 0, 0, 0, 0, 0, 0};
}

TEST(CodeEditTest, TypedThreeAndFourBLines) {
    const TypedCase cases[] = {
        // The 4B form with its value in front: negative for L3.
        {u"L3 5 B100 B200 B300 GX SR2", true, 100, 200, 300, -5, u'X', SegmentKind('S', 2), 0, 0},
        {u"L4 7 B5000 B0 B5000 GX L1", true, 5000, 0, 5000, 7, u'X', L(1), 5.0, 0},
        {u"B5000 B0 B5000 GX L1", true, 5000, 0, 5000, 0, u'X', L(1), 5.0, 0},
        // Blanks anywhere a blank may stand; a line counted along Y in quadrant 2.
        {u"  B 1200 B 3400 B 3400 GY L2  ", true, 1200, 3400, 3400, 0, u'Y', L(2), -1.2, 3.4},
        {u"B3000 B4000 B4000 GY L3", true, 3000, 4000, 4000, 0, u'Y', L(3), -3.0, -4.0},
        // D4B: the fourth value is positive with "DD", negative with "D"; without its mark the
        // line is no record every reader reads alike.
        {u"B100 B200 B300 B5 GX DD NR1", true, 100, 200, 300, 5, u'X', SegmentKind('N', 1), 0, 0},
        {u"B100 B200 B300 B5 GX D NR1", true, 100, 200, 300, -5, u'X', SegmentKind('N', 1), 0, 0},
        Refused(u"B100 B200 B300 B5 GX NR1"),
        // A line number as the code file carries it is passed over.
        {u"N    3: B5000 B0 B5000 GX L1", true, 5000, 0, 5000, 0, u'X', L(1), 5.0, 0},
        // Lines the code loader, the open and the preview tell as damaged are refused: a letter
        // inside a number, a letter O for a zero, no segment kind, a G after a stray word.
        Refused(u"B10000B0B100x0GXL3"),
        Refused(u"B0B1O000B10000GYL2"),
        Refused(u"B0B10000B10000GYQ2"),
        Refused(u"B100 B200 B300 KEEP GX L1"),
        Refused(u"D"),
        Refused(u""),
        Refused(u"X100"),
        Refused(u"B100 B200 GX L1"),
        Refused(u"B100 B200 B300 GZ L1"),
        Refused(u"B100 B200 B300 L1"),
        Refused(u"B100 B200 B300 GX L5"),
        Refused(u"B100 B200 B300 GX Q1"),
        Refused(u"B100 B200 B300 GX NR"),
        Refused(u"L5 5 B100 B200 B300 GX L1"),
        Refused(u"L3"),
        // Counted along X without an X component.
        Refused(u"B0 B200 B300 GX L1"),
        Refused(u"B99999999999 B0 B1 GX L1"),
        Refused(u"B１００ B0 B100 GX L1"),
        // After the kind only blanks, the lead mark and a comment: no stray word, no second
        // record on the line.
        {u"B5000 B0 B5000 GX L1  /J ;  5.000,  0.000", true, 5000, 0, 5000, 0, u'X', L(1), 5.0, 0},
        Refused(u"B5000 B0 B5000 GX L1 x"),
        Refused(u"B5000 B0 B5000 GX L1 B5000 B0 B5000 GX L1"),
        Refused(u"B5000 B0 B5000 GX L1B5000 B0 B5000 GX L1"),
        // A written line with one character changed: a stray word for the first B, the first
        // field lost, a sign, the line commented out.
        Refused(u"X       0 B       0 B   20100 B   20099  GY DD  L2"),
        Refused(u"B       0 B   20100 B   20099  GY DD  L2"),
        Refused(u"B       0 B       0 B  -20100 B   20099  GY DD  L2"),
        Refused(u"; 1 B       0 B       0 B   20100 B   20099  GY DD  L2"),
        {u"B       0 B       0 B   20100 B   20099  GY DD  L2", true, 0, 0, 20100, 20099, u'Y',
         L(2), 0, 20.1},
    };
    for (const TypedCase& c : cases) {
        CBCode record;
        record.letter = u'Y';
        record.kind = L(4);
        record.x = 11;
        const CBCode before = record;
        const std::u16string text = c.text;
        ASSERT_EQ(ParseCodeText(text, record), c.accepted) << std::string(text.begin(), text.end());
        if (!c.accepted) {
            EXPECT_EQ(record.x, before.x);
            EXPECT_EQ(record.kind, before.kind);
            continue;
        }
        EXPECT_EQ(record.x, c.x);
        EXPECT_EQ(record.y, c.y);
        EXPECT_EQ(record.J, c.J);
        EXPECT_EQ(record.v, c.v);
        EXPECT_EQ(record.letter, c.letter);
        EXPECT_EQ(record.kind, c.kind);
        if (record.IsLine()) {
            EXPECT_NEAR(record.dx, c.dx, 1e-9);
            EXPECT_NEAR(record.dy, c.dy, 1e-9);
        }
    }
}

// A typed record that reads whole but cannot be cut as written is refused, as the code loader
// and the open tell it: an arc of count 0 or beyond a full turn, a sign, a line past the 32-bit
// values, an arc shorter than 1 µm, all three values 0.
TEST(CodeEditTest, TypedRecordsThatCannotBeCutAreRefused) {
    for (const char16_t* text :
         {u"B120 B10000 B0 GY NR1", u"B10000 B0 B0 GY NR1", u"B1000 B0 B4008 GY NR1",
          u"B0 B20100 B-20100 GY L2", u"B2 B1 B2147483647 GX L1", u"B0 B2 B1 GX NR1",
          u"B1000 B0 B0 GX L1", u"B0 B0 B0 GX L1"}) {
        CBCode record;
        record.x = 11;
        record.kind = L(4);
        EXPECT_FALSE(ParseCodeText(text, record)) << std::string(text, text + 24);
        EXPECT_EQ(record.x, 11);
        EXPECT_EQ(record.kind, L(4));
    }
}

// A typed arc gets the geometry every reader of code decodes: a full turn ends where it starts.
TEST(CodeEditTest, TypedArcsTurnAsEveryReaderDecodesThem) {
    const struct {
        const char16_t* text;
        double dx, dy, sweep;
    } cases[] = {
        {u"B3000 B4000 B20000 GX NR1", 0, 0, 2 * std::numbers::pi},
        // Starts off the whole-micrometre circle, near an axis: still one turn, not more.
        {u"B100 B10000 B40000 GY NR1", 0, 0, 2 * std::numbers::pi},
        {u"B5 B5000 B20000 GY NR3", 0, 0, 2 * std::numbers::pi},
        {u"B10000 B0 B10000 GY SR1", -10, -10, std::numbers::pi / 2},
        {u"B1 B0 B3 GY NR1", -0.001, -0.001, 1.5 * std::numbers::pi},
    };
    for (const auto& c : cases) {
        CBCode record;
        ASSERT_TRUE(ParseCodeText(c.text, record));
        EXPECT_EQ(record.dx, c.dx);
        EXPECT_EQ(record.dy, c.dy);
        EXPECT_NEAR(record.endAngle - record.startAngle, c.sweep, 1e-12);
    }
}

TEST(CodeEditTest, TypedIsoLines) {
    CBCodeList list;
    list.codeKind = 6;
    list.isoFloat = 1;
    list.isoIncremental = 1;
    list.isoCoordinateMode = 1;
    CBCode r;
    ASSERT_TRUE(ParseIsoText(list, u"G01 X5 Y-2", r));
    EXPECT_EQ(r.KindLetter(), 'L');
    EXPECT_DOUBLE_EQ(r.dx, 5);
    EXPECT_DOUBLE_EQ(r.dy, -2);
    EXPECT_DOUBLE_EQ(r.length, std::hypot(5, 2));
    // A counter-clockwise half circle of radius 5 from the centre's right to its left; the
    // G02/G03 settings are empty, the arc is known by its own digit.
    ASSERT_TRUE(ParseIsoText(list, u"G03 X-10 Y0 I-5 J0", r));
    EXPECT_EQ(r.KindLetter(), 'N');
    EXPECT_DOUBLE_EQ(r.radius, 5);
    EXPECT_NEAR(r.length, 5 * M_PI, 1e-9);
    EXPECT_DOUBLE_EQ(r.startX, 5);
    ASSERT_TRUE(ParseIsoText(list, u"G02 X10 Y0 I5 J0", r));
    EXPECT_EQ(r.KindLetter(), 'S');
    EXPECT_NEAR(r.length, 5 * M_PI, 1e-9);
    // Absolute coordinates from the current position; integer micrometres.
    list.isoIncremental = 0;
    list.curX = 10;
    list.curY = 1;
    ASSERT_TRUE(ParseIsoText(list, u"G01 X15 Y1", r));
    EXPECT_DOUBLE_EQ(r.dx, 5);
    EXPECT_DOUBLE_EQ(r.dy, 0);
    list.isoFloat = 0;
    ASSERT_TRUE(ParseIsoText(list, u"G01 X12500 Y-1000", r));
    EXPECT_DOUBLE_EQ(r.dx, 2.5);
    EXPECT_DOUBLE_EQ(r.dy, -2);
    for (const char16_t* bad :
         {u"G04 X1 Y1", u"G01 X1", u"M02", u"G01 X1.5 Y1", u"G1 X1 Y1", u"G02 X1 Y1 I1"}) {
        CBCode kept;
        kept.dx = 7;
        EXPECT_FALSE(ParseIsoText(list, bad, kept)) << std::u16string(bad).size();
        EXPECT_EQ(kept.dx, 7);
    }
}

// A 3B list of six segments and the end record.
CBCodeList SixLines() {
    CBCodeList list;
    list.codeKind = 3;
    list.keepAxis = 1;
    for (int i = 0; i < 6; ++i)
        list.AddIntegerRecord(1000 * (i + 1), 0, 1000 * (i + 1), u'X', L(1));
    list.AddIntegerRecord(0, 0, 0, u'E', 0);
    return list;
}

std::vector<std::u16string> Lines(CBCodeList& list) {
    return MakeCodeLines(list, LineTextContext{});
}

TEST(CodeEditTest, SkipResumeStartAndEndChooseWhatIsSent) {
    CBCodeList list = SixLines();
    const auto shown = Lines(list);
    SwitchLines(list, {2, 3, 4}, false);
    auto lines = Lines(list);
    for (size_t i : {2u, 3u, 4u}) {
        EXPECT_EQ(lines[i][0], u'*');
        EXPECT_EQ(lines[i].substr(1), shown[i].substr(1));
    }
    SwitchLines(list, {2, 3, 4}, true);
    EXPECT_EQ(Lines(list), shown);

    StartAtLine(list, 0);
    EXPECT_EQ(Lines(list), shown);
    StartAtLine(list, 2);
    EXPECT_EQ(list.records[0]->enabled + list.records[1]->enabled, 0);
    EXPECT_EQ(list.records[2]->enabled, 1);

    // Ending at the last code line leaves the end line on.
    CBCodeList ending = SixLines();
    EndAtLine(ending, 5);
    for (const auto& r : ending.records)
        EXPECT_EQ(r->enabled, 1);
    EndAtLine(ending, 1);
    for (size_t i = 0; i < ending.records.size(); ++i)
        EXPECT_EQ(ending.records[i]->enabled, i <= 1 || i == 6 ? 1 : 0) << i;
}

TEST(CodeEditTest, InsertedPauseRenumbersOnlyWhenPausesCount) {
    for (int pauseInItem : {1, 0}) {
        CBCodeList list = SixLines();
        list.pauseInItem = pauseInItem;
        ASSERT_TRUE(InsertPauseAt(list, 3));
        EXPECT_FALSE(InsertPauseAt(list, 99));
        const auto lines = Lines(list);
        ASSERT_EQ(lines.size(), 8u);
        EXPECT_EQ(list.records[3]->letter, u'D');
        // The line after the pause: "N   5" when the pause takes a number, "N   4" otherwise.
        EXPECT_EQ(lines[4].substr(0, 5), pauseInItem ? u"N   5" : u"N   4");
    }
}

}  // namespace
}  // namespace vostel
