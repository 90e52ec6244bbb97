#include "platform/folders.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/file_io.h"
#include "platform/testing/fat_image.h"
#include "platform/testing/temp_folder.h"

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

// On the system's own disk one file is one inode: a hard link is the file, a symbolic link is
// an entry of its own, a folder reached through a link is that folder, and letters of another
// case name another file. Paths where nothing is are one only when their texts are.
TEST(Folders, SameFileIsTheFileSystemsAnswer) {
    test::TempFolder scratch;
    const fs::path& f = scratch.path;
    Put(f / "w" / "c.jq", "c");
    Put(f / "a.jq", "small");
    Put(f / "A.jq", "large");
    fs::create_hard_link(f / "a.jq", f / "w" / "hard.jq");
    fs::create_symlink(f / "a.jq", f / "soft.jq");
    fs::create_directory_symlink(f / "w", f / "link");
    fs::create_directories(f / "w" / "deep");
    fs::create_directory_symlink(f / "w" / "deep", f / "down");
    const struct {
        fs::path a;
        fs::path b;
        bool same;
    } cases[] = {
        {f / "a.jq", f / "a.jq", true},
        {f / "a.jq", f / "." / "w" / ".." / "a.jq", true},
        {f / "w", f / "w/", true},
        {f / "a.jq", f / "w" / "hard.jq", true},
        {f / "link" / "c.jq", f / "w" / "c.jq", true},
        {f / "link", f / "w", false},
        // The kernel steps out of a link's target, not out of the link's own folder.
        {f / "down" / ".." / "c.jq", f / "w" / "c.jq", true},
        {f / "down" / "..", f / "w", true},
        {f / "down" / ".." / "a.jq", f / "a.jq", false},
        {f / "soft.jq", f / "a.jq", false},
        {f / "a.jq", f / "A.jq", false},
        {f / "W" / "c.jq", f / "w" / "c.jq", false},
        {f / "missing.jq", f / "missing.jq", true},
        {f / "missing.jq", f / "MISSING.jq", false},
        {f / "missing.jq", f / "a.jq", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a.string() + " | " + c.b.string());
        EXPECT_EQ(SameFile(c.a, c.b), c.same);
        EXPECT_EQ(SameFile(c.b, c.a), c.same);
    }
    EXPECT_EQ(ListedEntryName(f, "a.jq"), "a.jq");
    EXPECT_EQ(ListedEntryName(f, "A.jq"), "A.jq");
    EXPECT_EQ(ListedEntryName(f, "A.JQ"), std::nullopt);
}

// A drive as FUSE shows FAT and exFAT: every spelling of a listed name reaches the entry, and
// each spelling has an inode number of its own. Letters fold as Unicode maps their case.
class SpellingsApart : public FileSystemView {
  public:
    explicit SpellingsApart(std::vector<std::string> entries) : entries_(std::move(entries)) {}
    EntryFacts Look(const fs::path& path) const override {
        if (!Stored(path))
            return {};
        return {true, 7, std::hash<std::string>()(path.lexically_normal().string())};
    }
    std::vector<std::string> List(const fs::path& folder) const override {
        std::vector<std::string> names;
        const auto stored = Stored(folder);
        for (const std::string& entry : entries_) {
            const fs::path path(entry);
            if (stored && path.parent_path() == *stored)
                names.push_back(path.filename().string());
        }
        return names;
    }
    fs::path Resolved(const fs::path& path) const override { return path.lexically_normal(); }

  private:
    static std::string Folded(std::string text) {
        for (const auto& [upper, lower] : std::map<std::string, std::string>{{"É", "é"}}) {
            for (std::size_t at; (at = text.find(upper)) != std::string::npos;)
                text.replace(at, upper.size(), lower);
        }
        for (char& c : text)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        return text;
    }
    // The stored spelling of the path, when the drive has it in any spelling.
    std::optional<fs::path> Stored(const fs::path& path) const {
        const fs::path normal = path.lexically_normal();
        if (normal == "/")
            return normal;
        for (const std::string& entry : entries_) {
            if (Folded(entry) == Folded(normal.string()))
                return fs::path(entry);
        }
        return std::nullopt;
    }
    std::vector<std::string> entries_;
};

TEST(Folders, OnADriveThatNumbersSpellingsApartTheListingTellsOneFile) {
    const SpellingsApart drive(
        {"/m", "/m/a.jq", "/m/b.jq", "/m/w", "/m/w/c.jq", "/m/sub", "/m/é.jq", "/m/x"});
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"/m/a.jq", "/m/A.jq", true},        {"/m/A.JQ", "/m/a.jq", true},
        {"/m/sub", "/m/SUB", true},          {"/m/W/c.jq", "/m/w/c.jq", true},
        {"/m/W/C.JQ", "/M/w/c.jq", true},    {"/m/É.jq", "/m/é.jq", true},
        {"/m/a.jq", "/m/b.jq", false},       {"/m/w/c.jq", "/m/x/c.jq", false},
        {"/m/none.jq", "/m/NONE.jq", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        EXPECT_EQ(SameFile(c.a, c.b, drive), c.same);
        EXPECT_EQ(SameFile(c.b, c.a, drive), c.same);
    }
    EXPECT_EQ(ListedEntryName("/m", "A.JQ", drive), "a.jq");
    EXPECT_EQ(ListedEntryName("/M", "SUB", drive), "sub");
    EXPECT_EQ(ListedEntryName("/m", "É.jq", drive), "é.jq");
    EXPECT_EQ(ListedEntryName("/m", "none.jq", drive), std::nullopt);
}

