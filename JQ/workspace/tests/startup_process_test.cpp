// JQ started as its own process on a drawing, as a user starts it from a file manager: it
// reads the drawing while its window is built, paints it, keeps it among the recent files,
// and ends on SIGTERM. On a virtual display of its own, a drawing cut short is shown titled
// with its path while the box says it is damaged; a refused one leaves the window untitled.
// Where its runtime folder has no room, a block copy says so and the program goes on; started on a
// drawing too large for its memory, it says so and goes on.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "JQ/model/block_clipboard.h"
#include "JQ/model/element_factory.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/tests/dxf_test_support.h"
#include "platform/file_bytes.h"
#include "platform/folders.h"
#include "platform/shared_memory.h"
#include "platform/testing/display_process.h"
#include "platform/testing/full_folders.h"
#include "wedm/entity_stream.h"

extern char** environ;

namespace jq {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(StartupProcess, OpensPaintsAndKeepsTheDrawingNamedOnTheCommandLine) {
    const fs::path program = fs::path(std::getenv("WEDM_TEST_BIN_DIR")) / "JQ";
    ASSERT_TRUE(fs::exists(program));
    const fs::path folder = fs::temp_directory_path() / "startup_process";
    fs::create_directories(folder);
    // A drawing of another program's making: a plate of lines with a ring of arcs.
    testing::DxfText dxf;
    dxf.BeginEntities();
    for (int i = 0; i < 2000; ++i) {
        const std::string y = std::to_string(i * 0.05);
        dxf.Groups({{"0", "LINE"}, {"8", "0"}, {"10", "0"}, {"20", y}, {"11", "80"}, {"21", y}});
        dxf.Groups({{"0", "ARC"},
                    {"8", "0"},
                    {"10", "40"},
                    {"20", "50"},
                    {"40", std::to_string(5 + i * 0.01)},
                    {"50", "0"},
                    {"51", "270"}});
    }
    const fs::path drawing = folder / "plate part.dxf";
    std::ofstream(drawing, std::ios::binary) << dxf.End().Text();
    const fs::path stamp = folder / "idle";
    fs::remove(stamp);
    const fs::path profile = fs::path(std::getenv("XDG_CONFIG_HOME")) / "trevan" / "JQ.ini";
    fs::remove(profile);

    std::vector<std::string> words = {program.string(), drawing.string()};
    std::vector<std::string> variables;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string variable = *e;
        if (variable.rfind("QT_QPA_PLATFORM=", 0) != 0 &&
            variable.rfind("WEDM_IDLE_STAMP=", 0) != 0) {
            variables.push_back(variable);
        }
    }
    variables.push_back("QT_QPA_PLATFORM=offscreen");
    variables.push_back("WEDM_IDLE_STAMP=" + stamp.string());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);

    // Idle after its first picture, with the drawing among the recent files.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const std::string recent = "File1=" + drawing.string();
    std::string settings;
    std::string stamped;
    while (std::chrono::steady_clock::now() < deadline) {
        settings = ReadAll(profile);
        // The stamp is read once its line is whole: JQ may have made the file and not yet
        // written it.
        stamped = fs::exists(stamp) ? ReadAll(stamp) : std::string();
        if (stamped.ends_with('\n') && settings.find(recent) != std::string::npos) {
            break;
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, WNOHANG), 0) << "JQ ended early, status " << status;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_NE(settings.find(recent), std::string::npos) << settings;
    // The stamp: the moment, then the pictures painted by then.
    std::istringstream idle(stamped);
    long long moment = 0;
    int pictures = 0;
    idle >> moment >> pictures;
    EXPECT_GT(moment, 0);
    EXPECT_GE(pictures, 1);

    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) || WIFEXITED(status));
    fs::remove_all(folder);
}

using Clock = std::chrono::steady_clock;

using wedm::DisplayWindows;
using wedm::OnPath;
using wedm::Pointers;
using wedm::VirtualDisplay;

constexpr char kAppTitle[] = "JQ线切割编程系统";

// JQ started on one file on the display, as a file manager starts it; with full folders, where
// those folders have no room left (full_folders.h), and `skipped` says why when it cannot be.
// Words `before` it start it (a program that sets its limits, then runs it).
class ProgramOnDisplay {
  public:
    ProgramOnDisplay(const std::vector<std::string>& env, DisplayWindows& windows,
                     const fs::path& file, const std::vector<fs::path>& fullFolders = {},
                     std::vector<std::string> before = {})
        : windows_(windows), program_(Words(std::move(before), file), env, fullFolders) {}

