/*
 * Holds an exclusive flock on "<name>.lock" in the runtime folder through an open descriptor.
 * Closing it, in Release or the destructor, drops the lock, and TryAcquire first releases any lock
 * this object held.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "platform/folders.h"

namespace wedm {

InstanceLock::~InstanceLock() {
    Release();
}

bool InstanceLock::TryAcquire(std::string_view name) {
    Release();
    if (name.empty() || name.find('/') != std::string_view::npos)
        return false;
    const std::filesystem::path folder = RuntimeFolder();
    if (folder.empty())
        return false;
    // The file stays: removing it would let two holders lock two different files.
    const std::filesystem::path file = folder / (std::string(name) + ".lock");
    // O_NOFOLLOW refuses a link planted under the lock file's name.
    const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // With LOCK_NB, a lock held by another descriptor fails at once instead of waiting.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void InstanceLock::Release() {
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
}

}  // namespace wedm
