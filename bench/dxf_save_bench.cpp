// Saving a drawing of a million elements as a new DXF file, next to a copy of the written file
// to a new file that syncs it to disk as the save does: the ratio says what the writer costs beyond
// the bytes (goal: at most 3). With WEDM_DXF_SAVE_KEEP naming a path, the file written is kept
// there, to compare the bytes of two builds. Run on all processors and on four.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "JQ/model/element_factory.h"
#include "JQ/model/layer_list.h"
#include "bench/processor_limit.h"
#include "platform/text_codec.h"

namespace {

constexpr int kElements = 1000000;

std::filesystem::path BenchFolder() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("wedm_dxf_save_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

double SecondsOf(auto&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Lines, arcs (some across the zero direction), circles and points over four layers, one of
// them named in Chinese, with coordinates of every sign and size; a few deleted.
void Fill(jq::CLayerList& drawing) {
    jq::CLayer* layers[4] = {
        drawing.AddLayer(u"0", 1, 0xFFFFFF, 0), drawing.AddLayer(u"切割", 1, 0xFF, 0),
        drawing.AddLayer(u"HOLES", 1, 0xFF00, 0), drawing.AddLayer(u"MARKS", 1, 0xFF0000, 0)};
    for (int i = 0; i < kElements; ++i) {
        jq::CLayer& layer = *layers[i % 4];
        const double x = (i % 2000 - 1000) * 1.37 + (i % 7) * 1e-7;
        const double y = (i / 2000 - 250) * 0.731 + (i % 3 == 0 ? 12345.678901234 : 0.0);
        switch (i % 10) {
            case 0:
            case 1:
            case 2:
            case 3:
                jq::NewLine(0, x + 3.25, y - 1.125, layer.lines, x, y);
                break;
            case 4:
            case 5:
            case 6:
                jq::NewArcByAngles(0, 2.5 + i % 5, (i % 9) * 0.7, (i % 9) * 0.7 + 1.9, layer.arcs,
                                   x, y);
                break;
            case 7:
            case 8:
                jq::NewCircle(0, 0.5 + (i % 11) * 0.125, layer.circles, x, y);
                break;
            default:
                jq::NewDot(layer.dots, x, y, 0);
                break;
        }
    }
    // Deleted elements are not written.
    layers[1]->lines.GetHead()->hidden = 1;
}

// The bytes of `from` copied to `to` and synced to disk, as `cp` and `sync` would.
void SyncedCopy(const std::filesystem::path& from, const std::filesystem::path& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::vector<char> buffer(1 << 17);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got <= 0 || ::write(out, buffer.data(), static_cast<std::size_t>(got)) != got) {
            break;
        }
    }
    ::fsync(out);
    ::close(out);
    ::close(in);
}

void BM_DxfSaveMillion(benchmark::State& state) {
    jq::CLayerList drawing;
    Fill(drawing);
    const std::filesystem::path folder = BenchFolder();
    const std::filesystem::path saved = folder / "million.dxf";
    const std::filesystem::path copied = folder / "copy.dxf";
    double bestSave = 1e300;
    double bestCopy = 1e300;
    double bestPlainCopy = 1e300;
    for (auto _ : state) {
        // Both write a new file: what replacing an old one costs is the file system's.
        state.PauseTiming();
        std::filesystem::remove(saved);
        state.ResumeTiming();
        const double save =
            SecondsOf([&] { benchmark::DoNotOptimize(drawing.WriteDxfFile(saved.u16string())); });
        bestSave = std::min(bestSave, save);
        state.SetIterationTime(save);
        state.PauseTiming();
        bestCopy = std::min(bestCopy, SecondsOf([&] { SyncedCopy(saved, copied); }));
        std::filesystem::remove(copied);
        bestPlainCopy =
            std::min(bestPlainCopy, SecondsOf([&] { std::filesystem::copy_file(saved, copied); }));
        std::filesystem::remove(copied);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(saved)));
    state.counters["save_s"] = bestSave;
    state.counters["synced_copy_s"] = bestCopy;
    state.counters["times_synced_copy"] = bestSave / bestCopy;
    state.counters["times_copy"] = bestSave / bestPlainCopy;
    if (const char* keep = std::getenv("WEDM_DXF_SAVE_KEEP")) {
        std::filesystem::copy_file(saved, keep, std::filesystem::copy_options::overwrite_existing);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_DxfSaveMillion)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    return bench_cpu::RunOnAllProcessorsAndOnFour(argc, argv);
}
