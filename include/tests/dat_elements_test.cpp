// Autop text and YH pairs read into elements: what each record gives, what is left out, and
// where the reading of a file ends.

#include "wedm/dat_elements.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "include/testing/recording_sink.h"
#include "wedm/arc_by_points.h"
#include "wedm/text_lines.h"

namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

using wedm::testing::RecordingSink;

using Elements = std::vector<std::string>;

// Bytes as text: UTF-16LE, or one character a byte (the tests' ANSI is ASCII).
std::u16string Decode(std::string_view bytes, bool utf16) {
    std::u16string text;
    if (utf16) {
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                 static_cast<unsigned char>(bytes[i + 1]) << 8));
        }
    } else {
        for (const char c : bytes) {
            text.push_back(static_cast<unsigned char>(c));
        }
    }
    return text;
}

std::string Utf16(std::string_view ascii) {
    std::string bytes = "\xFF\xFE";
    for (const char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

TEST(TextLines, EachLineOnceWithoutItsEndAndNoEmptyOnes) {
    const struct {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"CR LF", "a\r\nbc\r\n", {"a", "bc"}},
        {"empty lines between", "a\r\n\r\n\n\r\nb", {"a", "b"}},
        {"lone CR and LF CR", "a\rb\n\rc", {"a", "b", "c"}},
        {"nothing but line ends", "\r\n\r\n", {}},
        {"UTF-16 after its mark", Utf16("L1\r\n\r\nC2"), {"L\0001\0"s, "C\0002\0"s}},
        // A unit whose low byte is a line end's is a character of its own.
        {"UTF-16 character 0x0A41",
         "\xFF\xFE"
         "A\0\n\x41"s,
         {"A\0\n\x41"s}},
        {"UTF-16 odd byte at the end",
         "\xFF\xFE"
         "A\0B"s,
         {"A\0"s}},
        {"FF FE alone", "\xFF\xFE", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        wedm::TextLines lines(c.bytes);
        std::vector<std::string> got;
        std::string_view line;
        while (lines.Next(line)) {
            got.emplace_back(line);
        }
        EXPECT_EQ(got, c.lines);
    }
}

TEST(DatElements, TextRecordsAndWhereTheReadingEnds) {
    const std::string longLine = "L 1=0,0,10," + std::string(3000, '0') + "1\r\n";
    const struct {
        const char* what;
        std::string bytes;
        Elements elements;
        bool records, otherLine;
        std::size_t recordsAfter = 0;
    } cases[] = {
        {"each kind",
         "L 1=0,0,10,0\r\nC 1=5,5,2\r\nA 1=0,0,10,0,0,10,N\r\nP 1=3,4\r\n",
         {"L 0 0 10 0", "A 5 5 2 0 6.28319", "B 0 0 10 0 0 10", "P 3 4"},
         true,
         false},
        {"an arc of another letter runs from its end",
         "A 1=0,0,10,0,0,10,S\r\n",
         {"B 0 0 0 10 10 0"},
         true,
         false},
        // Nothing in the format ends a drawing at an empty line, a blank one or a short one; a
        // record line without its "=" holds no values and is told.
        {"empty lines between records",
         "L 1=0,0,10,0\r\n\r\n\r\nC 1=5,5,2\r\nL\r\nL 2=1,1,2,2\r\n",
         {"L 0 0 10 0", "A 5 5 2 0 6.28319", "-", "L 1 1 2 2"},
         true,
         false},
        {"blank lines between records",
         "L 1=0,0,10,0\r\n   \r\n\t\r\n\f\r\nC 1=5,5,2\r\n \t\f\v\r\nL 2=1,1,2,2\r\n",
         {"L 0 0 10 0", "A 5 5 2 0 6.28319", "L 1 1 2 2"},
         true,
         false},
        {"records led by blanks",
         "  L 1=0,0,10,0\r\n\tC 1=5,5,2\r\n\f P 1=3,4\r\n",
         {"L 0 0 10 0", "A 5 5 2 0 6.28319", "P 3 4"},
         true,
         false},
        {"lines ended by CR alone",
         "L 1=0,0,10,0\rC 1=5,5,2\r",
         {"L 0 0 10 0", "A 5 5 2 0 6.28319"},
         true,
         false},
        {"a line read whole however long", longLine, {"L 0 0 10 1"}, true, false},
        {"values that cannot be read or drawn",
         "L 1=0,0,10\r\nL 2=0,0,1e10,0\r\nC 1=0,0,0x5\r\nP 1=inf,0\r\nL 9=\r\nL 3=1,2,3,4\r\n",
         {"-", "-", "-", "-", "-", "L 1 2 3 4"},
         true,
         false},
        {"a record without its sign is told",
         "L 1 0,0,1,1\r\nC 1=5,5,2\r\n",
         {"-", "A 5 5 2 0 6.28319"},
         true,
         false},
        // Circles and arcs that have no extent are told; a line too short to cut is the
        // sink's to leave out in silence.
        {"degenerate circles and arcs",
         "C 1=5,5,0\r\nC 2=5,5,-2\r\nA 1=0,0,10,0,10,0,N\r\nA 2=0,0,0,0,0,0,S\r\n"
         "L 1=0,0,0.001,0\r\nC 3=5,5,2\r\n",
         {"-", "-", "-", "-", "L 0 0 0.001 0", "A 5 5 2 0 6.28319"},
         true,
         false},
        // A line of another kind ends the text; the record lines after it are counted, for the
        // caller to tell when no .CRS takes over.
        {"a line of another kind ends the text",
         "L 1=0,0,10,0\r\nEND\r\nL 2=1,1,2,2\r\n",
         {"L 0 0 10 0"},
         true,
         true,
         1},
        {"a record letter the format lacks",
         "L 1=0,0,10,0\r\nX 1=0,0,1,1\r\nL 2=1,1,2,2\r\n  C 1=5,5,2\r\nnote\r\nA "
         "1=0,0,10,0,0,10\r\n",
         {"L 0 0 10 0"},
         true,
         true,
         3},
        {"a text line in GBK",
         "L 1=0,0,10,0\r\n\xD7\xA2\xCA\xCD\r\nP 1=1,2\r\n",
         {"L 0 0 10 0"},
         true,
         true,
         1},
        {"a small letter is another kind", "l 1=0,0,10,0\r\n", {}, false, true},
        {"points alone are a text drawing", "P 1=1,2\r\n", {"P 1 2"}, true, false},
        {"a point's coordinate within 1e-6 of 0 is 0",
         "P 1=1e-7,-5e-7\r\nP 2=2e-6,1\r\n",
         {"P 0 0", "P 2e-06 1"},
         true,
         false},
        {"an empty file", "", {}, false, false},
        {"UTF-16",
         Utf16("C 1=0,0,2\r\n\r\nL 1=0,0,1,1"),
         {"A 0 0 2 0 6.28319", "L 0 0 1 1"},
         true,
         false},
        {"UTF-16 records after a line of another kind",
         Utf16("L 1=0,0,1,1\r\nEND\r\n C 1=0,0,2\r\n\t\r\nP 1=1,1"),
         {"L 0 0 1 1"},
         true,
         true,
         2},
        // The UTF-8 byte order mark is the mark of a text, no line of another kind.
        {"a UTF-8 mark before the first record",
         "\xEF\xBB\xBFL 1=0,0,10,0\r\nC 1=5,5,2\r\n",
         {"L 0 0 10 0", "A 5 5 2 0 6.28319"},
         true,
         false},
        // Marked files joined: each file's mark is passed over as the first one is.
        {"a UTF-8 mark before a later record",
         "\xEF\xBB\xBFL 1=0,0,10,0\r\n\xEF\xBB\xBF"
         "C 1=5,5,2\r\n\xEF\xBB\xBF\r\nP 1=3,4\r\n",
         {"L 0 0 10 0", "A 5 5 2 0 6.28319", "P 3 4"},
         true,
         false},
        {"a UTF-16 mark before a later record",
         Utf16("C 1=0,0,2\r\n") + Utf16("L 1=0,0,1,1"),
         {"A 0 0 2 0 6.28319", "L 0 0 1 1"},
         true,
         false},
        {"a marked record after a line of another kind is counted",
         "L 1=0,0,10,0\r\nEND\r\n\xEF\xBB\xBFL 2=1,1,2,2\r\n",
         {"L 0 0 10 0"},
         true,
         true,
         1},
        // A mark behind blanks leads its line all the same.
        {"a UTF-8 mark behind blanks",
         "L 1=0,0,10,0\r\n  \xEF\xBB\xBF"
         "C 1=5,5,2\r\n\t\xEF\xBB\xBF \xEF\xBB\xBFP 1=3,4\r\nL 2=1,1,2,2\r\n",
         {"L 0 0 10 0", "A 5 5 2 0 6.28319", "P 3 4", "L 1 1 2 2"},
         true,
         false},
        {"a UTF-16 mark behind blanks",
         Utf16("L 1=0,0,1,1\r\n  ") + Utf16("C 1=0,0,2\r\nP 1=1,1"),
         {"L 0 0 1 1", "A 0 0 2 0 6.28319", "P 1 1"},
         true,
         false},
        // Texts of both kinds joined: each part is read in its own units from its mark on.
        {"a UTF-16 part after bytes",
         "L 1=0,0,10,0\r\n" + Utf16("C 1=5,5,2\r\nL 2=1,1,2,2\r\n"),
         {"L 0 0 10 0", "A 5 5 2 0 6.28319", "L 1 1 2 2"},
         true,
         false},
        {"a UTF-8 part after UTF-16 and UTF-16 again",
         Utf16("C 1=5,5,2\r\n") + "\xEF\xBB\xBFL 1=0,0,10,0\r\n  " + Utf16("P 1=3,4\r\n"),
         {"A 5 5 2 0 6.28319", "L 0 0 10 0", "P 3 4"},
         true,
         false},
        // A part without its mark cannot be told apart: its records are told, never lost in
        // silence; the first, read as bytes, holds no value that is a number.
        {"a UTF-16 part without its mark",
         "L 1=0,0,10,0\r\n" + Utf16("C 1=5,5,2\r\nL 2=1,1,2,2\r\n").substr(2),
         {"L 0 0 10 0", "-"},
         true,
         true,
         1},
        {"bytes without a mark after UTF-16",
         Utf16("L 1=0,0,1,1\r\n") + "C 1=5,5,2\r\nL 2=1,1,2,2\r\n",
         {"L 0 0 1 1"},
         true,
         true,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingSink sink;
        const wedm::dat::TextReading reading = wedm::dat::ReadTextRecords(c.bytes, &Decode, sink);
        EXPECT_EQ(sink.Texts(), c.elements);
        EXPECT_EQ(reading.records, c.records);
        EXPECT_EQ(reading.otherLine, c.otherLine);
        EXPECT_EQ(reading.recordsAfter, c.recordsAfter);
        EXPECT_EQ(reading.TakenAsYh(), c.otherLine || !c.records);
        RecordingSink rest;
        reading.LeaveOutRecordsAfter(rest);
        EXPECT_EQ(rest.Count(wedm::testing::Given::kLeftOut), c.recordsAfter);
        // Without a .CRS, a text drawing or an empty file is a drawing; a file led by a line of
        // another kind is none.
        RecordingSink withoutPoints;
        EXPECT_EQ(reading.ReadWithoutPoints(withoutPoints), c.records || !c.otherLine);
        EXPECT_EQ(withoutPoints.Count(wedm::testing::Given::kLeftOut),
                  c.records ? c.recordsAfter : 0);
    }
}

TEST(DatElements, AStopEndsTheReadingAndNoPairIsLookedFor) {
    RecordingSink sink;
    sink.stopAfter = 1;
    const wedm::dat::TextReading reading =
        wedm::dat::ReadTextRecords("L 1=0,0,1,0\r\nL 2=0,0,2,0\r\n", &Decode, sink);
    EXPECT_EQ(sink.Texts(), (Elements{"L 0 0 1 0"}));
    EXPECT_FALSE(reading.TakenAsYh());
}

// A newer preview request that comes while the rest of a large binary file is passed over
// ends the reading there: the reading goes on asking after a line of another kind.
TEST(DatElements, AStopAfterALineOfAnotherKindEndsTheReading) {
    class StopsAtSecondAsk : public RecordingSink {
      public:
        bool Stop() override { return ++asked >= 2; }
        int asked = 0;
    };
    std::string bytes = "\x01\x9C\xFF binary\r\n";
    for (int i = 0; i < 100; ++i) {
        bytes += "L 1=0,0,1,0\r\n";
    }
    StopsAtSecondAsk sink;
    const wedm::dat::TextReading reading = wedm::dat::ReadTextRecords(bytes, &Decode, sink);
    EXPECT_EQ(sink.asked, 2);
    EXPECT_TRUE(reading.stopped);
    EXPECT_FALSE(reading.TakenAsYh());
}

// ---- the YH pair ----

class Bytes {
  public:
    Bytes& U16(std::uint16_t v) {
        bytes_ += static_cast<char>(v & 0xFF);
        bytes_ += static_cast<char>(v >> 8);
        return *this;
    }
    Bytes& F32(float v) {
        const auto bits = std::bit_cast<std::uint32_t>(v);
        return U16(static_cast<std::uint16_t>(bits)).U16(static_cast<std::uint16_t>(bits >> 16));
    }
    Bytes& Zeros(std::size_t n) {
        bytes_.append(n, '\0');
        return *this;
    }
    Bytes& PadTo(std::size_t size) { return Zeros(size - bytes_.size()); }
    // The bytes without their last `n`.
    std::string Cut(std::size_t n) const { return bytes_.substr(0, bytes_.size() - n); }
    const std::string& Get() const { return bytes_; }

  private:
    std::string bytes_;
};

using Pairs = std::vector<std::pair<std::uint16_t, std::uint16_t>>;

// An element record: type, five values, its pairs (in its extension when more than six), and
// the count when it should lie.
struct Rec {
    std::uint16_t type;
    std::vector<float> values;
    Pairs pairs;
    int count = -1;
};

Bytes ElementFile(const std::vector<Rec>& records) {
    Bytes b;
    for (const Rec& r : records) {
        const std::size_t start = b.Get().size();
        const std::size_t n = r.count < 0 ? r.pairs.size() : static_cast<std::size_t>(r.count);
        b.U16(r.type).U16(static_cast<std::uint16_t>(n)).Zeros(2);
        for (const float v : r.values) {
            b.F32(v);
        }
        if (n > 6) {
            b.Zeros(26);
        }
        for (const auto& [p, q] : r.pairs) {
            b.U16(p).U16(q);
        }
        b.PadTo(start + (n > 6 ? 1652 : 50));
    }
    return b;
}

// Points (0, 0), (10, 0), (10, 10), (0, 10).
Bytes Square() {
    Bytes b;
    b.Zeros(2);
    for (const auto& [x, y] :
         {std::pair{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 10.0f}, {0.0f, 10.0f}}) {
        b.F32(x).F32(y).Zeros(12);
    }
    return b;
}

TEST(DatElements, YhRecordsOverTheirPoints) {
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    Pairs eight;
    for (std::uint16_t i = 0; i < 8; ++i) {
        eight.push_back(
            {static_cast<std::uint16_t>(i % 4), static_cast<std::uint16_t>((i + 1) % 4)});
    }
    Elements bounded{"L 0 0 10 0"};
    bounded.insert(bounded.end(), 399, "L 0 0 0 0");
    bounded.push_back("L 5 5 6 6");
    const struct {
        const char* what;
        std::vector<Rec> records;
        Elements got;
    } cases[] = {
        {"a line by its values", {{0, {1, 1, 4, 5, 0}, {}}}, {"L 1 1 4 5"}},
        {"a circle by its values", {{3, {2, 2, 3, 0, -1}, {}}}, {"C 2 2 3"}},
        // Degenerate circles and arcs are told, as in every format.
        {"circles of no radius",
         {{3, {2, 2, -3, 0, -1}, {}}, {3, {2, 2, 0, 0, -1}, {}}, {3, {2, 2, 3, 0, -1}, {}}},
         {"-", "-", "C 2 2 3"}},
        {"round from a point to itself",
         {{1, {0, 0, 0, 0, 0}, {{1, 1}, {1, 3}}}},
         {"-", "B 0 0 10 0 0 10"}},
        {"straight by b and angle",
         {{3, {0, 0, 0, 1, 1}, {{0, 1}, {1, 2}}}},
         {"L 0 0 10 0", "L 10 0 10 10"}},
        {"round between points", {{1, {0, 0, 0, 0, 0}, {{1, 3}}}}, {"B 0 0 10 0 0 10"}},
        {"round about a centre of no number",
         {{1, {kNan, 0, 0, 0, 0}, {{1, 3}, {3, 1}}}},
         {"-", "-"}},
        {"eight pairs in the extension, the next record after it",
         {{0, {0, 0, 0, 0, 0}, eight}, {0, {1, 2, 3, 4, 0}, {}}},
         {"L 0 0 10 0", "L 10 0 10 10", "L 10 10 0 10", "L 0 10 0 0", "L 0 0 10 0", "L 10 0 10 10",
          "L 10 10 0 10", "L 0 10 0 0", "L 1 2 3 4"}},
        // Never the last point in its place: the element is told, the rest drawn.
        {"pairs naming points the file does not hold",
         {{0, {0, 0, 0, 0, 0}, {{0, 1}, {3, 4}, {9, 2}, {1, 2}}}},
         {"L 0 0 10 0", "-", "-", "L 10 0 10 10"}},
        {"a count beyond the record's room",
         {{0, {0, 0, 0, 0, 0}, {{0, 1}}, 7000}, {0, {5, 5, 6, 6, 0}, {}}},
         bounded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingSink sink;
        wedm::dat::ReadYhPair(Square().Get(), ElementFile(c.records).Get(), sink);
        EXPECT_EQ(sink.Texts(), c.got);
    }
}

// A file cut short at its end: what came whole is read, the point or record cut is told once,
// and nothing is drawn from bytes that are not there.
TEST(DatElements, YhFilesCutShort) {
    const Bytes lines =
        ElementFile({{0, {1, 1, 4, 5, 0}, {}}, {0, {0, 0, 0, 0, 0}, {{0, 1}, {1, 2}, {2, 3}}}});
    const struct {
        const char* what;
        std::string points, elements;
        Elements got;
    } cases[] = {
        {"a record cut inside its values", Square().Get(), lines.Cut(50 - 20), {"L 1 1 4 5", "-"}},
        {"a record cut inside its head", Square().Get(), lines.Cut(50 - 3), {"L 1 1 4 5", "-"}},
        {"a record cut inside its pairs",
         Square().Get(),
         lines.Cut(50 - 26 - 6),
         {"L 1 1 4 5", "L 0 0 10 0", "-"}},
        {"a record cut after its pairs is whole",
         Square().Get(),
         lines.Cut(50 - 26 - 12),
         {"L 1 1 4 5", "L 0 0 10 0", "L 10 0 10 10", "L 10 10 0 10"}},
        // Point 2 cut inside its numbers, point 3 not there: no pair takes the last whole point
        // in their place.
        {"a point cut inside its numbers",
         Square().Cut(20 + 14),
         lines.Get(),
         {"-", "L 1 1 4 5", "L 0 0 10 0", "-", "-"}},
        {"a point cut after its numbers",
         Square().Cut(4),
         lines.Get(),
         {"-", "L 1 1 4 5", "L 0 0 10 0", "L 10 0 10 10", "-"}},
        {"no points at all", "\0"s, lines.Get(), {"L 1 1 4 5", "-", "-", "-"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingSink sink;
        wedm::dat::ReadYhPair(c.points, c.elements, sink);
        EXPECT_EQ(sink.Texts(), c.got);
    }
}

TEST(DatElements, AStopEndsTheYhReadingAtItsNextRecord) {
    RecordingSink sink;
    sink.stopAfter = 1;
    wedm::dat::ReadYhPair(Square().Get(),
                          ElementFile({{0, {1, 1, 4, 5, 0}, {}}, {0, {2, 2, 4, 5, 0}, {}}}).Get(),
                          sink);
    EXPECT_EQ(sink.Texts(), (Elements{"L 1 1 4 5"}));
}

// An arc by its centre and ends: where the two radii disagree the centre moves to the point as
// far from both ends (their mean radius) nearer the given one.
TEST(ArcByPoints, TheCentreIsEvenedOutWhereTheRadiiDisagree) {
    const double root5 = std::sqrt(5.0);
    const struct {
        const char* what;
        double c[2], s[2], e[2];
        bool drawn;
        double cx, cy, r;
    } cases[] = {
        {"radii agree", {0, 0}, {10, 0}, {0, 10}, true, 0, 0, 10},
        {"within 1e-4", {0, 0}, {10, 0}, {0, 10.00009}, true, 0, 0, 10},
        // Radii 10 and 5: the mean 7.5 from (130, 110) and (120, 115).
        {"radii 10 and 5",
         {120, 110},
         {130, 110},
         {120, 115},
         true,
         125 - root5,
         112.5 - 2 * root5,
         7.5},
        // Radii 5 and 3 along the chord: the mean 4 barely spans the chord of 8.
        {"mean radius of half the chord", {5, 0}, {0, 0}, {8, 0}, true, 4, 0, 4},
        {"a radius below 0.001", {0, 0}, {0.0005, 0}, {0, 0.0005}, false, 0, 0, 0},
        {"a chord below 0.001", {0, 0}, {10, 0}, {10, 0.0005}, false, 0, 0, 0},
        {"a centre of no number", {NAN, 0}, {10, 0}, {0, 10}, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        double cx = c.c[0];
        double cy = c.c[1];
        double r = 0.0;
        ASSERT_EQ(wedm::ArcByPointsCircle(c.s[0], c.s[1], c.e[0], c.e[1], cx, cy, r), c.drawn);
        if (c.drawn) {
            EXPECT_NEAR(cx, c.cx, 1e-9);
            EXPECT_NEAR(cy, c.cy, 1e-9);
            EXPECT_NEAR(r, c.r, 1e-9);
            EXPECT_NEAR(std::hypot(c.e[0] - cx, c.e[1] - cy), c.r, 1e-4);
        }
    }
}

}  // namespace
