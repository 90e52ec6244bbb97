// Writing and reading a native drawing file of a million elements.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "JQ/model/element_factory.h"
#include "JQ/model/layer_list.h"
#include "platform/text_codec.h"

namespace {

// With the grid in Fill, this makes 1000 columns by 1000 rows.
constexpr int kElements = 1000000;

// Builds a per-process file name in the temporary folder, converted to UTF-16 for the drawing file
// calls.
std::u16string BenchPath() {
    return wedm::Utf8ToUtf16((std::filesystem::temp_directory_path() /
                              ("wedm_native_bench_" + std::to_string(getpid()) + ".jq"))
                                 .string());
}

// A quarter each of points, lines, circles and arcs over four layers.
void Fill(jq::CLayerList& drawing) {
    jq::CLayer* layers[4] = {
        drawing.AddLayer(u"0", 1, 0xFFFFFF, 0), drawing.AddLayer(u"CUT", 1, 0xFF, 0),
        drawing.AddLayer(u"HOLES", 1, 0xFF00, 0), drawing.AddLayer(u"MARKS", 1, 0xFF0000, 0)};
    for (int i = 0; i < kElements; ++i) {
        // The same i % 4 picks both layer and kind, so layer 0 holds only dots, CUT only lines,
        // HOLES only circles and MARKS only arcs.
        jq::CLayer& layer = *layers[i % 4];
        const double x = i % 1000;
        const double y = i / 1000;
        switch (i % 4) {
            case 0:
                jq::NewDot(layer.dots, x, y, 0);
                break;
            case 1:
                jq::NewLine(0, x + 3, y + 1, layer.lines, x, y);
                break;
            case 2:
                jq::NewCircle(0, 2.5, layer.circles, x, y);
                break;
            default:
                jq::NewArcByAngles(0, 2.5, 0.25, 3.5, layer.arcs, x, y);
                break;
        }
    }
}

void BM_WriteMillion(benchmark::State& state) {
    jq::CLayerList drawing;
    Fill(drawing);
    const std::u16string path = BenchPath();
    // Each iteration overwrites the same file; filling the drawing stays outside the timed loop.
    for (auto _ : state) {
        benchmark::DoNotOptimize(drawing.WriteDrawingFile(path));
    }
    // Reports throughput as elements per second.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kElements);
    std::filesystem::remove(wedm::Utf16ToUtf8(path));
}
BENCHMARK(BM_WriteMillion)->Unit(benchmark::kMillisecond);

void BM_ReadMillion(benchmark::State& state) {
    const std::u16string path = BenchPath();
    {
        jq::CLayerList drawing;
        Fill(drawing);
        drawing.WriteDrawingFile(path);
    }
    for (auto _ : state) {
        jq::CLayerList drawing;
        benchmark::DoNotOptimize(drawing.ReadDrawingFile(path, 0));
        // Clearing is left out of the timing, so ReadDrawingFile is what gets measured; the
        // destruction of the emptied drawing at the end of the body is still timed.
        state.PauseTiming();
        drawing.ClearDrawing();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kElements);
    std::filesystem::remove(wedm::Utf16ToUtf8(path));
}
BENCHMARK(BM_ReadMillion)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
