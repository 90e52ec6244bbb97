#pragma once
// The curve of a DXF SPLINE given by the points it passes through, as drawing programs draw
// it: the cubic B-spline through the fit points with chord-length parameters and its knots at
// the fit points, whatever degree the file names. Its end derivatives are the stored end
// tangents (groups 12 and 13), which are directions: taken as unit vectors per unit of chord
// length, that is the direction times the total chord length where the parameter runs from 0
// to 1. A tangent that is not stored takes the direction of the parabola through the first
// (last) three points over their chord lengths; a closed spline without stored tangents runs
// on smoothly through its start. That B-spline is the cubic spline of the same knots with
// those end derivatives, held here as the point and its derivative (by chord length) at each
// fit point. Shared by the import and the preview.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace wedm::dxf {

struct SplinePoint {
    double x = 0.0;
    double y = 0.0;
};

// The end tangents a SPLINE entity stores, where it stores them.
struct SplineTangents {
    bool hasStart = false;
    bool hasEnd = false;
    SplinePoint start;
    SplinePoint end;
};

class FitPointSpline {
  public:
    // False, with no spans, when fewer than two distinct points are given or a value is not
    // finite. Repeated neighbouring points count once; a closed spline returns to its first.
    bool Build(const double* x, const double* y, std::size_t count, const SplineTangents& tangents,
               bool closed) {
        points_.clear();
        derivatives_.clear();
        lengths_.clear();
        for (std::size_t i = 0; i < count; ++i) {
            if (!std::isfinite(x[i]) || !std::isfinite(y[i])) {
                points_.clear();
                return false;
            }
            if (points_.empty() || x[i] != points_.back().x || y[i] != points_.back().y) {
                points_.push_back({x[i], y[i]});
            }
        }
        if (closed && points_.size() > 1 &&
            (points_.back().x != points_.front().x || points_.back().y != points_.front().y)) {
            points_.push_back(points_.front());
        }
        const std::size_t n = points_.size();
        if (n < 2) {
            points_.clear();
            return false;
        }
        for (std::size_t i = 0; i + 1 < n; ++i) {
            lengths_.push_back(
                std::hypot(points_[i + 1].x - points_[i].x, points_[i + 1].y - points_[i].y));
        }
        derivatives_.assign(n, SplinePoint{});
        SplinePoint start;
        SplinePoint end;
        const bool periodic = closed && !tangents.hasStart && !tangents.hasEnd && n > 2;
        if (periodic) {
            SolvePeriodic();
        } else {
            const bool hasStart = tangents.hasStart && Unit(tangents.start, start);
            const bool hasEnd = tangents.hasEnd && Unit(tangents.end, end);
            // A closed curve leaves its start as it arrives there.
            if (!hasStart) {
                start = closed && hasEnd ? end : EndEstimate(true);
            }
            if (!hasEnd) {
                end = closed && hasStart ? start : EndEstimate(false);
            }
            SolveClamped(start, end);
        }
        for (const SplinePoint& d : derivatives_) {
            if (!std::isfinite(d.x) || !std::isfinite(d.y)) {
                points_.clear();
                derivatives_.clear();
                lengths_.clear();
                return false;
            }
        }
        return true;
    }

    std::size_t Spans() const { return lengths_.size(); }
    // The chord of a span, its length of parameter.
    double Length(std::size_t span) const { return lengths_[span]; }
    const std::vector<SplinePoint>& Points() const { return points_; }
    const std::vector<SplinePoint>& Derivatives() const { return derivatives_; }

    // The point at u (0 to 1) along the span.
    SplinePoint At(std::size_t span, double u) const {
        const Span s = SpanAt(span);
        const double u2 = u * u;
        const double u3 = u2 * u;
        const double a = 2.0 * u3 - 3.0 * u2 + 1.0;
        const double b = (u3 - 2.0 * u2 + u) * s.h;
        const double c = -2.0 * u3 + 3.0 * u2;
        const double d = (u3 - u2) * s.h;
        return {a * s.p0.x + b * s.d0.x + c * s.p1.x + d * s.d1.x,
                a * s.p0.y + b * s.d0.y + c * s.p1.y + d * s.d1.y};
    }

