#pragma once
// For tests of a full disk: a process in a mount namespace of its own, where chosen folders are
// small file systems that a filler file has filled. As root the mount namespace is enough; any
// other user gets a user namespace that maps the user and the group to themselves, so the
// process keeps its ids and what it owns. The rest of the system sees nothing of it.

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace wedm {

// The file that takes all the room of a full folder.
inline constexpr char kFillerName[] = "filler";

namespace full_folders_detail {

inline bool WriteText(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    const bool written =
        fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0)
        close(fd);
    return written;
}

inline std::string Failed(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

}  // namespace full_folders_detail

// What is mounted over the folders: a file system of 32 MiB, room for the largest object once
// the filler goes, filled by kFillerName; or one that reserves no room (ramfs), as some file
// systems cannot, left empty.
enum class Folders { kFull, kWithoutReservation };

// Called in a child just forked, before anything else: enters the namespaces and mounts over
// each folder (made when missing) a file system of that kind, mode 0700.
// False, with the reason in `why`, where the system allows no such namespace.
inline bool MountOverFolders(const std::vector<std::filesystem::path>& folders, Folders kind,
                             std::string& why) {
    using full_folders_detail::Failed;
    using full_folders_detail::WriteText;
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (uid != 0 || unshare(CLONE_NEWNS) != 0) {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            why = Failed("no mount namespace of its own");
            return false;
        }
        if (!WriteText("/proc/self/setgroups", "deny") ||
            !WriteText("/proc/self/uid_map",
                       std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
            !WriteText("/proc/self/gid_map",
                       std::to_string(gid) + " " + std::to_string(gid) + " 1")) {
            why = Failed("no user namespace that keeps the ids");
            return false;
        }
    }
    // Nothing mounted here reaches the system's namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        why = Failed("mounts not made private");
        return false;
    }
    for (const std::filesystem::path& folder : folders) {
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        const bool full = kind == Folders::kFull;
        if (mount(full ? "tmpfs" : "ramfs", folder.c_str(), full ? "tmpfs" : "ramfs",
                  MS_NOSUID | MS_NODEV, full ? "size=32m,mode=0700" : "mode=0700") != 0) {
            why = Failed("no file system mounted over " + folder.string());
            return false;
        }
        if (!full)
            continue;
        const int fd =
            open((folder / kFillerName).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            why = Failed("no filler in " + folder.string());
            return false;
        }
        static const char kBlock[65536] = {};
        while (write(fd, kBlock, sizeof kBlock) > 0) {
        }
        const bool filled = errno == ENOSPC;
        close(fd);
        if (!filled) {
            why = Failed(folder.string() + " not filled");
            return false;
        }
    }
    return true;
}

// Starts the program (args[0], a path) with the environment in a child whose folders are full;
// the child's id, or -1 with the reason in `why`.
inline pid_t StartWithFoldersFull(std::vector<std::string> args, std::vector<std::string> env,
                                  const std::vector<std::filesystem::path>& folders,
                                  std::string& why) {
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& variable : env)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    // The child writes why it failed; the pipe closes unwritten once the program runs.
    int told[2];
    if (pipe2(told, O_CLOEXEC) != 0) {
        why = full_folders_detail::Failed("no pipe");
        return -1;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        std::string failure;
        if (MountOverFolders(folders, Folders::kFull, failure)) {
            execve(argv[0], argv.data(), envp.data());
            failure = full_folders_detail::Failed(std::string("not started: ") + argv[0]);
        }
        (void)!write(told[1], failure.data(), failure.size());
        _exit(127);
    }
    close(told[1]);
    char text[512];
    ssize_t n = 0;
    while (pid > 0 && (n = read(told[0], text, sizeof text)) < 0 && errno == EINTR) {
    }
    close(told[0]);
    if (pid < 0 || n > 0) {
        why = pid < 0 ? full_folders_detail::Failed("no child") : std::string(text, n);
        if (pid > 0)
            waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

// What a child whose folders were full did: the lines it said, and how it ended.
struct FullFoldersRun {
    std::string skipped;  // why the folders could not be made full; empty when they were
    std::string said;
    int status = -1;  // from waitpid
    bool EndedWell() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

// Runs `act` in a forked child whose folders are of that kind (full by default); `act` tells the
// parent lines through its argument, each as it goes, so that the last one names the step a
// crash ended.
inline FullFoldersRun RunWithFoldersFull(
    const std::vector<std::filesystem::path>& folders,
    const std::function<void(const std::function<void(const std::string&)>& say)>& act,
    Folders kind = Folders::kFull) {
    FullFoldersRun run;
    int told[2];
    if (pipe2(told, O_CLOEXEC) != 0) {
        run.skipped = full_folders_detail::Failed("no pipe");
        return run;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(told[0]);
        const auto say = [&](const std::string& text) {
            const std::string line = text + "\n";
            (void)!write(told[1], line.data(), line.size());
        };
        std::string why;
        if (!MountOverFolders(folders, kind, why)) {
            say("skip " + why);
            _exit(0);
        }
        act(say);
        _exit(0);
    }
    close(told[1]);
    char block[512];
    for (ssize_t n; child > 0 && (n = read(told[0], block, sizeof block)) > 0;)
        run.said.append(block, static_cast<size_t>(n));
    close(told[0]);
    if (child < 0 || waitpid(child, &run.status, 0) != child)
        run.skipped = full_folders_detail::Failed("no child");
    else if (run.said.starts_with("skip "))
        run.skipped = run.said.substr(5);
    return run;
}

// Room again in a folder of the child's: its filler goes, seen through the child's own root.
inline bool MakeRoom(pid_t child, const std::filesystem::path& folder) {
    const std::filesystem::path filler = std::filesystem::path("/proc") / std::to_string(child) /
                                         "root" / folder.relative_path() / kFillerName;
    return unlink(filler.c_str()) == 0;
}

}  // namespace wedm
