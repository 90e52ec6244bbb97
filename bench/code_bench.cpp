// Machining code: generation over long contours, the arc search at its worst, a large
// array of copies, and tracing a long contour in a large drawing.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>

#include "JQ/code/bcode.h"
#include "JQ/code/junction_candidates.h"
#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"

namespace {

constexpr double kHalfTurn = 3.14159265358979323846;

jq::CTrack Line(double x1, double y1, double x2, double y2) {
    jq::CTrack t;
    t.kind = 'L';
    t.x1 = x1, t.y1 = y1, t.x2 = x2, t.y2 = y2;
    t.a1 = jq::VectorAngle(x2 - x1, y2 - y1);
    return t;
}

// A closed contour of n elements: a polygon round a circle of radius 200 whose every
// second side is a shallow counter-clockwise arc.
void FillContour(jq::CTrackList& path, int n) {
    path.RemoveAll();
    const double r = 200;
    auto at = [&](int i) {
        const double a = 2 * kHalfTurn * i / n;
        return jq::TrackPoint{r * std::cos(a), r * std::sin(a)};
    };
    for (int i = 0; i < n; ++i) {
        const jq::TrackPoint p = at(i), q = at(i + 1 == n ? 0 : i + 1);
        if (i % 2 == 0) {
            path.tracks.push_back(Line(p.x, p.y, q.x, q.y));
        } else {
            // Arc about a centre far inside, through p and q.
            jq::CTrack arc;
            arc.kind = 'N';
            const double mx = (p.x + q.x) / 2, my = (p.y + q.y) / 2;
            const double k = 0.5;  // centre towards the origin
            arc.cx = mx * k;
            arc.cy = my * k;
            arc.r = std::hypot(p.x - arc.cx, p.y - arc.cy);
            arc.x1 = p.x, arc.y1 = p.y;
            arc.a1 = jq::VectorAngle(p.x - arc.cx, p.y - arc.cy);
            arc.a2 = arc.a1 + jq::SweepAngle(arc.a1, jq::VectorAngle(q.x - arc.cx, q.y - arc.cy));
            arc.x2 = arc.cx + arc.r * std::cos(arc.a2);
            arc.y2 = arc.cy + arc.r * std::sin(arc.a2);
            path.tracks.push_back(arc);
        }
    }
    path.state = 3;
    path.closed = 1;
    path.startX = path.cutInX = path.endX = at(0).x;
    path.startY = path.cutInY = path.endY = at(0).y;
}

double GenerateSeconds(int n) {
    jq::CBCodeList list;
    FillContour(list.Path, n);
    list.Offset = 0.1;
    const auto t0 = std::chrono::steady_clock::now();
    list.BuildCodeFromPath();
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(list.RecordCount);
    return std::chrono::duration<double>(t1 - t0).count();
}

void BM_Generate(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        jq::CBCodeList list;
        FillContour(list.Path, n);
        list.Offset = 0.1;
        state.ResumeTiming();
        benchmark::DoNotOptimize(list.BuildCodeFromPath());
        state.PauseTiming();
        state.counters["records"] = list.RecordCount;
        list.ClearCode();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_Generate)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Ten times the elements may take at most twelve times as long.
void BM_GenerateRatio(benchmark::State& state) {
    for (auto _ : state) {
        const double small = GenerateSeconds(10000);
        const double large = GenerateSeconds(100000);
        state.counters["ratio_1e5_to_1e4"] = large / small;
    }
}
BENCHMARK(BM_GenerateRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

// An arc none of whose tries scores below 0.8, so the search runs all its passes.
jq::CTrack WorstArc() {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> radius(50, 900), angle(0, 2 * kHalfTurn);
    for (;;) {
        jq::CTrack arc;
        arc.kind = 'N';
        arc.r = radius(rng);
        arc.a1 = angle(rng);
        arc.a2 = arc.a1 + 1.0;
        arc.x1 = arc.r * std::cos(arc.a1), arc.y1 = arc.r * std::sin(arc.a1);
        arc.x2 = arc.r * std::cos(arc.a2), arc.y2 = arc.r * std::sin(arc.a2);
        jq::CBCodeList list;
        list.CurPt = {arc.x1, arc.y1};
        jq::CTrack copy = arc;
        list.AddArcCode(copy);
        if (list.BestScore >= 0.8)
            return arc;
    }
}

void BM_ArcSearchWorstCase(benchmark::State& state) {
    const jq::CTrack arc = WorstArc();
    jq::CBCodeList list;
    for (auto _ : state) {
        list.CurPt = {arc.x1, arc.y1};
        jq::CTrack copy = arc;
        benchmark::DoNotOptimize(list.AddArcCode(copy));
        state.PauseTiming();
        list.ClearCode();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ArcSearchWorstCase)->Unit(benchmark::kMicrosecond);

// A 100 x 100 array of a small contour's code.
void BM_Array100x100(benchmark::State& state) {
    for (auto _ : state) {
        jq::CBCodeList list;
        list.StartPt = list.CurPt = {0, 0};
        list.AddLineTo(2, 0, 0);
        list.AddLineTo(4, 0, 0);
        list.AddLineTo(4, 2, 0);
        list.AddLineTo(2, 2, 0);
        list.AddLineTo(2, 0, 0);
        list.AddLineTo(0, 0, 0);
        const auto last = std::prev(list.records.cend());
        for (int i = 0; i < 100; ++i)
            for (int j = 0; j < 100; ++j)
                if (i || j)
                    list.RepeatCodeAt(i * 10.0, (i % 2 ? 99 - j : j) * 10.0, last);
        state.counters["records"] = list.RecordCount;
        state.counters["record_bytes"] =
            static_cast<double>(list.records.size()) * (sizeof(jq::CBCode) + 2 * sizeof(void*));
    }
}
BENCHMARK(BM_Array100x100)->Unit(benchmark::kMillisecond);

// Follows a closed polygon of `contour` sides in a drawing of `total` lines, one junction
// look-up per element, as the contour trace does.
void BM_TraceContour(benchmark::State& state) {
    const int contour = static_cast<int>(state.range(0));
    const int total = static_cast<int>(state.range(1));
    jq::CLayerList drawing;
    jq::CLayer* layer = drawing.AddLayer(u"0", 1, 0, 0);
    layer->on = 1;
    const double r = 500;
    for (int i = 0; i < contour; ++i) {
        const double a = 2 * kHalfTurn * i / contour, b = 2 * kHalfTurn * (i + 1) / contour;
        jq::NewLine(2, r * std::cos(b), r * std::sin(b), layer->lines, r * std::cos(a),
                    r * std::sin(a));
    }
    std::mt19937 rng(11);
    // Clutter inside the contour, never touching it.
    std::uniform_real_distribution<double> coord(-300, 300);
    for (int i = contour; i < total; ++i) {
        const double x = coord(rng), y = coord(rng);
        jq::NewLine(2, x + 0.5, y + 0.3, layer->lines, x, y);
    }
    const bool buildOnly = state.range(2) != 0;
    for (auto _ : state) {
        jq::CBCodeList list;
        jq::JunctionIndexScope scope(drawing, list);
        if (buildOnly)
            continue;
        list.Path.SetStartPoint(r, 0);
        int steps = 0;
        while (steps < contour && drawing.CollectArrows(&list) >= 1) {
            list.Path.AddTrack(list.Arrows.arrows.front());
            ++steps;
        }
        state.counters["steps"] = steps;
    }
}
BENCHMARK(BM_TraceContour)
    ->Args({1000, 10000, 0})
    ->Args({10000, 100000, 0})
    ->Args({10000, 100000, 1})  // the index alone
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
