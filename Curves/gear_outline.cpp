/*
 * Builds the gear into the referenced layer, clearing it first and again on any refusal.
 * SetConstructionValues derives the radii, CheckGear refuses bad data, BuildFlank fits one
 * involute flank and BuildRootFillet joins that flank to the root circle. The members rho, t0x/t0y
 * and r0x/r0y carry results from one step to the next, so Build's order is required. Mirror then
 * adds the other flank, the tip and root arcs close the tooth, and Repeat copies it around the
 * centre.
 */
#include "Curves/gear_outline.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "curve_preview/plane_geometry.h"
#include "wedm/drawable.h"

namespace curves {

namespace {

constexpr double kTwoPi = 2 * pi;

struct Point {
    double x;
    double y;
};

Point InvoluteOf(double rb, double t) {
    return {rb * (std::cos(t) + t * std::sin(t)), rb * (std::sin(t) - t * std::cos(t))};
}

// Walks the elements present when called from the last to the first; what visit appends is
// not visited.
template <typename List, typename Visit>
void WalkBackwards(List& list, Visit visit) {
    if (list.empty()) {
        return;
    }
    auto it = std::prev(list.end());
    while (true) {
        visit(*it);
        if (it == list.begin()) {
            return;
        }
        --it;
    }
}

}  // namespace

CGearOutline::CGearOutline(CPrevLayer& layer, const GearParameters& parameters)
    : layer_(layer), parameters_(parameters) {}

void CGearOutline::SetConstructionValues() {
    const GearData& g = parameters_.data;
    const double z = g.z;
    // An internal gear takes A = ha + c, C = −c and the tip fillet, so the same formulas below
    // serve both kinds of gear.
    if (g.external) {
        A = g.ha;
        C = g.c;
        rho = parameters_.rootFillet;
    } else {
        A = g.ha + g.c;
        C = -g.c;
        rho = parameters_.tipFillet;
    }
    // The defaults give ra = 22, r = 20, rf = 17.5 and rb ≈ 18.79.
    ra = g.m * (z + 2 * (g.x + A)) / 2;
    r = g.m * z / 2;
    rf = g.m * (z - 2 * (A + C - g.x)) / 2;
    rb = r * std::cos(g.alpha * pi / 180);
}

std::u16string_view GearTeethRangePrompt() {
    static const std::u16string text = CountRangePrompt(kMinGearTeeth, kMaxGearTeeth);
    return text;
}

Generated CGearOutline::CheckGear() const {
    const GearData& g = parameters_.data;
    if (g.z < kMinGearTeeth || g.z > kMaxGearTeeth) {
        return Generated::Refused(GearTeethRangePrompt());
    }
    if (g.m <= 0.001) {
        return Generated::Refused(kModuleTooSmall);
    }
    if (rf > ra) {
        return Generated::Refused(kCoefficientError);
    }
    // The flank needs a tip circle outside a real base circle, and numbers throughout.
    const double values[] = {g.alpha, g.m, g.x, g.ha, g.c, rho, parameters_.startAngle};
    const bool finite = std::all_of(std::begin(values), std::end(values),
                                    [](double v) { return std::isfinite(v); });
    // The negated comparisons also refuse NaN radii; ra > rb keeps the square root in BuildFlank
    // real.
    if (!finite || g.m > kMaxModule || !(rb > 0.001) || !(ra > rb)) {
        return Generated::Refused(kParameterError);
    }
    return Generated::Built();
}

void CGearOutline::BuildFlank() {
    // The involute's radius at roll t is rb·sqrt(1 + t²), so this is the roll that reaches the tip
    // circle: about 0.61 for the defaults, sampled in m + 300 = 302 steps.
    const double tipRoll = std::sqrt(ra * ra / (rb * rb) - 1);
    const double step = tipRoll / (parameters_.data.m + 300);
    CDotList chain;
    for (double t = 0; t < tipRoll; t += step) {
        const Point p = InvoluteOf(rb, t);
        chain.push_back({wedm::SnapNearZero(p.x), wedm::SnapNearZero(-p.y), 0});
    }
    // The exact tip point ends the chain whatever the step rounding; t0x/t0y keep it with y
    // unnegated for Build's tip arc.
    const Point tip = InvoluteOf(rb, tipRoll);
    t0x = tip.x;
    t0y = tip.y;
    chain.push_back({t0x, -t0y, 0});
    layer_.FitArcs(chain);
}

int CGearOutline::BuildRootFillet() {
    // e is the gap between rb and rf + rho. For e = 0.003, rho grows to close the gap; for e =
    // 0.007 with rho > 0.015, rho shrinks by 0.003, which widens the gap to 0.01.
    const double e = rb - (rf + rho);
    if (e > 0 && e < 0.005) {
        rho += e;
    } else if (e > 0 && e < 0.01 && rho > 0.015) {
        rho -= 0.01 - e;
    }
    const double b = rf + rho;
    // When there is room below the base circle, a line joins the fillet's end (b, 0) to the
    // flank's start (rb, 0), unless the two are within 0.001.
    if (rb > b) {
        const double g = VectorAngle(b, -rho);
        r0x = rf * std::cos(g);
        r0y = rf * std::sin(g);
        layer_.arcs.AddArcHead(b, -rho, b, 0, r0x, r0y);
        if (rb - b > 0.001) {
            layer_.lines.AddLine(rb, 0, b, 0);
        }
        return 1;
    }
    // Otherwise the fillet must touch a flank arc. Arcs are tried from the front and dropped on
    // failure; when none are left, the flank is refitted with rho 0.003 larger, at most 11 times.
    int tries = 0;
    while (true) {
        if (layer_.arcs.empty()) {
            if (tries > 10) {
                return 0;
            }
            rho += 0.003;
            // The earlier flank's lines would otherwise stay behind, unjoined.
            layer_.lines.clear();
            BuildFlank();
            ++tries;
            continue;
        }
        if (FilletToArc(*layer_.arcs.begin()) == 1) {
            return 1;
        }
        layer_.arcs.RemoveHead();
    }
}

int CGearOutline::FilletToArc(const CPrevArc& arc) {
    const double kx = arc.centreX;
    const double ky = arc.centreY;
    const double radius = arc.radius;
    double x[2] = {0, 0};
    double y[2] = {0, 0};
    // The fillet centre lies rf + rho from the origin and radius + rho from the arc's centre, so
    // it touches both circles from outside; the lower of the two intersections is used.
    if (IntersectCircles(x, y, rf + rho, kx, ky, radius + rho) < 2) {
        return 0;
    }
    const int lower = y[1] < y[0] ? 1 : 0;
    const double fx = x[lower];
    const double fy = y[lower];
    const double phi = VectorAngle(fx - kx, fy - ky);
    const double px = kx + radius * std::cos(phi);
    const double py = ky + radius * std::sin(phi);
    if (std::fabs(std::hypot(px - kx, py - ky) - radius) > 0.001) {
        return 0;
    }
    const double aP = VectorAngle(px - kx, py - ky);
    const double span = SweepAngle(arc.startAngle, arc.endAngle);
    if (SweepAngle(arc.startAngle, aP) > span || SweepAngle(aP, arc.endAngle) > span) {
        return 0;
    }
    const double endX = arc.endX;
    const double endY = arc.endY;
    // The arc is cut so that it starts at p, and the fillet runs from p to r0, where it touches
    // the root circle.
    layer_.arcs.RemoveHead();
    layer_.arcs.AddArcHead(kx, ky, px, py, endX, endY);
    const double psi = VectorAngle(fx, fy);
    r0x = rf * std::cos(psi);
    r0y = rf * std::sin(psi);
    layer_.arcs.AddArcHead(fx, fy, px, py, r0x, r0y);
    return 1;
}

void CGearOutline::Mirror(double delta) {
    // Walking backwards visits only the original elements; mirrored arcs swap start and end
    // because negating x reverses their direction.
    WalkBackwards(layer_.lines, [&](CPrevLine& line) {
        line.Rotate(delta);
        layer_.lines.AddLine(-line.x1, line.y1, -line.x2, line.y2);
    });
    WalkBackwards(layer_.arcs, [&](CPrevArc& arc) {
        arc.Rotate(delta);
        layer_.arcs.AddArc(-arc.centreX, arc.centreY, -arc.endX, arc.endY, -arc.startX, arc.startY);
    });
}

void CGearOutline::Repeat(uint32_t teeth, double q) {
    const double pitch = kTwoPi / parameters_.data.z;
    // Each copy is made before its source element is turned by q, so copy i ends up turned by i
    // pitches plus q.
    WalkBackwards(layer_.lines, [&](CPrevLine& line) {
        for (uint32_t i = 1; i < teeth; ++i) {
            layer_.lines.AddLine(line.x1, line.y1, line.x2, line.y2)->Rotate(i * pitch + q);
        }
        line.Rotate(q);
    });
    WalkBackwards(layer_.arcs, [&](CPrevArc& arc) {
        for (uint32_t i = 1; i < teeth; ++i) {
            layer_.arcs
                .AddArc(arc.centreX, arc.centreY, arc.startX, arc.startY, arc.endX, arc.endY)
                ->Rotate(i * pitch + q);
        }
        arc.Rotate(q);
    });
}

Generated CGearOutline::Fail(std::u16string_view message) {
    layer_.lines.clear();
    layer_.arcs.clear();
    return Generated::Refused(message);
}

Generated CGearOutline::Build() {
    layer_.lines.clear();
    layer_.arcs.clear();
    SetConstructionValues();
    const Generated checked = CheckGear();
    if (!checked.built) {
        return Fail(checked.message);
    }
    BuildFlank();
    if (BuildRootFillet() == 0) {
        return Fail(kFilletError);
    }

    const GearData& g = parameters_.data;
    const double alpha = g.alpha * pi / 180;
    const Point pitchPoint = InvoluteOf(rb, std::sqrt(r * r / (rb * rb) - 1));
    // The last term is half the pitch-circle tooth thickness, π m / 2 + 2 x m tan(alpha), as an
    // angle: π / 40 ≈ 0.0785 rad for the defaults.
    const double delta = pi / 2 - VectorAngle(pitchPoint.x, pitchPoint.y) -
                         (2 * g.x * g.m * std::tan(alpha) + pi * g.m / 2) / (2 * r);
    Mirror(delta);

    const double u = VectorAngle(t0x, t0y) + delta;
    const double tx = ra * std::cos(u);
    const double ty = ra * std::sin(u);
    if (tx < 0.001) {
        return Fail(kCoefficientError);
    }
    layer_.arcs.AddArc(0, 0, tx, ty, -tx, ty);

    const double v = VectorAngle(r0x, r0y) + delta;
    r0x = rf * std::cos(v);
    r0y = rf * std::sin(v);
    const double w = VectorAngle(r0x, r0y) + kTwoPi / g.z;
    const double r1x = rf * std::cos(w);
    const double r1y = rf * std::sin(w);
    // r1 is the turned r0 moved on by one pitch; the root arc runs from the mirrored fillet end
    // (−r0x, r0y) to r1 and is refused when r1x > −r0x.
    if (r1x > -r0x) {
        return Fail(kCoefficientError);
    }
    layer_.arcs.AddArc(0, 0, -r0x, r0y, r1x, r1y);

    Repeat(std::min(parameters_.effectiveTeeth, g.z),
           SweepAngle(pi / 2, parameters_.startAngle * pi / 180));
    return Generated::Built();
}

}  // namespace curves
