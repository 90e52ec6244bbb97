// The in-place install of a payload archive, packed from a folder, and hostile archives.

#include <gtest/gtest.h>

#include "Harnel/payload_archive.h"
#include "harnel_fixture.h"

namespace harnel {
namespace {

namespace fs = std::filesystem;
using namespace harnel::testing;

// An installation whose record folder holds the installer, its record and the archive.
struct Scene {
    fs::path root;
    fs::path prefix;
    fs::path record;
    SystemFolders folders;
    RunPlace place;
};

Scene MakeScene(const std::string& name) {
    Scene scene;
    scene.root = FreshFolder(name);
    scene.folders = FoldersIn(scene.root, false);
    scene.prefix = fs::path(scene.folders.installFolder);
    scene.record = scene.prefix / "Uninstall";
    WriteList(scene.record / "Setup.LST",
              {u"[APPNAME]", u"JQ", u"[FILES]", u"$$$\\JQ", u"$#$\\PlugDat.bin", u"###", u"[UNDIR]",
               u"$$$\\Plug", u"###"});
    scene.place = {scene.folders, scene.record, scene.record / "Uninstall.exe", u"JQ"};
    return scene;
}

void Pack(const fs::path& folder, const fs::path& archive) {
    std::string bytes;
    std::u16string error;
    ASSERT_TRUE(PackFolder(folder, bytes, error));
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
    EXPECT_EQ(ModeOf(scene.prefix / "Plug/tool"), 0755u);
    EXPECT_EQ(ModeOf(scene.prefix / "Plug/readme.txt"), 0644u);
    EXPECT_FALSE(fs::exists(scene.record / "PlugDat.bin"));
    EXPECT_FALSE(fs::exists(scene.record / "Setup2.LST"));
    EXPECT_TRUE(fs::exists(scene.root / "share/applications/Tool.desktop"));
    EXPECT_NE(ReadBytes(scene.root / "profiles/Tool.ini").find("Capture=31"), std::string::npos);

    std::vector<std::u16string> record;
    std::u16string error;
    ASSERT_TRUE(ReadAllLines(scene.record / "Setup.LST", record, error));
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
        {"planted link", u"linked", true, u"安装包PlugDat.bin已损坏：无法写入文件"},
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
        const std::string name(c.name.begin(), c.name.end());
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
        EXPECT_FALSE(RunUnpackSequence(scene.place, services)) << c.what;
        EXPECT_TRUE(harness.notifier.LastText().starts_with(c.message))
            << c.what << " "
            << std::string(harness.notifier.LastText().begin(), harness.notifier.LastText().end());
        EXPECT_EQ(harness.notifier.shown.size(), 1u) << c.what;  // no success
        EXPECT_TRUE(fs::exists(scene.record / "PlugDat.bin")) << c.what;
        EXPECT_EQ(ReadBytes(scene.root / "outside/victim"), "precious") << c.what;
        EXPECT_EQ(Contents(scene.root / "outside"), (std::vector<fs::path>{"victim"}));
        std::vector<std::u16string> record;
        ASSERT_TRUE(ReadAllLines(scene.record / "Setup.LST", record, error));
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
    cut.resize(cut.size() - 3);
    WriteBytes(scene.record / "PlugDat.bin", cut);

    Harness harness(scene.folders);
    RunServices services = harness.Services();
    EXPECT_FALSE(RunUnpackSequence(scene.place, services));
    EXPECT_EQ(
        harness.notifier.LastText(),
        u"安装包PlugDat.bin已损坏：第3项的结束位置超出文件末尾。安装没有完成，安装包已保留！");
    EXPECT_FALSE(fs::exists(scene.prefix / "a.txt"));
    EXPECT_FALSE(fs::exists(scene.record / "Setup2.LST"));
    EXPECT_TRUE(fs::exists(scene.record / "PlugDat.bin"));
}

}  // namespace
}  // namespace harnel
