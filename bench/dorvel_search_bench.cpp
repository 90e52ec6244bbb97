// The file dialog's drawing search over a tree of 2,000 native drawings, run from the
// dialog's search tab as the operator starts it: the search time as a ratio to a plain
// walk that reads the same files' drawing info (goal at most 1.5), and the longest stall of
// the user-interface thread while the search fills the list (goal under 50 ms). Two
// searches: by writer and material (few results), and every drawing (2,000 results).
// core_ms is the search alone, without the dialog around it.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <filesystem>

#include "Dorvel/dorvel_core.h"
#include "Dorvel/tests/dorvel_test_support.h"
#include "Dorvel/ui/dlg_file.h"
#include "Dorvel/ui/file_list.h"
#include "Dorvel/ui/panels.h"
#include "platform/qt/testing/test_application.h"
#include "platform/testing/scripted_notifier.h"

namespace {

namespace fs = std::filesystem;

struct Tree {
    Tree() { dorvel::GenerateDrawingTree(folder.path, 2000); }
    dorvel::TempFolder folder;
};

Tree& TheTree() {
    static Tree tree;
    return tree;
}

// Every native drawing of the tree opened and its info read, nothing else.
double PlainWalkSeconds(const fs::path& root, std::size_t& read) {
    const auto start = std::chrono::steady_clock::now();
    read = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file() && entry.path().extension() == ".jq") {
            wedm::DrawingInfoTexts info;
            read += dorvel::ReadDrawingHeader(entry.path(), info) ? 1 : 0;
        }
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void SearchFromTheDialog(benchmark::State& state, const char* writer, const char* material) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    wedm::TestApplication();
    Tree& tree = TheTree();
    wedm::ScriptedNotifier notifier;
    dorvel::DialogRequest request;
    request.folder = tree.folder.Text();
    request.filter = u"JQ 图形文件(*.jq)|*.jq||";
    dorvel::Places places;
    places.desktop = places.home = places.documents = tree.folder.Text();
    dorvel::CDlgFile dialog(request, notifier, {}, places);
    dialog.resize(700, 480);
    dialog.show();
    QApplication::processEvents();
    dorvel::CDlgFind* find = dialog.Find();
    find->writer->setText(QString::fromUtf8(writer));
    find->material->setText(QString::fromUtf8(material));

    double searchSeconds = 0;
    double walkSeconds = 0;
    double coreSeconds = 0;
    qint64 longestStall = 0;
    int found = 0;
    for (auto _ : state) {
        std::size_t read = 0;
        walkSeconds += PlainWalkSeconds(tree.folder.path, read);
        {
            // The search itself, without the dialog around it.
            const auto start = std::chrono::steady_clock::now();
            std::atomic<int> stop{0};
            dorvel::SearchFolders({tree.folder.Text()}, dorvel::SearchPatterns(u"", u"*.jq"),
                                  dorvel::MakeFindData(wedm::Utf8ToUtf16(writer), u"",
                                                       wedm::Utf8ToUtf16(material), true),
                                  stop, [](dorvel::FoundFile&&) {});
            coreSeconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        // The user-interface thread's ticks: the longest gap between two is its stall.
        QElapsedTimer sinceTick;
        qint64 stall = 0;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout,
                         [&] { stall = std::max(stall, sinceTick.restart()); });
        QEventLoop loop;
        const QMetaObject::Connection ended =
            QObject::connect(find, &dorvel::CDlgFind::SearchEnded, &loop, &QEventLoop::quit);
        const auto start = std::chrono::steady_clock::now();
        sinceTick.start();
        ticker.start();
        find->button->click();
        if (find->Searching()) {
            loop.exec();
        }
        QObject::disconnect(ended);
        searchSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        longestStall = std::max(longestStall, stall);
        found = dialog.List()->topLevelItemCount();
        benchmark::DoNotOptimize(read);
    }
    state.counters["found"] = found;
    state.counters["search_ms"] = 1000 * searchSeconds / state.iterations();
    state.counters["walk_ms"] = 1000 * walkSeconds / state.iterations();
    state.counters["core_ms"] = 1000 * coreSeconds / state.iterations();
    state.counters["ratio"] = searchSeconds / walkSeconds;
    state.counters["ui_stall_ms"] = static_cast<double>(longestStall);
}

void BM_SearchByWriterAndMaterial(benchmark::State& state) {
    SearchFromTheDialog(state, "w3", "m5");
}
void BM_SearchEveryDrawing(benchmark::State& state) {
    SearchFromTheDialog(state, "", "");
}

BENCHMARK(BM_SearchByWriterAndMaterial)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_SearchEveryDrawing)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
