// A large 3B code file read the three ways the program reads one, beside `iconv -f GBK -t
// UTF-16LE` of the same file: 载入代码 into the code list, the open (the code read as a
// drawing) and the file dialog's preview. The file is made here by the program's own code file
// writer: 332,726 records of lines and arcs, numbered as the writer numbers them.
//
// Goals, on all processors and again on four:
// - 载入代码 at most 3 times iconv's time;
// - the open and the preview at most 6 times iconv's time;
// - 载入代码's peak memory (its own process: the peak less what the process held before) at
//   most 2.5 bytes per byte of the file.
// A goal not met is flagged and makes the exit status 1. WEDM_CODE_LOAD_RUNS sets the runs of
// each figure (the best is taken); WEDM_CODE_LOAD_FILE keeps the file there (written when
// missing).

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "JQ/code/bcode.h"
#include "JQ/model/layer.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/workspace_services.h"
#include "Pikmor/readers.h"
#include "bench/processor_limit.h"
#include "bench/self_run.h"
#include "platform/processors.h"
#include "platform/text_codec.h"
#include "wedm/calvex.h"
#include "wedm/code_record.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kRecords = 332726;
constexpr double kLoadGoal = 3.0;
constexpr double kOpenGoal = 6.0;
constexpr double kPeakGoal = 2.5;

double SecondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Best(int runs, const std::function<void()>& work) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, SecondsOf(work));
    return best;
}

// Lines of 1 to 30 mm that zigzag along x, and quarter arcs of 1 to 20 mm radius between them.
int WriteCode(const fs::path& path) {
    jq::CBCodeList code;
    code.CodeType = wedm::code_kind::k3B;
    std::mt19937 random(7);
    std::uniform_int_distribution<std::int32_t> run(1000, 30000), rise(0, 5000),
        radius(1000, 20000);
    for (int i = 0; i < kRecords; ++i) {
        if (i % 3 == 2) {
            const std::int32_t r = radius(random);
            code.AddCode(r, 0, r, u'Y', wedm::SegmentKind('N', 1));
            continue;
        }
        const std::int32_t x = run(random), y = rise(random);
        const int quadrant = i % 2 == 0 ? 1 : 2;
        code.AddCode(x, y, std::max(x, y), x >= y ? u'X' : u'Y', wedm::SegmentKind('L', quadrant));
    }
    const int records = static_cast<int>(code.records.size());
    return code.WriteCodeFile(path.u16string()) == 1 ? records : 0;
}

double IconvSeconds(const fs::path& path, int runs) {
    return Best(runs, [&] {
        std::string program = "iconv", from = "-f", gbk = "GBK", to = "-t", utf16 = "UTF-16LE";
        std::string file = path.string();
        char* argv[] = {program.data(), from.data(), gbk.data(), to.data(),
                        utf16.data(),   file.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t child = 0;
        if (posix_spawnp(&child, "iconv", &actions, nullptr, argv, environ) == 0) {
            int status = 0;
            waitpid(child, &status, 0);
        }
        posix_spawn_file_actions_destroy(&actions);
    });
}

// kB of a line of /proc/self/status.
double StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::atof(line.c_str() + std::strlen(field));
    }
    return 0.0;
}

// In a process of its own: 载入代码 once, its peak over what the process held before, in kB.
int LoadOnce(const char* path) {
    jq::PlainWorkspaceServices services;
    jq::InstallWorkspace(&services);
    jq::CBCodeList code;
    const double before = StatusKb("VmRSS:");
    const jq::CodeFileReport report = code.ReadCodeFile(wedm::Utf8ToUtf16(path));
    const double peak = StatusKb("VmHWM:");
    std::printf("%.0f %zu %zu\n", peak - before, code.records.size(), report.damaged);
    return report.refusal.empty() ? 0 : 1;
}

struct Peak {
    double kb = 0.0;
    std::size_t records = 0;
    std::size_t damaged = 0;
};

Peak LoadPeak(const fs::path& path) {
    Peak peak;
    const std::string text = bench::RunSelfOnce("--load-once", path);
    std::sscanf(text.c_str(), "%lf %zu %zu", &peak.kb, &peak.records, &peak.damaged);
    return peak;
}

