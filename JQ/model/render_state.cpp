/*
 * Decides, for a viewing window given by two corners, which elements touch it and which of their
 * snap points lie inside it, writing each answer into the element's shown flag and snapPoints
 * bits. UpdateRenderState builds a RenderWindow, which stores the corners on the drawing and
 * updates the reference lines, then visits the dots, lines, circles and arcs on every layer that
 * is on, skipping hidden ones. Reference lines are tested as infinite lines.
 */
#include "JQ/model/render_state.h"

#include <algorithm>
#include <cmath>

#include "JQ/model/element.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer_list.h"

namespace jq {

namespace {

using Window = RenderWindow::Box;

// Liang-Barsky: whether any part of the segment lies in the window.
bool SegmentTouches(const Window& w, double x1, double y1, double x2, double y2) {
    // The segment is x1 + t*dx for t in [0, 1]; t0 and t1 narrow to the part inside each edge, and
    // the window is missed once they cross. Window 0..10 by 0..10 and segment (-5, 5) to (5, 5)
    // give t0 = 0.5 and t1 = 1, so it touches.
    double t0 = 0.0, t1 = 1.0;
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - w.minX, w.maxX - x1, y1 - w.minY, w.maxY - y1};
    for (int i = 0; i < 4; ++i) {
        // A zero p means the segment runs parallel to that edge, so it is wholly inside or wholly
        // outside that edge's half-plane.
        if (p[i] == 0.0) {
            if (q[i] < 0.0) {
                return false;
            }
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        if (t0 > t1) {
            return false;
        }
    }
    return true;
}

// Whether the infinite line through (x, y) at `angle` crosses the window.
bool CarrierTouches(const Window& w, double x, double y, double angle) {
    // The reach is at least the distance from (x, y) to any window point, so the long segment
    // covers every part of the line that could cross the window.
    const double reach = 2.0 * (std::fabs(x) + std::fabs(y) + std::fabs(w.minX) +
                                std::fabs(w.maxX) + std::fabs(w.minY) + std::fabs(w.maxY) + 1.0);
    const double ux = std::cos(angle) * reach, uy = std::sin(angle) * reach;
    return SegmentTouches(w, x - ux, y - uy, x + ux, y + uy);
}

// Angles on a circle where it meets the window's edges.
template <class Visit>
void EdgeCrossings(const Window& w, double cx, double cy, double r, Visit visit) {
    for (double x : {w.minX, w.maxX}) {
        const double d = x - cx;
        if (std::fabs(d) <= r) {
            const double h = std::sqrt(r * r - d * d);
            for (double y : {cy + h, cy - h}) {
                if (y >= w.minY && y <= w.maxY) {
                    visit(VectorAngle(x - cx, y - cy));
                }
            }
        }
    }
    for (double y : {w.minY, w.maxY}) {
        const double d = y - cy;
        if (std::fabs(d) <= r) {
            const double h = std::sqrt(r * r - d * d);
            for (double x : {cx + h, cx - h}) {
                if (x >= w.minX && x <= w.maxX) {
                    visit(VectorAngle(x - cx, y - cy));
                }
            }
        }
    }
}

bool CircleTouches(const Window& w, double cx, double cy, double r) {
    // A circle that crosses no edge is wholly inside or wholly outside the window, and one of its
    // points decides which; a circle enclosing the whole window is then not shown.
    bool touches = w.Contains(cx + r, cy);
    EdgeCrossings(w, cx, cy, r, [&](double) { touches = true; });
    return touches;
}

bool AngleOnArc(double a1, double a2, double angle) {
    // Compares how far counter-clockwise `angle` lies past the normalised start with the sweep a2
    // - a1: for a1 = 5.0, a2 = 7.5 and angle 0.5, q becomes about 6.78, 1.78 past the start,
    // within 2.5.
    double q = std::fmod(angle, kTwoPi);
    const double s =
        std::fmod(a1, kTwoPi) < 0 ? std::fmod(a1, kTwoPi) + kTwoPi : std::fmod(a1, kTwoPi);
    if (q < s) {
        q += kTwoPi;
    }
    return q - s <= a2 - a1;
}

// The quadrant points of a full circle with their bits, by angle.
struct Quadrant {
    double angle;
    double dx, dy;
    int bit;
};
constexpr Quadrant kQuadrants[4] = {
    {0.0, 1, 0, snap_bit::kQuadrant0},
    {kHalfPi, 0, 1, snap_bit::kQuadrant90},
    {kPi, -1, 0, snap_bit::kQuadrant180},
    {3 * kHalfPi, 0, -1, snap_bit::kQuadrant270},
};

}  // namespace

// The corners are kept as given for the drawing, while the box orders them: corners (10, 0) and
// (0, 5) give the box 0..10 by 0..5.
RenderWindow::RenderWindow(double x1, double y1, double x2, double y2)
    : x1_(x1),
      y1_(y1),
      x2_(x2),
      y2_(y2),
      box_{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)} {}

