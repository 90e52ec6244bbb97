#include "platform/folder_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/parallel.h"

namespace wedm {

namespace {

// As a folder's list sees it: entries made, removed, renamed or changed, and the folder gone.
constexpr std::uint32_t kFolderEvents =
    IN_ATTRIB | IN_MOVE | IN_CREATE | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF;

}  // namespace

// One inotify instance per round of watches: closing it ends them all, so a watch a worker
// sets after a Clear is dropped with the instance it belongs to.
struct FolderWatch::Instance {
    int fd = -1;
    std::mutex mutex;
    std::map<int, std::string> folders;
    ~Instance() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

void FolderWatch::Add(const std::vector<std::string>& folders) {
    const std::function<void()> set = Adding(folders);
    if (set) {
        static_cast<void>(RunUnwaited(set));
    }
}

std::function<void()> FolderWatch::Adding(const std::vector<std::string>& folders) {
    if (folders.empty()) {
        return {};
    }
    if (!instance_) {
        auto made = std::make_shared<Instance>();
        made->fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (made->fd < 0) {
            return {};
        }
        instance_ = made;
    }
    return [instance = instance_, folders] {
        for (const std::string& folder : folders) {
            const int watch = ::inotify_add_watch(instance->fd, folder.c_str(), kFolderEvents);
            if (watch >= 0) {
                std::lock_guard lock(instance->mutex);
                instance->folders[watch] = folder;
            }
        }
    };
}

void FolderWatch::Clear() {
    instance_.reset();
}

int FolderWatch::Descriptor() const {
    return instance_ ? instance_->fd : -1;
}

std::vector<std::string> FolderWatch::TakeChanged() {
    std::vector<std::string> changed;
    if (!instance_) {
        return changed;
    }
    const auto tell = [&changed](const std::string& folder) {
        if (std::find(changed.begin(), changed.end(), folder) == changed.end()) {
            changed.push_back(folder);
        }
    };
    alignas(inotify_event) std::array<char, 16384> buffer{};
    for (;;) {
        const ssize_t got = ::read(instance_->fd, buffer.data(), buffer.size());
        if (got <= 0) {
            break;
        }
        std::lock_guard lock(instance_->mutex);
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
            inotify_event event{};
            std::memcpy(&event, buffer.data() + at, sizeof event);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
            if ((event.mask & IN_Q_OVERFLOW) != 0) {
                // Too many at once to tell apart: every folder may have changed.
                for (const auto& [watch, folder] : instance_->folders) {
                    tell(folder);
                }
                continue;
            }
            const auto found = instance_->folders.find(event.wd);
            if (found == instance_->folders.end()) {
                continue;
            }
            tell(found->second);
            // The folder went, or its drive: the kernel has ended the watch.
            if ((event.mask & IN_IGNORED) != 0) {
                instance_->folders.erase(found);
            }
        }
    }
    return changed;
}

}  // namespace wedm
