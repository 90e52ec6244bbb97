// PM-A95 drawings, as the open and the preview both read them.

#include "wedm/gra_elements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "include/testing/recording_sink.h"

namespace {

using wedm::gra::ReadGraElements;
using wedm::testing::Given;
using wedm::testing::RecordingSink;

constexpr double kPi = std::numbers::pi;

// A file of the points given and the records added after them.
class GraBytes {
  public:
    GraBytes(const std::vector<std::pair<double, double>>& points, std::uint16_t elements,
             int claimedPoints = -1) {
        U16(0).U16(0);
        U16(static_cast<std::uint16_t>(claimedPoints < 0 ? points.size() : claimedPoints));
        U16(elements);
        bytes.append(20, '\0');
        for (const auto& [x, y] : points) {
            F64(x).F64(y);
        }
    }
    GraBytes& Line(std::uint16_t first, std::uint16_t second) {
        U16(first).U16(second).U16(0);
        bytes.append(40, '\0');
        return *this;
    }
    GraBytes& Arc(std::uint16_t kind, double first, double second, double r = 2.0) {
        U16(0).U16(0).U16(kind);
        return F64(1.0).F64(-1.0).F64(first).F64(second).F64(r);
    }
    GraBytes& Head(std::uint16_t kind) { return U16(0).U16(0).U16(kind); }
    GraBytes& Cut(std::size_t bytesOff) {
        bytes.resize(bytes.size() - bytesOff);
        return *this;
    }
    std::string bytes;

