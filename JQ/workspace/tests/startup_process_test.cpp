// JQ started as its own process on a drawing, as a user starts it from a file manager: it
// reads the drawing while its window is built, paints it, keeps it among the recent files,
// and ends on SIGTERM.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "JQ/model/tests/dxf_test_support.h"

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

}  // namespace
}  // namespace jq
