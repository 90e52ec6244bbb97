/*
 * Angle and bounding-box helpers for code records, plus the step that fills a CBCode's millimetre
 * geometry from the shared code3b decoder. Angles are radians in [0, 2pi). A decoded arc gets
 * endAngle = startAngle + sweep, and ArcExtents walks the quarter-turn points between those two
 * angles.
 */
#include "Vostel/code_geometry.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "Vostel/code_list.h"
#include "wedm/code_segment.h"

namespace vostel {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

}  // namespace

double VectorDirection(double dx, double dy) {
    // Components within 1e-9 of zero count as zero; the zero vector gives 0.
    if (std::fabs(dx) < 1e-9) {
        if (dy > 0)
            return kPi / 2;
        if (dy < 0)
            return 3 * kPi / 2;
        return 0;
    }
    if (std::fabs(dy) < 1e-9)
        return dx > 0 ? 0 : kPi;
    // The angle of |dy/dx| is placed by quadrant: (-1, 1) gives pi - pi/4 = 3pi/4.
    const double a = std::atan(std::fabs(dy / dx));
    if (dx > 0)
        return dy > 0 ? a : kTwoPi - a;
    return dy > 0 ? kPi - a : kPi + a;
}

double CcwSweep(double a, double b) {
    a = std::fmod(a, kTwoPi);
    if (a < 0)
        a += kTwoPi;
    b = std::fmod(b, kTwoPi);
    if (b < 0)
        b += kTwoPi;
    // Wrapping b past a makes the sweep counter-clockwise: a = 3pi/2 and b = pi/2 give pi. Equal
    // angles give 0, not 2pi.
    if (a > b)
        b += kTwoPi;
    return b - a;
}

int DecodeSegmentRecord(CBCode& r) {
    wedm::code3b::Segment s;
    // Any letter other than X or Y is passed to the decoder as count 0.
    const char count = r.letter == u'X' ? 'X' : r.letter == u'Y' ? 'Y' : 0;
    if (wedm::code3b::DecodeSegment(r.x, r.y, r.J, count, r.KindLetter(),
                                    static_cast<char>('0' + r.Quadrant()),
                                    s) != wedm::code3b::Cut::kSegment)
        return 0;
    // The decoder's integer values are divided by 1000.
    r.dx = s.moveX / 1000.0;
    r.dy = s.moveY / 1000.0;
    if (!s.arc) {
        r.length = std::hypot(r.dx, r.dy);
        return 1;
    }
    r.startX = s.startX / 1000.0;
    r.startY = s.startY / 1000.0;
    r.radius = s.radius / 1000.0;
    r.startAngle = s.startAngle;
    r.endAngle = s.startAngle + s.sweep;
    r.length = s.sweep * r.radius;
    return 1;
}

void Extents::Add(double x, double y) {
    minX = std::fmin(minX, x);
    minY = std::fmin(minY, y);
    maxX = std::fmax(maxX, x);
    maxY = std::fmax(maxY, y);
}

void ArcExtents(Extents& box, double cx, double cy, double radius, double startAngle,
                double endAngle) {
    const double quarter = kPi / 2;
    // k starts at the first quarter-turn multiple at or after startAngle; k & 3 picks the axis
    // point, so angles past 2pi wrap around. Only these axis points are added, not the arc's ends,
    // and the 1e6 bound caps the loop.
    for (double k = std::ceil(startAngle / quarter); k * quarter <= endAngle && k < 1e6; ++k) {
        switch (static_cast<int64_t>(k) & 3) {
            case 0:
                box.Add(cx + radius, cy);
                break;
            case 1:
                box.Add(cx, cy + radius);
                break;
            case 2:
                box.Add(cx - radius, cy);
                break;
            default:
                box.Add(cx, cy - radius);
                break;
        }
    }
}

}  // namespace vostel
