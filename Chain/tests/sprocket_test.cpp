/*
 * Checks the sprocket generator in four ways. Its default parameters are compared with worked
 * numbers. A table of teeth, gap and size cases must give gaps that form one chain of tangent
 * pieces, each a tooth apart about the layer's origin. Refused parameters must leave the layer
 * empty and return the matching message. More gaps than teeth must stop at one revolution. ArcAt
 * and LineAt walk the layer's containers by position, and ArcArcKink and LineArcKink measure how
 * far a joint is from tangent.
 */
#include "Chain/sprocket.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>

#include "Chain/tests/outline_checks.h"
#include "curve_preview/plane_geometry.h"

namespace {

using chain::GenerateSprocket;
using chain::SprocketParameters;
using curves::CPrevArc;
using curves::CPrevLayer;
using curves::CPrevLine;
using curves::pi;

// std::next walks i elements from the start, so these work on containers without random access.
const CPrevArc& ArcAt(const CPrevLayer& layer, std::size_t i) {
    return *std::next(layer.arcs.begin(), static_cast<long>(i));
}
const CPrevLine& LineAt(const CPrevLayer& layer, std::size_t i) {
    return *std::next(layer.lines.begin(), static_cast<long>(i));
}

TEST(Sprocket, DefaultsGiveTheWorkedGap) {
    CPrevLayer layer;
    ASSERT_TRUE(GenerateSprocket(layer, SprocketParameters{}).built);
    // 40 lines and 120 arcs are 2 lines and 6 arcs per gap for 20 gaps, the same per-gap counts
    // the table test checks as 2e and 6e.
    EXPECT_EQ(layer.lines.size(), 40u);
    EXPECT_EQ(layer.arcs.size(), 120u);

    chain::SprocketGap gap;
    ASSERT_TRUE(chain::ConstructSprocketGap(20, 8, 5, gap));
    // The pitch radius is p / (2 sin(pi / z)), as the picture code computes it: 8 / (2 sin 9°) =
    // 25.5698.
    EXPECT_NEAR(gap.pitchRadius, 25.5698, 1e-4);
    EXPECT_NEAR(gap.seatRadius, 2.5625, 1e-9);
    EXPECT_NEAR(gap.workRadius, 6.5625, 1e-9);
    EXPECT_NEAR(gap.topRadius, 3.6099, 1e-4);
    EXPECT_NEAR(gap.tipRadius, 27.4150, 1e-4);

    // Arc 1 runs from a to its mirror, arc 2 from b to a, line 1 from c to b, arc 4 from c to d.
    const CPrevArc& seat = ArcAt(layer, 0);
    // Opposite start and end y values put gap 0 symmetric about the positive x axis.
    EXPECT_NEAR(seat.startX, 23.9922, 1e-4);
    EXPECT_NEAR(seat.startY, 2.0193, 1e-4);
    EXPECT_NEAR(seat.endY, -2.0193, 1e-4);
    const CPrevArc& work = ArcAt(layer, 1);
    EXPECT_NEAR(work.startX, 25.4894, 1e-4);
    EXPECT_NEAR(work.startY, 2.8977, 1e-4);
    const CPrevLine& flank = LineAt(layer, 0);
    EXPECT_NEAR(flank.x1, 25.9519, 1e-4);
    EXPECT_NEAR(flank.y1, 3.0921, 1e-4);
    const CPrevArc& top = ArcAt(layer, 3);
    EXPECT_NEAR(top.endX, 27.1364, 1e-4);
    EXPECT_NEAR(top.endY, 3.8985, 1e-4);
    const CPrevArc& tip = ArcAt(layer, 5);
    // 8.18° to 9.82° is symmetric about 9°, half the 18° tooth step of 20 teeth, so the tip arc
    // lies midway between gap 0 and gap 1.
    EXPECT_NEAR(tip.startAngle * 180 / pi, 8.18, 0.005);
    EXPECT_NEAR(tip.endAngle * 180 / pi, 9.82, 0.005);
}

struct OutlineCase {
    // Fields follow SprocketParameters' order, z, e, p, dr, as they are passed on at the generator
    // call.
    uint32_t z;
    uint32_t e;
    double p;
    double dr;
};

class SprocketOutline : public testing::TestWithParam<OutlineCase> {};

// Tangent joints: the centres of two arcs and their common point lie on one line, and a line
// leaving an arc is perpendicular to the radius at the joint.
double ArcArcKink(const CPrevArc& a, const CPrevArc& b, double x, double y) {
    // Each angle is a radius's direction to the joint; the sine of their difference is 0 when the
    // radii are parallel or opposite.
    const double u = curves::VectorAngle(x - a.centreX, y - a.centreY);
    const double v = curves::VectorAngle(x - b.centreX, y - b.centreY);
    return std::abs(std::sin(u - v));
}
double LineArcKink(const CPrevLine& line, const CPrevArc& arc, double x, double y) {
    // The cosine is 0 when the line runs perpendicular to the radius at the joint.
    const double u = curves::VectorAngle(x - arc.centreX, y - arc.centreY);
    return std::abs(std::cos(u - line.angle));
}

TEST_P(SprocketOutline, GapsFormOneChainOfTangentPieces) {
    const OutlineCase c = GetParam();
    CPrevLayer layer;
    // A non-zero origin shows that the gaps are placed about the layer's origin and not about (0,
    // 0).
    layer.originX = 12.5;
    layer.originY = -7.25;
    ASSERT_TRUE(GenerateSprocket(layer, {c.z, c.e, c.p, c.dr}).built);
    EXPECT_EQ(layer.lines.size(), 2u * c.e);
    EXPECT_EQ(layer.arcs.size(), 6u * c.e);
    // The chain closes only when every tooth has a gap; otherwise it has two free ends.
    EXPECT_TRUE(outline_checks::IsOneChain(outline_checks::CheckJoints(layer), c.e == c.z));

    chain::SprocketGap g;
    ASSERT_TRUE(chain::ConstructSprocketGap(c.z, c.p, c.dr, g));
    const CPrevArc& seat = ArcAt(layer, 0);
    const CPrevArc& work = ArcAt(layer, 1);
    const CPrevArc& top = ArcAt(layer, 3);
    const CPrevArc& tip = ArcAt(layer, 5);
    const CPrevLine& flank = LineAt(layer, 0);
    // The seat and work arcs meet at the work arc's end; the flank's second end meets the work arc
    // and its first end meets the top arc.
    EXPECT_LT(ArcArcKink(seat, work, work.endX, work.endY), 1e-9);
    EXPECT_LT(LineArcKink(flank, work, flank.x2, flank.y2), 1e-9);
    EXPECT_LT(LineArcKink(flank, top, flank.x1, flank.y1), 1e-9);
    EXPECT_NEAR(std::hypot(top.endX - layer.originX, top.endY - layer.originY), g.tipRadius, 1e-6);
    EXPECT_NEAR(tip.radius, g.tipRadius, 1e-6);
    EXPECT_NEAR(seat.radius, g.seatRadius, 1e-9);

    // Gap k sits one tooth after gap k - 1, whatever order the copies were made in.
    std::size_t seats = 0;
    // Seat arcs are picked out by radius. Each centre's angle over the tooth step must be a whole
    // number below e, e.g. z = 20 and a centre at 36° give k = 2.
    for (const CPrevArc& arc : layer.arcs) {
        if (std::abs(arc.radius - g.seatRadius) > 1e-6) {
            continue;
        }
        const double a =
            curves::VectorAngle(arc.centreX - layer.originX, arc.centreY - layer.originY);
        const double k = a / (2 * pi / c.z);
        EXPECT_NEAR(k, std::round(k), 1e-6);
        EXPECT_LT(std::lround(k), static_cast<long>(c.e));
        EXPECT_NEAR(std::hypot(arc.centreX - layer.originX, arc.centreY - layer.originY),
                    g.pitchRadius, 1e-6);
        ++seats;
    }
    // Exactly one seat per gap, so no gap is drawn twice or left out.
    EXPECT_EQ(seats, c.e);
}

// The cases are a full and a one-gap default, the fewest accepted teeth (4), odd teeth with a
// partial set of gaps, many teeth, and many teeth with few gaps.
INSTANTIATE_TEST_SUITE_P(Table, SprocketOutline,
                         testing::Values(OutlineCase{20, 20, 8, 5}, OutlineCase{20, 1, 8, 5},
                                         OutlineCase{4, 4, 12.7, 8.51},
                                         OutlineCase{9, 5, 15.875, 10.16},
                                         OutlineCase{57, 57, 25.4, 15.88},
                                         OutlineCase{120, 7, 9.525, 6.35}));

struct RefusalCase {
    SprocketParameters parameters;
    std::u16string message;
};

TEST(Sprocket, RefusalsBuildNothing) {
    const RefusalCase cases[] = {
        {{3, 3, 8, 5}, chain::kTooFewTeeth},
        {{0, 0, 8, 5}, chain::kTooFewTeeth},
        {{20, 0, 8, 5}, chain::kNoGaps},
        {{20, 20, 8, 8.5}, chain::kBadParameters},
        {{20, 20, 0.005, 0.004}, chain::kBadParameters},
        {{20, 20, 8, 0.005}, chain::kBadParameters},
        {{20, 20, 8, std::nan("")}, chain::kBadParameters},
        // A negative count typed into the teeth box comes in as a huge unsigned number.
        {{4294967291u, 20, 8, 5}, chain::kBadParameters},
    };
    for (const RefusalCase& c : cases) {
        // A fresh layer per case means each emptiness check covers that case alone.
        CPrevLayer layer;
        const chain::SprocketResult result = GenerateSprocket(layer, c.parameters);
        EXPECT_FALSE(result.built);
        EXPECT_EQ(std::u16string(result.message), c.message);
        EXPECT_TRUE(layer.lines.empty());
        EXPECT_TRUE(layer.arcs.empty());
    }
}

TEST(Sprocket, MoreGapsThanTeethDrawOneRevolution) {
    CPrevLayer layer;
    ASSERT_TRUE(GenerateSprocket(layer, {6, 9, 8, 5}).built);
    // 36 arcs are 6 per gap times 6 teeth: the 3 gaps beyond a full turn are not drawn, and the
    // outline closes.
    EXPECT_EQ(layer.arcs.size(), 36u);
    EXPECT_TRUE(outline_checks::IsOneChain(outline_checks::CheckJoints(layer), true));
}

}  // namespace