    // The larger size of the second derivative by chord length at the two ends of a span
    // (it runs straight between them): the most the span bends.
    double Bend(std::size_t span) const {
        const Span s = SpanAt(span);
        const double cx = 6.0 * (s.p1.x - s.p0.x) / (s.h * s.h);
        const double cy = 6.0 * (s.p1.y - s.p0.y) / (s.h * s.h);
        const double startX = cx - (4.0 * s.d0.x + 2.0 * s.d1.x) / s.h;
        const double startY = cy - (4.0 * s.d0.y + 2.0 * s.d1.y) / s.h;
        const double endX = -cx + (2.0 * s.d0.x + 4.0 * s.d1.x) / s.h;
        const double endY = -cy + (2.0 * s.d0.y + 4.0 * s.d1.y) / s.h;
        return std::max(std::hypot(startX, startY), std::hypot(endX, endY));
    }

    // The size of the third derivative by chord length, the same all along a span: how fast
    // the curvature turns there.
    double Jerk(std::size_t span) const {
        const Span s = SpanAt(span);
        const double h2 = s.h * s.h;
        return std::hypot(12.0 * (s.p0.x - s.p1.x) / (h2 * s.h) + 6.0 * (s.d0.x + s.d1.x) / h2,
                          12.0 * (s.p0.y - s.p1.y) / (h2 * s.h) + 6.0 * (s.d0.y + s.d1.y) / h2);
    }

  private:
    // One span: its chord length, its end points and the derivatives there.
    struct Span {
        double h;
        SplinePoint p0, p1, d0, d1;
    };
    Span SpanAt(std::size_t span) const {
        return {lengths_[span], points_[span], points_[span + 1], derivatives_[span],
                derivatives_[span + 1]};
    }

    static bool Unit(SplinePoint v, SplinePoint& out) {
        const double length = std::hypot(v.x, v.y);
        if (!(length > 0.0) || !std::isfinite(length)) {
            return false;
        }
        out = {v.x / length, v.y / length};
        return true;
    }

    SplinePoint Chord(std::size_t span) const {
        return {(points_[span + 1].x - points_[span].x) / lengths_[span],
                (points_[span + 1].y - points_[span].y) / lengths_[span]};
    }

    // The direction of the parabola through the three points at one end, at that end (the
    // chord's where there are only two points).
    SplinePoint EndEstimate(bool atStart) const {
        const std::size_t spans = lengths_.size();
        const std::size_t near = atStart ? 0 : spans - 1;
        const SplinePoint chord = Chord(near);
        if (spans < 2) {
            return chord;
        }
        const std::size_t far = atStart ? 1 : spans - 2;
        const SplinePoint other = Chord(far);
        const double hn = lengths_[near];
        const double hf = lengths_[far];
        // Derivative at the end: the near chord's slope, corrected by the change of slope.
        const double wn = (2.0 * hn + hf) / (hn + hf);
        const double wf = hn / (hn + hf);
        SplinePoint d;
        return Unit({wn * chord.x - wf * other.x, wn * chord.y - wf * other.y}, d) ? d : chord;
    }

    // Right side of the condition that the second derivative runs on through point i, between
    // the spans `before` and `after`:
    //   h_after D_prev + 2 (h_before + h_after) D_i + h_before D_next
    //     = 3 (h_before chord_after + h_after chord_before).
    SplinePoint Continuity(std::size_t before, std::size_t after) const {
        const SplinePoint b = Chord(before);
        const SplinePoint a = Chord(after);
        const double hb = lengths_[before];
        const double ha = lengths_[after];
        return {3.0 * (hb * a.x + ha * b.x), 3.0 * (hb * a.y + ha * b.y)};
    }

    // End derivatives given: the inner derivatives by the tridiagonal solve.
    void SolveClamped(SplinePoint start, SplinePoint end) {
        const std::size_t n = points_.size();
        derivatives_.front() = start;
        derivatives_.back() = end;
        if (n < 3) {
            return;
        }
        // Unknowns 1 .. n - 2; forward elimination, then back substitution.
        std::vector<double>& diagonal = scratch_;
        diagonal.assign(n, 0.0);
        std::vector<SplinePoint>& right = scratchPoints_;
        right.assign(n, SplinePoint{});
        for (std::size_t i = 1; i + 1 < n; ++i) {
            diagonal[i] = 2.0 * (lengths_[i - 1] + lengths_[i]);
            right[i] = Continuity(i - 1, i);
        }
        right[1].x -= lengths_[1] * start.x;
        right[1].y -= lengths_[1] * start.y;
        right[n - 2].x -= lengths_[n - 3] * end.x;
        right[n - 2].y -= lengths_[n - 3] * end.y;
        for (std::size_t i = 2; i + 1 < n; ++i) {
            // Row i's lower entry h_i against row i - 1's upper entry h_(i-2).
            const double factor = lengths_[i] / diagonal[i - 1];
            diagonal[i] -= factor * lengths_[i - 2];
            right[i].x -= factor * right[i - 1].x;
            right[i].y -= factor * right[i - 1].y;
        }
        for (std::size_t i = n - 2; i >= 1; --i) {
            SplinePoint r = right[i];
            if (i + 2 < n) {
                r.x -= lengths_[i - 1] * derivatives_[i + 1].x;
                r.y -= lengths_[i - 1] * derivatives_[i + 1].y;
            }
            derivatives_[i] = {r.x / diagonal[i], r.y / diagonal[i]};
        }
    }

