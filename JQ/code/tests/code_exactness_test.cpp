// Closed polylines with bulges, their vertices off the micrometre grid, through the whole
// generation without compensation: the code, walked record by record from its start, never
// leaves the contour by more than 2 micrometres and comes back to where it began.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "JQ/code/tests/code_test_support.h"
#include "JQ/model/geometry.h"

namespace jq {
namespace {

constexpr double kPiT = 3.14159265358979323846;
// Micrometres the walked code may stray from the contour.
constexpr double kTolerance = 0.002;
// Arcs of the contours stay below the largest radius written as an arc.
constexpr double kLargestRadius = 900.0;

struct Vertex {
    double x, y;
    double bulge;  // tan of a quarter of the signed sweep to the next vertex; 0 a line
};

// The element from a to b with the given bulge, as the drawing's polyline gives it: an arc
// bulging left of the chord for a positive bulge is travelled counter-clockwise.
CTrack Segment(TrackPoint a, TrackPoint b, double bulge) {
    if (bulge == 0.0)
        return testing::Line(a.x, a.y, b.x, b.y);
    const double sweep = 4.0 * std::atan(bulge);
    const double chord = Distance(a, b);
    const double r = chord / 2.0 / std::sin(std::fabs(sweep) / 2.0);
    const double toCentre = chord / 2.0 / std::tan(sweep / 2.0);
    const double lx = -(b.y - a.y) / chord, ly = (b.x - a.x) / chord;
    CTrack arc;
    arc.kind = sweep > 0 ? 'N' : 'S';
    arc.cx = (a.x + b.x) / 2.0 + toCentre * lx;
    arc.cy = (a.y + b.y) / 2.0 + toCentre * ly;
    arc.r = r;
    const TrackPoint low = sweep > 0 ? a : b;
    const TrackPoint high = sweep > 0 ? b : a;
    arc.x1 = low.x;
    arc.y1 = low.y;
    arc.x2 = high.x;
    arc.y2 = high.y;
    arc.a1 = VectorAngle(low.x - arc.cx, low.y - arc.cy);
    arc.a2 = arc.a1 + std::fabs(sweep);
    return arc;
}

std::vector<CTrack> Polyline(const std::vector<Vertex>& v) {
    std::vector<CTrack> out;
    for (size_t i = 0; i < v.size(); ++i) {
        const Vertex& a = v[i];
        const Vertex& b = v[(i + 1) % v.size()];
        out.push_back(Segment({a.x, a.y}, {b.x, b.y}, a.bulge));
    }
    return out;
}

// Distance from p to one element of the contour.
double DistanceTo(const CTrack& e, TrackPoint p) {
    if (e.IsLine()) {
        const double dx = e.x2 - e.x1, dy = e.y2 - e.y1;
        const double len2 = dx * dx + dy * dy;
        double t = len2 > 0 ? ((p.x - e.x1) * dx + (p.y - e.y1) * dy) / len2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        return std::hypot(p.x - (e.x1 + t * dx), p.y - (e.y1 + t * dy));
    }
    const double at = VectorAngle(p.x - e.cx, p.y - e.cy);
    if (AngleInSpan(e.a1, e.a2, at))
        return std::fabs(std::hypot(p.x - e.cx, p.y - e.cy) - e.r);
    return std::min(std::hypot(p.x - e.x1, p.y - e.y1), std::hypot(p.x - e.x2, p.y - e.y2));
}

double DistanceTo(const std::vector<CTrack>& contour, TrackPoint p) {
    double best = 1e9;
    for (const CTrack& e : contour)
        best = std::min(best, DistanceTo(e, p));
    return best;
}

struct Walk {
    double worst = 0.0;    // farthest point of the walked code from the contour, mm
    int worstRecord = -1;  // the record where it lies
    long long sumX = 0;    // the records' moves added up, micrometres
    long long sumY = 0;
    int arcs = 0;
    std::string worstText;  // that record, for the failure message
};

// Walks the records from `start`: a line along its move, an arc around the centre its start
// point gives, on its radius, through its sweep; every point is measured against the contour.
Walk WalkCode(const CBCodeList& list, TrackPoint start, const std::vector<CTrack>& contour) {
    Walk walk;
    TrackPoint at = start;
    int index = 0;
    auto measure = [&](TrackPoint p, const CBCode& r) {
        const double d = DistanceTo(contour, p);
        if (d > walk.worst) {
            walk.worst = d;
            walk.worstRecord = index;
            walk.worstText = "B" + std::to_string(r.Bx) + " B" + std::to_string(r.By) + " B" +
                             std::to_string(r.BJ) + " G" + static_cast<char>(r.G) + " " +
                             static_cast<char>(r.Z >> 8) + static_cast<char>(r.Z & 0xff);
        }
    };
    for (const CBCode& r : list.records) {
        const TrackPoint end{at.x + r.Dx, at.y + r.Dy};
        const char kind = static_cast<char>(r.Z >> 8);
        if (r.G != u'D' && kind == 'L') {
            for (int i = 0; i <= 64; ++i)
                measure({at.x + r.Dx * i / 64, at.y + r.Dy * i / 64}, r);
        } else if (r.G != u'D' && (kind == 'N' || kind == 'S')) {
            ++walk.arcs;
            const TrackPoint centre{at.x - r.StartX, at.y - r.StartY};
            const int steps = 16 + static_cast<int>((r.EndAngle - r.StartAngle) * 64);
            for (int i = 0; i <= steps; ++i) {
                const double a = r.StartAngle + (r.EndAngle - r.StartAngle) * i / steps;
                measure({centre.x + r.Radius * std::cos(a), centre.y + r.Radius * std::sin(a)}, r);
            }
            measure(end, r);
        }
        walk.sumX += std::llround(r.Dx * 1000);
        walk.sumY += std::llround(r.Dy * 1000);
        at = end;
        ++index;
    }
    return walk;
}

// Generates the code of the closed polyline from its first vertex (after a lead line from
// `start` when that lies elsewhere) and walks it.
Walk CodeOf(const std::vector<Vertex>& vertices, TrackPoint start, int& result) {
    testing::CodeWorkspace ws;
    CBCodeList list;
    list.StartSide = 2;
    const std::vector<CTrack> contour = Polyline(vertices);
    std::vector<CTrack> path = contour;
    const TrackPoint first{vertices[0].x, vertices[0].y};
    const bool lead = Distance(start, first) > 0.002;
    if (lead)
        path.insert(path.begin(), testing::Line(start.x, start.y, first.x, first.y));
    testing::FillPath(list.Path, path, true);
    list.Path.cutInX = first.x;
    list.Path.cutInY = first.y;
    list.Path.endX = first.x;
    list.Path.endY = first.y;
    result = list.BuildCodeFromPath();
    std::vector<CTrack> walked = contour;
    if (lead)
        walked.push_back(testing::Line(start.x, start.y, first.x, first.y));
    return WalkCode(list, start, walked);
}

// Random star-shaped polygons with bulges on some edges, every vertex off the grid.
std::vector<Vertex> RandomPolyline(std::mt19937& rng, double size) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int n = 3 + static_cast<int>(unit(rng) * 7);
    std::vector<Vertex> v;
    const TrackPoint centre{unit(rng) * 300 - 150 + 0.00031, unit(rng) * 300 - 150 - 0.00047};
    for (int i = 0; i < n; ++i) {
        const double a = 2 * kPiT * (i + 0.2 + 0.6 * unit(rng)) / n;
        const double r = size * (0.5 + 0.5 * unit(rng));
        // A bulge that keeps the arcs of neighbouring edges apart: at most a half circle.
        double bulge = 0.0;
        if (unit(rng) < 0.75) {
            const double sweep = (0.002 + unit(rng) * 0.9 * kPiT) * (unit(rng) < 0.5 ? 1 : -1);
            bulge = std::tan(sweep / 4);
        }
        v.push_back({centre.x + r * std::cos(a) + unit(rng) * 0.001,
                     centre.y + r * std::sin(a) + unit(rng) * 0.001, bulge});
    }
    // Radii above the largest arc radius would make chords; those stay arcs here.
    for (size_t i = 0; i < v.size(); ++i) {
        const Vertex& b = v[(i + 1) % v.size()];
        const double half = std::hypot(b.x - v[i].x, b.y - v[i].y) / 2;
        const double least = 2 * std::asin(std::min(1.0, half / kLargestRadius));
        const double sweep = 4 * std::atan(v[i].bulge);
        if (v[i].bulge != 0 && std::fabs(sweep) < least)
            v[i].bulge = std::tan(std::copysign(least * 1.01, sweep) / 4);
    }
    return v;
}

// A hand-made case: a square of side 20 off the grid whose edges are arcs of a third, a
// half and a sixth of a circle, one of them clockwise, and one straight edge.
TEST(CodeExactness, BulgedSquareOffTheGrid) {
    const std::vector<Vertex> v = {{10.00037, 20.00071, std::tan(kPiT / 3 / 4)},
                                   {30.00041, 20.00029, 1.0},
                                   {30.00083, 40.00057, -std::tan(kPiT / 6 / 4)},
                                   {10.00013, 40.00091, 0.0}};
    int result = -1;
    const Walk walk = CodeOf(v, {v[0].x, v[0].y}, result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(walk.arcs, 3);
    EXPECT_LE(walk.worst, kTolerance) << walk.worstRecord << " " << walk.worstText;
    EXPECT_EQ(walk.sumX, 0);
    EXPECT_EQ(walk.sumY, 0);
}

// Many contours: radii from a twentieth of a millimetre up to hundreds, sweeps from a tenth
// of a degree to near a half turn, either way round, with and without a lead line.
TEST(CodeExactness, RandomBulgedPolylinesStayOnTheContour) {
    std::mt19937 rng(4711);
    const double sizes[] = {0.08, 0.5, 3.0, 17.0, 90.0, 400.0};
    double worst = 0.0;
    int contours = 0, arcs = 0, over = 0;
    for (int round = 0; round < 150; ++round) {
        for (double size : sizes) {
            const std::vector<Vertex> v = RandomPolyline(rng, size);
            const bool lead = round % 2 == 1;
            const TrackPoint start =
                lead ? TrackPoint{v[0].x - 2.5 * size - 0.00023, v[0].y + 0.00019}
                     : TrackPoint{v[0].x, v[0].y};
            int result = -1;
            const Walk walk = CodeOf(v, start, result);
            SCOPED_TRACE("round " + std::to_string(round) + " size " + std::to_string(size));
            ASSERT_EQ(result, 0);
            EXPECT_EQ(walk.sumX, 0);
            EXPECT_EQ(walk.sumY, 0);
            if (walk.worst > kTolerance) {
                ++over;
                ADD_FAILURE() << "record " << walk.worstRecord << " " << walk.worstText << " "
                              << walk.worst * 1000 << " um off";
            }
            worst = std::max(worst, walk.worst);
            arcs += walk.arcs;
            ++contours;
        }
    }
    EXPECT_EQ(over, 0);
    EXPECT_GT(arcs, 600);
    RecordProperty("worst_um", std::to_string(worst * 1000));
    std::printf("%d contours, %d arcs, worst %.3f um\n", contours, arcs, worst * 1000);
}

}  // namespace
}  // namespace jq
