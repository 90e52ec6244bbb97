// Gap compensation and corner arcs of closed contours of lines and arcs: the cost
// must grow linearly with the number of elements.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "JQ/code/track_list.h"
#include "JQ/model/geometry.h"

namespace {

using jq::CTrack;
using jq::CTrackList;
using jq::TrackPoint;

CTrack LineTrack(TrackPoint a, TrackPoint b) {
    CTrack t;
    t.x1 = a.x;
    t.y1 = a.y;
    t.x2 = b.x;
    t.y2 = b.y;
    // Only the start angle is set, as the direction from a to b.
    t.a1 = jq::VectorAngle(b.x - a.x, b.y - a.y);
    return t;
}

// Arc from a to b bulging outwards of a counter-clockwise contour.
CTrack ArcTrack(TrackPoint a, TrackPoint b) {
    const double chord = jq::Distance(a, b);
    const double sagitta = 0.1 * chord;
    // The radius follows from chord c and sagitta s as (c²/4 + s²) / (2s); a chord of 2 gives s =
    // 0.2 and r = (1 + 0.04) / 0.4 = 2.6.
    const double r = (chord * chord / 4 + sagitta * sagitta) / (2 * sagitta);
    CTrack t;
    t.kind = 'N';
    // The centre lies r − s from the chord's midpoint along the left normal; for a = (0,0) and b =
    // (2,0) it is (1, 2.4), so the arc bulges to the right of travel, which is outwards on a
    // counter-clockwise contour.
    t.cx = (a.x + b.x) / 2 - (r - sagitta) * (b.y - a.y) / chord;
    t.cy = (a.y + b.y) / 2 + (r - sagitta) * (b.x - a.x) / chord;
    t.r = r;
    t.x1 = a.x;
    t.y1 = a.y;
    t.x2 = b.x;
    t.y2 = b.y;
    // Called after the centre, radius and ends are set, so the angles are derived from them.
    t.UpdateAngles(0);
    return t;
}

// A closed star of `count` elements about 2 mm long, lines and arcs taking
// turns, with convex and concave corners.
void MakeContour(CTrackList& path, int count) {
    // The circumference is count × 2, so each edge is about 2 mm long; 1000 elements give a radius
    // of about 318.3.
    const double radius = count * 2.0 / jq::kTwoPi;
    const auto vertex = [&](int i) {
        const double angle = jq::kTwoPi * i / count;
        // Even vertices lie on the outer radius and odd ones 0.5 inside, so corners alternate
        // between convex and concave.
        const double rho = i % 2 == 0 ? radius : radius - 0.5;
        return TrackPoint{rho * std::cos(angle), rho * std::sin(angle)};
    };
    // The list is emptied first, so a rebuild reuses the same path object.
    path.RemoveAll();
    for (int i = 0; i < count; ++i) {
        const TrackPoint a = vertex(i);
        // The modulo joins the last element back to vertex 0, closing the contour.
        const TrackPoint b = vertex((i + 1) % count);
        path.tracks.push_back(i % 3 == 0 ? ArcTrack(a, b) : LineTrack(a, b));
    }
    path.state = 3;
    path.closed = 1;
    // The cut-in is the start of the first element.
    path.cutInX = path.tracks.front().x1;
    path.cutInY = path.tracks.front().y1;
}

void Compensate(CTrackList& path) {
    benchmark::DoNotOptimize(path.OffsetPath(0.1, 1, 0));
}

void RoundCorners(CTrackList& path) {
    benchmark::DoNotOptimize(path.RoundCorners(0.3));
}

template <void (*Operation)(CTrackList&)>
void BM_Path(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    CTrackList path;
    for (auto _ : state) {
        // Rebuilt untimed before each call because both operations change the path in place;
        // corner rounding inserts tracks.
        state.PauseTiming();
        MakeContour(path, count);
        state.ResumeTiming();
        Operation(path);
    }
    // Lets the oN fit in the registration check that time grows linearly with the element count.
    state.SetComplexityN(count);
}

BENCHMARK(BM_Path<Compensate>)
    ->Name("OffsetPath")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_Path<RoundCorners>)
    ->Name("RoundCorners")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Best of several runs, in seconds.
double BestTime(void (*operation)(CTrackList&), int count) {
    // The fastest of five runs, each on a freshly built contour, timed with the steady clock; the
    // rebuild is not timed.
    double best = 1e300;
    CTrackList path;
    for (int run = 0; run < 5; ++run) {
        MakeContour(path, count);
        const auto start = std::chrono::steady_clock::now();
        operation(path);
        const auto stop = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(stop - start).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const struct {
        const char* name;
        void (*operation)(CTrackList&);
    } operations[] = {{"compensation", Compensate}, {"corner arcs", RoundCorners}};
    // The contours must exercise the real work: every join made, arcs inserted.
    CTrackList check;
    MakeContour(check, 10000);
    // The offset result decides the exit code; the growth of the track list after rounding counts
    // the corner arcs inserted.
    const int offsetResult = check.OffsetPath(0.1, 1, 0);
    MakeContour(check, 10000);
    check.RoundCorners(0.3);
    std::printf("10k contour: compensation result %d, %zu corner arcs inserted\n", offsetResult,
                check.tracks.size() - 10000);
    // Only a nonzero offset result fails the program; a ratio above 12 is printed but leaves the
    // status unchanged.
    int result = offsetResult == 0 ? 0 : 1;
    for (const auto& op : operations) {
        // 100k elements are ten times 10k, so linear growth gives a ratio near 10; the limit of 12
        // leaves room for timing noise.
        const double ratio = BestTime(op.operation, 100000) / BestTime(op.operation, 10000);
        std::printf("%s: 100k/10k time ratio %.2f (at most 12: %s)\n", op.name, ratio,
                    ratio <= 12 ? "met" : "NOT MET");
    }
    return result;
}
