// Random closed contours of lines and arcs, convex and concave, clockwise and
// counter-clockwise: the compensated path must run at the compensation value
// from the contour, on the side chosen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "JQ/code/tests/path_builders.h"
#include "JQ/code/track_list.h"
#include "JQ/model/geometry.h"

namespace jq {
namespace {

using testing::FillPath;
using testing::Line;
using testing::ToVector;

// Radius of the arcs RoundCorners puts into the smooth-contour test; a contour keeping any sharp
// corner after rounding is skipped there.
constexpr double kCornerRadius = 1.0;

// Unsigned difference of two angles folded into [0, π], so directions a whole turn apart count as
// equal: 0.1 and 2π − 0.1 give 0.2.
double AngleGap(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), kTwoPi);
    return std::min(d, kTwoPi - d);
}

// Arc from a to b whose middle lies `sagitta` to the right of the chord
// (negative: to the left).
CTrack ArcThrough(TrackPoint a, TrackPoint b, double sagitta) {
    const double chord = Distance(a, b);
    // Radius from chord and sagitta by intersecting chords: chord 10 and sagitta 1 give (25 + 1) /
    // 2 = 13.
    const double r = (chord * chord / 4 + sagitta * sagitta) / (2 * std::fabs(sagitta));
    const double nx = -(b.y - a.y) / chord;  // left normal
    const double ny = (b.x - a.x) / chord;
    // Signed offset of the centre from the chord's middle along the left normal: a positive
    // sagitta bulges right, so the centre lies r − sagitta to the left (12 in the example); a
    // negative one puts it r − |sagitta| to the right.
    const double toCentre = sagitta > 0 ? r - sagitta : -(r + sagitta);
    CTrack arc;
    // With the centre left of a→b the travel is counter-clockwise ('N'); an 'S' arc stores b
    // first, so in both cases the stored start is where the counter-clockwise sweep begins.
    arc.kind = sagitta > 0 ? 'N' : 'S';
    arc.cx = (a.x + b.x) / 2 + toCentre * nx;
    arc.cy = (a.y + b.y) / 2 + toCentre * ny;
    arc.r = r;
    const TrackPoint start = arc.kind == 'N' ? a : b;
    const TrackPoint end = arc.kind == 'N' ? b : a;
    arc.x1 = start.x;
    arc.y1 = start.y;
    arc.x2 = end.x;
    arc.y2 = end.y;
    arc.UpdateAngles(0);
    return arc;
}

// Halves of an element at its middle, in travel order.
std::pair<CTrack, CTrack> Halve(const CTrack& e) {
    CTrack first = e;
    CTrack second = e;
    if (e.IsLine()) {
        const TrackPoint m{(e.x1 + e.x2) / 2, (e.y1 + e.y2) / 2};
        first.SetTravelEnd(m);
        second.SetTravelStart(m);
        return {first, second};
    }
    // The middle of an arc is taken at the mean of a1 and a2, the point halfway along an arc
    // stored counter-clockwise from a1 to a2.
    const double mid = (e.a1 + e.a2) / 2;
    const TrackPoint m{e.cx + e.r * std::cos(mid), e.cy + e.r * std::sin(mid)};
    first.SetTravelEnd(m);
    second.SetTravelStart(m);
    first.UpdateAngles(0);
    second.UpdateAngles(0);
    return {first, second};
}