void RenderWindow::Update(CDot& dot) const {
    const bool inside = Contains(dot.x, dot.y);
    dot.shown = inside ? 1 : 0;
    dot.snapPoints = inside ? snap_bit::kCentre : 0;
}

void RenderWindow::Update(CLine& line) const {
    int bits = 0;
    bits |= Contains(line.x1, line.y1) ? snap_bit::kStart : 0;
    bits |= Contains(line.x2, line.y2) ? snap_bit::kEnd : 0;
    bits |= Contains((line.x1 + line.x2) / 2, (line.y1 + line.y2) / 2) ? snap_bit::kMidpoint : 0;
    line.snapPoints = bits;
    line.shown = SegmentTouches(box_, line.x1, line.y1, line.x2, line.y2) ? 1 : 0;
}

void RenderWindow::Update(CCircle& circle) const {
    int bits = Contains(circle.cx, circle.cy) ? snap_bit::kCentre : 0;
    for (const Quadrant& q : kQuadrants) {
        if (Contains(circle.cx + q.dx * circle.r, circle.cy + q.dy * circle.r)) {
            bits |= q.bit;
        }
    }
    circle.snapPoints = bits;
    circle.shown = CircleTouches(box_, circle.cx, circle.cy, circle.r) ? 1 : 0;
}

void RenderWindow::Update(CArc& arc) const {
    int bits = Contains(arc.cx, arc.cy) ? snap_bit::kCentre : 0;
    bits |= Contains(arc.x1, arc.y1) ? snap_bit::kStart : 0;
    bits |= Contains(arc.x2, arc.y2) ? snap_bit::kEnd : 0;
    // The multiples of pi/2 after the start and before the end: four at most give every
    // quadrant point, whatever the angles (NaN gives none).
    const double first = std::floor(2.0 * arc.a1 / kPi) + 1;
    // For a1 = 1.0 and a2 = 4.0, first is 1, so k = 1 and 2 test the points at pi/2 and pi, and k
    // = 3 stops since 3pi/2 exceeds 4.0.
    for (double k = first; k < first + 4 && k * kHalfPi < arc.a2; ++k) {
        // The double fmod keeps the index in 0..3 for negative k too: k = -1 gives 3, the 270
        // point.
        const Quadrant& q = kQuadrants[static_cast<int>(std::fmod(std::fmod(k, 4.0) + 4.0, 4.0))];
        if (Contains(arc.cx + q.dx * arc.r, arc.cy + q.dy * arc.r)) {
            bits |= q.bit;
        }
    }
    arc.snapPoints = bits;
    // An arc with an end inside is shown; otherwise it must cross an edge at an angle within its
    // sweep.
    bool touches = (bits & (snap_bit::kStart | snap_bit::kEnd)) != 0;
    EdgeCrossings(box_, arc.cx, arc.cy, arc.r,
                  [&](double angle) { touches = touches || AngleOnArc(arc.a1, arc.a2, angle); });
    arc.shown = touches ? 1 : 0;
}

void RenderWindow::Update(CRefer& refer) const {
    refer.snapPoints = Contains(refer.x, refer.y) ? snap_bit::kCentre : 0;
    refer.shown = CarrierTouches(box_, refer.x, refer.y, refer.angle) ? 1 : 0;
}

void RenderWindow::UpdateWindowAndRefers(CLayerList& drawing) const {
    drawing.windowX1 = x1_;
    drawing.windowY1 = y1_;
    drawing.windowX2 = x2_;
    drawing.windowY2 = y2_;
    for (auto& layer : drawing) {
        if (layer->on == 0) {
            continue;
        }
        for (auto& refer : layer->refers) {
            // Axis reference lines are updated only while the drawing shows its axes.
            if (refer->hidden == 0 && (refer->axis == 0 || drawing.AxesShown != 0)) {
                Update(*refer);
            }
        }
    }
}

void UpdateRenderState(CLayerList& drawing, double x1, double y1, double x2, double y2) {
    const RenderWindow window(x1, y1, x2, y2);
    window.UpdateWindowAndRefers(drawing);
    const auto update = [&](auto& list) {
        VisitPrefetched(list, [&](auto& element) {
            if (element.hidden == 0) {
                window.Update(element);
            }
        });
    };
    for (auto& layer : drawing) {
        if (layer->on != 0) {
            update(layer->dots);
            update(layer->lines);
            update(layer->circles);
            update(layer->arcs);
        }
    }
}

}  // namespace jq