    // Closed without tangents: the same condition at every point, the first and last being
    // one, by the cyclic tridiagonal solve (a tridiagonal one and a correction of rank one).
    void SolvePeriodic() {
        const std::size_t m = points_.size() - 1;  // distinct points, spans of the loop
        const auto before = [&](std::size_t i) { return i == 0 ? m - 1 : i - 1; };
        std::vector<double> lower(m), diagonal(m), upper(m);
        std::vector<SplinePoint> right(m);
        for (std::size_t i = 0; i < m; ++i) {
            const double hb = lengths_[before(i)];
            const double ha = lengths_[i];
            lower[i] = ha;
            diagonal[i] = 2.0 * (hb + ha);
            upper[i] = hb;
            right[i] = Continuity(before(i), i);
        }
        std::vector<SplinePoint> solved(m);
        if (m == 2) {
            // Both neighbours of each point are the other point.
            const double a = diagonal[0];
            const double b = lower[0] + upper[0];
            const double c = lower[1] + upper[1];
            const double d = diagonal[1];
            const double det = a * d - b * c;
            solved[0] = {(d * right[0].x - b * right[1].x) / det,
                         (d * right[0].y - b * right[1].y) / det};
            solved[1] = {(a * right[1].x - c * right[0].x) / det,
                         (a * right[1].y - c * right[0].y) / det};
        } else {
            const double topRight = lower[0];        // row 0, column m - 1
            const double bottomLeft = upper[m - 1];  // row m - 1, column 0
            const double gamma = -diagonal[0];
            std::vector<double> changed = diagonal;
            changed[0] -= gamma;
            changed[m - 1] -= bottomLeft * topRight / gamma;
            std::vector<SplinePoint> x = right;
            std::vector<SplinePoint> u(m);
            u[0] = {gamma, gamma};
            u[m - 1] = {bottomLeft, bottomLeft};
            SolveTridiagonal(lower, changed, upper, x);
            SolveTridiagonal(lower, changed, upper, u);
            const auto correct = [&](double SplinePoint::*axis) {
                const double factor = (x[0].*axis + topRight * x[m - 1].*axis / gamma) /
                                      (1.0 + u[0].*axis + topRight * u[m - 1].*axis / gamma);
                for (std::size_t i = 0; i < m; ++i) {
                    solved[i].*axis = x[i].*axis - factor * u[i].*axis;
                }
            };
            correct(&SplinePoint::x);
            correct(&SplinePoint::y);
        }
        for (std::size_t i = 0; i < m; ++i) {
            derivatives_[i] = solved[i];
        }
        derivatives_[m] = solved[0];
    }

    // Row i: lower[i] x[i - 1] + diagonal[i] x[i] + upper[i] x[i + 1]; the corners are not read.
    static void SolveTridiagonal(const std::vector<double>& lower, std::vector<double> diagonal,
                                 const std::vector<double>& upper, std::vector<SplinePoint>& x) {
        const std::size_t m = x.size();
        for (std::size_t i = 1; i < m; ++i) {
            const double factor = lower[i] / diagonal[i - 1];
            diagonal[i] -= factor * upper[i - 1];
            x[i].x -= factor * x[i - 1].x;
            x[i].y -= factor * x[i - 1].y;
        }
        x[m - 1] = {x[m - 1].x / diagonal[m - 1], x[m - 1].y / diagonal[m - 1]};
        for (std::size_t i = m - 1; i-- > 0;) {
            x[i] = {(x[i].x - upper[i] * x[i + 1].x) / diagonal[i],
                    (x[i].y - upper[i] * x[i + 1].y) / diagonal[i]};
        }
    }

    std::vector<SplinePoint> points_;
    std::vector<SplinePoint> derivatives_;
    std::vector<double> lengths_;
    std::vector<double> scratch_;
    std::vector<SplinePoint> scratchPoints_;
};

}  // namespace wedm::dxf
