#pragma once
// Reading a folder for the file dialog's list, off the window's thread: a drive that stops
// answering (a hung FUSE process, a lost network folder) holds up only the reader that asked it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/parallel.h"

namespace dorvel {

struct ListedEntry {
    std::u16string name;
    bool folder = false;
    std::int64_t modified = 0;  // seconds since the epoch
};

// What a folder held, or why it could not be read (an errno value; 0 when it was read).
struct FolderListing {
    int error = 0;
    std::vector<ListedEntry> entries;
    // The folder is the one the request named as shown before, by another spelling or path.
    bool sameAsBefore = false;
    // The index of the favourite that is this folder, or -1.
    int favourite = -1;
    // No worker could start to read it (error is EAGAIN then).
    bool notStarted = false;
};

struct FolderRequest {
    std::u16string folder;
    std::u16string patterns;  // ";"-separated; files matching none are left out
    std::u16string before;    // the folder shown before, to compare with
    std::vector<std::u16string> favourites;
};

// Reads the folder: its subfolders (links to folders as the folders they lead to) and its
// files that match the patterns, hidden entries left out. Ends early when stop becomes
// nonzero. Every file-system call takes its error.
FolderListing ReadFolder(const FolderRequest& request, const std::atomic<int>& stop);

// The read failed because nothing is there, or no folder is.
bool IsMissingFolder(int error);

// A reading asked of a worker. watch runs there before the folder is read (a change made while
// it is read is told); answer gets the listing there. Once stop is set, the reading may end
// early, and one still waiting for its turn is not done.
struct FolderReading {
    FolderRequest request;
    std::shared_ptr<const std::atomic<int>> stop;
    std::function<void()> watch;
    std::function<void(const FolderListing&)> answer;
};

// Reads the folder on a worker. A folder whose reading is under way (its drive may have stopped
// answering) is not read by a second worker: the reading waits for its turn and is done by the
// worker under way once that one's is done, so asking again for such a folder costs no thread.
// Of the readings waiting for one folder, those stopped meanwhile are left. False when no worker
// could start: nothing is read and answer is not called.
bool ReadFolderUnwaited(FolderReading reading);

// Folders whose reading is under way now.
std::size_t FoldersBeingRead();

}  // namespace dorvel
