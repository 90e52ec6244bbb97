/*
 * Tests GenerateRack on a layer of lines and arcs. A default rack with a shifted origin is checked
 * against hand-worked numbers, and a table of racks is checked for flat lines only at root and tip
 * height, flanks leaning by the pressure angle, and roundings of the expected radius. Each case
 * must also form one open chain. Refused parameters must leave the layer empty with its origin
 * unmoved. XExtent supplies the horizontal span that both the worked rack and the table compare
 * against z·p + p + 2·xL.
 */
#include "Curves/rack.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "curve_preview/plane_geometry.h"
#include "test_support.h"

namespace curves {
namespace {

using testing::IsOneChain;

// Starts inverted so the first line sets both bounds; a layer with no lines leaves it inverted.
struct Extent {
    double minX = 1e300;
    double maxX = -1e300;
};

// Only lines count towards the span; arcs are not looked at.
Extent XExtent(const CPrevLayer& layer) {
    Extent e;
    for (const CPrevLine& l : layer.lines) {
        e.minX = std::min({e.minX, l.x1, l.x2});
        e.maxX = std::max({e.maxX, l.x1, l.x2});
    }
    return e;
}

TEST(RackTest, DefaultsGiveTheWorkedRack) {
    CPrevLayer layer;
    layer.originX = 30;
    layer.originY = -4;
    RackParameters rack;
    // With the module of 2 that the worked numbers below assume, this is a root rounding of 0.58,
    // the same as the table's first row.
    rack.rf = 0.29 * rack.m;
    ASSERT_TRUE(GenerateRack(layer, rack).built);
    EXPECT_EQ(layer.lines.size(), 41u);
    EXPECT_EQ(layer.arcs.size(), 20u);
    // Root corner of the first flank: -p/4 - (1+c)·m·tan α with p = 2π and (1+c)·m = 2.5, so
    // -1.5708 - 0.9099 = -2.4807.
    const double xL = -pi * 2 / 4 - 2.5 * std::tan(20 * pi / 180);
    EXPECT_NEAR(xL, -2.4807, 1e-4);
    // The origin moves by xL + p, so 30 - 2.4807 + 6.2832 ≈ 33.8025.
    EXPECT_NEAR(layer.originX, 30 + xL + 2 * pi, 1e-12);
    // The leading root line starts where the origin shift puts the first point.
    const CPrevLine& lead = *layer.lines.begin();
    // So the first point sits at -(xL + p) ≈ -3.8025 in layer coordinates.
    EXPECT_NEAR(lead.x1 + layer.originX, 30, 1e-12);
    // The root line stops one tangent length of the rounding short of xL: 0.58·tan 35° ≈ 0.406,
    // and -2.4807 - 0.406 ≈ -2.8868.
    EXPECT_NEAR(lead.x2, -2.8868, 1e-4);
    const Extent e = XExtent(layer);
    // z·p + p + 2·xL = 62.832 + 6.283 - 4.961 ≈ 64.154.
    EXPECT_NEAR(e.maxX - e.minX, 64.154, 1e-3);
    EXPECT_TRUE(IsOneChain(layer, false));
}

// One table row: the rack and the element counts it must produce.
struct RackCase {
    RackParameters rack;
    std::size_t lines;
    std::size_t arcs;
};

class RackTable : public ::testing::TestWithParam<RackCase> {};

TEST_P(RackTable, TeethAreExactTrapezoidsWithTangentRoundings) {
    const RackCase c = GetParam();
    const RackParameters& s = c.rack;
    CPrevLayer layer;
    ASSERT_TRUE(GenerateRack(layer, s).built);
    EXPECT_EQ(layer.lines.size(), c.lines);
    EXPECT_EQ(layer.arcs.size(), c.arcs);
    EXPECT_TRUE(IsOneChain(layer, false));

    const double alpha = s.alpha * pi / 180;
    const double p = pi * s.m;
    // Whole tooth depth: tip lines lie at y = h and root lines at y = 0.
    const double h = s.ha * s.m + (1 + s.c) * s.m;
    const Extent e = XExtent(layer);
    const double xL = -p / 4 - (1 + s.c) * s.m * std::tan(alpha);
    // Same span rule as the worked rack: z + 1 pitches, less the two root-corner offsets.
    EXPECT_NEAR(e.maxX - e.minX, s.z * p + p + 2 * xL, 1e-9);
    for (const CPrevLine& l : layer.lines) {
        const bool flat = std::fabs(l.y1 - l.y2) < 1e-12;
        if (flat) {
            EXPECT_TRUE(std::fabs(l.y1) < 1e-12 || std::fabs(l.y1 - h) < 1e-12) << l.y1;
        } else {
            // Flanks lean by the pressure angle from the vertical.
            const double lean = std::atan2(std::fabs(l.x2 - l.x1), std::fabs(l.y2 - l.y1));
            // atan2 of |dx| over |dy| gives the angle from the vertical.
            EXPECT_NEAR(lean, alpha, 1e-9);
        }
    }
    // Each rounding touches its flat line (centre one radius from it) and meets a flank at
    // a right angle to the flank.
    for (const CPrevArc& a : layer.arcs) {
        // A root rounding has its centre rf above y = 0, and a tip rounding has its centre ra
        // below y = h.
        const bool root = std::fabs(a.centreY - a.radius) < 1e-9;
        const bool tip = std::fabs(a.centreY + a.radius - h) < 1e-9;
        EXPECT_TRUE(root || tip);
        EXPECT_NEAR(a.radius, root ? s.rf : s.ra, 1e-9);
        const double span = a.endAngle - a.startAngle;
        // A rounding turns between a flat line and a flank that leans α from the vertical, so it
        // spans 90° - α.
        EXPECT_NEAR(span, pi / 2 - alpha, 1e-9);
    }
}

// The fields not set here keep their defaults.
RackParameters Rack(uint32_t z, double alpha, double m, double rf, double ra) {
    RackParameters r;
    r.z = z;
    r.alpha = alpha;
    r.m = m;
    r.rf = rf;
    r.ra = ra;
    return r;
}

// Lines are three per tooth (two flanks and a tip) plus z - 1 root lines between teeth and the
// leading and trailing ones, giving 4z + 1. Arcs are two per tooth for each nonzero rounding
// radius, e.g. z = 10 with only rf gives 20.
INSTANTIATE_TEST_SUITE_P(
    Table, RackTable,
    ::testing::Values(RackCase{Rack(10, 20, 2, 0.58, 0), 41, 20},
                      // Without roundings the teeth are sharp trapezoids.
                      RackCase{Rack(10, 20, 2, 0, 0), 41, 0},
                      // One tooth between the leading and the trailing root line.
                      RackCase{Rack(1, 20, 2, 0.58, 0.3), 5, 4},
                      RackCase{Rack(7, 14.5, 3.5, 1, 0.5), 3 * 7 + 2 + 6, 28},
                      RackCase{Rack(25, 25, 0.5, 0.1, 0.1), 3 * 25 + 2 + 24, 100}));

// A pressure angle of 0.5, 90 or NaN, zero teeth, and one tooth over kMaxRackTeeth are each
// refused with their message.
TEST(RackTest, RefusalsBuildNothing) {
    const struct {
        RackParameters rack;
        std::u16string_view message;
    } cases[] = {
        {Rack(10, 0.5, 2, 0.58, 0), kPressureAngleError},
        {Rack(10, 90, 2, 0.58, 0), kPressureAngleError},
        {Rack(10, std::nan(""), 2, 0.58, 0), kPressureAngleError},
        {Rack(0, 20, 2, 0.58, 0), kPositiveIntegerPrompt},
        {Rack(kMaxRackTeeth + 1, 20, 2, 0.58, 0), u"请输入一个 1 至 60000 之间的整数。"},
    };
    for (const auto& c : cases) {
        CPrevLayer layer;
        const Generated result = GenerateRack(layer, c.rack);
        EXPECT_FALSE(result.built);
        EXPECT_EQ(result.message, c.message);
        EXPECT_TRUE(layer.lines.empty());
        EXPECT_TRUE(layer.arcs.empty());
        // A refusal must not move the origin either.
        EXPECT_EQ(layer.originX, 0);
    }
}

}  // namespace
}  // namespace curves
