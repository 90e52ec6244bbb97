#include "platform/qt/profile_store.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QString>

#include "platform/file_io.h"
#include "platform/memory_profile.h"
#include "platform/testing/fifo_guard.h"
#include "platform/testing/file_events.h"

namespace wedm {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Binary(CProfileHost& p, const char16_t* section, const char16_t* entry) {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (p.GetProfileBinary(section, entry, &data, &size) == 0)
        return {};
    std::unique_ptr<uint8_t[]> owned(data);
    return std::vector<uint8_t>(data, data + size);
}

std::u16string String(CProfileHost& p, const char16_t* section, const char16_t* entry,
                      const char16_t* def = u"<default>") {
    std::vector<char16_t> out(4096);
    p.GetProfileString(section, entry, def, out.data(), static_cast<uint32_t>(out.size()));
    return out.data();
}

class ProfileStoreTest : public ::testing::Test {
  protected:
    void SetUp() override { fs::remove(ProfileStore::FilePath("JQ")); }
};

TEST_F(ProfileStoreTest, FileUnderConfigHome) {
    EXPECT_EQ(ProfileStore::FilePath("Vostel"),
              fs::path(std::getenv("XDG_CONFIG_HOME")) / "trevan" / "Vostel.ini");
}

// Without XDG_CONFIG_HOME the profile is under ~/.config; without HOME too, under the home
// folder the user database names.
TEST_F(ProfileStoreTest, FileUnderTheHomeFolderWithoutConfigHome) {
    const std::string config = std::getenv("XDG_CONFIG_HOME");
    const std::string home = std::getenv("HOME");
    const passwd* user = getpwuid(geteuid());
    ASSERT_NE(user, nullptr);
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(ProfileStore::FilePath("Dresk"), fs::path(home) / ".config/trevan/Dresk.ini");
    unsetenv("HOME");
    EXPECT_EQ(ProfileStore::FilePath("Dresk"), fs::path(user->pw_dir) / ".config/trevan/Dresk.ini");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
}

// With no folder to keep it in, a profile never lands beside wherever the program started.
TEST_F(ProfileStoreTest, NoFolderReadsDefaultsAndTakesNoWrites) {
    const fs::path started = fs::path(std::getenv("HOME")) / "started_here";
    fs::create_directories(started);
    const fs::path before = fs::current_path();
    fs::current_path(started);
    {
        ProfileStore jq(fs::path(), "JQ");
        EXPECT_EQ(jq.WriteProfileInt(u"Code", u"Type", 2), 0);
        EXPECT_EQ(jq.GetProfileInt(u"Code", u"Type", 7), 7);
        EXPECT_EQ(String(jq, u"Settings", u"ie"), u"<default>");
    }
    fs::current_path(before);
    EXPECT_TRUE(fs::is_empty(started));
}

TEST_F(ProfileStoreTest, ValuesSurviveInTheIniFile) {
    std::vector<uint8_t> everyByte(256);
    for (int i = 0; i < 256; ++i)
        everyByte[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    const double offset = 0.0125;
    uint8_t offsetBytes[8];
    std::memcpy(offsetBytes, &offset, 8);
    {
        ProfileStore jq("JQ");
        EXPECT_EQ(jq.WriteProfileInt(u"Code", u"Type", 2), 1);
        EXPECT_EQ(jq.WriteProfileInt(u"Code", u"Continue Build", -1), 1);
        EXPECT_EQ(jq.WriteProfileBinary(u"Code", u"Offset", offsetBytes, 8), 1);
        EXPECT_EQ(jq.WriteProfileBinary(u"Code", u"Raw", everyByte.data(), 256), 1);
        EXPECT_EQ(jq.WriteProfileString(u"Settings", u"ie", u"firefox"), 1);
        EXPECT_EQ(jq.WriteProfileString(u"FileDialog", u"Folder", u"/home/用户/图纸=1;@x"), 1);
        EXPECT_EQ(jq.WriteProfileString(u"Settings", u"Empty", u""), 1);
    }
    ASSERT_TRUE(fs::exists(ProfileStore::FilePath("JQ")));
    ProfileStore again(u"JQ");
    EXPECT_EQ(again.GetProfileInt(u"Code", u"Type", 0), 2);
    EXPECT_EQ(again.GetProfileInt(u"Code", u"Continue Build", 0), -1);
    const std::vector<uint8_t> back = Binary(again, u"Code", u"Offset");
    ASSERT_EQ(back.size(), 8u);
    double offsetBack = 0;
    std::memcpy(&offsetBack, back.data(), 8);
    EXPECT_EQ(offsetBack, offset);
    EXPECT_EQ(Binary(again, u"Code", u"Raw"), everyByte);
    EXPECT_EQ(String(again, u"Settings", u"ie"), u"firefox");
    EXPECT_EQ(String(again, u"FileDialog", u"Folder"), u"/home/用户/图纸=1;@x");
    EXPECT_EQ(String(again, u"Settings", u"Empty"), u"");
}

TEST_F(ProfileStoreTest, MissingOrOtherKindsGiveTheDefault) {
    ProfileStore jq("JQ");
    jq.WriteProfileBinary(u"Code", u"Round", reinterpret_cast<const uint8_t*>("12345678"), 8);
    jq.WriteProfileString(u"Settings", u"ie", u"IExplore.exe");
    EXPECT_EQ(jq.GetProfileInt(u"Code", u"Round", 9), 9);
    EXPECT_EQ(jq.GetProfileInt(u"Settings", u"ie", 9), 9);
    EXPECT_EQ(jq.GetProfileInt(u"Code", u"Missing", 9), 9);
    EXPECT_EQ(String(jq, u"Code", u"Round"), u"<default>");
    EXPECT_TRUE(Binary(jq, u"Settings", u"ie").empty());
    EXPECT_EQ(jq.GetProfileInt(nullptr, u"x", 4), 4);
    EXPECT_EQ(jq.WriteProfileInt(u"", u"x", 1), 0);
    char16_t small[4];
    EXPECT_EQ(jq.GetProfileString(u"Settings", u"ie", u"", small, 4), 3);
    EXPECT_EQ(std::u16string(small), u"IEx");
}

TEST_F(ProfileStoreTest, NullEntryOrValueRemoves) {
    ProfileStore jq("JQ");
    jq.WriteProfileInt(u"CodeView", u"cx", 640);
    jq.WriteProfileInt(u"CodeView", u"cy", 480);
    jq.WriteProfileInt(u"Code", u"Type", 1);
    EXPECT_EQ(jq.WriteProfileString(u"CodeView", u"cx", nullptr), 1);
    EXPECT_EQ(jq.GetProfileInt(u"CodeView", u"cx", -1), -1);
    EXPECT_EQ(jq.GetProfileInt(u"CodeView", u"cy", -1), 480);
    EXPECT_EQ(jq.WriteProfileString(u"CodeView", nullptr, nullptr), 1);
    ProfileStore again("JQ");
    EXPECT_EQ(again.GetProfileInt(u"CodeView", u"cy", -1), -1);
    EXPECT_EQ(again.GetProfileInt(u"Code", u"Type", -1), 1);
}

std::string FileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The writes of a recent-file list: present entries set, missing ones removed.
void WriteList(CProfileHost& profile, const std::vector<std::u16string>& paths) {
    for (std::size_t i = 0; i < 6; ++i) {
        const std::u16string entry = u"File" + std::u16string(1, char16_t(u'1' + i));
        profile.WriteProfileString(u"Recent File List", entry.c_str(),
                                   i < paths.size() ? paths[i].c_str() : nullptr);
    }
}

// A batch writes the file once, when the outermost one ends, with the very
// bytes the same writes make one by one.
TEST_F(ProfileStoreTest, BatchWritesTheFileOnceWithTheSameBytes) {
    const fs::path file = ProfileStore::FilePath("JQ");
    struct Case {
        std::vector<std::u16string> list;
        int writesOneByOne;  // removing what is not there writes nothing
    };
    const std::vector<Case> cases = {
        {{u"/home/用户/a.dxf", u"/tmp/b c.jq", u"/tmp/d;e=f.dat"}, 3},
        {{u"/tmp/x.jq"}, 3},
        {{u"/1", u"/2", u"/3", u"/4", u"/5", u"/6"}, 6},
    };
    std::vector<std::string> oneByOne;
    {
        ProfileStore jq("JQ");
        jq.WriteProfileInt(u"Code", u"Type", 2);
        for (const Case& c : cases) {
            EXPECT_EQ(WritesDuring(file, [&] { WriteList(jq, c.list); }), c.writesOneByOne);
            oneByOne.push_back(FileText(file));
        }
    }
    fs::remove(file);
    ProfileStore jq("JQ");
    jq.WriteProfileInt(u"Code", u"Type", 2);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const int writes = WritesDuring(file, [&] {
            const ProfileStore::Batch outer(&jq);
            {
                const ProfileStore::Batch inner(&jq);
                WriteList(jq, cases[i].list);
            }
            // Held, yet read back from the store.
            EXPECT_EQ(String(jq, u"Recent File List", u"File1"), cases[i].list[0]);
            EXPECT_NE(FileText(file), oneByOne[i]);
        });
        EXPECT_EQ(writes, 1);
        EXPECT_EQ(FileText(file), oneByOne[i]);
    }
    // Unbatched writes go to the disk at once again.
    EXPECT_EQ(WritesDuring(file, [&] { jq.WriteProfileInt(u"Code", u"Type", 3); }), 1);
}

TEST_F(ProfileStoreTest, BatchLeavesOtherProfilesAlone) {
    MemoryProfile memory;
    const ProfileStore::Batch batch(&memory);
    const ProfileStore::Batch none(nullptr);
    EXPECT_EQ(memory.WriteProfileString(u"Recent File List", u"File1", u"/a"), 1);
    EXPECT_EQ(String(memory, u"Recent File List", u"File1"), u"/a");
}

// A FIFO (or a folder) in the profile's place: the first read would wait for a writer for ever.
// The profile reads as empty at once, takes no writes and leaves the FIFO as it is.
TEST_F(ProfileStoreTest, SomethingElseInTheProfilesPlaceIsRefusedAtOnce) {
    const fs::path file = ProfileStore::FilePath("JQ");
    fs::create_directories(file.parent_path());
    for (const bool fifo : {true, false}) {
        if (fifo) {
            ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
        } else {
            fs::create_directories(file);
        }
        {
            ProfileStore jq("JQ");
            EXPECT_EQ(jq.GetProfileInt(u"Code", u"Type", 7), 7);
            EXPECT_EQ(String(jq, u"Settings", u"ie"), u"<default>");
            EXPECT_EQ(jq.WriteProfileInt(u"Code", u"Type", 2), 0);
            EXPECT_EQ(jq.WriteProfileString(u"Settings", nullptr, nullptr), 0);
            const ProfileStore::Batch batch(&jq);
            EXPECT_EQ(jq.WriteProfileString(u"Settings", u"ie", u"firefox"), 0);
        }
        EXPECT_EQ(fs::is_fifo(file), fifo);
        fs::remove(file);
    }
    // Put there while the program runs: its writes are refused rather than wait.
    ProfileStore jq("JQ");
    ASSERT_EQ(jq.WriteProfileInt(u"Code", u"Type", 2), 1);
    fs::remove(file);
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    EXPECT_EQ(jq.WriteProfileInt(u"Code", u"Type", 3), 0);
    fs::remove(file);
}

// Put there while the program runs, then a write, the event loop's turn and the store's end:
// none of them waits on the FIFO, and the FIFO stays.
TEST_F(ProfileStoreTest, AFifoPutInThePlaceOfAFileInUseHoldsNothingUp) {
    static int argc = 1;
    static char name[] = "profile_store_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    const fs::path file = ProfileStore::FilePath("JQ");
    const std::function<void(ProfileStore&)> writes[] = {
        [](ProfileStore& jq) { EXPECT_EQ(jq.WriteProfileInt(u"Code", u"Type", 3), 0); },
        [](ProfileStore& jq) { EXPECT_EQ(jq.WriteProfileString(u"Code", nullptr, nullptr), 0); },
        [](ProfileStore& jq) {
            const ProfileStore::Batch batch(&jq);
            EXPECT_EQ(jq.WriteProfileString(u"Settings", u"ie", u"firefox"), 1);
            EXPECT_EQ(String(jq, u"Settings", u"ie"), u"firefox");
        },
    };
    for (std::size_t i = 0; i < std::size(writes); ++i) {
        SCOPED_TRACE(i);
        fs::remove(file);
        auto jq = std::make_unique<ProfileStore>("JQ");
        ASSERT_EQ(jq->WriteProfileInt(u"Code", u"Type", 2), 1);
        fs::remove(file);
        ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
        EXPECT_TRUE(test::EndsWithoutBlockingOn(file, [&] {
            writes[i](*jq);
            EXPECT_EQ(jq->GetProfileInt(u"Code", u"Type", 7), 2);
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents();
            jq.reset();
        }));
        EXPECT_TRUE(fs::is_fifo(file));
    }
    fs::remove(file);
}

// Runs `work` in `count` processes of their own, each told its number, all let go together.
void InRunsAtOnce(int count, const std::function<void(int)>& work) {
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> runs;
    for (int i = 0; i < count; ++i) {
        const pid_t run = fork();
        if (run == 0) {
            close(go[1]);
            char byte = 0;
            const bool let = read(go[0], &byte, 1) == 0;
            if (let) {
                work(i);
            }
            _exit(let && !::testing::Test::HasFailure() ? 0 : 1);
        }
        ASSERT_GT(run, 0);
        runs.push_back(run);
    }
    close(go[0]);
    // Closing the pipe lets every run go at the same moment.
    close(go[1]);
    for (const pid_t run : runs) {
        int status = -1;
        ASSERT_EQ(waitpid(run, &status, 0), run);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}

// Runs `work` on the profile of another run of the program: a process of its own.
void InAnotherRun(const std::function<void(ProfileStore&)>& work) {
    InRunsAtOnce(1, [&](int) {
        ProfileStore jq("JQ");
        work(jq);
    });
}

// Two runs side by side: what the other stores while this one runs is what this one reads
// from then on, and stays in the file when this one stores a value of its own.
TEST_F(ProfileStoreTest, ValuesAnotherRunStoresAreReadAndKept) {
    const double before = 1.0;
    const double after = 0.0125;
    struct Case {
        const char* name;
        std::function<void(ProfileStore&)> other;
        std::function<void(CProfileHost&)> expect;
    };
    const Case cases[] = {
        {"int", [](ProfileStore& p) { p.WriteProfileInt(u"Code", u"Type", 14); },
         [](CProfileHost& p) { EXPECT_EQ(p.GetProfileInt(u"Code", u"Type", 0), 14); }},
        {"string", [](ProfileStore& p) { p.WriteProfileString(u"Settings", u"ie", u"firefox"); },
         [](CProfileHost& p) { EXPECT_EQ(String(p, u"Settings", u"ie"), u"firefox"); }},
        {"binary",
         [after](ProfileStore& p) {
             p.WriteProfileBinary(u"Code", u"Offset", reinterpret_cast<const uint8_t*>(&after),
                                  sizeof after);
         },
         [after](CProfileHost& p) {
             const std::vector<uint8_t> bytes = Binary(p, u"Code", u"Offset");
             ASSERT_EQ(bytes.size(), sizeof after);
             EXPECT_EQ(std::memcmp(bytes.data(), &after, sizeof after), 0);
         }},
        {"removed entry",
         [](ProfileStore& p) { p.WriteProfileString(u"CodeView", u"cx", nullptr); },
         [](CProfileHost& p) { EXPECT_EQ(p.GetProfileInt(u"CodeView", u"cx", -1), -1); }},
        {"removed section",
         [](ProfileStore& p) { p.WriteProfileString(u"Code", nullptr, nullptr); },
         [](CProfileHost& p) {
             EXPECT_EQ(p.GetProfileInt(u"Code", u"Type", -1), -1);
             EXPECT_TRUE(Binary(p, u"Code", u"Offset").empty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(ProfileStore::FilePath("JQ"));
        ProfileStore jq("JQ");
        jq.WriteProfileInt(u"Code", u"Type", 2);
        jq.WriteProfileString(u"Settings", u"ie", u"IExplore.exe");
        jq.WriteProfileBinary(u"Code", u"Offset", reinterpret_cast<const uint8_t*>(&before),
                              sizeof before);
        jq.WriteProfileInt(u"CodeView", u"cx", 640);
        // Read here before the other run stores.
        EXPECT_EQ(jq.GetProfileInt(u"Code", u"Type", 0), 2);
        EXPECT_EQ(String(jq, u"Settings", u"ie"), u"IExplore.exe");
        EXPECT_EQ(Binary(jq, u"Code", u"Offset").size(), sizeof before);
        EXPECT_EQ(jq.GetProfileInt(u"CodeView", u"cx", -1), 640);

        InAnotherRun(c.other);
        c.expect(jq);
        ASSERT_EQ(jq.WriteProfileInt(u"Settings", u"Capture", 9), 1);
        ProfileStore next("JQ");
        c.expect(next);
        EXPECT_EQ(next.GetProfileInt(u"Settings", u"Capture", 0), 9);
    }
}

// Runs that each add to a list many times at once: a batch reads, merges and writes as one
// step, so every run's entries stay, whoever wrote last.
TEST_F(ProfileStoreTest, BatchesOfRunsAtOnceKeepEveryRunsEntries) {
    constexpr int kRuns = 3;
    constexpr int kRounds = 40;
    const auto entry = [](int run, int round) {
        return QStringLiteral("%1.%2").arg(run).arg(round);
    };
    InRunsAtOnce(kRuns, [&](int run) {
        ProfileStore jq("JQ");
        for (int round = 0; round < kRounds; ++round) {
            const ProfileStore::Batch step(&jq);
            QString list = QString::fromStdU16String(String(jq, u"Merged", u"List", u""));
            list += (list.isEmpty() ? "" : " ") + entry(run, round);
            EXPECT_EQ(jq.WriteProfileString(u"Merged", u"List", list.toStdU16String().c_str()), 1);
            // A run writes now and then, never back to back: the others get their turn at the
            // lock, however busy the machine.
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });
    ProfileStore jq("JQ");
    const QStringList listed =
        QString::fromStdU16String(String(jq, u"Merged", u"List", u"")).split(u' ');
    EXPECT_EQ(listed.size(), kRuns * kRounds);
    for (int run = 0; run < kRuns; ++run) {
        for (int round = 0; round < kRounds; ++round) {
            EXPECT_TRUE(listed.contains(entry(run, round))) << run << "." << round;
        }
    }
}

}  // namespace
}  // namespace wedm
