#pragma once
// For tests on a drive that ignores letter case, as the USB sticks that take drawings to the
// machines: a FAT image made with mkfs.vfat and mounted with fusefat, which gives each
// spelling of a name its own inode number. The mount ends with the object, and with the test
// program however it ends (see StartKeeper).

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace wedm {

class FatImage {
  public:
    // Makes the image and its mount point inside `folder`; Mounted() says whether it is
    // mounted, Why() why not.
    explicit FatImage(const std::filesystem::path& folder)
        : image_(folder / "stick.img"), root_(folder / "stick") {
        std::error_code error;
        std::filesystem::create_directories(root_, error);
        const std::string mkfs = Program("mkfs.vfat");
        const std::string fusefat = Program("fusefat");
        const std::string fusermount = Program("fusermount");
        if (mkfs.empty() || fusefat.empty() || fusermount.empty()) {
            why_ = "mkfs.vfat, fusefat or fusermount is not installed (scripts/install-deps)";
            return;
        }
        if (access("/dev/fuse", R_OK | W_OK) != 0) {
            why_ = "/dev/fuse cannot be opened by this user";
            return;
        }
        {
            std::ofstream out(image_, std::ios::binary);
            out.seekp(8 * 1024 * 1024 - 1);
            out.put('\0');
        }
        if (Run({mkfs, image_.string()}) != 0) {
            why_ = "mkfs.vfat failed";
            return;
        }
        StartKeeper(fusefat, fusermount);
        if (fuse_ <= 0) {
            why_ = "fusefat could not be started";
            return;
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!IsMounted() && std::chrono::steady_clock::now() < until && Running(fuse_)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        mounted_ = IsMounted();
        if (!mounted_)
            why_ = "the image was not mounted in time";
    }

    ~FatImage() {
        // The keeper lets the drive answer, unmounts it and ends fusefat.
        if (alive_ >= 0)
            close(alive_);
        // The keeper holds the other end until it has done.
        if (done_ >= 0) {
            char byte;
            while (read(done_, &byte, 1) > 0) {
            }
            close(done_);
        }
        std::error_code error;
        std::filesystem::remove(image_, error);
        if (!IsMounted())
            std::filesystem::remove_all(root_, error);
    }

    FatImage(const FatImage&) = delete;
    FatImage& operator=(const FatImage&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Why() const { return why_; }
    // The top folder of the mounted drive.
    const std::filesystem::path& Root() const { return root_; }
    // The drive stops answering, as one whose FUSE process hangs: whatever asks it waits until
    // Resume(), which the end of the object calls too.
    void Pause() {
        if (fuse_ > 0)
            kill(fuse_, SIGSTOP);
    }
    void Resume() {
        if (fuse_ > 0)
            kill(fuse_, SIGCONT);
    }
    // The drive's process ends and leaves the drive mounted, as a stick pulled out: whatever
    // asks it is told "Transport endpoint is not connected" until the keeper unmounts it.
    void Disconnect() {
        if (fuse_ > 0) {
            kill(fuse_, SIGKILL);
            fuse_ = -1;
        }
    }

  private:
    // fusefat runs under a keeper of its own session, which waits for this object's end or the
    // test program's, however it comes (a pipe from here closes), then lets a paused drive go on,
    // unmounts it and ends fusefat: no stopped FUSE process or mount outlives a test that fails
    // or is killed. Neither carries the mark of the processes a test started (their environment
    // is their own), so that one mount serves several tests. Only calls a child of a program
    // with threads may make are made after the fork.
    void StartKeeper(const std::string& fusefat, const std::string& fusermount) {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            if (std::string(*entry).rfind("WEDM_STARTED_BY_TESTS_OF_", 0) != 0)
                environment.emplace_back(*entry);
        }
        const std::vector<std::string> mount = {
            fusefat,
            "-f",
            "-s",
            "-o",
            "rw+,attr_timeout=0,entry_timeout=0,negative_timeout=0",
            image_.string(),
            root_.string()};
        const std::vector<std::string> unmount = {fusermount, "-u", "-z", root_.string()};
        std::vector<char*> envp = Pointers(environment);
        std::vector<char*> mountArgv = Pointers(mount);
        std::vector<char*> unmountArgv = Pointers(unmount);
        int alive[2];
        int report[2];
        if (pipe2(alive, O_CLOEXEC) != 0)
            return;
        if (pipe2(report, O_CLOEXEC) != 0) {
            close(alive[0]);
            close(alive[1]);
            return;
        }
        // A keeper that is no child of the program, so that what ends the program's tree (a
        // runner's time limit) spares it.
        const pid_t between = fork();
        if (between == 0) {
            close(alive[1]);
            close(report[0]);
            setsid();
            if (fork() != 0)
                _exit(0);
            const int none = open("/dev/null", O_RDWR | O_CLOEXEC);
            dup2(none, 0);
            dup2(none, 1);
            dup2(none, 2);
            const pid_t fuse = fork();
            if (fuse == 0) {
                prctl(PR_SET_PDEATHSIG, SIGTERM);
                execve(mountArgv[0], mountArgv.data(), envp.data());
                _exit(127);
            }
            static_cast<void>(write(report[1], &fuse, sizeof fuse));
            char byte;
            while (read(alive[0], &byte, 1) != 0) {
            }
            if (fuse > 0) {
                kill(fuse, SIGCONT);
                const pid_t child = fork();
                if (child == 0) {
                    execve(unmountArgv[0], unmountArgv.data(), envp.data());
                    _exit(127);
                }
                if (child > 0)
                    waitpid(child, nullptr, 0);
                kill(fuse, SIGTERM);
                waitpid(fuse, nullptr, 0);
            }
            _exit(0);
        }
        close(alive[0]);
        close(report[1]);
        if (between > 0) {
            waitpid(between, nullptr, 0);
            alive_ = alive[1];
            done_ = report[0];
            if (read(done_, &fuse_, sizeof fuse_) != sizeof fuse_)
                fuse_ = -1;
        } else {
            close(alive[1]);
            close(report[0]);
        }
    }

    // Neither ended nor waiting to be reaped.
    static bool Running(pid_t pid) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(in, line);
        const std::size_t close = line.rfind(')');
        return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
    }

    static std::vector<char*> Pointers(const std::vector<std::string>& texts) {
        std::vector<char*> pointers;
        for (const std::string& text : texts)
            pointers.push_back(const_cast<char*>(text.c_str()));
        pointers.push_back(nullptr);
        return pointers;
    }

    static std::string Program(const std::string& name) {
        std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
        path += ":/usr/sbin:/sbin:/usr/bin:/bin";
        std::size_t at = 0;
        while (at <= path.size()) {
            const std::size_t end = std::min(path.find(':', at), path.size());
            const std::filesystem::path candidate =
                std::filesystem::path(path.substr(at, end - at)) / name;
            if (end > at && access(candidate.c_str(), X_OK) == 0)
                return candidate.string();
            at = end + 1;
        }
        return {};
    }

    static void Quiet() {
        const int none = open("/dev/null", O_RDWR | O_CLOEXEC);
        dup2(none, 1);
        dup2(none, 2);
    }

    static int Run(const std::vector<std::string>& arguments) {
        // Made before the fork: the child of a program with threads only execs.
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            Quiet();
            execv(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    bool IsMounted() const {
        std::ifstream in("/proc/self/mountinfo");
        const std::string point = " " + std::filesystem::absolute(root_).string() + " ";
        for (std::string line; std::getline(in, line);) {
            if (line.find(point) != std::string::npos && line.find("fuse") != std::string::npos)
                return true;
        }
        return false;
    }

    std::filesystem::path image_;
    std::filesystem::path root_;
    std::string why_;
    pid_t fuse_ = -1;
    int alive_ = -1;
    int done_ = -1;
    bool mounted_ = false;
};

}  // namespace wedm
