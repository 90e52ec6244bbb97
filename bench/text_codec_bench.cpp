// Converting the lines of a large code or DXF file between ANSI and UTF-16.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/text_codec.h"

namespace {

// Builds 1000 lines: every tenth is a non-ASCII comment line converted to ANSI, the other 900 are
// ASCII program lines, so both conversion paths are timed.
std::vector<std::string> AnsiLines() {
    std::vector<std::string> lines;
    for (int i = 0; i < 1000; ++i) {
        lines.push_back(i % 10 == 0 ? wedm::Utf16ToAnsi(u"DD // 全部程序结束")
                                    : "N" + std::to_string(i) + ": B12345B6789B12345GYNR2");
    }
    return lines;
}

void BM_AnsiLinesToUtf16(benchmark::State& state) {
    const std::vector<std::string> lines = AnsiLines();
    for (auto _ : state) {
        for (const std::string& line : lines)
            benchmark::DoNotOptimize(wedm::AnsiToUtf16(line));
    }
    // Reports throughput per line: 1000 lines for each iteration.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}
BENCHMARK(BM_AnsiLinesToUtf16);

void BM_Utf16LinesToAnsi(benchmark::State& state) {
    // The UTF-16 input is converted from the same ANSI lines, so both directions convert the same
    // text.
    std::vector<std::u16string> lines;
    for (const std::string& line : AnsiLines())
        lines.push_back(wedm::AnsiToUtf16(line));
    for (auto _ : state) {
        for (const std::u16string& line : lines)
            benchmark::DoNotOptimize(wedm::Utf16ToAnsi(line));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}
BENCHMARK(BM_Utf16LinesToAnsi);

}  // namespace
BENCHMARK_MAIN();
