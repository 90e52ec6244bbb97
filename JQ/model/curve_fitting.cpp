#include "JQ/model/curve_fitting.h"

#include <algorithm>
#include <cmath>

#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer.h"
#include "JQ/model/workspace_services.h"
#include "wedm/drawable.h"
#include "wedm/drawn_check.h"

namespace jq {

namespace {

double SquaredDistance(const ChainPoint& a, const ChainPoint& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    return dx * dx + dy * dy;
}

// The walk both run checks share: points from the third up to the one before
// `end` are measured with `deviation`; a run of more than two fitting points
// that then leaves the band is cut at its last fitting point, and a deviation
// that rises and falls again moves `end` to its peak.
template <class Deviation>
int WalkRun(const std::vector<ChainPoint>& points, std::size_t first, std::size_t& end,
            double limit, int accept, int acceptAtThird, Deviation deviation) {
    if (end <= first) {
        end = first;
        return 0;
    }
    if (end == first + 1) {
        return 1;
    }
    if (end == first + 2) {
        end = first + 1;
        return acceptAtThird;
    }
    int count = 0;
    bool rising = false;
    for (std::size_t x = first + 2; x < end; ++x) {
        const double d = deviation(points[x]);
        if (d > limit) {
            if (!rising && count > 2) {
                end = x - 1;
                return accept;
            }
            rising = true;
            limit = d;
        } else if (rising) {
            end = x - 1;
            return 0;
        } else {
            ++count;
        }
    }
    if (!rising) {
        return accept;
    }
    --end;
    return 0;
}

// Centre of the circle through p0, pa and q, from the midpoint of p0-pa and
// that chord's bisector direction (both fixed for a run); the first midpoint
// when the points are collinear.
void CircleThroughFrom(double mx1, double my1, double bisector1, const ChainPoint& pa,
                       const ChainPoint& q, double& cx, double& cy) {
    double x[2] = {mx1, 0.0};
    double y[2] = {my1, 0.0};
    const double mx2 = (pa.x + q.x) / 2.0;
    const double my2 = (pa.y + q.y) / 2.0;
    const double b2 = VectorAngle(q.x - pa.x, q.y - pa.y) + kHalfPi;
    IntersectLines(x, y, bisector1, mx2, my2, b2);
    cx = x[0];
    cy = y[0];
}

// Whether the fitted arc about (cx, cy) runs counter-clockwise from p0 to pe (else from pe).
bool ArcRunsForward(const ChainPoint& p0, const ChainPoint& pa, const ChainPoint& pe, double cx,
                    double cy) {
    const double as = std::fmod(VectorAngle(p0.x - cx, p0.y - cy), kTwoPi);
    const double ae = std::fmod(VectorAngle(pe.x - cx, pe.y - cy), kTwoPi);
    double sweep = ae - as;
    if (as > ae) {
        sweep += kTwoPi;
    }
    // Pa seeing the chord at an obtuse angle lies on the shorter arc.
    const bool obtuse = SquaredDistance(p0, pe) > SquaredDistance(p0, pa) + SquaredDistance(pa, pe);
    return obtuse ? sweep <= kPi : sweep >= kPi;
}

// `end` when the element the run first..end would draw keeps the run within the tolerance,
// else an earlier end to try: the run checks bound the samples only against a circle through
// p0, while the factory takes the drawn arc's radius from its start point (and evens the centre
// out between both ends). `forward` is the arc's ArcRunsForward.
std::size_t DrawnEnd(const std::vector<ChainPoint>& points, std::size_t first, std::size_t end,
                     int verdict, bool forward, double cx, double cy, double tolerance) {
    if (end <= first + 1) {
        return end;
    }
    double radius = 0.0;
    if (verdict == 2) {
        const ChainPoint& s = forward ? points[first] : points[end];
        const ChainPoint& e = forward ? points[end] : points[first];
        if (!ArcByPointsCircle(s.x, s.y, e.x, e.y, cx, cy, radius)) {
            return end;  // nothing is drawn of it
        }
    }
    return wedm::FirstSampleOffDrawn([&](std::size_t i) -> const ChainPoint& { return points[i]; },
                                     first, end, verdict == 1, cx, cy, radius, tolerance);
}

}  // namespace

int ArcRunCheck(const std::vector<ChainPoint>& points, std::size_t first, std::size_t& end,
                double radius, double tolerance, double cx, double cy) {
    return WalkRun(points, first, end, 1.29 * tolerance, 2, 0, [&](const ChainPoint& p) {
        const double dx = p.x - cx;
        const double dy = p.y - cy;
        return std::fabs(std::sqrt(dx * dx + dy * dy) - radius);
    });
}

namespace {

// LineRunCheck with the direction's cosine and sine already known.
int LineRunCheckCosSin(const std::vector<ChainPoint>& points, std::size_t first, std::size_t& end,
                       double c, double s, double tolerance, double sx, double sy) {
    return WalkRun(points, first, end, tolerance, 1, 1,
                   [&](const ChainPoint& p) { return std::fabs((p.y - sy) * c - (p.x - sx) * s); });
}

}  // namespace

int LineRunCheck(const std::vector<ChainPoint>& points, std::size_t first, std::size_t& end,
                 double direction, double tolerance, double sx, double sy) {
    // Distance from the line through (sx, sy) along `direction`: the cross
    // product with its unit vector, which is its foot-of-perpendicular
    // distance without the slope's trouble near vertical lines.
    return LineRunCheckCosSin(points, first, end, std::cos(direction), std::sin(direction),
                              tolerance, sx, sy);
}

void LayerSink::AddLine(std::int32_t step, double x2, double y2, double x1, double y1) {
    NewLine(step, x2, y2, layer_.lines, x1, y1);
}

void LayerSink::AddArc(std::int32_t step, double sx, double sy, double ex, double ey, double cx,
                       double cy) {
    NewArcByPoints(step, sx, sy, ex, ey, layer_.arcs, cx, cy);
}

void LayerSink::MarkModified() {
    MarkDrawingModified();
}

int FitPointChain(CLayer& layer, double tolerance, std::vector<ChainPoint>& points,
                  std::int32_t step) {
    LayerSink sink(layer);
    return FitPointChain(sink, tolerance, points, step);
}

int FitPointChain(ElementSink& sink, double tolerance, std::vector<ChainPoint>& points,
                  std::int32_t step) {
    // Samples that overflowed (an absurd axis or control point) make nothing.
    for (const ChainPoint& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            points.clear();
            return 1;
        }
    }
    std::size_t first = 0;
    // Where samples lie too far apart for even one element to span two of them, each run is a
    // chord; the next run then starts its search near, not at the chain's end, which would make
    // a chain of such samples take time with the square of its length.
    bool chords = false;
    constexpr std::size_t kChordReach = 64;
    for (;;) {
        const std::size_t n = points.size() - first;
        if (n < 2) {
            break;
        }
        const ChainPoint p0 = points[first];
        const ChainPoint pa = points[first + (n > 2 ? 2 : 1)];
        if (n < 4) {
            // The last two or three samples: one chord, or two when the middle sample is off it.
            std::size_t end = first + (n > 2 ? 2 : 1);
            end = DrawnEnd(points, first, end, 1, true, 0.0, 0.0, tolerance);
            sink.AddLine(step, points[end].x, points[end].y, p0.x, p0.y);
            first = end;
            continue;
        }
        const double theta = VectorAngle(pa.x - p0.x, pa.y - p0.y);
        // What depends only on p0 and pa is worked out once per run, not per
        // candidate end point.
        const double lineCos = std::cos(theta);
        const double lineSin = std::sin(theta);
        const double bisector1 = theta + kHalfPi;
        const double mx1 = (p0.x + pa.x) / 2.0;
        const double my1 = (p0.y + pa.y) / 2.0;
        std::size_t end =
            chords ? std::min(points.size() - 1, first + kChordReach) : points.size() - 1;
        chords = false;
        double cx = 0.0;
        double cy = 0.0;
        int verdict = 0;
        bool forward = true;
        for (;;) {
            CircleThroughFrom(mx1, my1, bisector1, pa, points[end], cx, cy);
            const double radius = std::hypot(cx - p0.x, cy - p0.y);
            verdict = ArcRunCheck(points, first, end, radius, tolerance, cx, cy);
            if (verdict == 0) {
                verdict =
                    LineRunCheckCosSin(points, first, end, lineCos, lineSin, tolerance, p0.x, p0.y);
            }
            if (verdict == 0) {
                continue;
            }
            forward = verdict != 2 || ArcRunsForward(p0, pa, points[end], cx, cy);
            const std::size_t drawnEnd =
                DrawnEnd(points, first, end, verdict, forward, cx, cy, tolerance);
            if (drawnEnd == end) {
                break;
            }
            // Refused like a failed candidate: the run ends where the element left the curve.
            end = drawnEnd;
            chords = end == first + 1;
        }
        const ChainPoint pe = points[end];
        if (verdict == 1) {
            sink.AddLine(step, pe.x, pe.y, p0.x, p0.y);
        } else {
            if (forward) {
                sink.AddArc(step, p0.x, p0.y, pe.x, pe.y, cx, cy);
            } else {
                sink.AddArc(step, pe.x, pe.y, p0.x, p0.y, cx, cy);
            }
        }
        first = end;
    }
    if (!points.empty()) {
        sink.MarkModified();
    }
    points.clear();
    return 1;
}

