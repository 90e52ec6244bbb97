// The in-place install of a payload archive, packed from a folder, and hostile archives.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>

#include "Harnel/file_batch.h"
#include "Harnel/payload_archive.h"
#include "harnel_fixture.h"
#include "platform/testing/fifo_guard.h"
#include "platform/text_codec.h"

namespace harnel {
namespace {

namespace fs = std::filesystem;
using namespace harnel::testing;

// An installation whose record folder holds the installer, its record and the archive.
struct Scene {
    // root is the test's own fresh folder. FoldersIn lays the system folders out inside it, so the
    // install folder (prefix) and every path the runs touch stay below root.
    fs::path root;
    fs::path prefix;
    fs::path record;
    SystemFolders folders;
    RunPlace place;
};

// The list in the record folder names JQ as an installed file, PlugDat.bin under the "$#$" prefix
// as the archive to unpack, and Plug as a folder to remove. The archive line is the fifth line
// (index 4), which the hostile test reads back.
Scene MakeScene(const std::string& name) {
    Scene scene;
    scene.root = FreshFolder(name);
    scene.folders = FoldersIn(scene.root, false);
    scene.prefix = fs::path(scene.folders.installFolder);
    scene.record = scene.prefix / "Uninstall";
    WriteList(scene.record / "Setup.LST",
              {u"[APPNAME]", u"JQ", u"[FILES]", u"$$$\\JQ", u"$#$\\PlugDat.bin", u"###", u"[UNDIR]",
               u"$$$\\Plug", u"###"});
    // The installer's folder is the record folder, so the install looks for its archive there. One
    // test later moves the installer and its list into the install folder instead.
    scene.place = {scene.folders, scene.record, scene.record / "Uninstall.exe", u"JQ"};
    return scene;
}

// Every path below a folder with what it is: the bytes of a file, the target of a link.
std::map<fs::path, std::string> Snapshot(const fs::path& folder) {
    // Keys are paths relative to the folder. Links are recorded by target without being followed,
    // and folders are recorded as "other". Comparing two snapshots therefore catches any path that
    // was added, removed, retargeted or rewritten.
    std::map<fs::path, std::string> out;
    for (const fs::path& relative : Contents(folder)) {
        const fs::path path = folder / relative;
        out[relative] = fs::is_symlink(path)        ? "link:" + fs::read_symlink(path).string()
                        : fs::is_regular_file(path) ? "file:" + ReadBytes(path)
                                                    : "other";
    }
    return out;
}

// The archive of a list and files named as given, the packer's rules aside.
void WriteArchive(const fs::path& archive, const std::vector<PayloadFile>& files) {
    std::string bytes;
    std::u16string error;
    // BuildPayload stores the entries as given, without the packer's name checks, so tests can
    // place names that PackFolder would refuse. A failure ends the calling test with the error
    // converted to UTF-8.
    ASSERT_TRUE(BuildPayload({u"", 0, std::string("\xFF\xFE", 2)}, files, bytes, error))
        << wedm::Utf16ToUtf8(error);
    WriteBytes(archive, bytes);
}

// Runs the in-place install, failing (and unblocking it) when it does not return at once.
bool UnpackWithin(const RunPlace& place, RunServices& services, const fs::path& fifo = {}) {
    // done stays false if the guard had to cut the run short, so a blocked run also counts as a
    // failed install.
    bool done = false;
    if (!wedm::test::EndsWithoutBlockingOn(fifo,
                                           [&] { done = RunUnpackSequence(place, services); }))
        ADD_FAILURE() << "the in-place install blocked";
    return done;
}

void Pack(const fs::path& folder, const fs::path& archive) {
    std::string bytes;
    std::u16string error;
    std::vector<std::u16string> skipped;
    // This uses the real packer, so the packer's naming and ordering rules apply; the list of
    // skipped files is ignored.
    ASSERT_TRUE(PackFolder(folder, bytes, error, skipped));
    WriteBytes(archive, bytes);
}

TEST(UnpackRun, PackedFolderUnpacksMergesIntoTheRecordAndUninstallsWhole) {
    Scene scene = MakeScene("unpack_whole");
    const fs::path payload = scene.root / "payload";
    WriteList(payload / "Setup2.LST",
              {u"[FILES]", u"$$$\\Plug\\tool", u"###", u"[FILELINK]", u"SRC=$$$\\Plug\\tool",
               u"DES=$M$\\Tool.lnk", u"EXPLAIN=tool", u"###", u"[REGCOPY]",
               u"2|Software\\trevan\\JQ\\Settings|Capture",
               u"2|Software\\trevan\\Tool\\Settings|Capture", u"[UNDIR]", u"$$$\\Plug", u"###"});
    WriteBytes(payload / "Plug/tool", "#!/bin/sh\n");
    WriteBytes(payload / "Plug/readme.txt", "hello");
    Pack(payload, scene.record / "PlugDat.bin");
    WriteBytes(scene.root / "profiles/JQ.ini", "[Settings]\nCapture=31\n");

    Harness harness(scene.folders);
    RunServices services = harness.Services();
    ASSERT_TRUE(RunUnpackSequence(scene.place, services));
    EXPECT_EQ(harness.notifier.LastText(), u"已成功安装《JQ》。  ");
    EXPECT_EQ(ReadBytes(scene.prefix / "Plug/tool"), "#!/bin/sh\n");
    // The file starting with "#!/bin/sh" is expected to install as 0755, and the plain text file
    // as 0644.
    EXPECT_EQ(ModeOf(scene.prefix / "Plug/tool"), 0755u);
    EXPECT_EQ(ModeOf(scene.prefix / "Plug/readme.txt"), 0644u);
    // After a successful unpack, neither the archive nor the payload's list is left in the record
    // folder.
    EXPECT_FALSE(fs::exists(scene.record / "PlugDat.bin"));
    EXPECT_FALSE(fs::exists(scene.record / "Setup2.LST"));
    EXPECT_TRUE(fs::exists(scene.root / "share/applications/Tool.desktop"));
    EXPECT_NE(ReadBytes(scene.root / "profiles/Tool.ini").find("Capture=31"), std::string::npos);

    std::vector<std::u16string> record;
    std::u16string error;
    ASSERT_TRUE(ReadAllLines(scene.record / "Setup.LST", record, error));
    // The payload list's [FILES] section comes first. It is followed by the record's own [FILES]
    // section, where the "$#$" archive line is replaced by the unpacked files. The payload's
    // [FILELINK] and [REGCOPY] sections are not kept, and "$$$\Plug" appears under [UNDIR] only
    // once.
    const std::vector<std::u16string> expected = {u"[APPNAME]",
                                                  u"JQ",
                                                  u"[FILES]",
                                                  u"$$$\\Plug\\tool",
                                                  u"###",
                                                  u"[FILES]",
                                                  u"$$$\\JQ",
                                                  u"$$$\\Plug\\readme.txt",
                                                  u"$$$\\Plug\\tool",
                                                  u"###",
                                                  u"[UNDIR]",
                                                  u"$$$\\Plug",
                                                  u"###"};
    EXPECT_EQ(record, expected);

    // The merged record removes what was unpacked.
    RunUninstallSequence(scene.place, services);
    EXPECT_FALSE(fs::exists(scene.prefix / "Plug"));
}

TEST(UnpackRun, HostileArchivesStopWithAnErrorAndWriteNothingOutside) {
    struct Case {
        const char* what;
        std::u16string name;  // of the second entry
        bool plantLink;
        std::u16string message;
    };
    const Case cases[] = {
        {"climbing name", u"..\\..\\..\\outside\\victim", false,
         u"安装包PlugDat.bin已损坏：第3项的文件名不合法。安装没有完成，安装包已保留！"},
        {"planted link", u"linked", true, u""},
    };
    for (const Case& c : cases) {
        Scene scene = MakeScene("unpack_hostile");
        WriteBytes(scene.root / "outside/victim", "precious");
        if (c.plantLink)
            fs::create_symlink(scene.root / "outside/victim", scene.prefix / "linked");
        // Built by hand: the packer refuses such names.
        std::string archive;
        std::u16string error;
        ASSERT_TRUE(BuildPayload({u"", 0, std::string("\xFF\xFE", 2)},
                                 {{u"first.txt", 0, "ok"}, {u"x", 0, "evil"}}, archive, error));
        // Each UTF-16 unit is narrowed to one byte. This holds only because both names are ASCII.
        const std::string name(c.name.begin(), c.name.end());
        // The last "x" followed by its NUL is the second entry's name. Replacing that one byte
        // keeps the terminator after the longer name.
        const size_t at = archive.rfind(std::string("x\0", 2));
        archive.replace(at, 1, name);
        // The last entry's end offset moves on with its longer name.
        const uint32_t end = static_cast<uint32_t>(archive.size());
        const size_t header = at - 8;
        for (int i = 0; i < 4; ++i)
            archive[header + i] = static_cast<char>((end >> (8 * i)) & 0xFF);
        WriteBytes(scene.record / "PlugDat.bin", archive);

        Harness harness(scene.folders);
        RunServices services = harness.Services();
        // Item numbers count the head entry given first to BuildPayload, so the second file entry
        // is reported as item 3.
        EXPECT_FALSE(RunUnpackSequence(scene.place, services)) << c.what;
        const std::u16string message = c.plantLink ? u"安装包PlugDat.bin的第3项“linked”不能安装：" +
                                                         (scene.prefix / "linked").u16string() +
                                                         u"是符号链接。安装没有完成，安装包已保留！"
                                                   : c.message;
        EXPECT_EQ(harness.notifier.LastText(), message)
            << c.what << " "
            << std::string(harness.notifier.LastText().begin(), harness.notifier.LastText().end());
        // Exactly one shown message means the error was the only text, and no success message
        // followed it.
        EXPECT_EQ(harness.notifier.shown.size(), 1u) << c.what;  // no success
        EXPECT_TRUE(fs::exists(scene.record / "PlugDat.bin")) << c.what;
        EXPECT_EQ(ReadBytes(scene.root / "outside/victim"), "precious") << c.what;
        // Nothing new was created beside the victim file either.
        EXPECT_EQ(Contents(scene.root / "outside"), (std::vector<fs::path>{"victim"}));
        // The entry before the refused one is not left behind either.
        EXPECT_FALSE(fs::exists(scene.prefix / "first.txt")) << c.what;
        std::vector<std::u16string> record;
        ASSERT_TRUE(ReadAllLines(scene.record / "Setup.LST", record, error));
        // Index 4 still names the archive, so the record was not rewritten.
        EXPECT_EQ(record[4], u"$#$\\PlugDat.bin") << c.what;  // the record is untouched
    }
}

TEST(UnpackRun, TruncatedArchiveIsKeptAndNothingIsUnpacked) {
    Scene scene = MakeScene("unpack_truncated");
    const fs::path payload = scene.root / "payload";
    WriteList(payload / "Setup2.LST", {u"[FILES]", u"###"});
    WriteBytes(payload / "a.txt", "aaaa");
    WriteBytes(payload / "b.txt", "bbbbbbbb");
    Pack(payload, scene.root / "whole.bin");
    std::string cut = ReadBytes(scene.root / "whole.bin");
    // Dropping the last 3 bytes puts the last item's end offset past the end of the file. With
    // Setup2.LST counted as item 1, that last item is item 3.
    cut.resize(cut.size() - 3);
    WriteBytes(scene.record / "PlugDat.bin", cut);

    Harness harness(scene.folders);
    RunServices services = harness.Services();
    EXPECT_FALSE(RunUnpackSequence(scene.place, services));
    EXPECT_EQ(
        harness.notifier.LastText(),
        u"安装包PlugDat.bin已损坏：第3项的结束位置超出文件末尾。安装没有完成，安装包已保留！");
    EXPECT_FALSE(fs::exists(scene.prefix / "a.txt"));
    // The list is not written either, so the archive is checked as a whole before anything is
    // unpacked.
    EXPECT_FALSE(fs::exists(scene.record / "Setup2.LST"));
    EXPECT_TRUE(fs::exists(scene.record / "PlugDat.bin"));
}

TEST(UnpackRun, PayloadNeverWritesTheInstallRecordNorTheInstallersFiles) {
    struct Case {
        const char* what;
        // When the installer is not in the record folder, the cases check the installer's own
        // files, which now lie in the install folder.
        bool installerInRecord;  // else the installer lies in the install folder itself
        std::u16string name;
        std::u16string why;  // after the install folder
    };
    // The record folder is matched in any letter case. The reason shows only the folder's name as
    // spelled in the entry, after the install path.
    const Case cases[] = {
        {"the record", true, u"Uninstall\\Setup.LST", u"/Uninstall只由安装程序写入"},
        {"the uninstaller", true, u"uninstall\\Uninstall.exe", u"/uninstall只由安装程序写入"},
        {"beside the record", true, u"UNINSTALL\\x", u"/UNINSTALL只由安装程序写入"},
        {"the list beside the installer", false, u"setup.lst", u"/setup.lst"},
        {"the archive itself", false, u"PlugDat.bin", u"/PlugDat.bin"},
        {"the installer", false, u"Harnel", u"/Harnel"},
    };
    for (const Case& c : cases) {
        Scene scene = MakeScene("unpack_record");
        if (!c.installerInRecord) {
            // The installer reads its list from its own folder, so the list is copied beside it.
            fs::copy_file(scene.record / "Setup.LST", scene.prefix / "Setup.LST");
            WriteBytes(scene.prefix / "Harnel", "installer");
            scene.place.installerFolder = scene.prefix;
            scene.place.installerProgram = scene.prefix / "Harnel";
        }
        const fs::path archive = scene.place.installerFolder / "PlugDat.bin";
        WriteArchive(archive, {{u"Plug\\tool", 0, "tool"}, {c.name, 0, "hostile"}});
        const auto before = Snapshot(scene.prefix);

        Harness harness(scene.folders);
        RunServices services = harness.Services();
        EXPECT_FALSE(RunUnpackSequence(scene.place, services)) << c.what;
        const std::u16string why =
            c.installerInRecord ? u"安装记录文件夹" + scene.prefix.u16string() + c.why
                                : u"不能替换安装程序自己的文件" + scene.prefix.u16string() + c.why;
        // The entry name is quoted exactly as written in the archive, backslashes included.
        EXPECT_EQ(harness.notifier.LastText(), u"安装包PlugDat.bin的第3项“" + c.name +
                                                   u"”不能安装：" + why +
                                                   u"。安装没有完成，安装包已保留！")
            << c.what << " " << wedm::Utf16ToUtf8(harness.notifier.LastText());
        EXPECT_EQ(harness.notifier.shown.size(), 1u) << c.what;
        EXPECT_EQ(Snapshot(scene.prefix), before) << c.what;
    }
}

TEST(UnpackRun, ARefusedEntryLeavesTheInstallFolderAsItWas) {
    struct Case {
        const char* what;
        std::u16string name;                           // of the third entry
        std::function<void(const fs::path&)> prepare;  // on the install folder
        std::u16string why;                            // after the install folder
    };
    // "link along the way" points at /tmp, and "file and folder at once" needs no preparation,
    // because Plug\tool already makes Plug a folder.
    const Case cases[] = {
        {"link at the place", u"linked",
         [](const fs::path& p) { fs::create_symlink("/etc/hostname", p / "linked"); },
         u"/linked是符号链接"},
        {"link along the way", u"via\\file",
         [](const fs::path& p) { fs::create_directory_symlink("/tmp", p / "via"); },
         u"/via是符号链接"},
        {"file along the way", u"plain\\file",
         [](const fs::path& p) { WriteBytes(p / "plain", "a file"); }, u"/plain不是文件夹"},
        {"folder at the place", u"Grand",
         [](const fs::path& p) { fs::create_directories(p / "Grand/bill"); },
         u"/Grand是一个文件夹"},
        {"fifo at the place", u"pipe",
         [](const fs::path& p) { mkfifo((p / "pipe").c_str(), 0600); }, u"/pipe不是普通文件"},
        {"file and folder at once", u"Plug", [](const fs::path&) {},
         u"/Plug在安装包里既是文件又是文件夹"},
    };
    for (const Case& c : cases) {
        Scene scene = MakeScene("unpack_refused");
        WriteBytes(scene.prefix / "JQ", "installed program");
        c.prepare(scene.prefix);
        // The first entry replaces a file and makes a folder before the refused one comes.
        WriteArchive(scene.record / "PlugDat.bin",
                     {{u"JQ", 0, "new program"}, {u"Plug\\tool", 0, "tool"}, {c.name, 0, "x"}});
        const auto before = Snapshot(scene.prefix);

        Harness harness(scene.folders);
        RunServices services = harness.Services();
        EXPECT_FALSE(RunUnpackSequence(scene.place, services)) << c.what;
        EXPECT_EQ(harness.notifier.LastText(), u"安装包PlugDat.bin的第4项“" + c.name +
                                                   u"”不能安装：" + scene.prefix.u16string() +
                                                   c.why + u"。安装没有完成，安装包已保留！")
            << c.what << " " << wedm::Utf16ToUtf8(harness.notifier.LastText());
        EXPECT_EQ(Snapshot(scene.prefix), before) << c.what;
        EXPECT_TRUE(fs::exists(scene.record / "PlugDat.bin")) << c.what;
    }
}

TEST(UnpackRun, AnArchiveThatCannotBeReadStopsTheInstallAndStays) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::u16string why;
    };
    // The device case is a link to /dev/zero. It is reported as not a regular file, just like the
    // fifo.
    const Case cases[] = {
        {"a folder", [](const fs::path& p) { fs::create_directories(p / "inner"); },
         u"它是一个文件夹"},
        {"a fifo", [](const fs::path& p) { mkfifo(p.c_str(), 0600); }, u"它不是普通文件"},
        {"a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         u"它不是普通文件"},
    };
    for (const Case& c : cases) {
        Scene scene = MakeScene("unpack_unreadable");
        const fs::path archive = scene.record / "PlugDat.bin";
        c.make(archive);
        const auto before = Snapshot(scene.prefix);
        Harness harness(scene.folders);
        RunServices services = harness.Services();
        // The archive path is handed to the guard. A run that waits on the fifo, or keeps reading
        // the device, is released and reported as a failure instead of hanging the test.
        EXPECT_FALSE(UnpackWithin(scene.place, services, archive)) << c.what;
        EXPECT_EQ(harness.notifier.LastText(),
                  u"无法读取安装包PlugDat.bin：" + c.why + u"。安装没有完成，安装包已保留！")
            << c.what;
        EXPECT_EQ(harness.notifier.shown.size(), 1u) << c.what;  // no success
        EXPECT_EQ(Snapshot(scene.prefix), before) << c.what;
    }
}

TEST(FileBatch, AMoveThatFailsPutsBackWhatWasReplacedAndRemovesWhatWasMade) {
    const fs::path root = FreshFolder("file_batch");
    WriteBytes(root / "kept", "old");
    const auto before = Snapshot(root);
    SafeTree tree;
    ASSERT_TRUE(tree.Open(root, false));
    // Each staged writer writes all of its bytes to the given descriptor in one call, and reports
    // success only if every byte was written.
    auto text = [](std::string data) {
        return
            [data](int fd) { return write(fd, data.data(), data.size()) == ssize_t(data.size()); };
    };
    {
        FileBatch batch(tree);
        ASSERT_TRUE(batch.Stage("kept", 0644, text("new")));
        ASSERT_TRUE(batch.Stage("deep/er/file", 0755, text("made")));
        ASSERT_TRUE(batch.Stage("late", 0644, text("late")));
        // Something takes the last place after the files were written.
        fs::create_directory(root / "late");
        fs::path failed;
        EXPECT_FALSE(batch.Commit(failed));
        EXPECT_EQ(failed, fs::path("late"));
        // The test removes its own obstacle. The snapshot then shows "kept" restored to "old" and
        // the new folders deep and deep/er gone, along with any staged temporaries.
        fs::remove(root / "late");
        EXPECT_EQ(Snapshot(root), before);
    }
    {
        FileBatch batch(tree);
        ASSERT_TRUE(batch.Stage("kept", 0644, text("new")));
        ASSERT_TRUE(batch.Stage("deep/file", 0755, text("made")));
        fs::path failed;
        ASSERT_TRUE(batch.Commit(failed));
        batch.Finish();
    }
    // Only the committed paths are present, so Commit followed by Finish leaves no temporary files
    // behind.
    EXPECT_EQ(Snapshot(root),
              (std::map<fs::path, std::string>{
                  {"deep", "other"}, {"deep/file", "file:made"}, {"kept", "file:new"}}));
    EXPECT_EQ(ModeOf(root / "deep/file"), 0755u);
    {
        // Not committed: nothing stays.
        FileBatch batch(tree);
        ASSERT_TRUE(batch.Stage("another/one", 0644, text("x")));
    }
    EXPECT_FALSE(fs::exists(root / "another"));
}

}  // namespace
}  // namespace harnel