    // The program's windows on the screen whose names hold `part`, by their names.
    std::map<std::string, std::string> Windows(const std::string& part = kAppTitle) const {
        std::map<std::string, std::string> named;
        for (const std::string& id : windows_.Named(part)) {
            named[windows_.Name(id)] = id;
        }
        return named;
    }

    // Waits until the windows on the screen (those whose names hold `part`) are those named;
    // their ids by name.
    std::map<std::string, std::string> WaitFor(const std::vector<std::string>& names,
                                               const std::string& part = kAppTitle) {
        const auto end = Clock::now() + std::chrono::seconds(60);
        std::map<std::string, std::string> shown;
        while (Clock::now() < end && Running()) {
            shown = Windows(part);
            bool all = shown.size() == names.size();
            for (const std::string& name : names) {
                all = all && shown.count(name) == 1;
            }
            if (all) {
                return shown;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return shown;
    }

    bool Running() { return program_.Running(); }
    pid_t Pid() const { return program_.Pid(); }
    // How it ended (from waitpid), once Running said it has.
    int Status() const { return program_.Status(); }
    const std::string& Skipped() const { return program_.skipped; }

  private:
    static std::vector<std::string> Words(std::vector<std::string> before, const fs::path& file) {
        before.push_back((fs::path(std::getenv("WEDM_TEST_BIN_DIR")) / "JQ").string());
        before.push_back(file.string());
        return before;
    }

    DisplayWindows& windows_;
    wedm::StartedProgram program_;
};

// Pixels that differ between two pictures of the same size; all of them when the sizes differ.
std::size_t Differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    if (a.size() != b.size()) {
        return std::max(a.size(), b.size());
    }
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        count += a[i] != b[i] ? 1 : 0;
    }
    return count;
}

// The sample plate cut to 60 % of its bytes, and a whole drawing of what came whole in it: its
// four sides and four mounting holes.
void WritePlates(const fs::path& cut, const fs::path& kept) {
    std::ifstream in(fs::path(JQ_SAMPLES_DIR) / "plate.jq", std::ios::binary);
    const std::string plate((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(cut, std::ios::binary) << plate.substr(0, plate.size() * 6 / 10);
    CLayerList drawing;
    CLayer* layer = drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
    const double corners[5][2] = {{-100, -60}, {100, -60}, {100, 60}, {-100, 60}, {-100, -60}};
    for (int i = 0; i < 4; ++i) {
        NewLine(0, corners[i + 1][0], corners[i + 1][1], layer->lines, corners[i][0],
                corners[i][1]);
    }
    for (const double x : {-85.0, 85.0}) {
        for (const double y : {-45.0, 45.0}) {
            NewCircle(0, 5.0, layer->circles, x, y);
        }
    }
    drawing.WriteDrawingFile(kept.u16string());
}

// A virtual display of its own with a folder for the test's files and JQ's settings.
class JqOnDisplay : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!OnPath("Xvfb")) {
            GTEST_SKIP() << "no Xvfb";
        }
        folder = fs::temp_directory_path() /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder);
        fs::create_directories(folder / "config");
        virtualDisplay = std::make_unique<VirtualDisplay>(folder);
        if (virtualDisplay->Name().empty()) {
            GTEST_SKIP() << "Xvfb did not start";
        }
        displayWindows = std::make_unique<DisplayWindows>(virtualDisplay->Name());
        ASSERT_TRUE(displayWindows->Connected());
        env = wedm::DisplayEnvironment(virtualDisplay->Name(),
                                       {{"XDG_CONFIG_HOME", (folder / "config").string()}});
    }
    void TearDown() override {
        displayWindows.reset();
        virtualDisplay.reset();
        // The programs have ended by now (each test's own ends them), so nothing writes here.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    fs::path folder;
    std::unique_ptr<VirtualDisplay> virtualDisplay;
    std::unique_ptr<DisplayWindows> displayWindows;
    std::vector<std::string> env;
};

