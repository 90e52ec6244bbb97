// Opening a 60 MB DXF as the operator does, through the application object and
// its main window, until the view has painted the drawing, next to the import
// alone, on all processors and on four. The ratio is what the program costs on
// top of the reader (goal: 1.5).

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
#include "bench/processor_limit.h"
#include "platform/folders.h"
#include "platform/processors.h"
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

// One import alone, into a fresh drawing, with the curve fitting and break style the program
// reads with.
double ImportSeconds(const std::u16string& path, const jq::CSysSettings& settings) {
    jq::PlainWorkspaceServices services;
    services.curveFitPrecision = settings.cp;
    services.cadBreakStyle = settings.cd;
    jq::WorkspaceServices* previous = jq::InstallWorkspace(&services);
    double seconds = 0.0;
    {
        jq::CLayerList drawing;
        drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
        seconds = SecondsOf([&] { drawing.ReadDxfFile(path, 0); });
    }
    jq::InstallWorkspace(previous);
    return seconds;
}

// Lets the program's events run for a while: the operator looks at the drawing.
void Pause(int milliseconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < until) {
        QApplication::processEvents();
    }
}

// Each iteration times an import alone
// and then an open under the same load of the machine; the figure is the best open against
// the best import (the mean open is printed beside it).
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
    jq::CJQWedmViewWidget& view = program.MainFrame()->View();
    QApplication::processEvents();
    double bestImport = 1e300;
    double bestOpen = 1e300;
    double opened = 0.0;
    for (auto _ : state) {
        bestImport = std::min(bestImport, ImportSeconds(widePath, program.settings));
        Pause(100);
        const int painted = view.scenesPainted;
        const double open = SecondsOf([&] {
            program.OpenDocumentFile(QString::fromStdString(path));
            while (view.scenesPainted == painted) {
                QApplication::processEvents();
            }
        });
        state.SetIterationTime(open);
        bestOpen = std::min(bestOpen, open);
        opened += open;
        program.settings.modified = 0;
        // The operator looks at the drawing before opening the next: the previous drawing is
        // freed meanwhile, as the import alone frees its drawing before it reads again.
        Pause(300);
    }
    // What the scene's paint alone costs of that: one more full repaint of the drawing.
    const int painted = view.scenesPainted;
    const double repaint = SecondsOf([&] {
        view.Repaint();
        while (view.scenesPainted == painted) {
            QApplication::processEvents();
        }
    });
    const double iterations = static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
    state.counters["processors"] = wedm::UsableProcessorCount();
    state.counters["import_s"] = bestImport;
    state.counters["open_s"] = bestOpen;
    state.counters["repaint_s"] = repaint;
    state.counters["times_import"] = bestOpen / bestImport;
    state.counters["mean_times_import"] = opened / iterations / bestImport;
    program.MainFrame()->close();
}
// Wall time: the import works on several threads.
BENCHMARK(BM_OpenDxfToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    return bench_cpu::RunOnAllProcessorsAndOnFour(argc, argv);
}
