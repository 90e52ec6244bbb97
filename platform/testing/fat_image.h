#pragma once
// For tests on a drive that ignores letter case, as the USB sticks that take drawings to the
// machines: a FAT image made with mkfs.vfat and mounted with fusefat, which gives each
// spelling of a name its own inode number. The mount ends with the object, and with the test
// program however it ends: fusefat runs in the foreground as a child that is told to end when
// the program does, and unmounts as it ends.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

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
        const pid_t parent = getpid();
        fuse_ = fork();
        if (fuse_ == 0) {
            // Ends, unmounting, with the test program.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit(1);
            Quiet();
            execl(fusefat.c_str(), fusefat.c_str(), "-f", "-s", "-o", "rw+", image_.c_str(),
                  root_.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        fusermount_ = fusermount;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!IsMounted() && std::chrono::steady_clock::now() < until) {
            if (waitpid(fuse_, nullptr, WNOHANG) == fuse_) {
                fuse_ = -1;
                why_ = "fusefat did not mount the image";
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        mounted_ = IsMounted();
        if (!mounted_)
            why_ = "the image was not mounted in time";
    }

    ~FatImage() {
        Resume();
        if (mounted_ && IsMounted())
            Run({fusermount_, "-u", "-z", root_.string()});
        if (fuse_ > 0) {
            kill(fuse_, SIGTERM);
            waitpid(fuse_, nullptr, 0);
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
    // asks it is told "Transport endpoint is not connected" until the object ends.
    void Disconnect() {
        if (fuse_ > 0) {
            kill(fuse_, SIGKILL);
            waitpid(fuse_, nullptr, 0);
            fuse_ = -1;
        }
    }

  private:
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
    std::string fusermount_;
    std::string why_;
    pid_t fuse_ = -1;
    bool mounted_ = false;
};

}  // namespace wedm
