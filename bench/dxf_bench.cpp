// DXF import speed on a generated 60 MB file, next to a plain count of its
// lines: the ratio says what the tokenizer and entity readers cost.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "JQ/model/layer_list.h"
#include "bench/large_dxf.h"
#include "platform/text_codec.h"

namespace {

using bench_dxf::DxfPath;

// Counts newline bytes by reading the file in 64 KiB blocks; a short last block still counts, and
// the loop ends only when fread returns zero.
std::size_t CountLines(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    std::size_t lines = 0;
    char buffer[1 << 16];
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
        if (got == 0) {
            break;
        }
        lines += static_cast<std::size_t>(std::count(buffer, buffer + got, '\n'));
    }
    std::fclose(file);
    return lines;
}

// Runs the work once and returns its wall time in seconds on the steady clock, which never jumps
// with clock changes.
double SecondsOf(auto&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PlainLineCount(benchmark::State& state) {
    const std::string& path = DxfPath();
    for (auto _ : state) {
        benchmark::DoNotOptimize(CountLines(path));
    }
    // Reports throughput as the whole file's size for each iteration.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_PlainLineCount)->Unit(benchmark::kMillisecond);

void BM_DxfImport(benchmark::State& state) {
    const std::string& path = DxfPath();
    const std::u16string widePath = wedm::Utf8ToUtf16(path);
    // Starts huge so the first of three timed counts always replaces it; the fastest of the three
    // is the baseline.
    double lineCount = 1e300;
    for (int i = 0; i < 3; ++i) {
        lineCount =
            std::min(lineCount, SecondsOf([&] { benchmark::DoNotOptimize(CountLines(path)); }));
    }
    double imported = 0.0;
    for (auto _ : state) {
        jq::CLayerList drawing;
        drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
        // Each iteration imports into a fresh drawing holding only layer "0"; only the read itself
        // adds to imported.
        imported += SecondsOf([&] { benchmark::DoNotOptimize(drawing.ReadDxfFile(widePath, 0)); });
        // Clearing the drawing is left out of the benchmark's own time.
        state.PauseTiming();
        drawing.ClearDrawing();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
    // Mean import seconds over the best count, e.g. 1.2 s against 0.1 s gives 12.
    state.counters["times_line_count"] =
        imported / static_cast<double>(state.iterations()) / lineCount;
}
// Wall time: the import works on several threads.
BENCHMARK(BM_DxfImport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