int FitPointChain(CLayer& layer, double tolerance, CDotList& points, std::int32_t step) {
    std::vector<ChainPoint> chain;
    chain.reserve(points.GetCount());
    for (const auto& dot : points) {
        chain.push_back({dot->x, dot->y});
    }
    points.DeleteAllElements();
    return FitPointChain(layer, tolerance, chain, step);
}

void ApproximateEllipse(CLayer& layer, double a, double b, std::int32_t step, double t1, double t2,
                        double cx, double cy, double rotation) {
    LayerSink sink(layer);
    ApproximateEllipse(sink, Workspace().CurveFitPrecision(), a, b, step, t1, t2, cx, cy, rotation);
}

void ApproximateEllipse(ElementSink& sink, double tolerance, double a, double b, std::int32_t step,
                        double t1, double t2, double cx, double cy, double rotation) {
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(t1) || !std::isfinite(t2) ||
        !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(rotation)) {
        return;
    }
    double h = kPi / (a + b + 300.0);
    if (!(h > 0.0) || (t2 - t1) / h > kMaxEllipseSamples) {
        h = (t2 - t1) / kMaxEllipseSamples;
    }
    if (!(h > 0.0)) {
        h = kPi / 300.0;
    }
    std::vector<ChainPoint> samples;
    auto sample = [&](double t) {
        const double u = a * std::cos(t);
        const double v = b * std::sin(t);
        const double r = std::hypot(u, v);
        const double phi = VectorAngle(u, v) + rotation;
        samples.push_back({wedm::SnapNearZero(r * std::cos(phi) + cx),
                           wedm::SnapNearZero(r * std::sin(phi) + cy)});
    };
    sample(t1);
    double last = t1;
    for (std::size_t i = 1;; ++i) {
        const double t = t1 + static_cast<double>(i) * h;
        if (!(t < t2)) {
            break;
        }
        sample(t);
        last = t;
    }
    if (!(t2 <= last - h)) {
        sample(t2);
    }
    FitPointChain(sink, tolerance, samples, step);
}

}  // namespace jq
