#pragma once
// The chord points of an arc as the view draws it: points two pixels of arc
// apart on a fixed grid of angles from the arc's start, each computed the same
// way whatever part of the arc is walked. A painter of a band of rows walks
// only the points near its rows and draws exactly the chords a painter of the
// whole screen draws there, so an arc costs what it covers on the screen, not
// its length.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "JQ/workspace/engine/canvas.h"

namespace jq {

// Point 0 lies at `start`; point j >= 1 at start + (2j - 1) x step, up to
// point `last`. A chord joins two neighbouring points when both lie in `clip`
// (pixels truncated toward zero, right and bottom edges outside).
struct CanvasArc {
    double cx = 0.0;  // centre, pixels; y grows downwards
    double cy = 0.0;
    double radius = 0.0;   // pixels
    double start = 0.0;    // radians, counter-clockwise as the screen shows it
    double step = 0.0;     // half the angle between points
    double turnCos = 1.0;  // the turn by two steps
    double turnSin = 0.0;
    std::int64_t last = 0;
    CanvasRect clip;
};

namespace arc_walk {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2 * kPi;
// Points between fresh cosines; between them the point turns by a rotation.
inline constexpr std::int64_t kFresh = 32;
// Arcs of this many points or fewer are walked whole.
inline constexpr std::int64_t kShortArc = 16;
inline constexpr int kMostRanges = 32;
// Farther from the screen's corner than any pixel of a screen.
inline constexpr double kFar = 1e9;
// Chords longer than this (a radius past 10^18 pixels) draw nothing.
inline constexpr double kLongestChord = 1e6;
// Most points of one range: far more than a screen holds, however the
// rounding of a hostile arc falls.
inline constexpr std::int64_t kMostRangePoints = std::int64_t{1} << 22;

struct Range {
    std::int64_t first = 0;
    std::int64_t last = 0;  // included
};

// The points from one on, in order.
class Points {
  public:
    Points(const CanvasArc& arc, std::int64_t j) : arc_(arc) {
        if (j <= 0) {
            m_ = -1;
            Set(std::cos(arc.start), std::sin(arc.start));
            return;
        }
        m_ = j - 1;
        const std::int64_t anchor = m_ - m_ % kFresh;
        Fresh(anchor);
        for (std::int64_t m = anchor; m < m_; ++m) {
            Turn();
        }
        Set(c_, s_);
    }

    // Pixels truncated toward zero; a point beyond any screen is far and in no rectangle.
    int x() const { return x_; }
    int y() const { return y_; }
    bool In(const CanvasRect& r) const {
        return !far_ && x_ >= r.left && x_ < r.right && y_ >= r.top && y_ < r.bottom;
    }

    void Next() {
        ++m_;
        if (m_ % kFresh == 0) {
            Fresh(m_);
        } else {
            Turn();
        }
        Set(c_, s_);
    }

  private:
    void Fresh(std::int64_t m) {
        const double t = arc_.start + static_cast<double>(2 * m + 1) * arc_.step;
        c_ = std::cos(t);
        s_ = std::sin(t);
    }
    void Turn() {
        const double next = c_ * arc_.turnCos - s_ * arc_.turnSin;
        s_ = s_ * arc_.turnCos + c_ * arc_.turnSin;
        c_ = next;
    }
    void Set(double c, double s) {
        const double x = arc_.cx + arc_.radius * c;
        const double y = arc_.cy - arc_.radius * s;
        far_ = !(std::fabs(x) < kFar && std::fabs(y) < kFar);
        x_ = far_ ? 0 : static_cast<int>(x);
        y_ = far_ ? 0 : static_cast<int>(y);
    }

