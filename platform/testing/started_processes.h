#pragma once
// The processes a test started, found by a variable of their environment: every program
// inherits it from the one that started it, however it was started, detached ones and the
// programs those start included, unless its starter chose another environment for it. The main
// of every test program marks what its tests start so, and ends what is still running when a
// test ends, whatever its outcome: a program left waiting would hold the runner's output open.
// A guard process ends them too, and the run's shared objects, when the test program itself
// ends without doing so (killed, or timed out by its runner). A guard killed itself ends
// nothing.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace wedm {

// The environment the process was started with holds the variable ("NAME=value").
inline bool Carries(pid_t pid, const std::string& variable) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    for (std::string line; std::getline(in, line, '\0');) {
        if (line == variable)
            return true;
    }
    return false;
}

// The name the guard of a test program goes by (at most 15 letters, as the system keeps them).
constexpr char kGuardName[] = "wedm-test-guard";

// A test program's guard, which is no program its tests started and ends by itself.
inline bool IsGuard(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    return std::getline(in, name) && name == kGuardName;
}

// The processes, this one and guards aside, whose environment holds the variable: what a test
// that gave its programs that variable left running.
inline std::vector<pid_t> ProcessesWith(const std::string& variable) {
    std::vector<pid_t> found;
    DIR* folder = opendir("/proc");
    if (folder == nullptr)
        return found;
    for (dirent* entry; (entry = readdir(folder)) != nullptr;) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid > 0 && pid != getpid() && Carries(pid, variable) && !IsGuard(pid))
            found.push_back(pid);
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

// Ends, of the processes at these pids, those that hold the variable: SIGTERM first, so that
// each may end cleanly, and SIGKILL for those still running after `grace`. Each is held by a
// pidfd from before the look at its environment on, so a process that merely took over the pid
// of one that ended is never signalled. Those that ended, and those that could not be ended.
struct Ended {
    std::vector<pid_t> ended;
    std::vector<pid_t> running;
};
inline Ended EndProcesses(const std::vector<pid_t>& pids, const std::string& variable,
                          std::chrono::milliseconds grace = std::chrono::seconds(5)) {
    const auto send = [](int pidfd, int number) {
        return syscall(SYS_pidfd_send_signal, pidfd, number, nullptr, 0) == 0;
    };
    std::vector<pid_t> held;
    std::vector<int> pidfds;
    for (const pid_t pid : pids) {
        const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        if (pidfd < 0)
            continue;
        // Still alive once the look is over: the environment looked at was its own.
        if (!Carries(pid, variable) || !send(pidfd, SIGTERM)) {
            close(pidfd);
            continue;
        }
        held.push_back(pid);
        pidfds.push_back(pidfd);
    }
    // A pidfd turns readable once its process has ended; poll passes over those of ended ones.
    std::vector<pollfd> exits;
    for (const int pidfd : pidfds)
        exits.push_back({pidfd, POLLIN, 0});
    const auto waitForExits = [&exits](std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            bool allEnded = true;
            for (pollfd& each : exits) {
                if (each.revents != 0)
                    each.fd = -1;
                each.revents = 0;
                allEnded = allEnded && each.fd < 0;
            }
            const auto now = std::chrono::steady_clock::now();
            if (allEnded || now >= end)
                return;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
            if (poll(exits.data(), exits.size(), static_cast<int>(left.count()) + 1) < 0 &&
                errno != EINTR)
                return;
        }
    };
    waitForExits(grace);
    for (const pollfd& each : exits) {
        if (each.fd >= 0)
            send(each.fd, SIGKILL);
    }
    waitForExits(std::chrono::seconds(10));
    Ended outcome;
    for (std::size_t i = 0; i < held.size(); ++i) {
        (exits[i].fd < 0 ? outcome.ended : outcome.running).push_back(held[i]);
        close(pidfds[i]);
    }
    return outcome;
}

// Ends every process that holds the variable, those they start while ending included.
inline Ended EndProcessesWith(const std::string& variable) {
    Ended all;
    for (int round = 0; round < 10; ++round) {
        const std::vector<pid_t> found = ProcessesWith(variable);
        if (found.empty())
            break;
        const Ended some = EndProcesses(found, variable);
        all.ended.insert(all.ended.end(), some.ended.begin(), some.ended.end());
        if (!some.running.empty()) {
            all.running = some.running;
            break;
        }
    }
    return all;
}

// The mark of the programs this process's tests start.
inline std::string StartedByTestsOf(pid_t program) {
    return "WEDM_STARTED_BY_TESTS_OF_" + std::to_string(program) + "=1";
}

