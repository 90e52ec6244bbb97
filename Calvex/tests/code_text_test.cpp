// Text lines of machining code.

#include <gtest/gtest.h>

#include <string>

#include "wedm/calvex.h"
#include "wedm/number_text.h"

namespace {

using wedm::CodeRecord;

// Widens each byte of a narrow string into one char16_t code unit, so the expected lines can be
// written as plain literals. A byte above 0x7F becomes the code unit of the same value and is not
// decoded, so only ASCII text gives the intended line.
std::u16string U(const char* s) {
    std::u16string out;
    for (; *s; ++s)
        out.push_back(static_cast<unsigned char>(*s));
    return out;
}

// Builds a straight-segment record. Bx, By, BJ and the direction letter G are stored as given, Z
// comes from wedm::SegmentKind('L', digit), and Dx/Dy are the segment's move in millimetres, which
// GetMainString adds to the running point. R4B is 0 unless passed.
CodeRecord Line(int bx, int by, int bj, char g, int digit, double dx, double dy, int r4b = 0) {
    CodeRecord r;
    r.Bx = bx, r.By = by, r.BJ = bj, r.G = g, r.Z = wedm::SegmentKind('L', digit);
    r.Dx = dx, r.Dy = dy, r.R4B = r4b;
    return r;
}

// One GetMainString call. kind picks the line format (3, 4, 5 and 7 are used below); in these
// cases flags bit 1 adds the "; x, y" note and bit 4 keeps the axis coordinate. prefix is written
// before the line only in the annotated cases: the plain pause passes "N  2" and still gets just
// "D".
struct MainCase {
    const char* name;
    CodeRecord record;
    int kind;
    uint32_t flags;
    const char16_t* prefix;
    std::u16string expected;
};

// The sign of R4B shows in the code word, not in the number. In kind 4, +250 gives "L4 250" and
// -250 gives "L3 250". In kinds 5 and 7, +9 gives "DD" and -250 gives "D" with the magnitude 250,
// and 0 leaves both the number and the D column blank.
TEST(CodeLineText, MainLines) {
    CodeRecord arc;
    arc.Bx = 0, arc.By = 10000, arc.BJ = 10000, arc.G = u'Y', arc.Z = wedm::SegmentKind('S', 2);
    arc.Dx = 10, arc.Dy = -10, arc.Radius = 10, arc.R4B = -250;
    CodeRecord pause;
    pause.G = u'D';
    // IsLead adds the "/J" mark after the segment kind, which shows in the annotated 3B case.
    CodeRecord lead = Line(3000, 4000, 4000, 'Y', 1, 3, 4);
    lead.IsLead = 1;
    const MainCase cases[] = {
        {"3B axis line, zeros dropped", Line(1234, 0, 1234, 'X', 1, 1.234, 0), 3, 0, nullptr,
         U("B          0 B          0 B       1234    GX   L1 ")},
        {"3B axis line, zeros kept", Line(1234, 0, 1234, 'X', 1, 1.234, 0), 3, 4, nullptr,
         U("B       1234 B          0 B       1234    GX   L1 ")},
        {"3B annotated lead", lead, 3, 1, u"N    1: ",
         U("N    1: B       3000 B       4000 B       4000    GY   L1   /J ;   3.000,   4.000")},
        {"L4B positive", Line(1000, 0, 1000, 'X', 3, -1, 0, 250), 4, 4, nullptr,
         U("L4     250 B    1000 B       0 B    1000    GX   L3 ")},
        {"L4B negative arc", arc, 4, 0, nullptr,
         U("L3     250 B       0 B   10000 B   10000    GY   SR2")},
        {"L4B zero", Line(0, 5, 5, 'Y', 2, 0, 0.005), 4, 0, nullptr,
         U("           B       0 B       0 B       5    GY   L2 ")},
        {"D4B positive", Line(7, 0, 7, 'X', 1, 0.007, 0, 9), 5, 4, nullptr,
         U("B       7 B       0 B       7 B       9  GX DD  L1 ")},
        {"D4B negative", arc, 7, 1, u"",
         U("B       0 B   10000 B   10000 B     250  GY D   SR2 ;  10.000, -10.000 R:  10.000")},
        {"D4B zero", Line(7, 0, 7, 'X', 1, 0.007, 0), 5, 4, nullptr,
         U("B       7 B       0 B       7            GX     L1 ")},
        {"annotated end a hair below zero, in its column", Line(1, 0, 1, 'X', 3, -0.0004, 0), 3, 1,
         u"", U("B          0 B          0 B          1    GX   L3  ;   0.000,   0.000")},
        {"pause plain", pause, 3, 0, u"N  2", U("D")},
        {"pause annotated", pause, 3, 1, u"N    2: ",
         u"N    2: D      ////本条暂停，请在此执行完必要的辅助操作"},
    };
    // x and y start at 0, so after the call they must equal the record's own Dx and Dy, including
    // for the pause record.
    for (const MainCase& c : cases) {
        double x = 0, y = 0;
        const std::u16string line = GetMainString(&c.record, c.kind, c.flags, &x, &y, c.prefix);
        EXPECT_EQ(line, c.expected) << c.name;
        EXPECT_DOUBLE_EQ(x, c.record.Dx) << c.name;
        EXPECT_DOUBLE_EQ(y, c.record.Dy) << c.name;
    }
}

// Zero results lose their sign only when the rounded text is all zeros. For example, -0.001 at two
// places prints "0.00", but -0.006 rounds to "-0.01" and keeps its minus. Integer conversions are
// left alone.
TEST(NumberText, ZerosAreWrittenWithoutASign) {
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {wedm::NumberText("X=%1.2lf", -0.001), "X=0.00"},
        {wedm::NumberText("%8.3lf,%8.3lf", -0.0004, -1.5), "   0.000,  -1.500"},
        {wedm::NumberText("%1.2lf", -0.006), "-0.01"},
        {wedm::NumberText("%lg", -0.0), "0"},
        {wedm::NumberText("%.1e", -0.0), "0.0e+00"},
        {wedm::NumberText("%d-%d", 2024, 0), "2024-0"},
        {wedm::FixedText(-1e-9, 3), "0.000"},
        {wedm::FixedText(-2.5, 1), "-2.5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.text, c.expected);
    }
    // A huge number is written whole.
    EXPECT_EQ(wedm::NumberText("%10.5lf,%10.5lf", 1e300, 1.0).size(), 318u);
    std::u16string iso = u"G01 X-0.000 Y-0.50 I-.0";
    wedm::DropZeroSigns(iso);
    // Only signs on all-zero numbers go: "-0.000" and "-.0" drop theirs, and "-0.50" keeps its.
    EXPECT_EQ(iso, u"G01 X0.000 Y-0.50 I.0");
}

TEST(CodeLineText, HeadAndEnd) {
    // Kind 3 with no format gives the built-in start-point line. Kind 6 fills the given template
    // with the start point.
    EXPECT_EQ(std::u16string(GetHeadString(3, 1.5, -2, nullptr)),
              U("Start Point  =      1.500,     -2.000  ;"));
    EXPECT_EQ(std::u16string(GetHeadString(6, 1.5, -2, u"G92 X%.3f Y%.3f")),
              U("G92 X1.500 Y-2.000"));
    EXPECT_EQ(std::u16string(GetEndString(4, nullptr)), u"DD // 全部程序结束");
    EXPECT_EQ(std::u16string(GetEndString(6, u"M02")), U("M02"));
}

// Kind 6 fills the template from the running point (5, 7). A line with Dx 1, Dy 2 ends at X6 Y9
// with flag 0x40, while flag 0x10 prints the raw Bx/By. For the arc, the centre is the running
// point minus (StartX, StartY) = (-5, 7), and flag 0x100 prints that offset, (-10, 0), instead.
TEST(CodeLineText, IsoLinesFormatThroughCheckedTemplates) {
    CodeRecord line = Line(1000, 2000, 2000, 'Y', 1, 1, 2);
    CodeRecord arc;
    arc.G = u'X', arc.Z = wedm::SegmentKind('N', 1), arc.StartX = 10, arc.StartY = 0;
    arc.Dx = -10, arc.Dy = 10;
    CodeRecord raw;
    // The "raw halves" expectation splits Bx = 70000 as 65536 + 4464, printing the low 16 bits
    // (4464) and then the high (1).
    raw.G = u'R', raw.Bx = 70000, raw.By = -1, raw.Z = 5;
    CodeRecord pause;
    pause.G = u'D';
    struct Case {
        const char* name;
        const CodeRecord* record;
        uint32_t flags;
        const char16_t* format;
        std::u16string expected;
    };
    const Case cases[] = {
        {"absolute mm", &line, 0x40, u"G01 X%.3f Y%.3f", U("G01 X6.000 Y9.000")},
        {"incremental um", &line, 0x10, u"G01 X%d Y%d", U("G01 X1000 Y2000")},
        {"arc centre absolute", &arc, 0x40, u"G03 X%.1f Y%.1f I%.1f J%.1f",
         U("G03 X-5.0 Y17.0 I-5.0 J7.0")},
        {"arc centre relative", &arc, 0x140, u"G03 X%.1f Y%.1f I%.1f J%.1f",
         U("G03 X-5.0 Y17.0 I-10.0 J0.0")},
        {"raw halves", &raw, 0, u"%d %d %d %d %d %d %d %d %d", U("4464 1 -1 0 0 0 0 0 5")},
        {"pause literal", &pause, 0, u"M00 %s", U("M00 %s")},
        {"string conversion refused", &line, 0x40, u"X%s", U("")},
        {"too many conversions", &line, 0x40, u"%f %f %f", U("")},
        {"millimetres to integer conversions", &line, 0x40, u"X%d Y%d", U("X6 Y9")},
        {"missing format", &line, 0x40, nullptr, U("")},
    };
    for (const Case& c : cases) {
        // The running point still advances by Dx when the template is refused and the line comes
        // out empty.
        double x = 5, y = 7;
        EXPECT_EQ(std::u16string(GetMainString(c.record, 6, c.flags, &x, &y, c.format)), c.expected)
            << c.name;
        EXPECT_DOUBLE_EQ(x, 5 + c.record->Dx) << c.name;
    }
}

}  // namespace
