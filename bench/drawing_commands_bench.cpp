// A click that picks an element in a construction, over drawings of 10^3 and
// 10^5 elements: the pickers look near the cursor only, so the time per click
// should hardly grow with the drawing (goal: at most 3 times, under 5 ms).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "JQ/model/element_factory.h"
#include "JQ/model/layer.h"
#include "JQ/workspace/engine/commands/drawing_commands.h"
#include "JQ/workspace/engine/testing/engine_harness.h"

namespace {

using namespace jq;

// Lines (left half) and circles (right half) spread over a square that grows
// with the count, all in view at one pixel per millimetre; the scene is
// painted once, as the window paints it before the operator clicks. A click
// on a line's middle is far from its ends, so it picks the line.
struct Drawing {
    explicit Drawing(int count) {
        const double side = std::sqrt(static_cast<double>(count)) * 40;
        std::mt19937 random(5);
        std::uniform_real_distribution<double> left(-side / 2, -20);
        std::uniform_real_distribution<double> right(20, side / 2);
        std::uniform_real_distribution<double> place(-side / 2, side / 2);
        std::uniform_real_distribution<double> angle(0, 6.28);
        CLayer& layer = *h.view.currentLayer;
        for (int i = 0; i < count; ++i) {
            const double y = place(random);
            if (i % 2 == 0) {
                const double x = left(random);
                const double a = angle(random);
                NewLine(0, x + 40 * std::cos(a), y + 40 * std::sin(a), layer.lines, x, y);
                lines.push_back({x + 20 * std::cos(a), y + 20 * std::sin(a)});
            } else {
                const double x = right(random);
                NewCircle(0, 4, layer.circles, x, y);
                circles.push_back({x + 4, y});
            }
        }
        // Three lines from one point, below the rest: a corner that is none.
        for (const double a : {0.3, 2.0, 4.0}) {
            NewLine(0, 30 * std::cos(a), -side / 2 - 40 + 30 * std::sin(a), layer.lines, 0,
                    -side / 2 - 40);
        }
        junctionY = -side / 2 - 40;
        h.view.OnSize(static_cast<int>(side) + 20, static_cast<int>(side) + 20);
        h.SetWindow(-side / 2 - 10, -side / 2 - 80, 1.0);
        // Picks only: no snapping to points that would turn a pick into a point.
        h.view.snapMask = 0;
        h.settings.showEndPoints = 0;
        h.ui.sceneDirty = true;
        h.Settle();
        editStep = h.view.editStep;
    }

    struct Spot {
        double x, y;
    };
    testing::EngineHarness h;
    std::int32_t editStep = 0;  // the clicks must leave it
    double junctionY = 0.0;
    std::vector<Spot> lines;    // middle of each line
    std::vector<Spot> circles;  // a point on each circle's rim
    std::mt19937 random{9};
};

Drawing& DrawingOf(int count) {
    static std::unique_ptr<Drawing> small;
    static std::unique_ptr<Drawing> large;
    auto& slot = count <= 1000 ? small : large;
    if (!slot) {
        slot = std::make_unique<Drawing>(count);
    }
    return *slot;
}

// "三切圆" on three lines: three picks, then the failure path back to the
// first prompt, so the drawing never changes.
void BM_ThreeTangentPicks(benchmark::State& state) {
    Drawing& d = DrawingOf(static_cast<int>(state.range(0)));
    std::uniform_int_distribution<std::size_t> which(0, d.lines.size() - 1);
    d.h.Start(command_id::kCircleThreeTangents);
    benchmark::IterationCount failures = 0;
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) {
            const Drawing::Spot& s = d.lines[which(d.random)];
            d.h.Click(s.x, s.y);
        }
        // Three lines have no tangent circle: back at the first prompt.
        failures += d.h.view.step == 0 && d.h.Message() == kNoSolution ? 1 : 0;
    }
    if (failures != state.iterations()) {
        state.SkipWithError("a click picked no line");
    }
    d.h.Esc();
    if (d.h.view.editStep != d.editStep) {
        state.SkipWithError("the drawing changed");
    }
    state.counters["per_click"] = benchmark::Counter(
        3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ThreeTangentPicks)->Arg(1000)->Arg(100000);

// "二圆公切线" picking its two circles; the question that follows is
// cancelled by starting over.
void BM_CommonTangentPicks(benchmark::State& state) {
    Drawing& d = DrawingOf(static_cast<int>(state.range(0)));
    std::uniform_int_distribution<std::size_t> which(0, d.circles.size() - 1);
    benchmark::IterationCount questions = 0;
    for (auto _ : state) {
        d.h.Start(command_id::kLineCommonTangent);
        for (int i = 0; i < 2; ++i) {
            const Drawing::Spot& s = d.circles[which(d.random)];
            d.h.Click(s.x, s.y);
        }
        questions += d.h.view.inputMask == construction_mask::kAnswer ? 1 : 0;
        d.h.Esc();
    }
    // A pick of the same circle twice, or of nested ones, asks nothing.
    if (questions < state.iterations() * 9 / 10) {
        state.SkipWithError("a click picked no circle");
    }
    if (d.h.view.editStep != d.editStep) {
        state.SkipWithError("the drawing changed");
    }
    state.counters["per_click"] = benchmark::Counter(
        2, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CommonTangentPicks)->Arg(1000)->Arg(100000);

// "尖点变圆弧" pointed at the meeting of three lines: the intersection snap
// finds the point and the ways out of it are counted (three: nothing to
// round). The ways are looked for over the whole drawing.
void BM_CornerClick(benchmark::State& state) {
    Drawing& d = DrawingOf(static_cast<int>(state.range(0)));
    d.h.view.snapMask = 0x08;
    d.h.Start(command_id::kCornerToArc);
    d.h.Type(u"3");
    d.h.Enter();
    for (auto _ : state) {
        d.h.Click(0.5, d.junctionY + 0.3);
    }
    // Each answered click asks again, moving the answered question to the
    // message line.
    if (!d.h.Message().starts_with(u"用光标指尖点（端点相交的点）")) {
        state.SkipWithError("the point was not taken as a corner");
    }
    d.h.Esc();
    d.h.view.snapMask = 0;
    if (d.h.view.editStep != d.editStep) {
        state.SkipWithError("the drawing changed");
    }
}
BENCHMARK(BM_CornerClick)->Arg(1000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