  private:
    GraBytes& U16(std::uint16_t v) {
        bytes.push_back(static_cast<char>(v & 0xFF));
        bytes.push_back(static_cast<char>(v >> 8));
        return *this;
    }
    GraBytes& F64(double v) {
        char raw[8];
        std::memcpy(raw, &v, 8);
        bytes.append(raw, 8);
        return *this;
    }
};

struct Read {
    std::size_t lines = 0, circles = 0, arcs = 0, leftOut = 0;
    bool operator==(const Read&) const = default;
};

Read Counted(const RecordingSink& sink) {
    return {sink.Count(Given::kLine), sink.Count(Given::kCircle), sink.Count(Given::kArc),
            sink.Count(Given::kLeftOut)};
}

TEST(GraElements, ArcsAndCirclesByAngles) {
    const struct {
        const char* what;
        std::uint16_t kind;
        double first, second;
        bool circle;
        double a1, a2;  // degrees
    } cases[] = {
        {"counter-clockwise quarter", 1, 0, 90, false, 0, 90},
        {"clockwise quarter, same arc", 2, 90, 0, false, 0, 90},
        {"angles a turn apart", 1, 30, 390, true, 0, 0},
        {"equal angles", 1, 90, 90, true, 0, 0},
        {"a turn apart below zero", 1, -90, 270, true, 0, 0},
        {"through zero", 1, 300, 60, false, 300, 420},
        {"more than a turn apart", 1, 30, 400, false, 30, 40},
        {"nearly three turns apart", 1, 0, 1000, false, 0, 280},
        {"start a turn beyond the end", 1, 800, 0, false, 800, 1080},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingSink sink;
        ASSERT_TRUE(ReadGraElements(GraBytes({}, 1).Arc(c.kind, c.first, c.second).bytes, sink));
        ASSERT_EQ(sink.given.size(), 1u);
        const Given& g = sink.given[0];
        EXPECT_EQ(g.v[0], 1.0);
        EXPECT_EQ(g.v[1], -1.0);
        EXPECT_EQ(g.v[2], 2.0);
        ASSERT_EQ(g.kind, c.circle ? Given::kCircle : Given::kArc);
        if (!c.circle) {
            EXPECT_NEAR(g.v[3], c.a1 * kPi / 180, 1e-12);
            EXPECT_NEAR(g.v[4], c.a2 * kPi / 180, 1e-12);
        }
    }
}

TEST(GraElements, LinesJoinNumberedPoints) {
    RecordingSink sink;
    ASSERT_TRUE(ReadGraElements(
        GraBytes({{0, 0}, {10, 5e-7}, {10, 10}}, 3).Line(1, 2).Line(2, 3).Line(3, 3).bytes, sink));
    ASSERT_EQ(sink.given.size(), 3u);
    // Within 1e-6 of zero a coordinate is zero; the point table itself gives no points.
    EXPECT_EQ(sink.given[0].kind, Given::kLine);
    EXPECT_EQ(sink.given[0].v[3], 0.0);
    EXPECT_EQ(sink.given[1].v[2], 10.0);
    EXPECT_EQ(sink.given[1].v[3], 10.0);
}

// What the format ends or skips passes in silence; what the file names but does not hold, and
// what it cuts short, is left out and counted; the rest is read.
TEST(GraElements, WhatEndsTheListAndWhatIsLeftOut) {
    const std::vector<std::pair<double, double>> two = {{0, 0}, {10, 0}};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        std::string bytes;
        Read read;
    } cases[] = {
        {"point number 0 closes the list",
         GraBytes(two, 3).Line(1, 2).Line(0, 2).Arc(1, 0, 90).bytes,
         {1, 0, 0, 0}},
        {"point number 0 at the second end closes the list",
         GraBytes(two, 3).Line(1, 2).Line(2, 0).Arc(1, 0, 90).bytes,
         {1, 0, 0, 0}},
        {"other kinds are a bare head",
         GraBytes(two, 4).Head(7).Arc(1, 0, 90).Head(9).Line(2, 1).bytes,
         {1, 0, 1, 0}},
        {"a point beyond the table",
         GraBytes(two, 3).Line(1, 9).Line(2, 1).Arc(1, 0, 90).bytes,
         {1, 0, 1, 1}},
        {"no points at all",
         GraBytes({}, 3).Arc(1, 0, 90).Line(1, 2).Arc(1, 0, 45).bytes,
         {0, 0, 2, 1}},
        {"points of no number",
         GraBytes({{0, 0}, {nan, 0}}, 2).Line(1, 2).Arc(1, 0, 90, nan).bytes,
         {0, 0, 0, 2}},
        {"the last record cut short",
         GraBytes(two, 3).Line(1, 2).Arc(1, 0, 90).Arc(1, 0, 45).Cut(1).bytes,
         {1, 0, 1, 1}},
        {"a line cut in its unused bytes",
         GraBytes(two, 2).Arc(1, 0, 90).Line(1, 2).Cut(39).bytes,
         {0, 0, 1, 1}},
        {"a head cut short", GraBytes(two, 2).Line(1, 2).Head(0).Cut(3).bytes, {1, 0, 0, 1}},
        // Nine records claimed, one present: the count the file does not bear out is told.
        {"the list ending at a record's end", GraBytes(two, 9).Line(1, 2).bytes, {1, 0, 0, 1}},
        {"a point cut short", GraBytes(two, 1).Cut(5).bytes, {0, 0, 0, 1}},
        // More or fewer points claimed than the file holds: its records end the file after the
        // two points it holds, so they are read from there and the count is told.
        {"a point count beyond the file", GraBytes(two, 1, 65535).Line(1, 2).bytes, {1, 0, 0, 1}},
        {"a point count of one more",
         GraBytes(two, 2, 3).Line(1, 2).Arc(1, 0, 90).bytes,
         {1, 0, 1, 1}},
        {"a point count of one less",
         GraBytes(two, 2, 1).Line(1, 2).Arc(2, 0, 90).bytes,
         {1, 0, 1, 1}},
        {"no point count", GraBytes(two, 2, 0).Arc(1, 0, 90).Line(2, 1).bytes, {1, 0, 1, 1}},
        // Records that do not end the file leave the count as it stands.
        {"a point count the records do not bear out",
         GraBytes(two, 1, 65535).Line(1, 2).Cut(1).bytes,
         {0, 0, 0, 1}},
        {"no more than the counts", GraBytes(two, 0).bytes, {0, 0, 0, 0}},
        // Whole records after those the element count names: each is told, never passed over.
        {"a count of none with whole records after it",
         GraBytes(two, 0).Line(1, 2).Arc(1, 0, 90).bytes,
         {0, 0, 0, 2}},
        {"a count of one less", GraBytes(two, 1).Line(1, 2).Arc(1, 0, 90).bytes, {1, 0, 0, 1}},
        {"a record after the count behind a bare head",
         GraBytes(two, 1).Line(1, 2).Head(7).Arc(1, 0, 90).bytes,
         {1, 0, 0, 1}},
        // Point number 0 at either end closes the list after the count as within it.
        {"point number 0 first after the count",
         GraBytes(two, 1).Line(1, 2).Line(0, 2).Arc(1, 0, 90).bytes,
         {1, 0, 0, 0}},
        {"point number 0 second after the count",
         GraBytes(two, 1).Line(1, 2).Line(2, 0).Arc(1, 0, 90).bytes,
         {1, 0, 0, 0}},
        {"a record after the count cut short",
         GraBytes(two, 1).Line(1, 2).Arc(1, 0, 90).Cut(1).bytes,
         {1, 0, 0, 0}},
        // Zero bytes after the one line are no records: not taken for points the records would
        // follow either, so the line is read from the table the count names.
        {"zero bytes after the last record",
         GraBytes(two, 1).Line(1, 2).bytes + std::string(48, '\0'),
         {1, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingSink sink;
        ASSERT_TRUE(ReadGraElements(c.bytes, sink));
        EXPECT_EQ(Counted(sink), c.read);
    }
}

TEST(GraElements, ElementsOfNoDrawableNumberAreLeftOut) {
    const double inf = std::numeric_limits<double>::infinity();
    RecordingSink sink;
    ASSERT_TRUE(ReadGraElements(GraBytes({{0, 0}, {1.7e308, 0}, {inf, 0}, {10, 0}}, 6)
                                    .Line(1, 2)
                                    .Line(3, 4)
                                    .Line(1, 4)
                                    .Arc(1, 0, inf)
                                    .Arc(1, 0, 90, -1e300)
                                    .Arc(2, 90, 0)
                                    .bytes,
                                sink));
    EXPECT_EQ(Counted(sink), (Read{1, 0, 1, 4}));
}

// A circle or arc of no radius is told, in this format as in every other.
TEST(GraElements, ArcsOfNoRadiusAreLeftOut) {
    RecordingSink sink;
    ASSERT_TRUE(ReadGraElements(GraBytes({}, 5)
                                    .Arc(1, 0, 90, 0.0)
                                    .Arc(1, 0, 360, -3.0)
                                    .Arc(2, 90, 0, 0.0005)
                                    .Arc(1, 0, 1e-5, 5.0)
                                    .Arc(1, 0, 90)
                                    .bytes,
                                sink));
    EXPECT_EQ(sink.Texts(),
              (std::vector<std::string>{"-", "-", "-", "C 1 -1 5",
                                        wedm::testing::WithNumbers("A", {1, -1, 2, 0, kPi / 2})}));
}

TEST(GraElements, TooFewBytesForTheCountsReadNothing) {
    RecordingSink sink;
    EXPECT_FALSE(ReadGraElements(std::string("\x01\x02\x03", 3), sink));
    EXPECT_FALSE(ReadGraElements({}, sink));
    EXPECT_TRUE(sink.given.empty());  // nothing left out either
}

TEST(GraElements, ReadingStopsWhenTheSinkAsks) {
    RecordingSink sink;
    sink.stopAfter = 1;
    ASSERT_TRUE(
        ReadGraElements(GraBytes({}, 3).Arc(1, 0, 90).Arc(1, 0, 45).Arc(1, 0, 30).bytes, sink));
    EXPECT_EQ(sink.given.size(), 1u);
}

}  // namespace
