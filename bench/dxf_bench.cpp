// DXF import speed on a generated 50 MB file, next to a plain count of its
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
#include "platform/text_codec.h"

namespace {

constexpr std::size_t kTargetBytes = 50u << 20;

void Group(std::string& out, const char* code, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s\r\n%.6f\r\n", code, value);
    out += buffer;
}

void Group(std::string& out, const char* code, const char* value) {
    out += code;
    out += "\r\n";
    out += value;
    out += "\r\n";
}

// Lines, arcs, bulged LWPOLYLINEs and cubic splines on a few layers.
std::string MakeDxf() {
    std::string text =
        "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1015\r\n"
        "  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
    const char* layers[] = {"0", "CUT", "HOLES", "MARKS"};
    for (std::size_t i = 0; text.size() < kTargetBytes; ++i) {
        const double x = static_cast<double>(i % 1000);
        const double y = static_cast<double>(i / 1000);
        const char* layer = layers[i % 4];
        switch (i % 10) {
            case 0:
            case 1:
            case 2:
            case 3:
                Group(text, "  0", "LINE");
                Group(text, "  8", layer);
                Group(text, " 10", x);
                Group(text, " 20", y);
                Group(text, " 30", 0.0);
                Group(text, " 11", x + 3.5);
                Group(text, " 21", y + 1.25);
                Group(text, " 31", 0.0);
                break;
            case 4:
            case 5:
            case 6:
                Group(text, "  0", "ARC");
                Group(text, "  8", layer);
                Group(text, " 10", x);
                Group(text, " 20", y);
                Group(text, " 30", 0.0);
                Group(text, " 40", 2.5);
                Group(text, " 50", 15.0);
                Group(text, " 51", 200.0);
                break;
            case 7:
            case 8: {
                Group(text, "  0", "LWPOLYLINE");
                Group(text, "  8", layer);
                Group(text, " 90", 6.0);
                Group(text, " 70", "1");
                for (int v = 0; v < 6; ++v) {
                    Group(text, " 10", x + v * 2.0);
                    Group(text, " 20", y + (v % 2) * 1.5);
                    Group(text, " 42", v % 3 == 0 ? 0.4 : 0.0);
                }
                break;
            }
            default: {
                Group(text, "  0", "SPLINE");
                Group(text, "  8", layer);
                Group(text, " 70", "8");
                Group(text, " 71", "3");
                Group(text, " 72", "8");
                Group(text, " 73", "4");
                for (double knot : {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0}) {
                    Group(text, " 40", knot);
                }
                for (int v = 0; v < 4; ++v) {
                    Group(text, " 10", x + v * 3.0);
                    Group(text, " 20", y + (v == 1 ? 4.0 : v == 2 ? -4.0 : 0.0));
                }
                break;
            }
        }
    }
    text += "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
    return text;
}

const std::string& DxfPath() {
    static const std::string path = [] {
        const std::string name = (std::filesystem::temp_directory_path() /
                                  ("wedm_dxf_bench_" + std::to_string(getpid()) + ".dxf"))
                                     .string();
        const std::string text = MakeDxf();
        std::FILE* file = std::fopen(name.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
        std::atexit([] { std::filesystem::remove(DxfPath()); });
        return name;
    }();
    return path;
}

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
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_PlainLineCount)->Unit(benchmark::kMillisecond);

void BM_DxfImport(benchmark::State& state) {
    const std::string& path = DxfPath();
    const std::u16string widePath = wedm::Utf8ToUtf16(path);
    double lineCount = 1e300;
    for (int i = 0; i < 3; ++i) {
        lineCount =
            std::min(lineCount, SecondsOf([&] { benchmark::DoNotOptimize(CountLines(path)); }));
    }
    double imported = 0.0;
    for (auto _ : state) {
        jq::CLayerList drawing;
        drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
        imported += SecondsOf([&] { benchmark::DoNotOptimize(drawing.ReadDxfFile(widePath, 0)); });
        state.PauseTiming();
        drawing.ClearDrawing();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
    state.counters["times_line_count"] =
        imported / static_cast<double>(state.iterations()) / lineCount;
}
// Wall time: the import works on several threads.
BENCHMARK(BM_DxfImport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
