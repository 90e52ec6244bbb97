// Starting JQ as the operator does, each run a new process, on drawing files this benchmark
// writes with the program's own DXF writer: the time from the start of the process to the
// moment its event loop first waits after painting the drawing (WEDM_IDLE_STAMP), and the
// peak memory of the process. Printed on all processors and again on four.
//
// Goals:
// - 200,000 concentric circles at most twice the time and twice the memory of 200,000 lines
//   of the same extent;
// - a million concentric circles open in under 10 s;
// - the 60 MB DXF of the import benchmarks: (open to idle - empty start to idle) at most 1.5
//   times the import alone;
// - a 60 MB R12 DXF of 95,000 each of lines, arcs, circles and four-vertex polylines: the
//   same at most 1.5, in medians, the import timed alone in a new process.
//
// WEDM_OPEN_RUNS sets the runs of each figure (best is printed, median beside it);
// WEDM_OPEN_PROGRAM another build of the program to start; WEDM_OPEN_MILLION=0 leaves out
// the million circles (an older build takes minutes and gigabytes on them);
// WEDM_OPEN_MIXED_ONLY=1 times the empty start and the mixed drawing alone.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "JQ/model/element_factory.h"
#include "JQ/model/layer.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/workspace_services.h"
#include "JQ/settings/sys_settings.h"
#include "JQ/workspace/jq_wedm_app.h"
#include "bench/large_dxf.h"
#include "bench/mixed_dxf.h"
#include "bench/processor_limit.h"
#include "bench/self_run.h"
#include "platform/folders.h"
#include "platform/processors.h"
#include "platform/text_codec.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

double Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Run {
    double seconds = 0.0;  // start to idle
    double peakMb = 0.0;
    int scenes = 0;  // pictures of the drawing painted by then
    bool ok = false;
};

fs::path ProgramFolder() {
    return wedm::ProgramFolder().parent_path() / "bin";
}

// One start of the program on `drawing` (none: an empty start), until it first waits.
Run StartOnce(const fs::path& drawing) {
    Run run;
    int stamp[2];
    if (pipe2(stamp, O_CLOEXEC) != 0) {
        return run;
    }
    const char* chosen = std::getenv("WEDM_OPEN_PROGRAM");
    const std::string program = chosen != nullptr ? chosen : (ProgramFolder() / "JQ").string();
    std::vector<std::string> words = {program};
    if (!drawing.empty()) {
        words.push_back(drawing.string());
    }
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string variable = *e;
        if (variable.rfind("WEDM_IDLE_STAMP=", 0) != 0 &&
            variable.rfind("QT_QPA_PLATFORM=", 0) != 0) {
            variables.push_back(variable);
        }
    }
    const char* platform = std::getenv("WEDM_BENCH_PLATFORM");
    variables.push_back(std::string("QT_QPA_PLATFORM=") +
                        (platform != nullptr ? platform : "offscreen"));
    variables.push_back("WEDM_IDLE_STAMP=/dev/fd/3");
    std::vector<char*> envp;
    for (std::string& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, stamp[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const double start = Now();
    const int spawned =
        posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(stamp[1]);
    if (spawned != 0) {
        close(stamp[0]);
        std::fprintf(stderr, "cannot start %s\n", program.c_str());
        return run;
    }
    char text[64] = {};
    std::size_t got = 0;
    while (got + 1 < sizeof text) {
        const ssize_t n = read(stamp[0], text + got, sizeof text - 1 - got);
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
        if (std::find(text, text + got, '\n') != text + got) {
            break;
        }
    }
    close(stamp[0]);
    // The child's own peak so far: wait4's maxrss of a spawned child starts from the peak of
    // the process that spawned it (exec keeps the larger), which this one's drawings exceed.
    double peakKb = 0.0;
    if (std::FILE* status =
            std::fopen(("/proc/" + std::to_string(child) + "/status").c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr) {
            if (std::strncmp(line, "VmHWM:", 6) == 0) {
                peakKb = std::atof(line + 6);
            }
        }
        std::fclose(status);
    }
    kill(child, SIGKILL);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    long long idleNs = 0;
    if (got > 0 && std::sscanf(text, "%lld %d", &idleNs, &run.scenes) >= 1) {
        run.seconds = static_cast<double>(idleNs) * 1e-9 - start;
        run.peakMb = peakKb > 0 ? peakKb / 1024.0 : static_cast<double>(usage.ru_maxrss) / 1024.0;
        run.ok = true;
    }
    return run;
}

struct Figure {
    double best = 0.0;
    double median = 0.0;
    double peakMb = 0.0;  // the largest of the runs
    int scenes = 0;
};

Figure Summary(std::vector<double> seconds, double peakMb, int scenes) {
    Figure f;
    if (seconds.empty()) {
        return f;
    }
    std::sort(seconds.begin(), seconds.end());
    f.best = seconds.front();
    f.median = seconds[seconds.size() / 2];
    f.peakMb = peakMb;
    f.scenes = scenes;
    return f;
}

Figure Starts(const fs::path& drawing, int runs) {
    std::vector<double> seconds;
    double peak = 0.0;
    int scenes = 0;
    for (int i = 0; i < runs; ++i) {
        const Run run = StartOnce(drawing);
        if (!run.ok) {
            std::fprintf(stderr, "a start on %s did not reach idle\n", drawing.c_str());
            continue;
        }
        seconds.push_back(run.seconds);
        peak = std::max(peak, run.peakMb);
        scenes = std::max(scenes, run.scenes);
    }
    return Summary(seconds, peak, scenes);
}

// The import alone into a fresh drawing, with the settings the program reads with.
double ImportSeconds(const fs::path& path, const jq::CSysSettings& settings, int runs) {
    const std::u16string wide = wedm::Utf8ToUtf16(path.string());
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        jq::PlainWorkspaceServices services;
        services.curveFitPrecision = settings.cp;
        services.cadBreakStyle = settings.cd;
        jq::WorkspaceServices* previous = jq::InstallWorkspace(&services);
        {
            jq::CLayerList drawing;
            drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
            const double start = Now();
            drawing.ReadDxfFile(wide, 0);
            best = std::min(best, Now() - start);
        }
        jq::InstallWorkspace(previous);
    }
    return best;
}

