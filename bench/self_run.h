#pragma once
// A benchmark's own program started again with one flag and a file, for a figure taken in a
// fresh process (cold caches, its own peak memory): what the run printed, read until it ends.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <string>

extern char** environ;

namespace bench {

inline std::string RunSelfOnce(const char* flagText, const std::filesystem::path& path) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return {};
    std::string self = "/proc/self/exe", flag = flagText, file = path.string();
    char* argv[] = {self.data(), flag.data(), file.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[256];
    while (spawned == 0) {
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    if (spawned == 0) {
        int status = 0;
        waitpid(child, &status, 0);
    }
    return text;
}

}  // namespace bench
