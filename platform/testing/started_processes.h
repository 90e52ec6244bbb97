#pragma once
// The processes a test started, found by a variable of their environment: every program
// inherits it from the one that started it, however it was started, detached ones and the
// programs those start included, unless its starter chose another environment for it. The main
// of every test program marks what its tests start so, and ends what is still running when a
// test ends, whatever its outcome: a program left waiting would hold the runner's output open.

#include <dirent.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace wedm {

// The processes, this one aside, whose environment holds the variable ("NAME=value"): what a
// test that gave its programs that variable left running.
inline std::vector<pid_t> ProcessesWith(const std::string& variable) {
    std::vector<pid_t> found;
    DIR* folder = opendir("/proc");
    if (folder == nullptr)
        return found;
    for (dirent* entry; (entry = readdir(folder)) != nullptr;) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0 || pid == getpid())
            continue;
        std::ifstream in("/proc/" + std::string(entry->d_name) + "/environ", std::ios::binary);
        for (std::string line; std::getline(in, line, '\0');) {
            if (line == variable) {
                found.push_back(pid);
                break;
            }
        }
    }
    closedir(folder);
    return found;
}

// Waits until no process holds the variable; those still running after the limit.
inline std::vector<pid_t> LeftRunning(const std::string& variable,
                                      std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    std::vector<pid_t> running = ProcessesWith(variable);
    while (!running.empty() && std::chrono::steady_clock::now() < end) {
        poll(nullptr, 0, 50);
        running = ProcessesWith(variable);
    }
    return running;
}

// Ends by SIGKILL every process that holds the variable and waits until they are gone; those
// it ended.
inline std::vector<pid_t> EndProcessesWith(const std::string& variable) {
    const std::vector<pid_t> running = ProcessesWith(variable);
    for (const pid_t pid : running)
        kill(pid, SIGKILL);
    if (!running.empty())
        LeftRunning(variable, std::chrono::seconds(10));
    return running;
}

// Marks, by a variable of this process's own, the processes its tests start, and ends those
// still running when each test ends. A test program that a test started marks its own beside
// the mark it inherited, so the test that started it ends what it started too.
class EndWhatEachTestLeft : public ::testing::EmptyTestEventListener {
  public:
    // Made before any thread runs: the environment is not changed again.
    EndWhatEachTestLeft() {
        const std::string name = "WEDM_STARTED_BY_TESTS_OF_" + std::to_string(getpid());
        setenv(name.c_str(), "1", 1);
        mark_ = name + "=1";
    }

    // After the test's fixture has gone, and with it whatever ends its programs itself.
    void OnTestEnd(const ::testing::TestInfo& test) override {
        for (const pid_t pid : EndProcessesWith(mark_))
            std::fprintf(stderr, "%s.%s left process %d running; it was ended\n",
                         test.test_suite_name(), test.name(), static_cast<int>(pid));
    }

  private:
    std::string mark_;
};

}  // namespace wedm
