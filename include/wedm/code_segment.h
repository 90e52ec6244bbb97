#pragma once
// The one decoding of a 3B/4B line or arc record into the segment the wire cuts, for every
// reader of code: the code loader, the generator's own records, the open, the preview and the
// link program. A record either becomes its segment or is told as one that cannot be cut as
// written, with the reason; no reader keeps a record another one tells, and both draw it alike.
//
// Values are the record's micrometre counts; the segment is relative to its start point, in
// micrometres, so that each reader adds it to its own current point.

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "wedm/vector_angle.h"

namespace wedm::code3b {

// What a record is, cut as written.
enum class Cut {
    kSegment,
    // All three B values 0: a pause, as code files have always written one.
    kPause,
    // A negative B value.
    kSign,
    // No quadrant digit 1 to 4, no L, N or S, or an arc counted along neither X nor Y.
    kNoKind,
    // A line counted along an axis it does not move along.
    kCountAxis,
    // A count of 0: a line that moves nothing, an arc that turns nowhere. The link program drops
    // such a segment, so the code after it would be cut from another point than the file says.
    kCountZero,
    // An arc about its own start.
    kZeroRadius,
    // An arc whose count runs beyond one full turn.
    kBeyondTurn,
    // A line or radius beyond the 32-bit micrometre values the code holds.
    kOutOfRange,
    // An arc shorter than the smallest arc a drawing holds (0.001 mm).
    kTooShort,
};

// The segment of a record, from its start.
struct Segment {
    bool arc = false;
    bool clockwise = false;
    // From the start to the end, micrometres.
    std::int64_t moveX = 0;
    std::int64_t moveY = 0;
    // A line: its length; an arc: the radius of the whole-micrometre circle its end lies on;
    // both rounded half up. It is the record's 4B value.
    std::int64_t rounded = 0;
    // An arc: its start and end relative to the centre (signed), and the exact radius, the
    // distance of the start from the centre.
    std::int64_t startX = 0;
    std::int64_t startY = 0;
    std::int64_t endX = 0;
    std::int64_t endY = 0;
    double radius = 0.0;
    // A line: the direction of its move. An arc: the counter-clockwise interval it covers, from
    // startAngle over sweep (a clockwise arc is stored from its end).
    double startAngle = 0.0;
    double sweep = 0.0;
};

namespace segment_detail {

inline constexpr std::int64_t kLargest = std::numeric_limits<std::int32_t>::max();

// Half up, for values that are not negative: radii, lengths, roots, ratios.
inline std::int64_t RoundHalfUp(double v) {
    return static_cast<std::int64_t>(v + 0.5);
}

// Counter-clockwise quadrant of a point off the origin; points on an axis belong to the quadrant
// they start.
inline int QuadrantOf(std::int64_t px, std::int64_t py) {
    if (px > 0 && py >= 0) {
        return 1;
    }
    if (px <= 0 && py > 0) {
        return 2;
    }
    if (px < 0 && py <= 0) {
        return 3;
    }
    return 4;
}

// What reaching the end of quadrant q from P uses along the count axis.
inline std::int64_t CountToQuadrantEnd(int q, std::int64_t px, std::int64_t py, std::int64_t ri,
                                       bool countX) {
    if (countX) {
        switch (q) {
            case 1:
                return px;
            case 2:
                return px + ri;
            case 3:
                return -px;
            default:
                return ri - px;
        }
    }
    switch (q) {
        case 1:
            return ri - py;
        case 2:
            return py;
        case 3:
            return py + ri;
        default:
            return -py;
    }
}

inline std::int64_t RoundedRoot(std::int64_t ri, std::int64_t v) {
    const double radicand = static_cast<double>(ri) * ri - static_cast<double>(v) * v;
    return RoundHalfUp(std::sqrt(radicand > 0.0 ? radicand : 0.0));
}

inline Cut DecodeLine(std::int32_t x, std::int32_t y, std::int32_t j, char count, int digit,
                      Segment& s) {
    std::int64_t dx = x;
    std::int64_t dy = y;
    if (count == 'X' || count == 'Y') {
        const bool countX = count == 'X';
        std::int64_t along = countX ? x : y;
        const std::int64_t across = countX ? y : x;
        // Written without its B values, an axis-parallel line counts its length.
        if (along == 0 && across == 0) {
            along = j;
        }
        // A slope with no run along the count axis has no end.
        if (along == 0 && across != 0) {
            return Cut::kCountAxis;
        }
        const std::int64_t other =
            across == 0 ? 0 : RoundHalfUp(static_cast<double>(j) * across / along);
        dx = countX ? j : other;
        dy = countX ? other : j;
    }
    if (dx == 0 && dy == 0) {
        return Cut::kCountZero;
    }
    const std::int64_t length =
        RoundHalfUp(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
    if (dx > kLargest || dy > kLargest || length > kLargest) {
        return Cut::kOutOfRange;
    }
    s.moveX = (digit == 2 || digit == 3) ? -dx : dx;
    s.moveY = (digit == 3 || digit == 4) ? -dy : dy;
    s.rounded = length;
    s.startAngle = VectorAngle(static_cast<double>(s.moveX), static_cast<double>(s.moveY));
    return Cut::kSegment;
}

// The walk of an arc record: counter-clockwise from its start, quadrant by quadrant, using up
// the count along the count axis; a clockwise arc is walked mirrored in x.
inline Cut DecodeArc(std::int32_t x, std::int32_t y, std::int32_t j, char count, bool clockwise,
                     int digit, Segment& s) {
    constexpr double kPi = std::numbers::pi;
    constexpr double kHalfPi = kPi / 2.0;
    constexpr double kTwoPi = 2.0 * kPi;
    if (count != 'X' && count != 'Y') {
        return Cut::kNoKind;
    }
    if (x == 0 && y == 0) {
        return Cut::kZeroRadius;
    }
    if (j == 0) {
        return Cut::kCountZero;
    }
    const double exactRadius = std::hypot(static_cast<double>(x), static_cast<double>(y));
    const std::int64_t ri = RoundHalfUp(exactRadius);
    if (ri > kLargest) {
        return Cut::kOutOfRange;
    }
    // One turn counts four radii along either axis.
    if (j > 4 * ri) {
        return Cut::kBeyondTurn;
    }
    const std::int64_t sx = (digit == 2 || digit == 3) ? -std::int64_t{x} : x;
    const std::int64_t sy = (digit == 3 || digit == 4) ? -std::int64_t{y} : y;
    const auto keep = [&](std::int64_t ex, std::int64_t ey, double startAngle, double sweep) {
        s.arc = true;
        s.clockwise = clockwise;
        s.startX = sx;
        s.startY = sy;
        s.endX = ex;
        s.endY = ey;
        s.moveX = ex - sx;
        s.moveY = ey - sy;
        s.radius = exactRadius;
        s.rounded = ri;
        s.startAngle = startAngle;
        s.sweep = sweep;
        return Cut::kSegment;
    };
    // Four radii are the whole circle, back to the start. The walk below would not get there:
    // it goes round the whole-micrometre circle, and from a start off that circle within
    // rounding of an axis the end it finds lies past the start, a turn and a sliver.
    if (j == 4 * ri) {
        return keep(sx, sy, VectorAngle(static_cast<double>(sx), static_cast<double>(sy)), kTwoPi);
    }
    const bool countX = count == 'X';

    const std::int64_t startX = clockwise ? -sx : sx;
    const std::int64_t startY = sy;
    std::int64_t px = startX;
    std::int64_t py = startY;
    int q = clockwise ? QuadrantOf(px, py) : digit;
    const double u = VectorAngle(static_cast<double>(px), static_cast<double>(py));
    double b = u;
    // A start on the +x axis taken as quadrant 4 has no span left in it.
    double firstSpan = q * kHalfPi - u;
    if (firstSpan > kHalfPi + 1e-9) {
        firstSpan -= kTwoPi;
    }
    std::int64_t w = j;
    // At most five quadrants: the count never exceeds one turn.
    for (int passed = 0; passed < 5; ++passed) {
        const std::int64_t d = CountToQuadrantEnd(q, px, py, ri, countX);
        if (w - d < 0) {
            px = startX;
            py = startY;
            w = j;
            b = u;
            q = QuadrantOf(px, py);
            break;
        }
        w -= d;
        b += passed == 0 ? firstSpan : kHalfPi;
        px = (q == 2) ? -ri : (q == 4) ? ri : 0;
        py = (q == 1) ? ri : (q == 3) ? -ri : 0;
        q = q % 4 + 1;
        if (!(w > ri)) {
            break;
        }
    }

    std::int64_t ex = 0;
    std::int64_t ey = 0;
    if (countX) {
        ex = (q == 1 || q == 2) ? px - w : px + w;
        ey = (q == 1 || q == 2) ? RoundedRoot(ri, ex) : -RoundedRoot(ri, ex);
    } else {
        ey = (q == 2 || q == 3) ? py - w : py + w;
        ex = (q == 2 || q == 3) ? -RoundedRoot(ri, ey) : RoundedRoot(ri, ey);
    }
    const double reducedB = std::fmod(b, kTwoPi);
    double endAngle = VectorAngle(static_cast<double>(ex), static_cast<double>(ey));
    if (endAngle < reducedB) {
        endAngle += kTwoPi;
    }
    // A count of at least 1 moves the end ahead of the start along the count axis, so an end
    // found in the start's quadrant never lies behind the start.
    const double sweep = b + (endAngle - reducedB) - u;
    if (sweep * exactRadius < 1.0) {
        return Cut::kTooShort;
    }
    double a1 = u;
    if (clockwise) {
        ex = -ex;
        a1 = VectorAngle(static_cast<double>(ex), static_cast<double>(ey));
    }
    return keep(ex, ey, a1, sweep);
}

}  // namespace segment_detail

// The segment of the record (x, y, j, count axis 'X' or 'Y', kind 'L', 'N' or 'S', quadrant
// digit '1' to '4'), or why it cannot be cut as written. A line counted along another letter
// takes its B values as its move.
inline Cut DecodeSegment(std::int32_t x, std::int32_t y, std::int32_t j, char count, char kind,
                         char quadrant, Segment& segment) {
    segment = Segment{};
    if (x < 0 || y < 0 || j < 0) {
        return Cut::kSign;
    }
    if (quadrant < '1' || quadrant > '4' || (kind != 'L' && kind != 'N' && kind != 'S')) {
        return Cut::kNoKind;
    }
    if (x == 0 && y == 0 && j == 0) {
        return Cut::kPause;
    }
    const int digit = quadrant - '0';
    if (kind == 'L') {
        return segment_detail::DecodeLine(x, y, j, count, digit, segment);
    }
    return segment_detail::DecodeArc(x, y, j, count, kind == 'S', digit, segment);
}

}  // namespace wedm::code3b
