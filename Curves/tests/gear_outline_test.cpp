/*
 * Checks the tooth outlines CGearOutline::Build writes into a CPrevLayer: arcs about the origin on
 * the tip and root circles, fillet arcs, radial segments and arc-approximated involute flanks,
 * joined into one chain. The tests read the radii the outline exposes (ra, r, rf, rb, rho) and
 * measure the layer against them; a parameter table samples every flank arc against the exact
 * involutes of both flanks of each drawn tooth. Refused parameters must leave the layer empty and
 * give a message.
 */
#include "Curves/gear_outline.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "curve_preview/plane_geometry.h"
#include "test_support.h"

namespace curves {
namespace {

using testing::IsOneChain;
using testing::Point;

constexpr double kTwoPi = 2 * pi;

// External gears get a root fillet of 0.33·m and internal ones a tip fillet; a teeth count of 0
// draws all z.
GearParameters Gear(uint32_t z, double m, bool external = true, uint32_t teeth = 0) {
    GearParameters g;
    g.data.z = z;
    g.data.m = m;
    g.data.external = external;
    g.rootFillet = external ? 0.33 * m : 0;
    g.tipFillet = external ? 0 : 0.33 * m;
    g.effectiveTeeth = teeth == 0 ? z : teeth;
    return g;
}

// fmod keeps the sign of a, so both corrections are needed to land in [−π, π]: 7 becomes about
// 0.717 and −4 about 2.283.
double Wrap(double a) {
    a = std::fmod(a, kTwoPi);
    if (a > pi) {
        a -= kTwoPi;
    }
    if (a < -pi) {
        a += kTwoPi;
    }
    return a;
}

// An origin-centred arc lies on the tip or root circle.
bool CentredOnOrigin(const CPrevArc& a) {
    return std::hypot(a.centreX, a.centreY) < 1e-9;
}

TEST(GearOutlineTest, InitialValuesGiveTheWorkedGear) {
    CPrevLayer layer;
    layer.tolerance = 0.02;
    CGearOutline gear(layer, Gear(20, 2));
    ASSERT_TRUE(gear.Build().built);
    // z 20, m 2: ra = (20 + 2)·2/2 = 22, r = 20, rf = 20 − 1.25·2 = 17.5, rb = 20·cos 20° ≈
    // 18.794.
    EXPECT_DOUBLE_EQ(gear.ra, 22);
    EXPECT_DOUBLE_EQ(gear.r, 20);
    EXPECT_DOUBLE_EQ(gear.rf, 17.5);
    EXPECT_NEAR(gear.rb, 18.794, 5e-4);
    EXPECT_TRUE(IsOneChain(layer, true));
    // Each tooth space has its radial segment from the base circle down to rf + rho.
    int radial = 0;
    for (const CPrevLine& l : layer.lines) {
        const double outer = std::max(std::hypot(l.x1, l.y1), std::hypot(l.x2, l.y2));
        const double inner = std::min(std::hypot(l.x1, l.y1), std::hypot(l.x2, l.y2));
        // 18.16 is rf + rho, with rho the 0.66 root fillet; two segments per tooth space make 40.
        if (std::fabs(outer - gear.rb) < 1e-9 && std::fabs(inner - 18.16) < 1e-9) {
            ++radial;
        }
    }
    EXPECT_EQ(radial, 40);
    // The first tooth's axis lies along +x: one tip arc is centred on angle 0.
    int tips = 0;
    bool onAxis = false;
    for (const CPrevArc& a : layer.arcs) {
        if (CentredOnOrigin(a) && std::fabs(a.radius - 22) < 1e-9) {
            ++tips;
            onAxis = onAxis || std::fabs(Wrap((a.startAngle + a.endAngle) / 2)) < 1e-9;
        }
    }
    EXPECT_EQ(tips, 20);
    EXPECT_TRUE(onAxis);
}

struct OutlineCase {
    GearParameters gear;
    double tolerance;
};

GearParameters With(GearParameters g, double alpha, double x, double start) {
    g.data.alpha = alpha;
    g.data.x = x;
    g.startAngle = start;
    return g;
}

class GearOutlineTable : public ::testing::TestWithParam<OutlineCase> {};

TEST_P(GearOutlineTable, TeethAreInvoluteFlanksBetweenTipAndRootArcs) {
    const OutlineCase c = GetParam();
    const GearParameters& s = c.gear;
    CPrevLayer layer;
    layer.tolerance = c.tolerance;
    CGearOutline gear(layer, s);
    ASSERT_TRUE(gear.Build().built);
    const uint32_t teeth = std::min(s.effectiveTeeth, s.data.z);
    EXPECT_TRUE(IsOneChain(layer, teeth == s.data.z));

    const double pitch = kTwoPi / s.data.z;
    // Tooth axes lie at π/2 + q + k·pitch, which the tip check below relies on.
    const double q = SweepAngle(pi / 2, s.startAngle * pi / 180);
    // Roll of the pitch point and the tooth turn, as the construction defines them.
    const double tp = std::sqrt(gear.r * gear.r / (gear.rb * gear.rb) - 1);
    const double pitchPolar = tp - std::atan(tp);
    const double alpha = s.data.alpha * pi / 180;
    // The last term is half the pitch-circle tooth thickness as an angle; for z 20, m 2, x 0,
    // delta is 1.5708 − 0.0149 − 0.0785 ≈ 1.477, the right flank's turn with the tooth axis at
    // π/2.
    const double delta =
        pi / 2 - pitchPolar -
        (2 * s.data.x * s.data.m * std::tan(alpha) + pi * s.data.m / 2) / (2 * gear.r);
    int tips = 0;
    int roots = 0;
    for (const CPrevArc& a : layer.arcs) {
        if (CentredOnOrigin(a)) {
            const bool tip = std::fabs(a.radius - gear.ra) < 1e-9;
            EXPECT_TRUE(tip || std::fabs(a.radius - gear.rf) < 1e-9) << a.radius;
            if (tip) {
                // Tip arcs are centred on the teeth axes.
                const double mid = (a.startAngle + a.endAngle) / 2 - pi / 2 - q;
                const double k = mid / pitch;
                // The remainder of mid over the pitch must vanish modulo one pitch.
                EXPECT_NEAR(Wrap((k - std::round(k)) * pitch), 0, 1e-9);
            }
            (tip ? tips : roots)++;
            continue;
        }
        const double rs = std::hypot(a.startX, a.startY);
        const double re = std::hypot(a.endX, a.endY);
        if (std::min(rs, re) < gear.rb - 1e-3 || std::fabs(rs - gear.rf) < 1e-9 ||
            std::fabs(re - gear.rf) < 1e-9) {
            continue;  // a fillet: it reaches the root circle
        }
        // Involutes of one base circle are parallel curves: the distance from a point to the
        // flank is rb times the difference of their turns.
        for (const Point& p : testing::SampleLayer([&] {
                 CPrevLayer one;
                 one.arcs.AddArc(a.centreX, a.centreY, a.startX, a.startY, a.endX, a.endY);
                 return one;
             }())) {
            const double rho = std::hypot(p.x, p.y);
            // Roll parameter of the sample point, clamped to 0 inside the base circle.
            const double t = std::sqrt(std::max(rho * rho / (gear.rb * gear.rb) - 1, 0.0));
            const double polar = VectorAngle(p.x, p.y);
            // A right-flank point has polar = turn + inv(t); the left flank mirrors the turn about
            // the tooth axis to 2·axis − turn, with polar = that mirror − inv(t).
            const double right = polar - (t - std::atan(t));
            const double left = polar + (t - std::atan(t));
            double best = 1e300;
            for (uint32_t k = 0; k < teeth; ++k) {
                const double turn = delta + q + k * pitch;
                const double axis = pi / 2 + q + k * pitch;
                best = std::min({best, std::fabs(Wrap(right - turn)),
                                 std::fabs(Wrap(left - (2 * axis - turn)))});
            }
            // The nearest turn difference over all drawn teeth, scaled by rb, is the distance to
            // the flank and must be within the layer tolerance.
            EXPECT_LE(best * gear.rb, c.tolerance) << p.x << "," << p.y;
        }
    }
    // One tip arc and one root arc per drawn tooth.
    EXPECT_EQ(tips, static_cast<int>(teeth));
    EXPECT_EQ(roots, static_cast<int>(teeth));
}

INSTANTIATE_TEST_SUITE_P(
    Table, GearOutlineTable,
    ::testing::Values(OutlineCase{Gear(20, 2), 0.02},
                      // Many teeth: the fillet meets the first flank arc.
                      OutlineCase{Gear(60, 2), 0.02},
                      // Three teeth of twenty, then the root arc up to the fourth.
                      OutlineCase{Gear(20, 2, true, 3), 0.02},
                      OutlineCase{With(Gear(20, 2), 20, 0, 90), 0.02},
                      OutlineCase{With(Gear(17, 3.5), 14.5, 0.3, 33), 0.001},
                      OutlineCase{With(Gear(12, 1), 25, 0.5, -40), 0.005},
                      OutlineCase{Gear(40, 2, false), 0.02},
                      OutlineCase{With(Gear(73, 0.8, false, 10), 20, 0.2, 200), 0.01}));

// With one tooth at start 90°, its tip arc is symmetric about the y axis on the positive side.
TEST(GearOutlineTest, StartAngleNinetyKeepsTheFirstToothOnPlusY) {
    CPrevLayer layer;
    layer.tolerance = 0.02;
    GearParameters g = With(Gear(20, 2, true, 1), 20, 0, 90);
    ASSERT_TRUE(CGearOutline(layer, g).Build().built);
    bool tipOnY = false;
    for (const CPrevArc& a : layer.arcs) {
        if (CentredOnOrigin(a) && std::fabs(a.radius - 22) < 1e-9) {
            tipOnY = std::fabs(a.startX + a.endX) < 1e-9 && a.startY > 0;
        }
    }
    EXPECT_TRUE(tipOnY);
}

// Cases cover a module too small, coefficients that put the root above the tip or make the flanks
// cross early, pressure angles of 90° and NaN, a module of 5000, and z 2, which is below 3.
TEST(GearOutlineTest, RefusalsLeaveTheLayerEmpty) {
    auto shaped = [](GearParameters g, double ha, double c, double alpha, double m) {
        g.data.ha = ha;
        g.data.c = c;
        g.data.alpha = alpha;
        g.data.m = m;
        return g;
    };
    const struct {
        GearParameters gear;
        std::u16string_view message;
    } cases[] = {
        {shaped(Gear(20, 2), 1, 0.25, 20, 0.001), kModuleTooSmall},
        // Diameters 35 and 44 typed for an external gear: the root lies above the tip.
        {shaped(Gear(20, 2), -1.25, 0.25, 20, 2), kCoefficientError},
        // Addendum so high that the flanks cross before the tip circle.
        {shaped(Gear(20, 2), 3, 0.25, 20, 2), kCoefficientError},
        {shaped(Gear(20, 2), 1, 0.25, 90, 2), kParameterError},
        {shaped(Gear(20, 2), 1, 0.25, std::nan(""), 2), kParameterError},
        {shaped(Gear(20, 2), 1, 0.25, 20, 5000), kParameterError},
        {Gear(2, 2), u"请输入一个 3 至 60000 之间的整数。"},
    };
    for (const auto& c : cases) {
        CPrevLayer layer;
        layer.tolerance = 0.02;
        // A stray line first, so that an empty layer afterwards shows the refusal cleared it.
        layer.lines.AddLine(0, 0, 1, 1);
        const Generated result = CGearOutline(layer, c.gear).Build();
        EXPECT_FALSE(result.built);
        EXPECT_EQ(result.message, c.message);
        EXPECT_TRUE(layer.lines.empty());
        EXPECT_TRUE(layer.arcs.empty());
    }
}

TEST(GearOutlineTest, ManyTeethPlaceTheFilletTangentToAFlankArc) {
    CPrevLayer layer;
    layer.tolerance = 0.02;
    CGearOutline gear(layer, With(Gear(60, 2, true, 1), 20, 0, 90));
    ASSERT_TRUE(gear.Build().built);
    // rf + rho = 57.5 + 0.66 = 58.16 exceeds rb = 60·cos 20° ≈ 56.38, so the fillet centres lie
    // outside the base circle.
    EXPECT_GT(gear.rf + gear.rho, gear.rb);
    // No radial segment: the fillet leaves the flank itself.
    EXPECT_TRUE(layer.lines.empty());
    // Where a fillet meets a flank arc, the two centres and the joint lie on one line.
    int tangentJoints = 0;
    for (const CPrevArc& fillet : layer.arcs) {
        if (std::fabs(fillet.radius - gear.rho) > 1e-9) {
            continue;
        }
        EXPECT_NEAR(std::hypot(fillet.centreX, fillet.centreY), gear.rf + gear.rho, 1e-9);
        for (const CPrevArc& flank : layer.arcs) {
            if (&flank == &fillet || CentredOnOrigin(flank)) {
                continue;
            }
            for (const Point& joint :
                 {Point{flank.startX, flank.startY}, Point{flank.endX, flank.endY}}) {
                const bool shared =
                    std::hypot(joint.x - fillet.startX, joint.y - fillet.startY) < 1e-9 ||
                    std::hypot(joint.x - fillet.endX, joint.y - fillet.endY) < 1e-9;
                if (shared) {
                    const double u =
                        VectorAngle(joint.x - fillet.centreX, joint.y - fillet.centreY);
                    const double v = VectorAngle(joint.x - flank.centreX, joint.y - flank.centreY);
                    // Tangency: the radii from both centres to the joint are parallel or opposite,
                    // so the sine of their angle difference vanishes.
                    EXPECT_LT(std::fabs(std::sin(u - v)), 1e-9);
                    ++tangentJoints;
                }
            }
        }
    }
    // The single drawn tooth is expected to give two such joints.
    EXPECT_EQ(tangentJoints, 2);
}

TEST(GearOutlineTest, MoreTeethToDrawThanTheGearHasDrawOneRevolution) {
    CPrevLayer layer;
    layer.tolerance = 0.02;
    // 45 drawn teeth on a 20-tooth gear are held to one closed revolution.
    ASSERT_TRUE(CGearOutline(layer, Gear(20, 2, true, 45)).Build().built);
    EXPECT_TRUE(IsOneChain(layer, true));
}

}  // namespace
}  // namespace curves