// The import alone in a new process of this program, as cold as the program's own open.
Figure ColdImport(const fs::path& path, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        double seconds = 0.0;
        if (std::sscanf(bench::RunSelfOnce("--import-once", path).c_str(), "%lf", &seconds) == 1) {
            times.push_back(seconds);
        }
    }
    return Summary(times, 0.0, 0);
}

void WriteDrawing(const fs::path& path, bool circles, int count) {
    jq::PlainWorkspaceServices services;
    jq::WorkspaceServices* previous = jq::InstallWorkspace(&services);
    {
        jq::CLayerList drawing;
        jq::CLayer* layer = drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
        // The circles' extent: radius 1 + i / 1000 mm about the origin.
        const double outer = 1.0 + (count - 1) / 1000.0;
        for (int i = 0; i < count; ++i) {
            if (circles) {
                jq::NewCircle(0, 1.0 + i / 1000.0, layer->circles, 0.0, 0.0);
            } else {
                const double y = -outer + 2 * outer * i / (count - 1);
                jq::NewLine(0, outer, y, layer->lines, -outer, y);
            }
        }
        drawing.WriteDxfFile(wedm::Utf8ToUtf16(path.string()));
    }
    jq::InstallWorkspace(previous);
}

void Print(const char* name, const Figure& f) {
    std::printf("  %-28s to idle %.3f s (median %.3f s), peak %.0f MB, pictures %d\n", name, f.best,
                f.median, f.peakMb, f.scenes);
}