// A drive that gives one file one inode number under every spelling the drive takes for its
// name, here the two Unicode forms of "é" (one code point, or "e" and a combining accent).
class OneNumberForAllSpellings : public FileSystemView {
  public:
    EntryFacts Look(const fs::path& path) const override {
        const std::string key = Composed(path.lexically_normal().string());
        if (key != "/m" && key != Composed("/m/" + std::string(kDecomposed)))
            return {};
        return {true, 7, std::hash<std::string>()(key)};
    }
    std::vector<std::string> List(const fs::path& folder) const override {
        if (Composed(folder.lexically_normal().string()) != "/m")
            return {};
        return {kDecomposed};
    }
    fs::path Resolved(const fs::path& path) const override { return path.lexically_normal(); }

    static constexpr char kDecomposed[] = "e\xCC\x81.jq";
    static constexpr char kComposed[] = "\xC3\xA9.jq";

  private:
    static std::string Composed(std::string text) {
        for (std::size_t at; (at = text.find("e\xCC\x81")) != std::string::npos;)
            text.replace(at, 3, "\xC3\xA9");
        return text;
    }
};

// There the name typed reaches the file by its inode number, though no listed name is its
// spelling: the listed one is the file's name. Told nothing, a move of the file onto that name
// takes the two for two files and unlinks the file's only name.
TEST(Folders, ANameOfOneInodeWithNoListedSpellingIsTheEntryOfThatInode) {
    const OneNumberForAllSpellings drive;
    const fs::path composed = fs::path("/m") / OneNumberForAllSpellings::kComposed;
    const fs::path decomposed = fs::path("/m") / OneNumberForAllSpellings::kDecomposed;
    ASSERT_TRUE(SameFile(composed, decomposed, drive));
    EXPECT_EQ(ListedEntryName("/m", OneNumberForAllSpellings::kComposed, drive),
              OneNumberForAllSpellings::kDecomposed);
    EXPECT_EQ(ListedEntryName("/m", "x.jq", drive), std::nullopt);
}

// The same on a FAT image mounted with FUSE, where the test may mount one.
TEST(Folders, OnAFatStickTheNamesOfOneFileInAnyCaseAreOneFile) {
    test::TempFolder scratch;
    FatImage stick(scratch.path);
    if (!stick.Mounted())
        GTEST_SKIP() << "no FAT image mounted: " << stick.Why();
    const fs::path& m = stick.Root();
    Put(m / "w" / "c.jq", "c");
    Put(m / "a.jq", "a");
    Put(m / "b.jq", "b");
    ASSERT_NE(RealFileSystem().Look(m / "a.jq").inode, RealFileSystem().Look(m / "A.jq").inode)
        << "one inode for every spelling";
    EXPECT_TRUE(SameFile(m / "a.jq", m / "A.jq"));
    EXPECT_TRUE(SameFile(m / "W" / "C.JQ", m / "w" / "c.jq"));
    EXPECT_FALSE(SameFile(m / "a.jq", m / "b.jq"));
    EXPECT_EQ(ListedEntryName(m, "A.JQ"), "a.jq");
    EXPECT_EQ(ListedEntryName(m / "W", "C.jq"), "c.jq");
    EXPECT_EQ(ListedEntryName(m, "none.jq"), std::nullopt);
}

// Windows makes its recycle bins at the top of a drive, so only there is a folder of their
// names a bin ("/" is the top of a drive); the same names deeper down are a user's folders.
TEST(Folders, TrashFolders) {
    ScopedVariable dataHome("XDG_DATA_HOME", "/home/u/.data");
    test::TempFolder scratch;
    const std::string parts = (scratch.path / "parts").string();
    fs::create_directories(parts);
    const struct {
        std::string path;
        bool trash;
    } cases[] = {
        {"/media/u/STICK/.Trash-0", true},
        {"/media/u/STICK/.Trash-1000/", true},
        {"/media/u/STICK/.Trash", true},
        {"/$RECYCLE.BIN", true},
        {"/recycler", true},
        {"/RECYCLED/", true},
        {"/home/u/.data/Trash", true},
        {"/home/u/drawings/Trash", false},
        {"/media/u/STICK/.Trash-x", false},
        {"/media/u/STICK/.Trash-", false},
        {"/media/u/STICK/Trash-0", false},
        {"/media/u/STICK", false},
        {parts + "/Recycled", false},
        {parts + "/$RECYCLE.BIN", false},
        {parts + "/RECYCLER/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsTrashFolder(c.path), c.trash);
    }
}

}  // namespace
}  // namespace wedm
