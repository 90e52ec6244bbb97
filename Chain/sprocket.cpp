/*
 * Builds a roller-chain sprocket outline into a preview layer. GenerateSprocket checks the
 * parameters and lets ConstructSprocketGap compute the points of one gap centred on the +x axis.
 * AddGap turns those points into two flank lines and six arcs, with the lower half mirrored in y.
 * RepeatGaps then copies each element around the centre once for every further gap and moves them
 * all by the layer origin, so 20 gaps give 40 lines and 120 arcs.
 */
#include "Chain/sprocket.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "curve_preview/plane_geometry.h"

namespace chain {

namespace {

using curves::CPrevArc;
using curves::CPrevLayer;
using curves::CPrevLine;
using curves::pi;

constexpr double kDegree = pi / 180;

// The first refusal found wins, in this order: fewer than four teeth, then no gaps, then any bad
// size. An empty view means the parameters pass.
std::u16string_view CheckParameters(const SprocketParameters& s) {
    if (s.z < 4) {
        return kTooFewTeeth;
    }
    if (s.e == 0) {
        return kNoGaps;
    }
    if (s.p < 0.01 || s.dr < 0.01 || s.dr > s.p || s.z > kMaxTeeth || !std::isfinite(s.p) ||
        !std::isfinite(s.dr)) {
        return kBadParameters;
    }
    return {};
}

void AddGap(CPrevLayer& layer, const SprocketGap& g, uint32_t z) {
    const double r = g.pitchRadius;
    layer.arcs.AddArc(r, 0, g.ax, g.ay, g.ax, -g.ay);
    layer.arcs.AddArc(g.o2x, g.o2y, g.bx, g.by, g.ax, g.ay);
    layer.arcs.AddArc(g.o2x, -g.o2y, g.ax, -g.ay, g.bx, -g.by);
    layer.lines.AddLine(g.cx, g.cy, g.bx, g.by);
    layer.lines.AddLine(g.cx, -g.cy, g.bx, -g.by);
    layer.arcs.AddArc(g.o3x, g.o3y, g.cx, g.cy, g.dx, g.dy);
    layer.arcs.AddArc(g.o3x, -g.o3y, g.dx, -g.dy, g.cx, -g.cy);
    // f is the angle of the lower end d, mirrored and turned on by one tooth, so the tip arc ends
    // where the next gap's lower tooth-top arc starts; for z = 20 that turn is 18 degrees.
    const double f = curves::VectorAngle(g.dx, -g.dy) + 2 * pi / z;
    layer.arcs.AddArc(0, 0, g.dx, g.dy, g.tipRadius * std::cos(f), g.tipRadius * std::sin(f));
}

void Move(CPrevLine& line, double x, double y) {
    line.x1 += x;
    line.x2 += x;
    line.y1 += y;
    line.y2 += y;
}

void Move(CPrevArc& arc, double x, double y) {
    arc.centreX += x;
    arc.startX += x;
    arc.endX += x;
    arc.centreY += y;
    arc.startY += y;
    arc.endY += y;
}

// Turns copies of every element present when called by one tooth after another, newest
// first, then moves the originals and the copies by the origin.
template <typename List, typename Element, typename Add>
void RepeatGaps(List& list, uint32_t gaps, uint32_t z, double x, double y, Add add) {
    if (list.empty()) {
        return;
    }
    // Starting at the element that was last on entry means the copies appended behind it are never
    // visited again.
    auto it = std::prev(list.end());
    while (true) {
        Element& element = *it;
        for (uint32_t i = 1; i < gaps; ++i) {
            Element& copy = add(element);
            // Copy i is turned by i teeth about (0, 0) before the move, so with 3 gaps and z = 12
            // the copies sit at 30 and 60 degrees.
            copy.Rotate(i * 2 * pi / z);
            Move(copy, x, y);
        }
        Move(element, x, y);
        if (it == list.begin()) {
            break;
        }
        --it;
    }
}

}  // namespace

bool ConstructSprocketGap(uint32_t z, double p, double dr, SprocketGap& g) {
    const double half = pi / z;
    // For p = 8 and z = 20, R = 8 / (2 sin 9°) ≈ 25.5698, which is the seat centre the export test
    // reads.
    g.pitchRadius = p / (2 * std::sin(half));
    const double r = g.pitchRadius;

    g.seatRadius = 0.5025 * dr + 0.05;
    // For dr = 5 and z = 20, the seat radius is 2.5625 and alpha is 52 degrees.
    const double alpha = (55 - 60.0 / z) * kDegree;
    g.ax = r - g.seatRadius * std::cos(alpha);
    g.ay = g.seatRadius * std::sin(alpha);

    const double qa = curves::VectorAngle(g.ax - r, g.ay);
    g.workRadius = 1.3025 * dr + 0.05;
    g.o2x = g.ax - g.workRadius * std::cos(qa);
    g.o2y = g.ay - g.workRadius * std::sin(qa);
    const double qb = qa - (18 - 56.0 / z) * kDegree;
    g.bx = g.o2x + g.workRadius * std::cos(qb);
    g.by = g.o2y + g.workRadius * std::sin(qb);

    g.o3x = r - 1.3 * dr * std::sin(half);
    g.o3y = 1.3 * dr * std::cos(half);
    // Foot of the perpendicular from O3 on the working arc's tangent at b.
    double x[2] = {g.o3x, 0};
    double y[2] = {g.o3y, 0};
    curves::IntersectLines(x, y, qb, g.bx, g.by, qb + pi / 2);
    g.cx = x[0];
    g.cy = y[0];

    g.topRadius = std::hypot(g.o3x - g.cx, g.o3y - g.cy);
    // For z = 20 and p = 8, Ra = 8 × (0.5 / tan 9° + 0.27) ≈ 27.42.
    g.tipRadius = p * (0.5 / std::tan(half) + 0.27);
    x[0] = g.o3x;
    y[0] = g.o3y;
    // Fewer than two crossings means the tooth-top arc cannot meet the tip circle; of two
    // crossings, the one with the smaller y becomes d.
    if (curves::IntersectCircles(x, y, g.topRadius, 0, 0, g.tipRadius) < 2) {
        return false;
    }
    const int lower = y[1] < y[0] ? 1 : 0;
    g.dx = x[lower];
    g.dy = y[lower];
    return true;
}

SprocketResult GenerateSprocket(CPrevLayer& layer, const SprocketParameters& parameters) {
    const std::u16string_view refusal = CheckParameters(parameters);
    if (!refusal.empty()) {
        return {false, refusal};
    }
    SprocketGap gap;
    if (!ConstructSprocketGap(parameters.z, parameters.p, parameters.dr, gap)) {
        layer.lines.clear();
        layer.arcs.clear();
        return {false, kBadParameters};
    }
    const uint32_t z = parameters.z;
    // e above z is cut to z, so at most one full turn is drawn.
    const uint32_t gaps = std::min(parameters.e, z);
    AddGap(layer, gap, z);

    const double x = layer.originX;
    const double y = layer.originY;
    RepeatGaps<curves::CPrevLineList, CPrevLine>(
        layer.lines, gaps, z, x, y, [&layer](const CPrevLine& line) -> CPrevLine& {
            return *layer.lines.AddLine(line.x1, line.y1, line.x2, line.y2);
        });
    RepeatGaps<curves::CPrevArcList, CPrevArc>(
        layer.arcs, gaps, z, x, y, [&layer](const CPrevArc& arc) -> CPrevArc& {
            return *layer.arcs.AddArc(arc.centreX, arc.centreY, arc.startX, arc.startY, arc.endX,
                                      arc.endY);
        });
    return {true, {}};
}

}  // namespace chain