// A simple star-shaped contour that starts in the middle of an edge, so that
// its closing junction is no corner.
std::vector<CTrack> RandomContour(std::mt19937& rng, bool convex) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // 5 to 12 vertices, since unit never reaches 1; base radius between 20 and 40.
    const int n = 5 + static_cast<int>(unit(rng) * 8);
    const double base = 20 + 20 * unit(rng);
    std::vector<TrackPoint> vertices;
    for (int i = 0; i < n; ++i) {
        // Each vertex stays in its own sector, jittered by at most 0.15 of a sector, so the angles
        // keep their order and the polygon is star-shaped about the origin and does not cross
        // itself.
        const double angle = (i + 0.3 * (unit(rng) - 0.5)) * kTwoPi / n;
        // Convex contours put every vertex on one circle, which makes the polygon convex;
        // otherwise radii range from half to all of base and can give reflex corners.
        const double radius = convex ? base : base * (0.5 + 0.5 * unit(rng));
        vertices.push_back({radius * std::cos(angle), radius * std::sin(angle)});
    }
    // Reversing the vertex order flips the contour between counter-clockwise and clockwise.
    if (unit(rng) < 0.5) {
        std::reverse(vertices.begin(), vertices.end());
    }
    std::vector<CTrack> edges;
    for (int i = 0; i < n; ++i) {
        const TrackPoint a = vertices[i];
        const TrackPoint b = vertices[(i + 1) % n];
        // About 40% of edges become arcs with a sagitta of 5–20% of the chord, bulging outward or
        // inward at random.
        if (unit(rng) < 0.4) {
            const double sagitta = (0.05 + 0.15 * unit(rng)) * Distance(a, b);
            edges.push_back(ArcThrough(a, b, unit(rng) < 0.5 ? sagitta : -sagitta));
        } else {
            edges.push_back(Line(a.x, a.y, b.x, b.y));
        }
    }
    // The first edge is split at its middle: its second half leads the list and its first half
    // closes it, so the closing junction joins two halves of one element with no change of
    // direction.
    const auto [head, tail] = Halve(edges.front());
    edges.front() = tail;
    edges.push_back(head);
    return edges;
}

// The starting distance exceeds any real one, so the first element always replaces it; side is +1
// left of travel and −1 right.
struct Nearest {
    double distance = 1e300;
    int side = 0;
};

