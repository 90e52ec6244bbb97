#pragma once
// For tests: what another local user can put at one of the user's system-wide shared memory
// names before the user's programs make the object. /dev/shm is sticky, so the user can remove
// none of it. As root the test plants as the user nobody; any other user can only put a folder
// of its own there, which no unlink removes either.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shared_memory.h"

namespace wedm {

enum class Plant {
    kFile,    // a regular file anyone may read, holding the bytes given
    kFifo,    // a FIFO
    kLink,    // a symbolic link
    kFolder,  // a folder
};

struct PlantRow {
    const char* label;
    Plant plant;
};

inline constexpr PlantRow kPlantRows[] = {{"AnotherUsersFile", Plant::kFile},
                                          {"AnotherUsersFifo", Plant::kFifo},
                                          {"AnotherUsersLink", Plant::kLink},
                                          {"AFolder", Plant::kFolder}};

// What another user put at the system-wide name of `name` before the user's programs came: a
// link points at `target`. Planted when made and removed when it goes, however the test ends.
class PlantedName {
  public:
    PlantedName(std::string_view name, wedm::Plant plant, const std::vector<uint8_t>& bytes = {},
                const std::filesystem::path& target = "/dev/null")
        : path_("/dev/shm" + SharedMemory::SystemName(name)) {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
        why_ = Put(plant, bytes, target);
    }
    ~PlantedName() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    PlantedName(const PlantedName&) = delete;
    PlantedName& operator=(const PlantedName&) = delete;

    // Empty when it is there, else why it could not be planted: only a folder needs no
    // administrator.
    const std::string& why() const { return why_; }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::string Put(wedm::Plant plant, const std::vector<uint8_t>& bytes,
                    const std::filesystem::path& target) const {
        const std::string path = path_.string();
        std::error_code ignored;
        if (plant == Plant::kFolder)
            return std::filesystem::create_directory(path_, ignored) ? ""
                                                                     : "no folder made at " + path;
        if (geteuid() != 0)
            return "only the system's administrator can plant as another user";
        const pid_t child = fork();
        if (child == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(1);
            bool made = false;
            if (plant == Plant::kFile) {
                const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
                made = fd >= 0 && fchmod(fd, 0644) == 0 &&
                       write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
            } else if (plant == Plant::kFifo) {
                made = mkfifo(path.c_str(), 0666) == 0;
            } else {
                made = symlink(target.c_str(), path.c_str()) == 0;
            }
            _exit(made ? 0 : 2);
        }
        int status = -1;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0)
            return "the user nobody could not plant at " + path;
        return "";
    }

    std::filesystem::path path_;
    std::string why_;
};

}  // namespace wedm
