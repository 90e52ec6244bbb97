#pragma once
// For tests: how often a file was opened or written while some work ran, as
// the kernel saw it.

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace wedm {

// Calls `event(mask, name)` for every event of `mask` on `watched` while
// `work` ran (the name is empty for the watched file itself); false when the
// kernel would not watch.
inline bool WatchDuring(const std::filesystem::path& watched, std::uint32_t mask,
                        const std::function<void()>& work,
                        const std::function<void(std::uint32_t, const char*)>& event) {
    const int watch = inotify_init1(IN_NONBLOCK);
    if (watch < 0) {
        return false;
    }
    if (inotify_add_watch(watch, watched.c_str(), mask) < 0) {
        close(watch);
        return false;
    }
    work();
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = read(watch, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < got;) {
            const auto* seen = reinterpret_cast<const inotify_event*>(buffer + at);
            event(seen->mask, seen->len > 0 ? seen->name : "");
            at += static_cast<ssize_t>(sizeof(inotify_event) + seen->len);
        }
    }
    close(watch);
    return true;
}

// Times `file` was opened while `work` ran; -1 when it cannot be watched.
inline int OpensDuring(const std::filesystem::path& file, const std::function<void()>& work) {
    int opens = 0;
    const bool watched = WatchDuring(file, IN_OPEN, work, [&](std::uint32_t mask, const char*) {
        opens += (mask & IN_OPEN) != 0 ? 1 : 0;
    });
    return watched ? opens : -1;
}

// Times `file` was written while `work` ran: closed after a change, or put in
// place by a rename as a safe save does; -1 when it cannot be watched.
inline int WritesDuring(const std::filesystem::path& file, const std::function<void()>& work) {
    const std::string name = file.filename().string();
    int writes = 0;
    bool changed = false;
    const bool watched = WatchDuring(
        file.parent_path(), IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO, work,
        [&](std::uint32_t mask, const char* about) {
            if (name != about) {
                return;
            }
            changed = changed || (mask & IN_MODIFY) != 0;
            if ((mask & IN_MOVED_TO) != 0 || ((mask & IN_CLOSE_WRITE) != 0 && changed)) {
                ++writes;
                changed = false;
            }
        });
    return watched ? writes : -1;
}

}  // namespace wedm
