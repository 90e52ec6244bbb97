// A 60 MB DXF drawing previewed in the preview box as the file dialog does it: ThumbDraw
// on a thread of its own while the user-interface thread goes on with its events, on all
// processors and on four. It prints the longest stall of the user-interface thread while
// the preview loads (goal under 50 ms) and the time to the finished preview as a part of
// the time the full import of the same file takes (goal at most 0.5), beside the import
// started from a thread with clean vector registers.

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "JQ/model/layer_list.h"
#include "Pikmor/file_type.h"
#include "Pikmor/preview_drawing.h"
#include "Pikmor/readers.h"
#include "bench/large_dxf.h"
#include "bench/processor_limit.h"
#include "platform/processors.h"
#include "platform/qt/testing/test_application.h"
#include "platform/text_codec.h"
#include "wedm/pikmor.h"

namespace {

double SecondsOf(auto&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double ImportSeconds(const std::u16string& path) {
    jq::CLayerList drawing;
    drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
    return SecondsOf([&] { drawing.ReadDxfFile(path, 0); });
}

// A thread whose vector registers are clean, kept for every clean import: the drawing's
// element pools belong to the thread that fills them, so a new thread for each import would
// take fresh memory each time (and keep it).
class CleanThread {
  public:
    CleanThread()
        : thread_([this] {
              wedm::StartCleanVectorState();
              std::unique_lock lock(mutex_);
              for (;;) {
                  changed_.wait(lock, [&] { return job_ || quit_; });
                  if (quit_) {
                      return;
                  }
                  job_();
                  job_ = nullptr;
                  changed_.notify_all();
              }
          }) {}
    ~CleanThread() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    void Run(std::function<void()> job) {
        std::unique_lock lock(mutex_);
        job_ = std::move(job);
        changed_.notify_all();
        changed_.wait(lock, [&] { return !job_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> job_;
    bool quit_ = false;
    std::thread thread_;
};

// The same import started from a thread whose vector registers are clean: what it takes
// where the program's thread has not left them in use (see platform/processors.h).
double CleanImportSeconds(const std::u16string& path) {
    static CleanThread clean;
    double seconds = 0.0;
    clean.Run([&] { seconds = ImportSeconds(path); });
    return seconds;
}

struct Pikmor {
    Pikmor() {
        library = dlopen(WEDM_BIN_DIR "/libPikmor.so", RTLD_NOW | RTLD_LOCAL);
        if (library) {
            bind = reinterpret_cast<ThumbDDXFunction>(dlsym(library, "ThumbDDX"));
            draw = reinterpret_cast<ThumbDrawFunction>(dlsym(library, "ThumbDraw"));
        }
    }
    void* library = nullptr;
    ThumbDDXFunction bind = nullptr;
    ThumbDrawFunction draw = nullptr;
};

// Where the time of a preview goes: the load (the file read, the entities read from its
// text and measured piece by piece, the pieces joined), the same entities read from text
// already in memory, and the pixel walk of the finished model into the box's mask; beside
// the import of the same file. Medians of the iterations, in milliseconds.
void BM_DxfPreviewPhases(benchmark::State& state) {
    const std::string file = bench_dxf::DxfPath();
    const std::u16string path = wedm::Utf8ToUtf16(file);
    std::string text;
    {
        std::ifstream in(file, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const unsigned threads = wedm::UsableProcessorCount();
    std::vector<double> load, entities, draw, import;
    for (auto _ : state) {
        pikmor::PreviewModel model;
        load.push_back(SecondsOf([&] { pikmor::LoadDrawingFile(path, model, {}); }));
        pikmor::PreviewModel fromText;
        entities.push_back(
            SecondsOf([&] { pikmor::ReadDxfEntities(text, fromText, {}, threads); }));
        const pikmor::Extents extents =
            model.measured ? *model.measured : pikmor::Measure(model, {}, threads);
        const pikmor::BoxView view{pikmor::FitExtents(extents, 320, 240), 240};
        draw.push_back(SecondsOf([&] {
            benchmark::DoNotOptimize(pikmor::DrawGeometryMask(model, view, 320, {}, threads));
        }));
        import.push_back(CleanImportSeconds(path));
    }
    auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2] * 1e3;
    };
    state.counters["load_ms"] = median(load);
    state.counters["entities_ms"] = median(entities);
    state.counters["draw_ms"] = median(draw);
    state.counters["import_ms"] = median(import);
}
BENCHMARK(BM_DxfPreviewPhases)->Unit(benchmark::kMillisecond)->Iterations(7);

// Each iteration times the import of the
// same file and then the preview under the same load of the machine; the figure is the best
// preview against the best import (the means are printed beside it), and the longest stall
// of the user-interface thread over all previews.
void BM_DxfPreview(benchmark::State& state) {
    wedm::TestApplication();
    static Pikmor pikmor;
    if (!pikmor.bind || !pikmor.draw) {
        state.SkipWithError("libPikmor.so not found");
        return;
    }
    const std::u16string path = wedm::Utf8ToUtf16(bench_dxf::DxfPath());

    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* placeholder = new QWidget;
    placeholder->setObjectName("3022");
    placeholder->setFixedSize(320, 240);
    layout->addWidget(placeholder);
    wedm::PicBoxHead* box = pikmor.bind(&dialog, 3022);
    box->silent = 0;
    dialog.show();
    QApplication::processEvents();

    double longestStall = 0.0;
    double previewSeconds = 0.0;
    double importSeconds = 0.0;
    double cleanImportSeconds = 0.0;
    double loadSeconds = 0.0;
    double bestPreview = 1e300;
    double bestImport = 1e300;
    double firstPreview = 0.0;
    for (auto _ : state) {
        // The import of the same file, just before, under the same load of the machine.
        const double import = ImportSeconds(path);
        importSeconds += import;
        bestImport = std::min(bestImport, import);
        cleanImportSeconds += CleanImportSeconds(path);
        box->mode = wedm::kBoxEmpty;
        QElapsedTimer sinceTick;
        double stall = 0.0;
        std::atomic<bool> returned{false};
        QEventLoop loop;
        // A tick every millisecond: the gap between ticks is how long the thread was busy.
        // Finished: the box took the preview (and has painted it by the next tick).
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            stall = std::max(stall, sinceTick.nsecsElapsed() / 1e6);
            sinceTick.restart();
            if (returned && box->mode != wedm::kBoxEmpty) {
                loop.quit();
            }
        });
        const auto start = std::chrono::steady_clock::now();
        double drawSeconds = 0.0;
        std::thread loader([&] {
            drawSeconds = SecondsOf([&] { pikmor.draw(path.c_str()); });
            returned = true;
        });
        sinceTick.start();
        ticker.start(1);
        loop.exec();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ticker.stop();
        loader.join();
        longestStall = std::max(longestStall, stall);
        previewSeconds += seconds;
        bestPreview = std::min(bestPreview, seconds);
        if (firstPreview == 0.0) {
            firstPreview = seconds;
        }
        loadSeconds += drawSeconds;
        state.SetIterationTime(seconds);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["processors"] = wedm::UsableProcessorCount();
    state.counters["longest_ui_stall_ms"] = longestStall;
    state.counters["first_preview_s"] = firstPreview;
    state.counters["preview_s"] = bestPreview;
    state.counters["load_thread_s"] = loadSeconds / iterations;
    state.counters["import_s"] = bestImport;
    state.counters["preview_per_import"] = bestPreview / bestImport;
    state.counters["mean_preview_per_import"] = previewSeconds / importSeconds;
    state.counters["mean_preview_per_clean_import"] = previewSeconds / cleanImportSeconds;
}
BENCHMARK(BM_DxfPreview)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    return bench_cpu::RunOnAllProcessorsAndOnFour(argc, argv);
}
