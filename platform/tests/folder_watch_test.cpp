#include "platform/folder_watch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/fat_image.h"
#include "platform/testing/temp_folder.h"

namespace wedm {
namespace {

namespace fs = std::filesystem;

// The folders told until `count` were, or the time ran out.
std::vector<std::string> ChangedSoon(FolderWatch& watch, std::size_t count,
                                     std::chrono::milliseconds within) {
    std::vector<std::string> told;
    const auto until = std::chrono::steady_clock::now() + within;
    while (told.size() < count && std::chrono::steady_clock::now() < until) {
        pollfd ready{watch.Descriptor(), POLLIN, 0};
        if (::poll(&ready, 1, 50) > 0) {
            for (const std::string& folder : watch.TakeChanged()) {
                told.push_back(folder);
            }
        }
    }
    return told;
}

// What the watch tells of a change made anew until it tells of `count` folders: the watches
// are set on a worker, a moment after they are asked for.
std::vector<std::string> TellsOnceSet(FolderWatch& watch, const std::function<void(int)>& change,
                                      std::size_t count) {
    std::vector<std::string> told;
    for (int round = 0; round < 100 && told.size() < count; ++round) {
        change(round);
        told = ChangedSoon(watch, count, std::chrono::milliseconds(200));
    }
    return told;
}

TEST(FolderWatch, TellsEachFolderWhoseEntriesChangedAndNothingOnceCleared) {
    test::TempFolder scratch;
    const fs::path a = scratch.path / "a";
    // A name of no UTF-8, as another system may write it.
    const fs::path b = scratch.path / std::string("b\xE9");
    fs::create_directories(a);
    fs::create_directories(b);
    FolderWatch watch;
    EXPECT_EQ(watch.Descriptor(), -1);
    watch.Add({a.string()});
    watch.Add({b.string()});
    ASSERT_GE(watch.Descriptor(), 0);
    const auto told = TellsOnceSet(
        watch,
        [&](int round) {
            std::ofstream(a / ("x" + std::to_string(round))) << "x";
            std::ofstream(b / ("y" + std::to_string(round))) << "y";
        },
        2);
    EXPECT_EQ(told, (std::vector<std::string>{a.string(), b.string()}));

    // A folder removed is told, and its watch ends with it.
    fs::remove_all(b);
    EXPECT_EQ(ChangedSoon(watch, 1, std::chrono::seconds(10)),
              std::vector<std::string>{b.string()});

    watch.Clear();
    EXPECT_EQ(watch.Descriptor(), -1);
    std::ofstream(a / "after") << "z";
    EXPECT_TRUE(watch.TakeChanged().empty());
}

// A file's mode or time changed in a watched folder is told: the list shows its time, and a
// file that became unreadable is told when opened.
TEST(FolderWatch, TellsAFileWhoseModeOrTimeChanged) {
    test::TempFolder scratch;
    const fs::path a = scratch.path / "a";
    fs::create_directories(a);
    std::ofstream(a / "f.jq") << "f";
    FolderWatch watch;
    watch.Add({a.string()});
    const auto told = TellsOnceSet(
        watch,
        [&](int round) {
            fs::permissions(a / "f.jq", round % 2 == 0 ? fs::perms(0600) : fs::perms(0644));
        },
        1);
    EXPECT_EQ(told, std::vector<std::string>{a.string()});
    static_cast<void>(watch.TakeChanged());
    // Both times, as touch sets them.
    const timespec yesterday[2] = {{::time(nullptr) - 86400, 0}, {::time(nullptr) - 86400, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (a / "f.jq").c_str(), yesterday, 0), 0);
    EXPECT_EQ(ChangedSoon(watch, 1, std::chrono::seconds(10)),
              std::vector<std::string>{a.string()});
}

// A folder on a drive that stopped answering costs the caller nothing: the watch is set once
// the drive answers again, and changes are told from then on.
TEST(FolderWatch, AFolderOnADriveThatStoppedAnsweringIsWatchedOnceItAnswers) {
    test::TempFolder scratch;
    FatImage stick(scratch.path);
    if (!stick.Mounted())
        GTEST_SKIP() << "no FAT image mounted: " << stick.Why();
    const fs::path jobs = stick.Root() / "jobs";
    fs::create_directories(jobs);
    FolderWatch watch;
    stick.Pause();
    // Should Add wait on the stick, the stick answers again after a while, and that is told.
    std::mutex mutex;
    std::condition_variable wake;
    bool added = false;
    bool waited = false;
    std::thread guard([&] {
        std::unique_lock lock(mutex);
        if (!wake.wait_for(lock, std::chrono::seconds(30), [&] { return added; })) {
            waited = true;
            stick.Resume();
        }
    });
    watch.Add({jobs.string()});
    {
        std::lock_guard lock(mutex);
        added = true;
    }
    wake.notify_all();
    guard.join();
    EXPECT_FALSE(waited) << "Add waited on the stick";
    stick.Resume();
    const auto told = TellsOnceSet(
        watch, [&](int round) { std::ofstream(jobs / ("n" + std::to_string(round))) << "n"; }, 1);
    EXPECT_EQ(told, std::vector<std::string>{jobs.string()});
}

}  // namespace
}  // namespace wedm
