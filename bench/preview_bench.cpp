// A 60 MB DXF drawing previewed in the preview box as the file dialog does it: ThumbDraw
// on a thread of its own while the user-interface thread goes on with its events. It
// prints the longest stall of the user-interface thread while the preview loads (goal
// under 50 ms) and the time to the finished preview as a part of the time the full import
// of the same file takes (goal at most 0.5).

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <string>
#include <thread>

#include "JQ/model/layer_list.h"
#include "bench/dxf_fixture.h"
#include "platform/text_codec.h"
#include "wedm/pikmor.h"

namespace {

constexpr std::size_t kTargetBytes = 60u << 20;

double SecondsOf(auto&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double ImportSeconds(const std::u16string& path) {
    double best = 1e300;
    for (int i = 0; i < 2; ++i) {
        jq::CLayerList drawing;
        drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
        best = std::min(best, SecondsOf([&] { drawing.ReadDxfFile(path, 0); }));
    }
    return best;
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

void BM_DxfPreview(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "preview_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* application = [] {
        auto* app = new QApplication(argc, argv);
        std::setlocale(LC_NUMERIC, "C");
        return app;
    }();
    (void)application;
    static Pikmor pikmor;
    if (!pikmor.bind || !pikmor.draw) {
        state.SkipWithError("libPikmor.so not found");
        return;
    }
    const std::u16string path = wedm::Utf8ToUtf16(bench::DxfFile(kTargetBytes));
    const double import = ImportSeconds(path);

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
    for (auto _ : state) {
        box->mode = wedm::kBoxEmpty;
        QElapsedTimer sinceTick;
        double stall = 0.0;
        // A tick every millisecond: the gap between ticks is how long the thread was busy.
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            stall = std::max(stall, sinceTick.nsecsElapsed() / 1e6);
            sinceTick.restart();
        });
        const auto start = std::chrono::steady_clock::now();
        std::atomic<bool> returned{false};
        std::thread loader([&] {
            pikmor.draw(path.c_str());
            returned = true;
        });
        sinceTick.start();
        ticker.start(1);
        // Finished: the box took the preview and painted it.
        while (!returned || box->mode == wedm::kBoxEmpty) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        box->widget->repaint();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ticker.stop();
        loader.join();
        stall = std::max(stall, sinceTick.nsecsElapsed() / 1e6);
        longestStall = std::max(longestStall, stall);
        previewSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    previewSeconds /= static_cast<double>(state.iterations());
    state.counters["longest_ui_stall_ms"] = longestStall;
    state.counters["preview_s"] = previewSeconds;
    state.counters["import_s"] = import;
    state.counters["preview_per_import"] = previewSeconds / import;
}
BENCHMARK(BM_DxfPreview)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