    const CanvasArc& arc_;
    std::int64_t m_ = -1;
    double c_ = 1.0;
    double s_ = 0.0;
    int x_ = 0;
    int y_ = 0;
    bool far_ = false;
};

// The points that may lie in the box [x0, x1] x [y0, y1] (pixels), as sorted
// ranges apart from each other; a point in the box is in one of them with
// both its neighbours. Returns how many.
inline int RangesIn(const CanvasArc& arc, double x0, double y0, double x1, double y1, Range* out) {
    if (arc.last < 0 || !(x0 <= x1) || !(y0 <= y1) ||
        !(2.0 * arc.radius * arc.step <= kLongestChord)) {
        return 0;
    }
    if (arc.last <= kShortArc) {
        out[0] = {0, arc.last};
        return 1;
    }
    const double r = arc.radius;
    // The truncation of a point, a chord's length (a chord that crosses the box has an end
    // within that of it; its other end is a neighbour) and rounding.
    const double margin = 1.5 + 2.0 * r * arc.step;
    x0 -= margin;
    y0 -= margin;
    x1 += margin;
    y1 += margin;
    // Angles (counter-clockwise, screen y down) whose cosine puts x in the box...
    const double u0 = (x0 - arc.cx) / r;
    const double u1 = (x1 - arc.cx) / r;
    // ...and whose sine puts y in it.
    const double v0 = (arc.cy - y1) / r;
    const double v1 = (arc.cy - y0) / r;
    if (!(u0 <= 1.0) || !(u1 >= -1.0) || !(v0 <= 1.0) || !(v1 >= -1.0)) {
        return 0;
    }
    struct Piece {
        double low;
        double high;
    };
    Piece across[2];
    int acrossCount = 1;
    if (u0 <= -1.0 && u1 >= 1.0) {
        across[0] = {-kPi, kPi};
    } else {
        const double a = u1 >= 1.0 ? 0.0 : std::acos(u1);
        const double b = u0 <= -1.0 ? kPi : std::acos(u0);
        across[0] = {a, b};
        across[1] = {-b, -a};
        acrossCount = 2;
    }
    Piece down[2];
    int downCount = 1;
    if (v0 <= -1.0 && v1 >= 1.0) {
        down[0] = {-kPi / 2, 3 * kPi / 2};
    } else {
        const double g = v0 <= -1.0 ? -kPi / 2 : std::asin(v0);
        const double d = v1 >= 1.0 ? kPi / 2 : std::asin(v1);
        down[0] = {g, d};
        down[1] = {kPi - d, kPi - g};
        downCount = 2;
    }
    const double first = arc.start;
    const double end = arc.start + static_cast<double>(2 * arc.last - 1) * arc.step;
    const double twoSteps = 2 * arc.step;
    const double lastIndex = static_cast<double>(arc.last);
    int count = 0;
    const auto add = [&](double low, double high) {
        low = std::max(low, first);
        high = std::min(high, end);
        if (!(low <= high)) {
            return;
        }
        // Point j lies at start + (2j - 1) x step.
        const double a = std::clamp(std::floor((low - first) / twoSteps + 0.5) - 2, 0.0, lastIndex);
        const double b = std::clamp(std::ceil((high - first) / twoSteps + 0.5) + 2, 0.0, lastIndex);
        if (count < kMostRanges) {
            const auto from = static_cast<std::int64_t>(a);
            out[count++] = {from, std::min(static_cast<std::int64_t>(b), from + kMostRangePoints)};
        }
    };
    for (int i = 0; i < acrossCount; ++i) {
        for (int k = 0; k < downCount; ++k) {
            for (const double shift : {0.0, -kTwoPi}) {
                const double low = std::max(across[i].low, down[k].low + shift);
                const double high = std::min(across[i].high, down[k].high + shift);
                if (!(low <= high)) {
                    continue;
                }
                // The same angles a turn or two on, as far as the arc goes.
                const double turnsLow = std::ceil((first - high) / kTwoPi);
                const double turnsHigh = std::floor((end - low) / kTwoPi);
                for (double turns = turnsLow; turns <= turnsHigh && turns <= turnsLow + 3;
                     ++turns) {
                    add(low + turns * kTwoPi, high + turns * kTwoPi);
                }
            }
        }
    }
    std::sort(out, out + count, [](const Range& a, const Range& b) { return a.first < b.first; });
    int merged = 0;
    for (int i = 0; i < count; ++i) {
        if (merged > 0 && out[i].first <= out[merged - 1].last + 1) {
            out[merged - 1].last = std::max(out[merged - 1].last, out[i].last);
        } else {
            out[merged++] = out[i];
        }
    }
    return merged;
}

// Calls `chord(x1, y1, x2, y2, joined)` for each chord whose ends may lie in
// the box, in the arc's order; `joined` when it goes on from the chord before.
template <class Chord>
void ChordsIn(const CanvasArc& arc, double x0, double y0, double x1, double y1, Chord chord) {
    Range ranges[kMostRanges];
    const int count = RangesIn(arc, x0, y0, x1, y1, ranges);
    for (int i = 0; i < count; ++i) {
        Points p(arc, ranges[i].first);
        bool previousIn = p.In(arc.clip);
        bool joined = false;
        int px = p.x();
        int py = p.y();
        for (std::int64_t j = ranges[i].first + 1; j <= ranges[i].last; ++j) {
            p.Next();
            const bool in = p.In(arc.clip);
            if (in && previousIn) {
                chord(px, py, p.x(), p.y(), joined);
                joined = true;
            } else {
                joined = false;
            }
            previousIn = in;
            px = p.x();
            py = p.y();
        }
    }
}

// Whether any point of the arc lies in its clip rectangle.
inline bool AnyPointIn(const CanvasArc& arc) {
    const CanvasRect& c = arc.clip;
    Range ranges[kMostRanges];
    const int count = RangesIn(arc, c.left, c.top, c.right, c.bottom, ranges);
    for (int i = 0; i < count; ++i) {
        Points p(arc, ranges[i].first);
        for (std::int64_t j = ranges[i].first; j <= ranges[i].last; ++j) {
            if (p.In(c)) {
                return true;
            }
            if (j < ranges[i].last) {
                p.Next();
            }
        }
    }
    return false;
}

}  // namespace arc_walk

}  // namespace jq
