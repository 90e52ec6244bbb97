#include "Dorvel/folder_reading.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

#include "Dorvel/dorvel_core.h"
#include "platform/text_codec.h"

namespace dorvel {

namespace {

namespace fs = std::filesystem;

// Seconds since 1970 of the last change of what the entry leads to (of the link itself when
// that is gone).
std::int64_t ModifiedSeconds(const fs::path& path) {
    std::error_code error;
    auto time = fs::last_write_time(path, error);
    if (error) {
        struct stat own {};
        return ::lstat(path.c_str(), &own) == 0 ? static_cast<std::int64_t>(own.st_mtime) : 0;
    }
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::file_clock::to_sys(time).time_since_epoch())
        .count();
}

}  // namespace

FolderListing ReadFolder(const FolderRequest& request, const std::atomic<int>& stop) {
    FolderListing listing;
    const std::vector<std::u16string> wanted = SplitPatterns(request.patterns);
    // Read by the bytes of the names, which Qt's names would not keep where they are no UTF-8.
    std::error_code error;
    fs::directory_iterator entries(wedm::Utf16ToFileName(request.folder), error);
    if (error) {
        listing.error = error.value() != 0 ? error.value() : EIO;
        return listing;
    }
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        if (stop != 0) {
            break;
        }
        const std::string bytes = entries->path().filename().native();
        if (bytes.empty() || bytes[0] == '.') {
            continue;
        }
        const std::u16string name = wedm::FileNameToUtf16(bytes);
        std::error_code statusError;
        const bool isFolder = entries->is_directory(statusError);
        if (isFolder || MatchesAny(name, wanted)) {
            listing.entries.push_back({name, isFolder, ModifiedSeconds(entries->path())});
        }
    }
    listing.sameAsBefore = !request.before.empty() && SameFile(request.before, request.folder);
    for (std::size_t i = 0; i < request.favourites.size() && listing.favourite < 0; ++i) {
        if (SameFile(request.favourites[i], request.folder)) {
            listing.favourite = static_cast<int>(i);
        }
    }
    return listing;
}

bool IsMissingFolder(int error) {
    return error == ENOENT || error == ENOTDIR;
}

namespace {

// The readings waiting for their turn, by folder; a folder is here while its worker runs.
struct Readings {
    std::mutex mutex;
    std::map<std::u16string, std::deque<FolderReading>> waiting;
};

// Never destroyed: a worker stuck on a drive may outlive everything else.
Readings& TheReadings() {
    static auto* readings = new Readings;
    return *readings;
}

void LeaveStopped(std::deque<FolderReading>& waiting) {
    std::erase_if(waiting, [](const FolderReading& reading) { return *reading.stop != 0; });
}

// The worker of one folder: its reading, then those that came for the folder meanwhile.
void ServeFolder(const std::u16string& folder, FolderReading reading) {
    Readings& readings = TheReadings();
    while (true) {
        if (*reading.stop == 0) {
            if (reading.watch) {
                reading.watch();
            }
            reading.answer(ReadFolder(reading.request, *reading.stop));
        }
        std::lock_guard lock(readings.mutex);
        auto at = readings.waiting.find(folder);
        LeaveStopped(at->second);
        if (at->second.empty()) {
            readings.waiting.erase(at);
            return;
        }
        reading = std::move(at->second.front());
        at->second.pop_front();
    }
}

}  // namespace

bool ReadFolderUnwaited(FolderReading reading) {
    Readings& readings = TheReadings();
    const std::u16string folder = reading.request.folder;
    std::lock_guard lock(readings.mutex);
    if (auto at = readings.waiting.find(folder); at != readings.waiting.end()) {
        LeaveStopped(at->second);
        at->second.push_back(std::move(reading));
        return true;
    }
    // Marked as under way before the worker starts: what comes for the folder meanwhile waits.
    readings.waiting[folder];
    if (!wedm::RunUnwaited(
            [folder, reading = std::move(reading)] { ServeFolder(folder, reading); })) {
        readings.waiting.erase(folder);
        return false;
    }
    return true;
}

std::size_t FoldersBeingRead() {
    Readings& readings = TheReadings();
    std::lock_guard lock(readings.mutex);
    return readings.waiting.size();
}

}  // namespace dorvel
