#include "platform/folders.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/file_io.h"

namespace wedm {
namespace {

namespace fs = std::filesystem;

fs::path Home() {
    return fs::path(std::getenv("HOME"));
}

void Put(const fs::path& p, const std::string& data) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << data;
}

TEST(Folders, ProgramFolderIsTheExecutablesFolderUnlessOverridden) {
    unsetenv("WEDM_PROGRAM_DIR");
    EXPECT_EQ(ProgramFolder(), fs::read_symlink("/proc/self/exe").parent_path());
    setenv("WEDM_PROGRAM_DIR", "/opt/trevan", 1);
    EXPECT_EQ(ProgramFolder(), fs::path("/opt/trevan"));
    unsetenv("WEDM_PROGRAM_DIR");
}

// Sets or unsets one variable for the life of a test and puts the old value back.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(Folders, HomeFolderFromTheVariableElseTheUserDatabase) {
    const passwd* user = getpwuid(geteuid());
    ASSERT_NE(user, nullptr);
    const fs::path fromDatabase = user->pw_dir;
    const struct {
        const char* home;
        fs::path expected;
    } cases[] = {
        {"/srv/operator", "/srv/operator"},
        {nullptr, fromDatabase},
        {"", fromDatabase},
        {"relative/home", fromDatabase},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.home != nullptr ? c.home : "(unset)");
        ScopedVariable home("HOME", c.home);
        EXPECT_EQ(HomeFolder(), c.expected);
    }
}

TEST(Folders, DataFileInWritableProgramFolder) {
    const fs::path program = Home() / "program_rw";
    fs::create_directories(program);
    setenv("WEDM_PROGRAM_DIR", program.c_str(), 1);
    EXPECT_EQ(DataFilePath("info.mdb"), program / "info.mdb");
    EXPECT_EQ(DataFilePath("../info.mdb"), fs::path());
    EXPECT_EQ(DataFilePath(""), fs::path());
    unsetenv("WEDM_PROGRAM_DIR");
}

TEST(Folders, DataFileSeededIntoDataHomeWhenProgramFolderIsReadOnly) {
    const fs::path program = Home() / "program_ro";
    Put(program / "info.mdb", "seed");
    const fs::path expected = fs::path(std::getenv("XDG_DATA_HOME")) / "trevan" / "info.mdb";
    fs::remove(expected);
    EXPECT_EQ(DataFilePathFor(program, false, "info.mdb"), expected);
    EXPECT_EQ(FileReader::ReadWholeFile(expected).value_or(""), "seed");
    // An existing copy is the user's own and is never overwritten by the seed.
    Put(expected, "user settings");
    EXPECT_EQ(DataFilePathFor(program, false, "info.mdb"), expected);
    EXPECT_EQ(FileReader::ReadWholeFile(expected).value_or(""), "user settings");
    // A name with no seed still resolves into the data folder.
    EXPECT_EQ(DataFilePathFor(program, false, "User.mdb").parent_path(), expected.parent_path());
}

class RuntimeFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        base_ =
            Home() / "runtime" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(base_);
        setenv("XDG_RUNTIME_DIR", base_.c_str(), 1);
    }
    fs::path Expected() const { return base_ / "trevan"; }
    fs::path base_;
};

TEST_F(RuntimeFolderTest, MadePrivateWithMissingParents) {
    const fs::path folder = RuntimeFolder();
    ASSERT_EQ(folder, Expected());
    struct stat st {};
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_EQ(RuntimeFolder(), folder);  // an existing private folder is accepted
}

void ExpectRefused() {
    EXPECT_EQ(RuntimeFolder(), fs::path());
    EXPECT_EQ(CreateRuntimeFileExclusive("JQ.TMP"), -1);
}

