// Opening a 60 MB DXF as the operator does, through the application object and
// its main window, until the view has painted the drawing, next to the import
// alone. The ratio is what the program costs on top of the reader (goal: 1.5).

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "JQ/model/layer_list.h"
#include "JQ/model/workspace_services.h"
#include "JQ/workspace/jq_wedm_app.h"
#include "JQ/workspace/main_frame.h"
#include "JQ/workspace/wedm_view_widget.h"
#include "bench/large_dxf.h"
#include "platform/folders.h"
#include "platform/text_codec.h"

namespace {

using bench_dxf::DxfPath;

double SecondsOf(auto&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

QApplication& Application() {
    static int argc = 1;
    static char name[] = "open_drawing_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* application = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        auto* made = new QApplication(argc, argv);
        jq::PrepareApplication(*made);
        return made;
    }();
    return *application;
}

// The shortest of three imports alone, into a fresh drawing, with the curve
// fitting and break style the program reads with.
double ImportSeconds(const std::u16string& path, const jq::CSysSettings& settings) {
    jq::PlainWorkspaceServices services;
    services.curveFitPrecision = settings.cp;
    services.cadBreakStyle = settings.cd;
    jq::WorkspaceServices* previous = jq::InstallWorkspace(&services);
    double best = 1e300;
    for (int i = 0; i < 3; ++i) {
        jq::CLayerList drawing;
        drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
        best = std::min(best, SecondsOf([&] { drawing.ReadDxfFile(path, 0); }));
    }
    jq::InstallWorkspace(previous);
    return best;
}

void BM_OpenDxfToFirstPaint(benchmark::State& state) {
    Application();
    const std::string& path = DxfPath();
    const std::u16string widePath = wedm::Utf8ToUtf16(path);

    // The program starts on the shipped settings of the program folder beside.
    const std::filesystem::path shipped = wedm::ProgramFolder().parent_path() / "bin";
    if (std::filesystem::exists(shipped / "info.mdb")) {
        setenv("WEDM_PROGRAM_DIR", shipped.c_str(), 1);
    }
    jq::CJQWedmApp program(u"");
    program.InitInstance();
    const double import = ImportSeconds(widePath, program.settings);
    jq::CJQWedmViewWidget& view = program.MainFrame()->View();
    QApplication::processEvents();
    double opened = 0.0;
    for (auto _ : state) {
        const int painted = view.scenesPainted;
        opened += SecondsOf([&] {
            program.OpenDocumentFile(QString::fromStdString(path));
            while (view.scenesPainted == painted) {
                QApplication::processEvents();
            }
        });
        state.PauseTiming();
        program.settings.modified = 0;
        // The operator looks at the drawing before opening the next: the
        // previous drawing is freed meanwhile, as the import alone frees its
        // drawing before it reads again.
        const auto pause = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < pause) {
            QApplication::processEvents();
        }
        state.ResumeTiming();
    }
    // What the scene's paint alone costs of that: one more full repaint of the drawing.
    const int painted = view.scenesPainted;
    const double repaint = SecondsOf([&] {
        view.Repaint();
        while (view.scenesPainted == painted) {
            QApplication::processEvents();
        }
    });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
    state.counters["import_s"] = import;
    state.counters["repaint_s"] = repaint;
    state.counters["times_import"] = opened / static_cast<double>(state.iterations()) / import;
    program.MainFrame()->close();
}
// Wall time: the import works on several threads.
BENCHMARK(BM_OpenDxfToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
