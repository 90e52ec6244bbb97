// What a test starts ends with the test, asked first to end cleanly; what a test program's tests
// started ends with the program, with its shared objects, however the program ends; and a
// process that only took over a pid is never hit.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/shared_memory.h"
#include "platform/testing/display_process.h"
#include "platform/testing/started_processes.h"

namespace wedm {
namespace {

namespace fs = std::filesystem;

std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path TestFile(const std::string& name) {
    return fs::path(std::getenv("TMPDIR")) / name;
}

// A shell in a session of its own whose starter has already ended, as a detached start leaves
// it, with a child of its own; it writes to `noted` how it was asked to end. Its environment is
// `env`.
void StartDetached(const fs::path& noted, std::vector<std::string> env) {
    std::vector<std::string> args = {"/bin/sh", "-c",
                                     "trap 'echo TERM > \"$0\"; exit 0' TERM; sleep 1000 & wait",
                                     noted.string()};
    std::vector<char*> argv = Pointers(args);
    std::vector<char*> envp = Pointers(env);
    const pid_t starter = fork();
    ASSERT_GE(starter, 0);
    if (starter == 0) {
        setsid();
        if (fork() == 0)
            execve(argv[0], argv.data(), envp.data());
        _exit(0);
    }
    ASSERT_EQ(waitpid(starter, nullptr, 0), starter);
}

// ---- what a test left, ended when it ends ----

// The variable only the detached program of the test below carries.
std::string Outliving() {
    return "WEDM_OUTLIVING_PROGRAM_OF=" + std::to_string(getpid());
}

bool outlivingStarted = false;

// The two tests run in this order: the first leaves its program running, the second finds it
// ended, and ended by a signal it could end on cleanly.
TEST(WhatATestLeft, AProgramThatOutlivesItsTestStarts) {
    const std::string variable = Outliving();
    const std::size_t equals = variable.find('=');
    StartDetached(TestFile("outliving_ended"),
                  Environment({{variable.substr(0, equals), variable.substr(equals + 1)}}));
    // The shell and its child.
    ASSERT_TRUE(Eventually([&] { return ProcessesWith(variable).size() == 2; }));
    outlivingStarted = true;
}

TEST(WhatATestLeft, IsEndedCleanlyBeforeTheNextTest) {
    if (!outlivingStarted)
        GTEST_SKIP() << "the test before, which leaves the program running, did not run";
    EXPECT_EQ(ProcessesWith(Outliving()), std::vector<pid_t>{});
    EXPECT_EQ(FileText(TestFile("outliving_ended")), "TERM\n");
}

// A process that holds no mark, at a pid where one that held it was found: as one that took
// over the pid of a marked process that ended in between. It is left alone.
TEST(WhatATestLeft, AProcessThatOnlyTookOverAFoundPidIsLeftAlone) {
    StartedProgram other({"/bin/sleep", "1000"}, {});
    ASSERT_GT(other.Pid(), 0);
    const std::string mark = StartedByTestsOf(getpid());
    ASSERT_TRUE(Eventually([&] {
        return FileText("/proc/" + std::to_string(other.Pid()) + "/cmdline")
            .starts_with("/bin/sleep");
    }));
    const Ended outcome = EndProcesses({other.Pid()}, mark, std::chrono::milliseconds(100));
    EXPECT_EQ(outcome.ended, std::vector<pid_t>{});
    EXPECT_EQ(outcome.running, std::vector<pid_t>{});
    EXPECT_TRUE(other.Running());
}

// ---- what a test program started, ended with it ----

constexpr char kReadyVariable[] = "WEDM_GUARDED_PROGRAM_READY";
constexpr char kObject[] = "WEDM_GUARDED_OBJECT";

// The entries of /dev/shm whose names end in the scope.
std::vector<std::string> ObjectsOf(const std::string& scope) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator("/dev/shm", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with("." + scope) || name.ends_with("." + scope + ".holders"))
            found.push_back(name);
    }
    return found;
}

// The test program started by the test below: holds a shared object, starts a detached
// program, says so and waits to be killed.
TEST(AKilledTestProgram, DISABLED_HoldsAnObjectAndStartsAProgram) {
    const char* ready = std::getenv(kReadyVariable);
    ASSERT_NE(ready, nullptr);
    const auto held = SharedMemory::Hold(kObject, 4096, SharedMemory::Where::kSystem);
    ASSERT_NE(held, nullptr);
    StartDetached(TestFile("guarded_ended"), Environment({}));
    std::ofstream(ready) << "ready";
    for (;;)
        pause();
}

