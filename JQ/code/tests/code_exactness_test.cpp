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
#include "JQ/code/tests/code_walk.h"
#include "JQ/model/geometry.h"

namespace jq {
namespace {

using testing::Polyline;
using testing::Vertex;
using testing::Walk;
using testing::WalkCode;

constexpr double kPiT = 3.14159265358979323846;
using testing::kWalkTolerance;
// Arcs of the contours stay below the largest radius written as an arc.
constexpr double kLargestRadius = 900.0;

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
    EXPECT_LE(walk.worst, kWalkTolerance) << walk.worstRecord << " " << walk.worstText;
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
            if (walk.worst > kWalkTolerance) {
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