TEST_F(JqOnDisplay, ACutDrawingIsShownTitledWithItsPathAndARefusedOneLeavesTheWindowUntitled) {
    VirtualDisplay& display = *virtualDisplay;
    DisplayWindows& windows = *displayWindows;
    const fs::path cut = folder / "cut plate.jq";
    const fs::path kept = folder / "kept.jq";
    const fs::path whole = fs::path(JQ_SAMPLES_DIR) / "plate.jq";
    const fs::path future = folder / "future.jq";
    WritePlates(cut, kept);
    std::ofstream(future, std::ios::binary) << "JQ9" + std::string(40, '\0');
    const std::string untitled = std::string("无标题 - ") + kAppTitle;

    // The main window's picture, once it stays the same, after the box (if any) was answered.
    const auto run = [&](const fs::path& file, const std::string& title, bool box) {
        SCOPED_TRACE(file.string());
        ProgramOnDisplay jq(env, windows, file);
        std::vector<std::string> names = {title};
        if (box) {
            names.push_back(kAppTitle);
        }
        // The box is up while the window already bears its title.
        std::map<std::string, std::string> shown = jq.WaitFor(names);
        EXPECT_EQ(shown.size(), names.size());
        if (shown.count(title) == 0) {
            ADD_FAILURE() << "no window titled " << title;
            return std::vector<std::uint32_t>{};
        }
        if (box && shown.count(kAppTitle) == 1) {
            EXPECT_TRUE(windows.Press(shown[kAppTitle], "Return"));
            shown = jq.WaitFor({title});
            EXPECT_EQ(shown.size(), 1u);
        }
        const std::vector<int> at = windows.Geometry(shown[title]);
        if (at.size() != 4) {
            ADD_FAILURE() << "the window titled " << title << " went";
            return std::vector<std::uint32_t>{};
        }
        // Each look once the program has dealt with all that came before, its paints too.
        std::vector<std::uint32_t> picture;
        for (int i = 0; i < 100; ++i) {
            EXPECT_TRUE(windows.Answers(shown[title]));
            std::vector<std::uint32_t> now = display.Pixels(at[0], at[1], at[2], at[3]);
            if (!now.empty() && now == picture) {
                break;
            }
            picture = std::move(now);
        }
        EXPECT_FALSE(picture.empty());
        return picture;
    };
    const std::vector<std::uint32_t> cutPicture = run(cut, cut.string() + " - " + kAppTitle, true);
    const std::vector<std::uint32_t> keptPicture =
        run(kept, kept.string() + " - " + kAppTitle, false);
    const std::vector<std::uint32_t> wholePicture =
        run(whole, whole.string() + " - " + kAppTitle, false);
    const std::vector<std::uint32_t> refusedPicture = run(future, untitled, true);
    // The cut file shows exactly what came whole: as a whole file of it, not as the whole plate,
    // whose bore and slot it lost. A caret may blink meanwhile.
    EXPECT_LT(Differing(cutPicture, keptPicture), 100u);
    EXPECT_GT(Differing(cutPicture, wholePicture), 500u);
    EXPECT_GT(Differing(refusedPicture, keptPicture), 1000u);
    // The cut file joined the recent files; the refused one did not.
    const std::string settings = ReadAll(folder / "config" / "trevan" / "JQ.ini");
    EXPECT_NE(settings.find("=" + cut.string() + "\n"), std::string::npos) << settings;
    EXPECT_EQ(settings.find(future.string()), std::string::npos) << settings;
}

// Started on drawings larger than the memory it can get (a drawing's start, then a hole), it
// says so in a box and goes on with an untitled window that answers.
TEST_F(JqOnDisplay, ADrawingTooLargeForTheMemoryIsRefusedAndTheProgramGoesOn) {
    DisplayWindows& windows = *displayWindows;
    const std::string untitled = std::string("无标题 - ") + kAppTitle;
    // Well beyond what this machine lets a program read, however its free memory moves.
    const std::uint64_t size = 2 * wedm::MemoryLeft() + (std::uint64_t{1} << 30);
    const std::string plate = ReadAll(fs::path(JQ_SAMPLES_DIR) / "plate.jq");
    for (const auto& [name, start] :
         {std::pair<std::string, std::string>{"huge.dxf", "0\nSECTION\n2\nENTITIES\n"},
          {"huge.jq", plate}}) {
        SCOPED_TRACE(name);
        const fs::path file = folder / name;
        std::ofstream(file, std::ios::binary) << start;
        ASSERT_EQ(truncate(file.c_str(), static_cast<off_t>(size)), 0);
        ProgramOnDisplay jq(env, windows, file);
        std::map<std::string, std::string> shown = jq.WaitFor({untitled, kAppTitle});
        ASSERT_EQ(shown.count(kAppTitle), 1u) << "no box said the file is too large";
        EXPECT_TRUE(windows.Press(shown[kAppTitle], "Return"));
        shown = jq.WaitFor({untitled});
        ASSERT_EQ(shown.count(untitled), 1u);
        EXPECT_TRUE(windows.Answers(shown[untitled]));
        EXPECT_TRUE(jq.Running());
        fs::remove(file);
    }
}

