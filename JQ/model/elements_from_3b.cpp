/*
 * Turns one record (integer offsets bx and by, a count j, a count-axis letter, a quadrant digit
 * and, for arcs, a direction letter) into a line or an arc starting at the current point (x, y).
 * Integers are thousandths of a drawing unit. Each function moves (x, y) to the end it computed so
 * records chain. A malformed record sets *refused and makes nothing. A well-formed record the
 * factory rejects still returns null but leaves *refused false and still advances (x, y).
 */
#include "JQ/model/elements_from_3b.h"

#include <cmath>
#include <limits>

#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"

namespace jq {

namespace {

constexpr double kMaxCount = std::numeric_limits<std::int32_t>::max();

bool Refuse(bool* refused) {
    if (refused) {
        *refused = true;
    }
    return false;
}

// Counter-clockwise quadrant of a point off the origin; points on an axis
// belong to the quadrant they start.
int QuadrantOf(std::int64_t px, std::int64_t py) {
    // The origin fails every test and lands in quadrant 4.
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
std::int64_t CountToQuadrantEnd(int q, std::int64_t px, std::int64_t py, std::int64_t ri,
                                bool countX) {
    // Distance along the count axis from P to the counter-clockwise end of quadrant q. For
    // example, with ri = 5, P = (3, 4) in quadrant 1 and counting x, the end (0, 5) is 3 away.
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

// The other coordinate of a point on the radius-ri circle, rounded to the nearest integer. A
// negative radicand from rounding is clamped to 0; for example, ri = 5 and v = 3 give 4.
std::int64_t RoundedRoot(std::int64_t ri, std::int64_t v) {
    const double radicand = static_cast<double>(ri) * ri - static_cast<double>(v) * v;
    return static_cast<std::int64_t>(std::sqrt(radicand > 0.0 ? radicand : 0.0) + 0.5);
}

}  // namespace

CLine* NewLineFrom3B(CLineList& list, double& x, double& y, std::int32_t bx, std::int32_t by,
                     std::int32_t j, char countLetter, char quadrant, bool* refused) {
    if (refused) {
        *refused = false;
    }
    if (bx < 0 || by < 0 || j < 0 || quadrant < '1' || quadrant > '4') {
        Refuse(refused);
        return nullptr;
    }
    double dx = bx;
    double dy = by;
    // The count-axis offset becomes j and the other offset is scaled by across/along, rounded half
    // up. For example, bx = 2, by = 1, j = 6 counting X gives dx = 6 and dy = 3. Any other letter
    // uses bx and by directly.
    if (countLetter == 'X' || countLetter == 'Y') {
        const bool countX = countLetter == 'X';
        const double along = countX ? bx : by;
        const double across = countX ? by : bx;
        // A slope with no run along the count axis has no end.
        if (along == 0.0 && across != 0.0) {
            Refuse(refused);
            return nullptr;
        }
        const double ratio = across == 0.0 ? 0.0 : across / along;
        const double other = std::trunc(j * ratio + 0.5);
        if (other > kMaxCount) {
            Refuse(refused);
            return nullptr;
        }
        dx = countX ? j : other;
        dy = countX ? other : j;
    }
    if (quadrant == '2' || quadrant == '3') {
        dx = -dx;
    }
    if (quadrant == '3' || quadrant == '4') {
        dy = -dy;
    }
    const double ex = x + dx / 1000.0;
    const double ey = y + dy / 1000.0;
    // Uses step 0. (x, y) advances even when a too-short line is rejected, so later records keep
    // their positions.
    CLine* line = NewLine(0, ex, ey, list, x, y);
    x = ex;
    y = ey;
    return line;
}

CArc* NewArcFrom3B(CArcList& list, double& x, double& y, std::int32_t bx, std::int32_t by,
                   std::int32_t j, char countLetter, char direction, char quadrant, bool* refused) {
    if (refused) {
        *refused = false;
    }
    if (bx < 0 || by < 0 || j < 0 || (bx == 0 && by == 0) || quadrant < '1' || quadrant > '4' ||
        (direction != 'N' && direction != 'S')) {
        Refuse(refused);
        return nullptr;
    }
    // The exact radius sets the geometry, while the rounded ri drives the integer count walk; for
    // example, bx = 3 and by = 4 give 5 for both.
    const double exactRadius = std::hypot(static_cast<double>(bx), static_cast<double>(by));
    const std::int64_t ri = static_cast<std::int64_t>(exactRadius + 0.5);
    // One turn counts four radii along either axis.
    if (j > 4 * ri) {
        Refuse(refused);
        return nullptr;
    }
    const int digit = quadrant - '0';
    const std::int64_t sx = (digit == 2 || digit == 3) ? -std::int64_t{bx} : bx;
    const std::int64_t sy = (digit == 3 || digit == 4) ? -std::int64_t{by} : by;
    // The signed (bx, by) is the start relative to the centre, so the centre lies that far back
    // from (x, y).
    const double cx = x - sx / 1000.0;
    const double cy = y - sy / 1000.0;
    const double r = exactRadius / 1000.0;
    const bool clockwise = direction == 'S';
    const bool countX = countLetter == 'X';

    // The walk runs counter-clockwise; a clockwise arc is walked mirrored in x.
    const std::int64_t startX = clockwise ? -sx : sx;
    const std::int64_t startY = sy;
    std::int64_t px = startX;
    std::int64_t py = startY;
    // A clockwise walk uses the mirrored start's own quadrant, which can differ from the given
    // digit.
    int q = clockwise ? QuadrantOf(px, py) : digit;
    const double u = VectorAngle(static_cast<double>(px), static_cast<double>(py));
    double b = u;
    // A start on the +x axis taken as quadrant 4 has no span left in it.
    double firstSpan = q * kHalfPi - u;
    if (firstSpan > kHalfPi + 1e-9) {
        firstSpan -= kTwoPi;
    }
    std::int64_t w = j;
    bool endInFirstQuadrant = false;
    // At most five quadrants: the count never exceeds one turn.
    for (int passed = 0; passed < 5; ++passed) {
        const std::int64_t d = CountToQuadrantEnd(q, px, py, ri, countX);
        // At a quadrant boundary d equals ri, and the loop continues only while w > ri. This
        // branch is therefore taken only on the first pass, when the end lies in the starting
        // quadrant, and the walk restarts from the start point.
        if (w - d < 0) {
            px = startX;
            py = startY;
            w = j;
            b = u;
            q = QuadrantOf(px, py);
            endInFirstQuadrant = true;
            break;
        }
        w -= d;
        b += passed == 0 ? firstSpan : kHalfPi;
        // Moves to the boundary that ends quadrant q: 1 → (0, ri), 2 → (−ri, 0), 3 → (0, −ri), 4 →
        // (ri, 0).
        px = (q == 2) ? -ri : (q == 4) ? ri : 0;
        py = (q == 1) ? ri : (q == 3) ? -ri : 0;
        q = q % 4 + 1;
        if (!(w > ri)) {
            break;
        }
    }

    std::int64_t ex = 0;
    std::int64_t ey = 0;
    // Counter-clockwise, x falls in quadrants 1 and 2 and rises in 3 and 4. For example, ri = 5,
    // start (3, 4), j = 1 gives ex = 2 and ey = 5.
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
    double h = b + (endAngle - reducedB);
    // Rounding can put an end found in the first quadrant a hair behind the
    // start: that is no sweep, not nearly a full turn.
    if (endInFirstQuadrant && h - u > kPi) {
        h = u;
    }
    const double sweep = h - u;

    double a1 = u;
    // The mirrored end is restored, and the arc is stored counter-clockwise from the clockwise end
    // back to the start, with the same sweep.
    if (clockwise) {
        ex = -ex;
        a1 = VectorAngle(static_cast<double>(ex), static_cast<double>(ey));
    }
    CArc* arc = nullptr;
    // A full turn is split into two half arcs because NewArcByAngles would turn a whole circle
    // into a circle and return null; the second half is returned.
    if (std::fabs(sweep - kTwoPi) < 1e-10) {
        NewArcByAngles(0, r, 0.0, kPi, list, cx, cy);
        arc = NewArcByAngles(0, r, kPi, kTwoPi, list, cx, cy);
    } else {
        arc = NewArcByAngles(0, r, a1, a1 + sweep, list, cx, cy);
    }
    // Advances by the rounded integer end, even when no arc was made.
    x += (ex - sx) / 1000.0;
    y += (ey - sy) / 1000.0;
    return arc;
}

}  // namespace jq
