/*
 * Checks the text one code record becomes. FormatCodeLine writes a record of a CBCodeList either
 * as a numbered line, whose "N" field comes from a running counter, or as a plain line.
 * FormatIsoLine and MakeCodeLines build lines from the list's ISO template slots instead. The
 * list's codeKind, keepAxis and pauseInItem, and the context's pauseChoice, pick the layout. Each
 * table case runs one record through both forms and expects the plain form to leave its counter
 * untouched.
 */
#include <gtest/gtest.h>

#include "Vostel/code_line_text.h"

namespace vostel {
namespace {

// numbered and plain are the expected texts of the two calls. counterAfter is 5 when the record
// takes a number; it stays 4 for the end record, for letter A, and for a pause with pauseInItem 0.
struct LineCase {
    const char* name;
    uint8_t kind;
    int32_t keepAxis;
    int pauseInItem;
    int pauseChoice;
    CBCode record;
    const char16_t* numbered;
    const char16_t* plain;
    int counterAfter;  // counter starts at 4
};

// Sets the record's fields directly rather than through a list, so no geometry is worked out.
CBCode Segment(int32_t x, int32_t y, int32_t j, char16_t g, int32_t kind, int32_t v = 0,
               int32_t jump = 0) {
    CBCode r;
    r.x = x, r.y = y, r.J = j, r.letter = g, r.kind = kind, r.v = v, r.jumpLine = jump;
    return r;
}
CBCode Letter(char16_t letter) {
    CBCode r;
    r.letter = letter;
    return r;
}

// With keepAxis 0, an L1 X line with y 0 and x equal to J prints x as 0. jumpLine 1 adds "/J" to
// the numbered form only. Kind 4 puts the magnitude of v in the leading L3 field, blank for 0.
// Kind 5 puts it in a trailing B field, marked "DD" when positive, "D" when negative, blank when
// zero.
const LineCase kLines[] = {
    {"3b_axis_line_keep_off", 3, 0, 1, 0, Segment(5000, 0, 5000, u'X', SegmentKind('L', 1)),
     u"N   5 B           0 B           0 B        5000  GX L1",
     u"B           0 B           0 B        5000  GX L1", 5},
    {"3b_axis_line_keep_on", 3, 1, 1, 0, Segment(5000, 0, 5000, u'X', SegmentKind('L', 1)),
     u"N   5 B        5000 B           0 B        5000  GX L1",
     u"B        5000 B           0 B        5000  GX L1", 5},
    {"3b_jump_arc", 3, 1, 1, 0, Segment(100, 200, 300, u'Y', SegmentKind('S', 2), 0, 1),
     u"N   5 B         100 B         200 B         300  GY SR2  /J",
     u"B         100 B         200 B         300  GY SR2", 5},
    {"l4b_negative", 4, 1, 1, 0, Segment(100, 200, 300, u'X', SegmentKind('N', 3), -250),
     u"N   5 L3     250 B     100 B     200 B     300  GX NR3",
     u"L3     250 B     100 B     200 B     300  GX NR3", 5},
    {"l4b_zero", 4, 1, 1, 0, Segment(1, 2, 3, u'X', SegmentKind('L', 1)),
     u"N   5            B       1 B       2 B       3  GX L1",
     u"           B       1 B       2 B       3  GX L1", 5},
    {"d4b_positive", 5, 1, 1, 0, Segment(1, 2, 3, u'Y', SegmentKind('L', 2), 120),
     u"N   5 B       1 B       2 B       3 B     120 GY DD L2",
     u"B       1 B       2 B       3 B     120 GY DD L2", 5},
    {"d4b_negative", 5, 1, 1, 0, Segment(1, 2, 3, u'Y', SegmentKind('L', 2), -120),
     u"N   5 B       1 B       2 B       3 B     120 GY D  L2",
     u"B       1 B       2 B       3 B     120 GY D  L2", 5},
    {"d4b_zero", 5, 1, 1, 0, Segment(1, 2, 3, u'Y', SegmentKind('L', 2)),
     u"N   5 B       1 B       2 B       3           GY    L2",
     u"B       1 B       2 B       3           GY    L2", 5},
    {"pause_counted_ff", 3, 1, 1, 2, Letter(u'D'),
     u"N   5 D      ////本条暂停，请在此执行完必要的辅助操作",
     u"B           0 B           0 B           0 FF", 5},
    {"pause_uncounted_gx", 4, 1, 0, 1, Letter(u'D'),
     u"     D      ////本条暂停，请在此执行完必要的辅助操作",
     u"           B       0 B       0 B       0  GX L1", 4},
    {"pause_d4b_gx", 5, 1, 0, 1, Letter(u'D'),
     u"     D      ////本条暂停，请在此执行完必要的辅助操作",
     u"B       0 B       0 B       0            GX   L1", 4},
    {"pause_f5", 3, 1, 1, 3, Letter(u'D'), u"N   5 D      ////本条暂停，请在此执行完必要的辅助操作",
     u"F5", 5},
    {"end", 3, 1, 1, 0, Letter(u'E'), u"DD  ////全部程序结束", u"DD", 4},
    {"special_surface", 3, 1, 1, 0, Letter(u'A'), u"     A", u"A", 4},
};

class CodeLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(CodeLineTest, NumberedAndPlainLines) {
    const LineCase& c = GetParam();
    CBCodeList list;
    list.codeKind = c.kind;
    list.keepAxis = c.keepAxis;
    list.pauseInItem = c.pauseInItem;
    LineTextContext context;
    context.pauseChoice = c.pauseChoice;
    CBCode record = c.record;
    std::u16string text;
    int counter = 4;
    EXPECT_EQ(FormatCodeLine(list, context, record, text, true, counter), 1);
    EXPECT_EQ(text, c.numbered);
    EXPECT_EQ(counter, c.counterAfter);
    int plainCounter = 0;
    // The plain form gets a counter of its own, starting at 0, so the check below proves it is
    // never advanced.
    FormatCodeLine(list, context, record, text, false, plainCounter);
    EXPECT_EQ(text, c.plain);
    EXPECT_EQ(plainCounter, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CodeLineTest, testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CodeLineTest, MultiCutTextUsesPackedValues) {
    CBCodeList list;
    list.codeKind = 3;
    LineTextContext context;
    CBCode r = Letter(u'R');
    // 3 * 65536 + 7 is 196615, yet the text shows only the low part, B7, with the default context.
    r.x = 3 * 65536 + 7;
    std::u16string text;
    int counter = 0;
    FormatCodeLine(list, context, r, text, false, counter);
    // The second call reuses the same text and counter, and only the mutip format differs.
    EXPECT_EQ(text, u"B7 B0 B0 GX L1");
    context.mutip = u"F%d %d %s";  // a text conversion is refused
    FormatCodeLine(list, context, r, text, false, counter);
    EXPECT_EQ(text, u"");
}

TEST(CodeLineTest, IsoLinesFromSlots) {
    CBCodeList list;
    list.codeKind = 6;
    list.startX = 1;
    list.startY = 2;
    list.iso.startLine = u"G92 X%.3lf Y%.3lf";
    list.iso.line = u"G01 X%.3lf Y%.3lf";
    list.iso.clockwise = u"G02 X%.3lf Y%.3lf I%.3lf J%.3lf";
    list.iso.pause = u"M00";
    list.iso.end = u"M02";
    list.iso.jumpLine = u"G00";
    // The records run pause, line, pause, clockwise arc, end, all starting from (1, 2).
    list.AddIsoRecord(u'D', 0, 0, 0, 0, 0);
    list.AddIsoRecord(u'X', SegmentKind('L', 1), 0, 3, 4, 0);
    list.AddIsoRecord(u'D', 0, 0, 0, 0, 0);
    list.AddIsoRecord(u'X', SegmentKind('S', 1), 0, -10, -10, 10);
    list.AddIntegerRecord(0, 0, 0, u'E', 0);
    const auto lines = MakeCodeLines(list, {});
    // The start line takes startX and startY and has no number, while the records count from 1.
    // The line between the two pauses is written with the G00 jump word, not its G01 slot, and its
    // end is absolute: (1 + 3, 2 + 4).
    const std::vector<std::u16string> expected = {
        u"G92 X1.000 Y2.000",
        u"N   1: M00",
        u"N   2: G00 X4.000 Y6.000",
        u"N   3: M00",
        u"N   4: G02 X-6.000 Y-4.000 I-6.000 J6.000",
        u"N   5: M02",
    };
    EXPECT_EQ(lines, expected);
    // As integers and incremental, the same record prints its own move of 3 and 4 scaled by 1000.
    // It is still written as a jump.
    list.isoFloat = 0;
    list.isoIncremental = 1;
    list.iso.line = u"G01 X%ld Y%ld";
    std::u16string text;
    int counter = 0;
    FormatIsoLine(list, *list.records[1], text, false, counter);
    EXPECT_EQ(text, u"G00 X3000 Y4000");
}

}  // namespace
}  // namespace vostel
