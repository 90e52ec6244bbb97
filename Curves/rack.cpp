/*
 * Builds a rack of z teeth along x. It draws one tooth with straight flanks, a tip line and
 * optional fillets, adds copies shifted every p = π m, then adds the base-line pieces between the
 * teeth.
 */
#include "Curves/rack.h"

#include <cmath>
#include <iterator>

#include "curve_preview/plane_geometry.h"

namespace curves {

namespace {

// Copies of the elements from the last back to first, each shifted by i p for i = 1 .. z - 1.
template <typename List, typename Add>
void RepeatAlong(List& list, typename List::iterator first, uint32_t z, double p, Add add) {
    if (list.empty() || first == list.end()) {
        return;
    }
    auto it = std::prev(list.end());
    while (true) {
        for (uint32_t i = 1; i < z; ++i) {
            add(*it, i * p);
        }
        if (it == first) {
            break;
        }
        --it;
    }
}

}  // namespace

std::u16string_view RackTeethRangePrompt() {
    static const std::u16string text = CountRangePrompt(1, kMaxRackTeeth);
    return text;
}

Generated GenerateRack(CPrevLayer& layer, const RackParameters& s) {
    if (s.z == 0) {
        return Generated::Refused(kPositiveIntegerPrompt);
    }
    if (s.z > kMaxRackTeeth) {
        return Generated::Refused(RackTeethRangePrompt());
    }
    // The comparison is negated so that a NaN angle is refused too.
    if (!(s.alpha >= 1 && s.alpha <= 89)) {
        return Generated::Refused(kPressureAngleError);
    }
    const double alpha = s.alpha * pi / 180;
    const double tanAlpha = SlopeOfAngle(alpha);
    const double p = pi * s.m;
    const double hf = (1 + s.c) * s.m;
    const double h = s.ha * s.m + hf;
    // The unfilleted left flank runs from (xL, 0) to (xT, h) and crosses y = hf at x = −p/4, so
    // the tooth is p/2 wide there.
    const double xL = -p / 4 - hf * tanAlpha;
    const double xT = -p / 4 + s.ha * s.m * tanAlpha;
    const double bevel = SlopeOfAngle(pi / 4 - alpha / 2);

    const std::size_t arcsBefore = layer.arcs.size();
    double xL1 = xL;
    double fx = xL;
    double fy = 0;
    if (s.rf > 0.001) {
        // The fillet ends on the base line at xL1 and on the flank at (fx, fy); its mirror image
        // swaps start and end.
        xL1 = xL - s.rf * bevel;
        fx = xL1 + s.rf * std::cos(alpha);
        fy = s.rf - s.rf * std::sin(alpha);
        layer.arcs.AddArc(xL1, s.rf, xL1, 0, fx, fy);
        layer.arcs.AddArc(-xL1, s.rf, -fx, fy, -xL1, 0);
    }
    // The first base line starts at −(xL + p), the negation of this shift. It is added before
    // firstToothLine is taken, so it is never copied.
    layer.originX += xL + p;
    layer.lines.AddLine(-xL - p, 0, xL1, 0);
    const auto firstToothLine = std::prev(layer.lines.end());

    double xT1 = xT;
    double tx = xT;
    double ty = h;
    if (s.ra > 0.001) {
        xT1 = xT + s.ra * bevel;
        tx = xT1 - s.ra * std::cos(alpha);
        ty = h - s.ra + s.ra * std::sin(alpha);
        layer.arcs.AddArc(xT1, h - s.ra, xT1, h, tx, ty);
        layer.arcs.AddArc(-xT1, h - s.ra, -tx, ty, -xT1, h);
    }
    layer.lines.AddLine(fx, fy, tx, ty);
    layer.lines.AddLine(xT1, h, -xT1, h);
    layer.lines.AddLine(-fx, fy, -tx, ty);

    RepeatAlong(layer.lines, std::next(firstToothLine), s.z, p,
                [&layer](const CPrevLine& line, double dx) {
                    layer.lines.AddLine(line.x1 + dx, line.y1, line.x2 + dx, line.y2);
                });
    // These pieces are added after copying: one runs from the last tooth to z p + xL, and one
    // fills each gap between neighbouring teeth, for example i = 1 and 2 when z = 3.
    layer.lines.AddLine((s.z - 1) * p - xL1, 0, s.z * p + xL, 0);
    for (uint32_t i = 1; i < s.z; ++i) {
        layer.lines.AddLine((i - 1) * p - xL1, 0, i * p + xL1, 0);
    }
    // Copying starts at the first arc added in this call, so earlier arcs stay uncopied; with no
    // fillets, first is end and nothing is copied.
    RepeatAlong(layer.arcs, std::next(layer.arcs.begin(), static_cast<long>(arcsBefore)), s.z, p,
                [&layer](const CPrevArc& arc, double dx) {
                    layer.arcs.AddArc(arc.centreX + dx, arc.centreY, arc.startX + dx, arc.startY,
                                      arc.endX + dx, arc.endY);
                });
    return Generated::Built();
}

}  // namespace curves