// Started as no test's program, with a scope of its own, so that its guard owns the scope. Its
// output goes where the test's goes, or to a pipe whose reader has gone before the program is
// killed, as when its runner timed it out or its process group was killed: the guard then
// cannot write its note, and still ends everything and removes the objects.
TEST(AKilledTestProgram, LeavesNothingRunningAndNoSharedObject) {
    const struct {
        const char* what;
        bool outputClosed;
    } cases[] = {
        {"its output still read", false},
        {"its output's reader gone first", true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const std::string scope = "guarded" + std::to_string(getpid()) + "-" + std::to_string(i);
        const fs::path ready = TestFile("guarded_ready" + std::to_string(i));
        std::vector<std::string> env;
        for (const std::string& entry :
             Environment({{"WEDM_SHM_SCOPE", scope}, {kReadyVariable, ready.string()}})) {
            if (!entry.starts_with("WEDM_STARTED_BY_TESTS_OF_"))
                env.push_back(entry);
        }
        int output[2] = {-1, -1};
        if (cases[i].outputClosed) {
            ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
        }
        StartedProgram program(
            {fs::read_symlink("/proc/self/exe").string(),
             "--gtest_filter=AKilledTestProgram.DISABLED_*", "--gtest_also_run_disabled_tests"},
            env, {}, output[1]);
        if (output[1] >= 0)
            close(output[1]);
        ASSERT_GT(program.Pid(), 0);
        const std::string itsMark = StartedByTestsOf(program.Pid());
        ASSERT_TRUE(Eventually([&] { return fs::exists(ready) || !program.Running(); }));
        ASSERT_TRUE(program.Running());
        ASSERT_TRUE(Eventually([&] { return ProcessesWith(itsMark).size() == 2; }));
        ASSERT_FALSE(ObjectsOf(scope).empty());

        if (output[0] >= 0)
            close(output[0]);
        kill(program.Pid(), SIGKILL);
        EXPECT_TRUE(Eventually([&] { return !program.Running(); }));
        EXPECT_EQ(LeftRunning(itsMark), std::vector<pid_t>{});
        EXPECT_TRUE(Eventually([&] { return ObjectsOf(scope).empty(); }, std::chrono::seconds(30)))
            << ObjectsOf(scope).front();

        // What a missing guard left.
        EndProcessesWith(itsMark);
        for (const std::string& name : ObjectsOf(scope))
            fs::remove(fs::path("/dev/shm") / name);
    }
}

// ---- a program that does not end when asked ----

// Whether `end` returned within the limit. When it did not, the process it waits for (`pid`)
// is killed, so that it returns and the test goes on.
bool EndsWithin(const std::function<void()>& end, const std::function<pid_t()>& pid,
                std::chrono::seconds limit) {
    std::future<void> ending = std::async(std::launch::async, end);
    if (ending.wait_for(limit) == std::future_status::ready)
        return true;
    kill(pid(), SIGKILL);
    ending.wait();
    return false;
}

bool Gone(pid_t pid) {
    return kill(pid, 0) != 0 && errno == ESRCH;
}

// A program that ignores SIGTERM, as Xvfb does when the signal comes during its reset, ends
// with the program or display that started it: killed after a grace.
TEST(AProgramThatIgnoresSigterm, EndsWithItsTest) {
    const fs::path noted = TestFile("ignores_sigterm");
    fs::create_directories(noted);
    auto program = std::make_unique<StartedProgram>(
        std::vector<std::string>{"/bin/sh", "-c", "trap '' TERM; echo > \"$0\"; exec sleep 1000",
                                 (noted / "ready").string()},
        Environment({}));
    program->endGrace = std::chrono::seconds(1);
    const pid_t pid = program->Pid();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(Eventually([&] { return fs::exists(noted / "ready"); }));
    EXPECT_TRUE(
        EndsWithin([&] { program.reset(); }, [pid] { return pid; }, std::chrono::seconds(30)));
    EXPECT_TRUE(Gone(pid));
}

// A stand-in for Xvfb, found first on the path, that ignores SIGTERM: it notes its pid and its
// arguments beside itself and tells the display it serves.
TEST(AProgramThatIgnoresSigterm, AsXvfbEndsWithItsDisplay) {
    const fs::path folder = TestFile("display_program");
    fs::create_directories(folder);
    {
        std::ofstream script(folder / "Xvfb");
        script << "#!/bin/sh\n"
                  "trap '' TERM\n"
                  "echo \"$*\" > \"${0%/*}/args\"\n"
                  "echo $$ > \"${0%/*}/pid\"\n"
                  "eval \"echo 77 >&$2\"\n"
                  "exec sleep 1000\n";
    }
    fs::permissions(folder / "Xvfb", fs::perms::owner_all);
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    setenv("PATH", (folder.string() + ":" + path).c_str(), 1);
    auto display = std::make_unique<VirtualDisplay>();
    setenv("PATH", path.c_str(), 1);
    ASSERT_EQ(display->Name(), ":77");
    const pid_t pid = std::stoi(FileText(folder / "pid"));
    // Xvfb left alone resets when its last client goes, and loses a SIGTERM that comes then.
    EXPECT_NE(FileText(folder / "args").find(" -noreset"), std::string::npos);
    EXPECT_TRUE(
        EndsWithin([&] { display.reset(); }, [pid] { return pid; }, std::chrono::seconds(30)));
    EXPECT_TRUE(Gone(pid));
}

}  // namespace
}  // namespace wedm