// Removes the user's shared objects of a run: the names that end in its scope.
inline void RemoveObjectsOfScope(const std::string& scope) {
    const std::string object = "." + scope;
    const std::string holders = object + ".holders";
    DIR* folder = opendir("/dev/shm");
    if (folder == nullptr)
        return;
    for (dirent* entry; (entry = readdir(folder)) != nullptr;) {
        const std::string name = entry->d_name;
        struct stat st {};
        if ((name.ends_with(object) || name.ends_with(holders)) &&
            fstatat(dirfd(folder), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            st.st_uid == geteuid())
            unlinkat(dirfd(folder), entry->d_name, 0);
    }
    closedir(folder);
}

// Starts, before any thread runs, a process of its own session (so that what ends this
// program's process group or tree spares it) that waits for this program's end, however it
// comes, then ends what this program's tests started and left running. The guard of a program
// no test started owns the run's shared-memory scope: once no process uses it any more, it
// removes the run's shared objects.
inline void GuardWhatThisProgramStarts() {
    const pid_t program = getpid();
    bool startedByATest = false;
    for (char** entry = environ; *entry != nullptr; ++entry)
        startedByATest =
            startedByATest || std::string_view(*entry).starts_with("WEDM_STARTED_BY_TESTS_OF_");
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, program, 0));
    if (pidfd < 0)
        return;
    const pid_t between = fork();
    if (between != 0) {
        close(pidfd);
        if (between > 0)
            waitpid(between, nullptr, 0);
        return;
    }
    setsid();
    if (fork() != 0)
        _exit(0);
    prctl(PR_SET_NAME, kGuardName);
    // Asked to end, as by the one that ends what the run started, it still outlives the program.
    signal(SIGTERM, SIG_IGN);
    signal(SIGINT, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    // Nor does an output whose reader has gone end it: a note to it fails (EPIPE) instead.
    signal(SIGPIPE, SIG_IGN);
    const int none = open("/dev/null", O_RDWR | O_CLOEXEC);
    dup2(none, 0);
    dup2(none, 1);
    // Only the error output stays: no pipe of another's is held open by the guard.
    close_range(3, static_cast<unsigned>(pidfd) - 1, 0);
    close_range(static_cast<unsigned>(pidfd) + 1, ~0U, 0);
    pollfd ended{pidfd, POLLIN, 0};
    while (poll(&ended, 1, -1) < 0 && errno == EINTR) {
    }
    const Ended left = EndProcessesWith(StartedByTestsOf(program));
    // The run's objects go before any word: whoever read the output may have gone with the
    // program.
    const char* scope = std::getenv("WEDM_SHM_SCOPE");
    if (!startedByATest && scope != nullptr && scope[0] != '\0' &&
        ProcessesWith(std::string("WEDM_SHM_SCOPE=") + scope).empty())
        RemoveObjectsOfScope(scope);
    if (!left.ended.empty() || !left.running.empty())
        std::fprintf(stderr,
                     "test program %d ended with %zu processes of its tests running: "
                     "%zu were ended\n",
                     static_cast<int>(program), left.ended.size() + left.running.size(),
                     left.ended.size());
    _exit(0);
}

// Marks, by a variable of this process's own, the processes its tests start, and ends those
// still running when each test ends. A test program that a test started marks its own beside
// the mark it inherited, so the test that started it ends what it started too.
class EndWhatEachTestLeft : public ::testing::EmptyTestEventListener {
  public:
    // Made before any thread runs: the environment is not changed again.
    EndWhatEachTestLeft() : mark_(StartedByTestsOf(getpid())) {
        const std::size_t equals = mark_.find('=');
        setenv(mark_.substr(0, equals).c_str(), mark_.substr(equals + 1).c_str(), 1);
    }

    // After the test's fixture has gone, and with it whatever ends its programs itself.
    void OnTestEnd(const ::testing::TestInfo& test) override {
        const Ended left = EndProcessesWith(mark_);
        for (const pid_t pid : left.ended)
            std::fprintf(stderr, "%s.%s left process %d running; it was ended\n",
                         test.test_suite_name(), test.name(), static_cast<int>(pid));
        for (const pid_t pid : left.running)
            std::fprintf(stderr, "%s.%s left process %d running; it could not be ended\n",
                         test.test_suite_name(), test.name(), static_cast<int>(pid));
    }

  private:
    std::string mark_;
};

}  // namespace wedm