bool Goal(const char* what, double value, double goal, const char* unit) {
    const bool met = value <= goal;
    std::printf("  %-36s %6.2f %s (goal <= %.1f)%s\n", what, value, unit, goal,
                met ? "" : "  ** GOAL NOT MET **");
    return met;
}

int RunFigures(const fs::path& path, int written) {
    const char* runsText = std::getenv("WEDM_CODE_LOAD_RUNS");
    const int runs = runsText != nullptr ? std::max(1, std::atoi(runsText)) : 5;
    const double bytes = static_cast<double>(fs::file_size(path));
    const std::u16string wide = path.u16string();
    jq::PlainWorkspaceServices services;
    jq::InstallWorkspace(&services);

    const double iconv = IconvSeconds(path, runs);
    std::size_t loaded = 0, damaged = 0;
    const double load = Best(runs, [&] {
        jq::CBCodeList code;
        const jq::CodeFileReport report = code.LoadCodeFile(wide);
        loaded = code.records.size();
        damaged = report.damaged + (report.refusal.empty() ? 0 : 1);
    });
    std::size_t drawn = 0;
    const double open = Best(runs, [&] {
        jq::CLayerList drawing;
        jq::CLayer* layer = drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
        layer->ReadCodeAsDrawing(wide);
        drawn = layer->lines.GetCount() + layer->arcs.GetCount();
    });
    std::size_t previewed = 0;
    const double preview = Best(runs, [&] {
        pikmor::PreviewModel model;
        pikmor::Read3BFile(wide, model, pikmor::StopRequest());
        previewed = model.lines.size() + model.arcs.size();
    });
    const Peak peak = LoadPeak(path);

    std::printf("processors %u; %.1f MB, %d records written\n", wedm::UsableProcessorCount(),
                bytes / 1e6, written);
    std::printf("  %-36s %.3f s\n", "iconv -f GBK -t UTF-16LE", iconv);
    std::printf("  %-36s %.3f s, %zu records\n", "load code (载入代码)", load, loaded);
    std::printf("  %-36s %.3f s, %zu elements\n", "open (code as a drawing)", open, drawn);
    std::printf("  %-36s %.3f s, %zu elements\n", "preview", preview, previewed);
    std::printf("  %-36s %.1f MB\n", "load code: peak over its start", peak.kb / 1024.0);
    bool met = true;
    met = Goal("load code / iconv", load / iconv, kLoadGoal, "times") && met;
    met = Goal("open / iconv", open / iconv, kOpenGoal, "times") && met;
    met = Goal("preview / iconv", preview / iconv, kOpenGoal, "times") && met;
    met =
        Goal("load code: peak per file byte", peak.kb * 1024.0 / bytes, kPeakGoal, "bytes") && met;
    // Every reader reads the whole file back: one record per element, nothing told.
    const bool whole = loaded == static_cast<std::size_t>(written) && damaged == 0 &&
                       drawn == loaded && previewed == loaded && peak.records == loaded &&
                       peak.damaged == 0;
    if (!whole) {
        std::printf("  ** the file did not read back whole: %zu, %zu, %zu of %d **\n", loaded,
                    drawn, previewed, written);
    }
    std::fflush(stdout);
    return met && whole ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--load-once") == 0)
        return LoadOnce(argv[2]);
    const bool narrowed = std::getenv("WEDM_BENCH_NARROWED") != nullptr;
    const char* given = std::getenv("WEDM_CODE_LOAD_FILE");
    const fs::path path =
        given != nullptr
            ? fs::path(given)
            : fs::temp_directory_path() / ("wedm_code_load_" + std::to_string(getpid()) + ".3b");
    int written = kRecords;
    if (!fs::exists(path)) {
        jq::PlainWorkspaceServices services;
        jq::InstallWorkspace(&services);
        written = WriteCode(path);
        if (written == 0) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    if (narrowed)
        std::printf("--- on four processors\n");
    int result = RunFigures(path, written);
    if (!narrowed) {
        // The narrowed run reads the same file.
        setenv("WEDM_CODE_LOAD_FILE", path.c_str(), 1);
        const std::vector<char*> arguments(argv, argv + argc + 1);
        const int four = bench_cpu::RunAgainOnFour(arguments.data());
        result = result != 0 ? result : std::max(four, 0);
        if (given == nullptr)
            fs::remove(path);
    }
    return result;
}