// Started under an address-space limit on a DXF drawing of 12 MB, it shows the drawing or says
// in a box why it cannot, and quits when asked: it never aborts or hangs. Every thread's stack
// and malloc arena takes address space: under 640 MiB a thread that started when none was left
// ended the program in most runs, and the runs are several for that; under 384 MiB in every
// run.
TEST_F(JqOnDisplay, UnderAnAddressSpaceLimitADrawingOpensOrIsToldAndTheProgramQuits) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves terabytes of address space: no limit holds it";
#endif
    int found = -1;
    std::string prlimit = wedm::Output({"sh", "-c", "command -v prlimit"}, env, found);
    if (found != 0 || prlimit.empty()) {
        GTEST_SKIP() << "no prlimit";
    }
    prlimit.pop_back();
    DisplayWindows& windows = *displayWindows;
    testing::DxfText dxf;
    dxf.BeginEntities();
    for (int i = 0; dxf.Text().size() < (std::size_t{12} << 20); ++i) {
        const std::string x = std::to_string(i % 400 * 0.5);
        const std::string y = std::to_string(i / 400 * 0.5);
        dxf.Groups({{"0", "LINE"}, {"8", "0"}, {"10", x}, {"20", y}, {"11", x}, {"21", y + "1"}});
        dxf.Groups({{"0", "ARC"},
                    {"8", "1"},
                    {"10", x},
                    {"20", y},
                    {"40", "0.2"},
                    {"50", std::to_string(i % 360)},
                    {"51", "270"}});
        dxf.Groups({{"0", "CIRCLE"}, {"8", "2"}, {"10", x}, {"20", y}, {"40", "0.1"}});
    }
    const fs::path file = folder / "big.dxf";
    std::ofstream(file, std::ios::binary) << dxf.End().Text();
    const std::string title = file.string() + " - " + kAppTitle;
    const std::string untitled = std::string("无标题 - ") + kAppTitle;
    for (const int run : {0, 1, 2, 3}) {
        const std::string limit = std::to_string(run < 2 ? 640 << 20 : 384 << 20);
        SCOPED_TRACE("under " + limit + " bytes, run " + std::to_string(run));
        ProgramOnDisplay jq(env, windows, file, {}, {prlimit, "--as=" + limit, "--"});
        std::map<std::string, std::string> shown;
        wedm::Eventually(
            [&] {
                shown = jq.Windows();
                return !jq.Running() || shown.count(title) == 1 || shown.count(kAppTitle) == 1;
            },
            std::chrono::seconds(60));
        ASSERT_TRUE(jq.Running()) << "JQ ended, status " << jq.Status();
        if (shown.count(kAppTitle) == 1) {
            // What it says of the drawing, or why it could not be opened.
            EXPECT_TRUE(windows.Press(shown[kAppTitle], "Return"));
            wedm::Eventually([&] {
                shown = jq.Windows();
                return shown.size() == 1;
            });
        }
        const std::string window = shown.count(title) == 1 ? shown[title] : shown[untitled];
        ASSERT_FALSE(window.empty()) << "neither the drawing nor why it cannot be opened is shown";
        EXPECT_TRUE(windows.Answers(window));
        // 文件 > 退出.
        ASSERT_TRUE(windows.Press(window, "alt+f"));
        ASSERT_TRUE(windows.Press(window, "x"));
        ASSERT_TRUE(wedm::Eventually([&] { return !jq.Running(); }, std::chrono::seconds(60)));
        EXPECT_TRUE(WIFEXITED(jq.Status()) && WEXITSTATUS(jq.Status()) == 0)
            << "status " << jq.Status();
    }
}