TEST_F(RuntimeFolderTest, RefusesWrongModeOrLink) {
    const struct {
        const char* label;
        void (*prepare)(const fs::path&);
    } cases[] = {
        {"group readable",
         [](const fs::path& f) {
             fs::create_directories(f);
             chmod(f.c_str(), 0750);
         }},
        {"world writable",
         [](const fs::path& f) {
             fs::create_directories(f);
             chmod(f.c_str(), 01777);
         }},
        {"symbolic link",
         [](const fs::path& f) {
             fs::create_directories(f.parent_path() / "elsewhere");
             chmod((f.parent_path() / "elsewhere").c_str(), 0700);
             fs::create_directory_symlink(f.parent_path() / "elsewhere", f);
         }},
        {"plain file",
         [](const fs::path& f) {
             Put(f, "x");
             chmod(f.c_str(), 0700);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(base_);
        c.prepare(Expected());
        ExpectRefused();
    }
}

TEST_F(RuntimeFolderTest, RefusesAnotherOwnersFolder) {
    fs::create_directories(Expected());
    chmod(Expected().c_str(), 0700);
    if (chown(Expected().c_str(), geteuid() + 1, static_cast<gid_t>(-1)) != 0) {
        GTEST_SKIP() << "only root can give a folder to another user";
    }
    ExpectRefused();
}

// The fallback folder is made by the test only when it was not there: then it is removed
// again, unless something was put into it meanwhile.
TEST_F(RuntimeFolderTest, FallsBackToTmpWithoutRuntimeDir) {
    unsetenv("XDG_RUNTIME_DIR");
    const fs::path expected = "/tmp/trevan-" + std::to_string(geteuid());
    struct stat st {};
    const bool existed = lstat(expected.c_str(), &st) == 0;
    const fs::path folder = RuntimeFolder();
    if (!existed) {
        rmdir(expected.c_str());
    }
    if (folder.empty())
        GTEST_SKIP() << expected << " exists but is not private";
    EXPECT_EQ(folder, expected);
}

TEST_F(RuntimeFolderTest, ExclusiveCreateRefusesExistingNamesAndLinks) {
    const int fd = CreateRuntimeFileExclusive("receipt1.htm");
    ASSERT_GE(fd, 0);
    struct stat st {};
    ASSERT_EQ(fstat(fd, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    close(fd);
    EXPECT_EQ(CreateRuntimeFileExclusive("receipt1.htm"), -1);

    const fs::path victim = base_ / "victim";
    Put(victim, "keep");
    fs::create_symlink(victim, Expected() / "link.htm");
    EXPECT_EQ(CreateRuntimeFileExclusive("link.htm"), -1);
    fs::create_symlink(base_ / "dangling", Expected() / "dangling.htm");
    EXPECT_EQ(CreateRuntimeFileExclusive("dangling.htm"), -1);
    EXPECT_FALSE(fs::exists(base_ / "dangling"));
    EXPECT_EQ(FileReader::ReadWholeFile(victim).value_or(""), "keep");

    EXPECT_EQ(CreateRuntimeFileExclusive("../escape"), -1);
    EXPECT_EQ(CreateRuntimeFileExclusive(""), -1);
}

TEST_F(RuntimeFolderTest, NumberedFilesSkipTakenNamesWithinTheirBound) {
    const uint8_t page[] = {'<', 'p', '>'};
    int next = 1;
    const fs::path first = WriteNewRuntimeFile(".htm", next, 10, page);
    EXPECT_EQ(first, Expected() / "1.htm");
    EXPECT_EQ(next, 2);
    // 2 and 3 are taken (3 by a link): the next page is 4.
    Put(Expected() / "2.htm", "old");
    fs::create_symlink(base_ / "victim", Expected() / "3.htm");
    EXPECT_EQ(WriteNewRuntimeFile(".htm", next, 10, page), Expected() / "4.htm");
    EXPECT_FALSE(fs::exists(base_ / "victim"));
    // Nothing free within the bound: no file, and the search ends.
    int taken = 1;
    EXPECT_TRUE(WriteNewRuntimeFile(".htm", taken, 2, page).empty());
    EXPECT_EQ(taken, 3);

    const uint8_t more[] = {'<', 'b', '>', '!'};
    EXPECT_TRUE(RewriteRuntimeFile(first, more));
    EXPECT_EQ(FileReader::ReadWholeFile(first).value_or(""), "<b>!");
    EXPECT_FALSE(RewriteRuntimeFile(Expected() / "3.htm", more));
}

TEST(Folders, FindFileNoCase) {
    const fs::path folder = Home() / "companion";
    fs::remove_all(folder);
    Put(folder / "PART.crs", "");
    Put(folder / "part.DAT", "");
    Put(folder / "Both.crs", "");
    Put(folder / "both.crs", "");
    fs::create_directories(folder / "dir.crs");
    const struct {
        const char* name;
        const char* found;  // null: none
    } cases[] = {
        {"part.CRS", "PART.crs"}, {"PART.DAT", "part.DAT"}, {"both.crs", "both.crs"},
        {"BOTH.CRS", "Both.crs"}, {"DIR.CRS", nullptr},     {"missing.crs", nullptr},
        {"part", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = FindFileNoCase(folder, c.name);
        if (c.found == nullptr) {
            EXPECT_FALSE(found.has_value());
        } else {
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(*found, folder / c.found);
        }
    }
    EXPECT_FALSE(FindFileNoCase(folder / "missing", "x").has_value());
}

// The .CRS beside a .DAT, and back, as the open and the preview both find it.
TEST(Folders, CompanionFile) {
    const fs::path folder = Home() / "pair";
    fs::remove_all(folder);
    Put(folder / "PART.crs", "");
    Put(folder / "part.DAT", "");
    fs::create_directories(folder / "dir.crs");
    const struct {
        const char* path;
        const char* extension;
        const char* companion;
    } cases[] = {
        {"part.DAT", ".CRS", "PART.crs"},
        {"PART.crs", ".DAT", "part.DAT"},
        // The name as built where there is no such file: the reader then finds none.
        {"dir.dat", ".CRS", "dir.CRS"},
        {"other.dat", ".CRS", "other.CRS"},
        {"a.b.dat", ".CRS", "a.b.CRS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CompanionFile(folder / c.path, c.extension), folder / c.companion);
    }
}

}  // namespace
}  // namespace wedm
