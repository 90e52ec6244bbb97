#pragma once
// For tests that run a program as its own process on a virtual X display of their own: the
// environment and argument lists of posix_spawn, a program run to its end, and Xvfb, whose
// screen can be kept in a file as an XWD image and read back.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace wedm {

// The pointers of the texts, ended by a null one.
inline std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (std::string& text : texts) {
        out.push_back(text.data());
    }
    out.push_back(nullptr);
    return out;
}

// The environment of this process with some variables replaced or added.
inline std::vector<std::string> Environment(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> out;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (changes.count(text.substr(0, text.find('='))) == 0) {
            out.push_back(text);
        }
    }
    for (const auto& [name, value] : changes) {
        out.push_back(name + "=" + value);
    }
    return out;
}

// Runs a program found on the path to its end; its standard output, and its exit status in
// `status` (-1 when it did not run or ended by a signal).
inline std::string Output(std::vector<std::string> args, const std::vector<std::string>& env,
                          int& status) {
    int ends[2];
    status = -1;
    if (pipe(ends) != 0) {
        return {};
    }
    std::vector<char*> argv = Pointers(args);
    std::vector<std::string> envCopy = env;
    std::vector<char*> envp = Pointers(envCopy);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawn_file_actions_addclose(&actions, ends[1]);
    pid_t pid = -1;
    const bool spawned =
        posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    std::string out;
    char block[256];
    for (ssize_t n; spawned && (n = read(ends[0], block, sizeof block)) > 0;) {
        out.append(block, static_cast<std::size_t>(n));
    }
    close(ends[0]);
    int wait = 0;
    if (spawned && waitpid(pid, &wait, 0) == pid && WIFEXITED(wait)) {
        status = WEXITSTATUS(wait);
    }
    return out;
}

inline bool OnPath(const std::string& program) {
    int status = -1;
    Output({"sh", "-c", "command -v \"$0\"", program}, Environment({}), status);
    return status == 0;
}

// A virtual display of our own: Xvfb picks a free display number and writes it to a pipe once
// it accepts clients. Given a folder, Xvfb keeps its screen there.
class VirtualDisplay {
  public:
    explicit VirtualDisplay(const std::filesystem::path& screenFolder = {}) {
        int ends[2];
        if (pipe(ends) != 0) {
            return;
        }
        std::vector<std::string> args = {"Xvfb",      "-displayfd", std::to_string(ends[1]),
                                         "-screen",   "0",          "1280x1024x24",
                                         "-nolisten", "tcp"};
        if (!screenFolder.empty()) {
            args.insert(args.end(), {"-fbdir", screenFolder.string()});
            screen_ = screenFolder / "Xvfb_screen0";
        }
        std::vector<char*> argv = Pointers(args);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, ends[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const bool spawned =
            posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
        std::string number;
        pollfd ready{ends[0], POLLIN, 0};
        char c = 0;
        while (spawned && poll(&ready, 1, 20000) > 0 && read(ends[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(ends[0]);
        if (!number.empty()) {
            name_ = ":" + number;
        }
    }
    ~VirtualDisplay() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& Name() const { return name_; }

    // The kept screen's pixels (0xRRGGBB) in the rectangle, row by row; empty when the screen is
    // not kept or the rectangle lies outside it.
    std::vector<std::uint32_t> Pixels(int left, int top, int width, int height) const {
        std::vector<std::uint32_t> pixels;
        if (screen_.empty()) {
            return pixels;
        }
        std::ifstream in(screen_, std::ios::binary);
        const std::string file((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        const auto field = [&file](std::size_t index) {
            std::uint32_t value = 0;
            for (std::size_t i = 0; i < 4 && 4 * index + i < file.size(); ++i) {
                value = value << 8 | static_cast<std::uint8_t>(file[4 * index + i]);
            }
            return value;
        };
        // The XWD header, big-endian: its size, the screen's size, 32 bits a pixel, the row
        // length; the colour map lies between it and the pixels.
        const std::size_t start = field(0) + 12 * std::size_t{field(19)};
        const int screenWidth = static_cast<int>(field(4));
        const int screenHeight = static_cast<int>(field(5));
        const std::size_t row = field(12);
        if (field(11) != 32 || left < 0 || top < 0 || width < 0 || height < 0 ||
            left + width > screenWidth || top + height > screenHeight ||
            file.size() < start + row * static_cast<std::size_t>(screenHeight)) {
            return pixels;
        }
        for (int y = top; y < top + height; ++y) {
            for (int x = left; x < left + width; ++x) {
                const char* at = file.data() + start + row * y + 4 * x;
                pixels.push_back(static_cast<std::uint32_t>(static_cast<std::uint8_t>(at[2]))
                                     << 16 |
                                 static_cast<std::uint32_t>(static_cast<std::uint8_t>(at[1])) << 8 |
                                 static_cast<std::uint8_t>(at[0]));
            }
        }
        return pixels;
    }

  private:
    std::filesystem::path screen_;
    pid_t pid_ = -1;
    std::string name_;
};

}  // namespace wedm