// Started on a cut drawing, its damage told: Ctrl+S brings up Save As rather than writing
// over the file, which keeps its bytes while the dialog is up and after Esc closed it.
TEST_F(JqOnDisplay, SavingACutDrawingGoesThroughSaveAsAndLeavesTheFileAsItWas) {
    DisplayWindows& windows = *displayWindows;
    const fs::path cut = folder / "cut plate.jq";
    WritePlates(cut, folder / "kept.jq");
    const std::string damaged = ReadAll(cut);
    const std::string title = cut.string() + " - " + kAppTitle;
    ProgramOnDisplay jq(env, windows, cut);
    std::map<std::string, std::string> shown = jq.WaitFor({title, kAppTitle});
    ASSERT_EQ(shown.count(kAppTitle), 1u);
    EXPECT_TRUE(windows.Press(shown[kAppTitle], "Return"));
    shown = jq.WaitFor({title});
    ASSERT_EQ(shown.count(title), 1u);

    EXPECT_TRUE(windows.Press(shown[title], "ctrl+s"));
    std::map<std::string, std::string> dialog = jq.WaitFor({"另存为"}, "另存为");
    ASSERT_EQ(dialog.count("另存为"), 1u);
    EXPECT_EQ(ReadAll(cut), damaged);
    EXPECT_TRUE(windows.Press(dialog["另存为"], "Escape"));
    EXPECT_TRUE(jq.WaitFor({}, "另存为").empty());
    EXPECT_EQ(jq.WaitFor({title}).count(title), 1u);
    EXPECT_EQ(ReadAll(cut), damaged);
}

// Where the runtime folder has no room left, copying the block (全部选定 from the 图块 menu by
// its keys, then Ctrl+C) says that the clipboard cannot be used, and the program goes on with
// its drawing; once there is room, the next copy goes into the clipboard.
TEST_F(JqOnDisplay, ACopyWithoutRoomForTheClipboardSaysSoAndTheProgramGoesOn) {
    DisplayWindows& windows = *displayWindows;
    const fs::path plate = fs::path(JQ_SAMPLES_DIR) / "plate.jq";
    const std::string title = plate.string() + " - " + kAppTitle;
    const fs::path runtime = wedm::RuntimeFolder();
    ASSERT_FALSE(runtime.empty());
    ProgramOnDisplay jq(env, windows, plate, {runtime});
    if (!jq.Skipped().empty()) {
        GTEST_SKIP() << "no folder can be made full here: " << jq.Skipped();
    }
    std::map<std::string, std::string> shown = jq.WaitFor({title});
    ASSERT_EQ(shown.count(title), 1u);
    const std::string window = shown[title];
    // 全部选定 is the sixth entry of the menu, which opens on its first.
    ASSERT_TRUE(windows.Press(window, "alt+l"));
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(windows.Press(window, "Down"));
    }
    ASSERT_TRUE(windows.Press(window, "Return"));
    ASSERT_TRUE(windows.Press(window, "ctrl+c"));
    shown = jq.WaitFor({title, kAppTitle});
    ASSERT_EQ(shown.count(kAppTitle), 1u) << "no box said the copy failed";
    EXPECT_TRUE(windows.Press(shown[kAppTitle], "Return"));
    EXPECT_EQ(jq.WaitFor({title}).size(), 1u);
    EXPECT_TRUE(jq.Running());

    // Room again: the clipboard comes to hold the plate, and no box says anything.
    ASSERT_TRUE(wedm::MakeRoom(jq.Pid(), runtime));
    ASSERT_TRUE(windows.Press(window, "ctrl+c"));
    const fs::path clipboard = fs::path("/proc") / std::to_string(jq.Pid()) / "root" /
                               wedm::SharedMemory::FilePath(kClipboardName).relative_path();
    std::int32_t copied = 0;
    for (const auto end = Clock::now() + std::chrono::seconds(60);
         copied <= 100 && jq.Running() && Clock::now() < end;) {
        std::ifstream in(clipboard, std::ios::binary);
        std::uint8_t length[wedm::kEntityLengthFieldSize] = {};
        copied =
            in.read(reinterpret_cast<char*>(length), sizeof length) ? wedm::GetInt32Le(length) : 0;
        if (copied <= 100) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    EXPECT_GT(copied, 100) << clipboard;
    EXPECT_TRUE(windows.Answers(window));
    EXPECT_EQ(jq.Windows().size(), 1u);
    EXPECT_TRUE(jq.Running());
}

}  // namespace
}  // namespace jq