// Exact distance from p to the contour and the side of the nearest element.
Nearest NearestOnContour(const std::vector<CTrack>& contour, TrackPoint p) {
    Nearest best;
    for (const CTrack& e : contour) {
        double distance = 0;
        int side = 0;
        if (e.IsLine()) {
            const double dx = e.x2 - e.x1, dy = e.y2 - e.y1;
            const double t =
                std::clamp(((p.x - e.x1) * dx + (p.y - e.y1) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
            distance = Distance(p, {e.x1 + t * dx, e.y1 + t * dy});
            // Sign of the cross product of the line's direction with p: positive means p lies left
            // of travel.
            side = dx * (p.y - e.y1) - dy * (p.x - e.x1) > 0 ? 1 : -1;
        } else {
            const double fromCentre = Distance(p, e.Centre());
            if (AngleInSpan(e.a1, e.a2, VectorAngle(p.x - e.cx, p.y - e.cy))) {
                distance = std::fabs(fromCentre - e.r);
            } else {
                distance = std::min(Distance(p, e.StoredStart()), Distance(p, e.StoredEnd()));
            }
            // A counter-clockwise ('N') arc has its centre on the left, so inside is left; for a
            // clockwise ('S') arc outside is left; hence +1 exactly when being 'N' and being
            // inside agree.
            const bool inside = fromCentre < e.r;
            side = (e.kind == 'N') == inside ? 1 : -1;
        }
        // The strict comparison keeps the earlier element on a tie, such as at a junction both
        // elements share.
        if (distance < best.distance) {
            best = {distance, side};
        }
    }
    return best;
}

// count + 1 evenly spaced points, both ends included, in stored order; an arc is sampled from a1
// to a2, not in travel order.
std::vector<TrackPoint> Samples(const CTrack& e, int count) {
    std::vector<TrackPoint> out;
    for (int i = 0; i <= count; ++i) {
        const double t = static_cast<double>(i) / count;
        if (e.IsLine()) {
            out.push_back({e.x1 + t * (e.x2 - e.x1), e.y1 + t * (e.y2 - e.y1)});
        } else {
            const double angle = e.a1 + t * (e.a2 - e.a1);
            out.push_back({e.cx + e.r * std::cos(angle), e.cy + e.r * std::sin(angle)});
        }
    }
    return out;
}

// One line per element with kind, stored ends, centre, radius, angles and flags, for assertion
// messages; snprintf cuts any line longer than the buffer.
std::string Describe(const std::vector<CTrack>& path) {
    std::string out;
    char line[200];
    for (const CTrack& e : path) {
        std::snprintf(line, sizeof line,
                      "\n%c (%.6f,%.6f)-(%.6f,%.6f) c(%.6f,%.6f) r %.6f a %.6f..%.6f f%u", e.kind,
                      e.x1, e.y1, e.x2, e.y2, e.cx, e.cy, e.r, e.a1, e.a2, e.flags);
        out += line;
    }
    return out;
}

// Largest change of travel direction at a junction.
double SharpestTurn(const std::vector<CTrack>& path) {
    // Looks at every junction, including the closing one from the last element back to the first,
    // comparing the direction leaving p (its backward direction turned by π) with the direction q
    // starts with.
    double sharpest = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        const CTrack& p = path[i];
        const CTrack& q = path[(i + 1) % path.size()];
        sharpest = std::max(sharpest, AngleGap(p.BackwardDirection() + kPi, q.ForwardDirection()));
    }
    return sharpest;
}

// Smooth means every junction, the closing one included, meets within 1e-7 and keeps direction
// within 1e-6 rad.
bool IsSmooth(const std::vector<CTrack>& path) {
    for (size_t i = 0; i < path.size(); ++i) {
        const CTrack& p = path[i];
        const CTrack& q = path[(i + 1) % path.size()];
        if (Distance(p.TravelEnd(), q.TravelStart()) > 1e-7 ||
            AngleGap(p.BackwardDirection() + kPi, q.ForwardDirection()) > 1e-6) {
            return false;
        }
    }
    return true;
}

TEST(CompensationPropertyTest, SmoothContoursAreOffsetByExactlyTheValue) {
    // A fixed seed draws the same contours on each run, so the attempt number in a message
    // identifies the failing case.
    std::mt19937 rng(20261213);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int checked = 0;
    // Stops after 400 checked contours or 1000 attempts, whichever comes first; skipped contours
    // still use up attempts.
    for (int attempt = 0; attempt < 1000 && checked < 400; ++attempt) {
        const bool convex = attempt % 2 == 0;
        CTrackList path;
        FillPath(path, RandomContour(rng, convex), true);
        path.RoundCorners(kCornerRadius);
        const std::vector<CTrack> contour = ToVector(path);
        // Value and side are drawn before the smoothness check, so skipped contours consume these
        // draws as well and later attempts see an unchanged sequence.
        const double value = 0.05 + 0.45 * unit(rng);
        const double side = unit(rng) < 0.5 ? 1.0 : -1.0;
        if (!IsSmooth(contour)) {
            continue;  // a corner too tight for the radius stayed sharp
        }
        ++checked;
        const std::string name = "attempt " + std::to_string(attempt);
        // The offset replaces the elements of path in place and must report 0; side +1 is the
        // left, as NearestOnContour counts it.
        ASSERT_EQ(path.OffsetPath(value, side, 0), 0) << name;
        // Elements that collapse are skipped by code generation; the rest
        // must connect.
        std::vector<CTrack> offset;
        for (const CTrack& e : path.tracks) {
            if (!e.IsDegenerate()) {
                offset.push_back(e);
            }
        }
        // Every kept element must end within 1e-7 of where the next begins, wrapping to the first.
        for (size_t i = 0; i < offset.size(); ++i) {
            ASSERT_LT(
                Distance(offset[i].TravelEnd(), offset[(i + 1) % offset.size()].TravelStart()),
                1e-7)
                << name << Describe(contour) << "\noffset:" << Describe(offset);
        }
        for (const CTrack& e : offset) {
            // Nine points per element must lie at value ± 0.001 from the contour and on the chosen
            // side; the nearest element may be any of them, not just the one the offset came from.
            for (const TrackPoint& p : Samples(e, 8)) {
                const Nearest nearest = NearestOnContour(contour, p);
                ASSERT_NEAR(nearest.distance, value, 0.001) << name;
                ASSERT_EQ(nearest.side, static_cast<int>(side)) << name;
            }
        }
    }
    EXPECT_GE(checked, 300);
}

TEST(CompensationPropertyTest, SharpContoursStayOnTheOffsetCarriersAndConnected) {
    std::mt19937 rng(1213);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int checked = 0;
    // Even attempts are convex and odd ones concave; RoundCorners is not called, so corners stay
    // sharp.
    for (int attempt = 0; attempt < 1000 && checked < 300; ++attempt) {
        CTrackList path;
        FillPath(path, RandomContour(rng, attempt % 2 == 0), true);
        const std::vector<CTrack> contour = ToVector(path);
        const double value = 0.05 + 0.45 * unit(rng);
        const double side = unit(rng) < 0.5 ? 1.0 : -1.0;
        // Near a spike the offset neighbours may truly part (result 3).
        if (SharpestTurn(contour) > 2.0) {
            continue;
        }
        ++checked;
        const std::string name = "attempt " + std::to_string(attempt);
        ASSERT_EQ(path.OffsetPath(value, side, 0), 0)
            << name << " value " << value << " side " << side << Describe(contour)
            << "\noffset:" << Describe(ToVector(path));
        // Compared index by index: offset element i must come from contour element i, so
        // OffsetPath has to keep count and order here.
        const std::vector<CTrack> offset = ToVector(path);
        for (size_t i = 0; i < offset.size(); ++i) {
            const CTrack& source = contour[i];
            const CTrack& e = offset[i];
            const CTrack& next = offset[(i + 1) % offset.size()];
            // Even at sharp corners consecutive offset elements must meet within 1e-7, while every
            // sample stays on its source's carrier.
            ASSERT_LT(Distance(e.TravelEnd(), next.TravelStart()), 1e-7) << name;
            for (const TrackPoint& p : Samples(e, 4)) {
                if (source.IsLine()) {
                    const double dx = source.x2 - source.x1, dy = source.y2 - source.y1;
                    const double signedDistance =
                        (dx * (p.y - source.y1) - dy * (p.x - source.x1)) / std::hypot(dx, dy);
                    ASSERT_NEAR(signedDistance, side * value, 1e-6) << name;
                } else {
                    // Left of a counter-clockwise arc is towards its centre, so side +1 shrinks an
                    // 'N' radius and grows an 'S' one: r 13, value 0.2, side +1 gives 12.8 for 'N'
                    // and 13.2 for 'S'.
                    const double grow = source.kind == 'N' ? -side * value : side * value;
                    ASSERT_NEAR(Distance(p, source.Centre()), source.r + grow, 1e-6) << name;
                }
            }
        }
    }
    EXPECT_GE(checked, 250);
}

TEST(CompensationPropertyTest, ReversedPassLandsOnTheForwardPath) {
    std::mt19937 rng(31337);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Global switch turned on for this test only and turned off again at its end.
    PerLayerCompensation = 1;
    int checked = 0;
    for (int attempt = 0; attempt < 600 && checked < 200; ++attempt) {
        std::vector<CTrack> contour = RandomContour(rng, attempt % 2 == 0);
        if (SharpestTurn(contour) > 2.0) {
            continue;
        }
        ++checked;
        // One layer's correction: a reversed copy carries it negated.
        const double correction = 0.1 * (unit(rng) - 0.5);
        // Every element gets the same correction, between −0.05 and 0.05.
        for (CTrack& e : contour) {
            e.corr = correction;
        }
        const double value = 0.1 + 0.3 * unit(rng);
        const double side = unit(rng) < 0.5 ? 1.0 : -1.0;
        const std::string name = "attempt " + std::to_string(attempt);

        CTrackList forward;
        FillPath(forward, contour, true);
        ASSERT_EQ(forward.OffsetPath(value, side, 0), 0)
            << name << " value " << value << " side " << side << Describe(contour)
            << "\noffset:" << Describe(ToVector(forward));
        CTrackList source;
        // The reversed copy comes from a second, untouched list, because forward has already been
        // offset in place.
        FillPath(source, contour, true);
        CTrackList backward;
        // CopyContour's result goes to OffsetPath as its third argument, where the forward pass
        // gives 0.
        const int reversed = backward.CopyContour(source, 1);
        ASSERT_EQ(backward.OffsetPath(value, side, reversed), 0) << name;

        const std::vector<CTrack> f = ToVector(forward);
        const std::vector<CTrack> b = ToVector(backward);
        ASSERT_EQ(f.size(), b.size()) << name;
        for (size_t i = 0; i < f.size(); ++i) {
            const CTrack& there = f[i];
            // Forward element i pairs with reversed element n − 1 − i (with 6 elements, 0 with 5);
            // their ends must swap and their radii agree, so both passes trace the same geometry.
            const CTrack& back = b[b.size() - 1 - i];
            ASSERT_LT(Distance(there.TravelStart(), back.TravelEnd()), 1e-7) << name;
            ASSERT_LT(Distance(there.TravelEnd(), back.TravelStart()), 1e-7) << name;
            ASSERT_NEAR(there.r, back.r, 1e-9) << name;
        }
    }
    PerLayerCompensation = 0;
    EXPECT_GE(checked, 150);
}

}  // namespace
}  // namespace jq