int RunFigures(const fs::path& folder) {
    const char* runsText = std::getenv("WEDM_OPEN_RUNS");
    const int runs = runsText != nullptr ? std::max(1, std::atoi(runsText)) : 5;
    const fs::path lines = folder / "lines_200k.dxf";
    const fs::path circles = folder / "circles_200k.dxf";
    const fs::path million = folder / "circles_1m.dxf";
    // The 60 MB DXF of the import benchmarks, kept with the other drawings.
    const fs::path large = folder / "large_60mb.dxf";
    if (!fs::exists(large)) {
        const std::string text = bench_dxf::MakeDxf();
        if (std::FILE* file = std::fopen(large.c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), file);
            std::fclose(file);
        }
    }

    const fs::path mixed = folder / "mixed_60mb.dxf";
    if (!fs::exists(mixed)) {
        const std::string text = bench_dxf::MakeMixedDxf();
        if (std::FILE* file = std::fopen(mixed.c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), file);
            std::fclose(file);
        }
    }

    jq::CSysSettings settings;
    jq::PRINTINFO printInfo;
    const fs::path shipped = ProgramFolder();
    settings.Open(jq::TheDatabase(), printInfo, shipped.u16string() + u'/',
                  (shipped / "info.mdb").u16string());

    std::printf("processors %u\n", wedm::UsableProcessorCount());
    const Figure empty = Starts({}, runs);
    Print("empty start", empty);
    // The mixed drawing: medians of opens and of imports in new processes.
    const Figure mixedFigure = Starts(mixed, runs);
    Print("mixed 60 MB R12 DXF", mixedFigure);
    const Figure mixedImport = ColdImport(mixed, runs);
    std::printf("  %-28s %.3f s (median %.3f s)\n", "  its import in a new process",
                mixedImport.best, mixedImport.median);
    std::printf("mixed: (open - empty) / import: medians %.2f (goal <= 1.5); best %.2f\n",
                (mixedFigure.median - empty.median) / mixedImport.median,
                (mixedFigure.best - empty.best) / mixedImport.best);
    std::fflush(stdout);
    const char* mixedOnly = std::getenv("WEDM_OPEN_MIXED_ONLY");
    if (mixedOnly != nullptr && std::atoi(mixedOnly) != 0) {
        return 0;
    }
    const Figure lineFigure = Starts(lines, runs);
    Print("200k lines", lineFigure);
    const Figure circleFigure = Starts(circles, runs);
    Print("200k concentric circles", circleFigure);
    const char* millionText = std::getenv("WEDM_OPEN_MILLION");
    const bool withMillion = millionText == nullptr || std::atoi(millionText) != 0;
    const Figure millionFigure = withMillion ? Starts(million, std::max(1, runs / 2)) : Figure{};
    Print("1M concentric circles", millionFigure);
    const Figure largeFigure = Starts(large, runs);
    Print("60 MB DXF", largeFigure);
    const double import = ImportSeconds(large, settings, runs);
    std::printf("  %-28s %.3f s\n", "60 MB DXF import alone", import);
    const double coldImport = ColdImport(large, runs).best;
    std::printf("  %-28s %.3f s\n", "  the same in a new process", coldImport);

    std::printf("circles / lines, time:   %.2f (goal <= 2)\n", circleFigure.best / lineFigure.best);
    std::printf("circles / lines, memory: %.2f (goal <= 2)\n",
                circleFigure.peakMb / lineFigure.peakMb);
    std::printf("1M circles to idle:      %.2f s (goal < 10)\n", millionFigure.best);
    std::printf("(open - empty) / import: %.2f (goal <= 1.5; medians %.2f)\n",
                (largeFigure.best - empty.best) / import,
                (largeFigure.median - empty.median) / import);
    std::printf("  the same over the import in a new process: %.2f\n",
                (largeFigure.best - empty.best) / coldImport);
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--import-once") == 0) {
        jq::CSysSettings settings;
        jq::PRINTINFO printInfo;
        const fs::path shipped = ProgramFolder();
        settings.Open(jq::TheDatabase(), printInfo, shipped.u16string() + u'/',
                      (shipped / "info.mdb").u16string());
        std::printf("%.6f\n", ImportSeconds(argv[2], settings, 1));
        return 0;
    }
    const bool narrowed = std::getenv("WEDM_BENCH_NARROWED") != nullptr;
    // WEDM_OPEN_FOLDER keeps the drawings in a folder of one's own (written when missing).
    const char* given = std::getenv("WEDM_OPEN_FOLDER");
    const fs::path drawings =
        given != nullptr
            ? fs::path(given)
            : fs::temp_directory_path() / ("wedm_open_process_" + std::to_string(getpid()));
    fs::create_directories(drawings);
    const struct {
        const char* name;
        bool circles;
        int count;
    } kinds[] = {{"lines_200k.dxf", false, 200000},
                 {"circles_200k.dxf", true, 200000},
                 {"circles_1m.dxf", true, 1000000}};
    for (const auto& kind : kinds) {
        if (!fs::exists(drawings / kind.name)) {
            WriteDrawing(drawings / kind.name, kind.circles, kind.count);
        }
    }
    if (narrowed) {
        std::printf("--- on four processors\n");
        std::fflush(stdout);
    }
    RunFigures(drawings);
    // Again on four processors: a new process of this program, on the same drawings.
    setenv("WEDM_OPEN_FOLDER", drawings.c_str(), 1);
    bench_cpu::RunAgainOnFour(argv);
    if (given == nullptr) {
        std::error_code ec;
        fs::remove_all(drawings, ec);
    }
    return 0;
}
