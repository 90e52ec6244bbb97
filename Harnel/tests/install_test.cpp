// The install and the uninstall end to end in a scratch home, for a user and for every user.

#include <gtest/gtest.h>

#include "Harnel/list_head.h"
#include "harnel_fixture.h"
#include "platform/text_codec.h"

namespace harnel {
namespace {

namespace fs = std::filesystem;
using namespace harnel::testing;

// Holds the folders a run actually used, with installFolder as the list head settled it, together
// with the place, so Uninstall can rebuild the run from them.
struct Installed {
    SystemFolders folders;
    RunPlace place;
};

Installed Install(Harness& harness, const fs::path& root, const fs::path& dist, bool systemWide) {
    Installed out;
    out.folders = FoldersIn(root, systemWide);
    // Cleared so that ReadListHead fills installFolder, either from the list's [INSTPATH] or from
    // an earlier install's record.
    out.folders.installFolder.clear();
    ListHead head;
    std::u16string error;
    // Must run before the sequence: it gives the product name for the place and settles
    // out.folders.installFolder.
    EXPECT_TRUE(ReadListHead(dist / "Setup.LST", out.folders, harness.profiles, head, error));
    out.place = {out.folders, dist, dist / "Harnel", head.product};
    RunServices services = harness.Services();
    EXPECT_TRUE(RunInstallSequence(out.place, services));
    return out;
}

bool Uninstall(Harness& harness, const Installed& installed) {
    RunPlace place = installed.place;
    // The uninstall runs as if started from the record folder, with the copied Uninstall.exe as
    // its own program.
    place.installerFolder = fs::path(installed.folders.RecordFolder());
    place.installerProgram = place.installerFolder / "Uninstall.exe";
    RunServices services = harness.Services();
    return RunUninstallSequence(place, services);
}

TEST(InstallRun, UserInstallPutsEverythingInPlaceAndUninstallLeavesNothing) {
    const fs::path root = FreshFolder("user_install");
    const fs::path dist = MakeDistribution(root, SampleSetupList());
    Harness harness(FoldersIn(root, false));
    const Installed installed = Install(harness, root, dist, false);

    const fs::path prefix = root / "opt/JQ";
    // With $P$ at root/opt, the list's $P$\JQ resolves to root/opt/JQ.
    EXPECT_EQ(installed.folders.installFolder, prefix.u16string());
    // Any shown message means a step failed; the last one is printed to help find which.
    EXPECT_TRUE(harness.notifier.shown.empty()) << wedm::Utf16ToUtf8(harness.notifier.LastText());
    EXPECT_EQ(ReadBytes(prefix / "JQ"), "#!/bin/sh\nexit 0\n");
    // The executable keeps 0755 from the distribution, a plain file gets 0644, and the
    // modification time is carried over from the source.
    EXPECT_EQ(ModeOf(prefix / "JQ"), 0755u);
    EXPECT_EQ(ModeOf(prefix / "jq.png"), 0644u);
    EXPECT_EQ(fs::last_write_time(prefix / "jq.png"), fs::last_write_time(dist / "FILES/jq.png"));
    EXPECT_EQ(ReadBytes(prefix / "Grand/bill.txt"), "bill");
    // Both the installer's own program and the list are copied into the Uninstall record folder.
    EXPECT_EQ(ReadBytes(prefix / "Uninstall/Uninstall.exe"),
              "\x7F"
              "ELF installer");
    EXPECT_EQ(ReadBytes(prefix / "Uninstall/Setup.LST"), ReadBytes(dist / "Setup.LST"));
    // [RUNLAST] names $$$\JQ, so exactly one program is started, and the recording starter only
    // notes it.
    EXPECT_EQ(harness.starter.started, (std::vector<std::u16string>{(prefix / "JQ").u16string()}));
    // The classes root has no meaning here: skipped with a line in the log.
    EXPECT_TRUE(harness.view.HasLineStarting(u"跳过（本系统无此项）：.jq"));

    // Profile entries: the product's own settings where it reads them, the record with ours.
    const fs::path profiles = root / "profiles";
    // The HKEY=2 item, whose key ends in Settings and whose value is 31|D, shows up as Capture=31
    // under [Settings] in JQ.ini.
    const std::string jq = ReadBytes(profiles / "JQ.ini");
    EXPECT_NE(jq.find("[Settings]\nCapture=31"), std::string::npos) << jq;
    // The HKEY=3 item goes to Harnel.ini and points its UninstallString at the record's
    // Uninstall.exe.
    const std::string own = ReadBytes(profiles / "Harnel.ini");
    EXPECT_NE(own.find("UninstallString=" + (prefix / "Uninstall/Uninstall.exe").string()),
              std::string::npos)
        << own;
    EXPECT_NE(own.find("and=5"), std::string::npos) << own;

    // Desktop entries in the menu and on the desktop, valid and quoted.
    const fs::path menuEntry = root / "share/applications/线切割 JQ.desktop";
    const fs::path desktopEntry = root / "Desktop/JQ.desktop";
    const std::string entry = ReadBytes(menuEntry);
    // Exec quotes the program path, and the .lnk name becomes both the .desktop file name and the
    // Name line.
    EXPECT_NE(entry.find("Exec=\"" + (prefix / "JQ").string() + "\"\n"), std::string::npos)
        << entry;
    EXPECT_NE(entry.find("Name=线切割 JQ\n"), std::string::npos);
    EXPECT_NE(entry.find("Comment=线切割编程 100%\n"), std::string::npos);
    EXPECT_NE(entry.find("Path=" + prefix.string() + "\n"), std::string::npos);
    // Menu entries get 0644 while desktop entries get 0755, and both must pass
    // desktop-file-validate.
    EXPECT_EQ(ModeOf(menuEntry), 0644u);
    EXPECT_EQ(ModeOf(desktopEntry), 0755u);
    EXPECT_EQ(ValidateDesktopFile(menuEntry), 0);
    EXPECT_EQ(ValidateDesktopFile(desktopEntry), 0);

    // A second install finds the first through its record.
    SystemFolders again = FoldersIn(root, false);
    // Cleared as in Install. The other list asks for $P$\Elsewhere, yet the record found through
    // the same uninstall key wins and gives root/opt/JQ.
    again.installFolder.clear();
    WriteList(root / "other/Setup.LST",
              {u"[INSTPATH]", u"$P$\\Elsewhere", u"[REGITEM]", u"HKEY=3",
               u"KEYNAME=SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\JQ", u"###"});
    ListHead head;
    std::u16string error;
    ASSERT_TRUE(ReadListHead(root / "other/Setup.LST", again, harness.profiles, head, error));
    EXPECT_EQ(again.installFolder, prefix.u16string());

    // Cleared so only the uninstall's messages and starts are checked, with LastText being its
    // final message.
    harness.notifier.shown.clear();
    harness.starter.started.clear();
    ASSERT_TRUE(Uninstall(harness, installed));
    EXPECT_EQ(harness.notifier.LastText(), u"已成功卸载《JQ》。  ");
    // [UNRUNFIRST] starts the program once before anything is removed.
    EXPECT_EQ(harness.starter.started, (std::vector<std::u16string>{(prefix / "JQ").u16string()}));
    EXPECT_FALSE(fs::exists(prefix));
    EXPECT_TRUE(Contents(root / "share/applications").empty());
    EXPECT_TRUE(Contents(root / "Desktop").empty());
    EXPECT_FALSE(fs::exists(profiles / "JQ.ini"));
    // Only the products' bit record stays, as it stays on every system.
    const std::string left = ReadBytes(profiles / "Harnel.ini");
    // The uninstall entry is gone from Harnel.ini, though the file itself remains.
    EXPECT_EQ(left.find("Uninstall"), std::string::npos) << left;

    // A second uninstall finds nothing and still reports success.
    harness.notifier.shown.clear();
    // Only the record list is recreated, so none of the files it names exist. Exactly one message
    // is shown and the result is still true.
    fs::create_directories(prefix / "Uninstall");
    fs::copy_file(dist / "Setup.LST", prefix / "Uninstall/Setup.LST");
    EXPECT_TRUE(Uninstall(harness, installed));
    EXPECT_EQ(harness.notifier.shown.size(), 1u);
    EXPECT_FALSE(fs::exists(prefix));
}

TEST(InstallRun, SystemWideUsesItsOwnProfilesAndRefusesAnUntrustedRecord) {
    const fs::path root = FreshFolder("system_install");
    const fs::path dist = MakeDistribution(root, SampleSetupList());
    Harness harness(FoldersIn(root, true));
    const Installed installed = Install(harness, root, dist, true);
    const fs::path prefix = root / "opt/JQ";
    EXPECT_TRUE(fs::exists(prefix / "JQ"));
    EXPECT_TRUE(fs::exists(root / "profiles/JQ.ini"));

    // A record others may write could name anything to delete.
    fs::permissions(prefix / "Uninstall/Setup.LST", fs::perms::others_write, fs::perm_options::add);
    harness.notifier.shown.clear();
    // The refusal comes before any deletion, so the program and JQ.ini are still there.
    EXPECT_FALSE(Uninstall(harness, installed));
    EXPECT_EQ(harness.notifier.LastText(),
              u"安装记录文件不属于系统管理员或可被他人修改，操作无法进行！");
    EXPECT_TRUE(fs::exists(prefix / "JQ"));
    EXPECT_TRUE(fs::exists(root / "profiles/JQ.ini"));

    fs::permissions(prefix / "Uninstall/Setup.LST", fs::perms::others_write,
                    fs::perm_options::remove);
    // A group-writable record folder is refused too, even once the list file itself is no longer
    // writable by others.
    fs::permissions(prefix / "Uninstall", fs::perms::group_write, fs::perm_options::add);
    EXPECT_FALSE(Uninstall(harness, installed));
    fs::permissions(prefix / "Uninstall", fs::perms::group_write, fs::perm_options::remove);
    // The passing case is checked only when the test runs as root, since only then can the record
    // be owned by root.
    if (geteuid() == 0) {
        EXPECT_TRUE(Uninstall(harness, installed));
        EXPECT_FALSE(fs::exists(prefix));
        EXPECT_FALSE(fs::exists(root / "profiles/JQ.ini"));
    }
}

TEST(InstallRun, KeptFilesStayAndReinstallingOverwritesTheRest) {
    const fs::path root = FreshFolder("keep_install");
    // The -I suffix on jq.png keeps an existing copy, while JQ without it is overwritten.
    std::vector<std::u16string> list = {u"[APPNAME]",
                                        u"JQ",
                                        u"[INSTPATH]",
                                        u"$P$\\JQ",
                                        u"[FILES]",
                                        u"$$$\\FILES\\JQ",
                                        u"$$$\\FILES\\jq.png -I",
                                        u"###"};
    const fs::path dist = MakeDistribution(root, list);
    Harness harness(FoldersIn(root, false));
    WriteBytes(root / "opt/JQ/jq.png", "mine");
    WriteBytes(root / "opt/JQ/JQ", "old");
    // The old file's setuid bit must not survive the overwrite; the result is a plain 0755.
    fs::permissions(root / "opt/JQ/JQ", fs::perms(04755));  // never carried over
    Install(harness, root, dist, false);
    EXPECT_EQ(ReadBytes(root / "opt/JQ/jq.png"), "mine");
    EXPECT_EQ(ReadBytes(root / "opt/JQ/JQ"), "#!/bin/sh\nexit 0\n");
    EXPECT_EQ(ModeOf(root / "opt/JQ/JQ"), 0755u);
}

TEST(InstallRun, HostileListsWriteNothingOutsideTheirFolders) {
    const fs::path root = FreshFolder("hostile_list");
    const fs::path outside = root / "outside";
    WriteBytes(outside / "victim", "precious");
    std::vector<std::u16string> list = {
        u"[APPNAME]",
        u"JQ",
        u"[INSTPATH]",
        u"$P$\\JQ",
        u"[FILES]",
        u"$$$\\FILES\\jq.png/../../../outside/escaped",  // '/' climbs are refused
        u"$P$\\FILES\\jq.png",                           // beside, not inside, the prefix
        u"/tmp\\FILES\\jq.png",                          // no macro: absolute elsewhere
        u"$$$\\FILES\\JQ",                               // a link planted here
        u"$$$\\..\\..\\FILES\\jq.png",                   // its source climbs: refused
        u"###",
        u"[FILELINK]",
        u"SRC=$$$\\JQ",
        u"DES=$$$\\evil.lnk",
        u"###",
        u"[FILELINK]",
        u"SRC=$$$\\JQ",
        u"DES=$M$\\..\\..\\..\\outside\\x.lnk",
        u"###",
        u"[RUNLAST]",
        u"$S$\\driver.sys",
        u"###"};
    const fs::path dist = MakeDistribution(root, list);
    fs::create_directories(root / "opt/JQ");
    // A symlink to the outside file sits where $$$\FILES\JQ would be copied, so the copy must not
    // write through it.
    fs::create_symlink(outside / "victim", root / "opt/JQ/JQ");
    Harness harness(FoldersIn(root, false));
    Install(harness, root, dist, false);

    // Checked by outcome: the outside file is unchanged, nothing new appears outside, nothing
    // lands beside the prefix or in /tmp, and the link itself is left in place.
    EXPECT_EQ(ReadBytes(outside / "victim"), "precious");
    EXPECT_EQ(Contents(outside), (std::vector<fs::path>{"victim"}));
    EXPECT_FALSE(fs::exists(root / "opt/jq.png"));
    EXPECT_FALSE(fs::exists("/tmp/jq.png"));
    EXPECT_TRUE(fs::is_symlink(root / "opt/JQ/JQ"));
    EXPECT_FALSE(fs::exists(root / "opt/JQ/jq.png"));
    EXPECT_TRUE(harness.view.HasLineStarting(u"已拒绝（目标是符号链接或不是普通文件）："));
    EXPECT_TRUE(harness.view.HasLineStarting(u"已拒绝（路径不在允许的文件夹内）："));
    // Each refusal logs a line in the view, and the failed copy and the failed link each show an
    // error. The run-last program is not started.
    EXPECT_TRUE(ShownStarting(harness.notifier, u"复制文件FILES/JQ时发生错误"));
    EXPECT_TRUE(ShownStarting(harness.notifier, u"为程序创建快捷方式时发生错误"));
    EXPECT_TRUE(harness.starter.started.empty());
    // "..\" is dropped from list paths, so the climbing link lands in a sub-menu of the menu.
    EXPECT_EQ(Contents(root / "share/applications"),
              (std::vector<fs::path>{"outside", "outside/x.desktop"}));
}

TEST(InstallRun, UninstallRemovesLinksNeverTargetsAndStaysInsideItsFolders) {
    const fs::path root = FreshFolder("hostile_record");
    const fs::path outside = root / "outside";
    WriteBytes(outside / "victim", "precious");
    WriteBytes(outside / "sub/file", "kept");
    const fs::path prefix = root / "opt/JQ";
    // A record list with a file entry that is a symlink, climbing paths in files, links and
    // folders, and a folder entry that is a symlink to an outside folder.
    WriteList(
        prefix / "Uninstall/Setup.LST",
        {u"[FILES]", u"$$$\\linked", u"$$$\\a/../../../outside/victim", u"$P$\\..\\outside\\victim",
         u"###", u"[FILELINK]", u"DES=$M$\\..\\..\\outside\\victim", u"###", u"[UNDIR]",
         u"$$$\\..\\..\\outside\\sub", u"$$$\\linkdir", u"###"});
    fs::create_symlink(outside / "victim", prefix / "linked");
    fs::create_directory_symlink(outside / "sub", prefix / "linkdir");
    Harness harness(FoldersIn(root, false));
    Installed installed;
    installed.folders = FoldersIn(root, false);
    // No distribution or installer program is needed, because Uninstall takes the record folder
    // from the folders.
    installed.place = {installed.folders, {}, {}, u"JQ"};
    // The link in place of a folder stays, and the uninstall says so.
    EXPECT_FALSE(Uninstall(harness, installed));
    EXPECT_TRUE(
        ShownStarting(harness.notifier, u"《JQ》没有完全卸载，以下文件或文件夹未能删除：\n" +
                                            (prefix / "linkdir").u16string() + u"\n"));
    // The link named as a file is removed as a link, and its target is left untouched.
    EXPECT_FALSE(fs::is_symlink(prefix / "linked"));
    EXPECT_EQ(ReadBytes(outside / "victim"), "precious");
    EXPECT_EQ(ReadBytes(outside / "sub/file"), "kept");
    EXPECT_TRUE(fs::is_symlink(prefix / "linkdir"));  // not a folder: left alone
}

TEST(InstallRun, UninstallListsWhatStayedInsteadOfSuccess) {
    const fs::path root = FreshFolder("uninstall_left");
    const fs::path dist = MakeDistribution(root, SampleSetupList());
    Harness harness(FoldersIn(root, false));
    const Installed installed = Install(harness, root, dist, false);
    const fs::path prefix = root / "opt/JQ";
    // A file the record does not name, and a folder where the record names a file.
    WriteBytes(prefix / "User.mdb", "records");
    // jq.png becomes a folder with content, so removing it as a file fails.
    fs::remove(prefix / "jq.png");
    WriteBytes(prefix / "jq.png/inner", "x");

    harness.notifier.shown.clear();
    EXPECT_FALSE(Uninstall(harness, installed));
    ASSERT_EQ(harness.notifier.shown.size(), 1u);
    // Each path that stayed gets one line, and the install folder itself is listed last because it
    // could not be emptied.
    EXPECT_EQ(harness.notifier.LastText(), u"《JQ》没有完全卸载，以下文件或文件夹未能删除：\n" +
                                               (prefix / "jq.png").u16string() + u"\n" +
                                               (prefix / "User.mdb").u16string() + u"\n" +
                                               (prefix / "jq.png/inner").u16string() + u"\n" +
                                               prefix.u16string() + u"\n");
    EXPECT_EQ(harness.notifier.shown[0].second, 0x1030);
    // The unknown file is also reported in the log view, not only in the message.
    EXPECT_TRUE(harness.view.HasLineStarting(u"未能删除：" + (prefix / "User.mdb").u16string()));
    // Everything else is gone.
    std::vector<fs::path> left = Contents(prefix);
    // Contents order is unspecified, so the list is sorted before comparing.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<fs::path>{"User.mdb", "jq.png", "jq.png/inner"}));
    EXPECT_TRUE(Contents(root / "share/applications").empty());
    EXPECT_TRUE(Contents(root / "Desktop").empty());
}

TEST(InstallRun, MenuFoldersBecomeSubMenusAndDocumentsOpenWithTheirApplication) {
    const fs::path root = FreshFolder("menu_folders");
    std::vector<std::u16string> list = {u"[APPNAME]",
                                        u"JQ",
                                        u"[INSTPATH]",
                                        u"$P$\\JQ",
                                        u"[FILES]",
                                        u"$$$\\FILES\\JQ",
                                        u"$$$\\FILES\\说明.txt",
                                        u"$#$\\Setup.LST",
                                        u"$#$\\Uninstall.exe",
                                        u"###",
                                        u"[FILELINK]",
                                        u"SRC=$$$\\JQ",
                                        u"DES=$M$\\线切割\\锥度计算.lnk",
                                        u"WORKDIR=$$$",
                                        u"###",
                                        u"[FILELINK]",
                                        u"SRC=$$$\\说明.txt",
                                        u"DES=$M$\\线切割\\说明.lnk",
                                        u"###",
                                        u"[FILELINK]",
                                        u"SRC=$$$\\说明.txt",
                                        u"DES=$D$\\资料\\说明.lnk",
                                        u"###"};
    const fs::path dist = MakeDistribution(root, list);
    // A second payload file for the document links, with a non-ASCII name.
    WriteBytes(dist / "FILES/说明.txt", "说明");
    // An entry of the user's own and another product of ours already share the sub-menu.
    const fs::path menu = root / "share/applications";
    const fs::path merged = root / "config/menus/applications-merged";
    const fs::path directories = root / "share/desktop-directories";
    // Another product's merged menu file already names this sub-menu's directory file, and a
    // foreign entry already sits in the sub-menu folder.
    WriteBytes(merged / "trevan-线切割-其他.menu",
               "<Directory>trevan-线切割.directory</Directory>");
    WriteBytes(menu / "线切割/mine.desktop", "[Desktop Entry]\n");
    Harness harness(FoldersIn(root, false));
    const Installed installed = Install(harness, root, dist, false);
    EXPECT_TRUE(harness.notifier.shown.empty()) << wedm::Utf16ToUtf8(harness.notifier.LastText());
    const fs::path prefix = root / "opt/JQ";

    const fs::path program = menu / "线切割/锥度计算.desktop";
    const fs::path document = menu / "线切割/说明.desktop";
    const fs::path onDesktop = root / "Desktop/资料/说明.desktop";
    // A link to a program runs the quoted program path, while links to a document open it with
    // xdg-open, both in the menu and in a desktop sub-folder.
    EXPECT_NE(ReadBytes(program).find("\nExec=\"" + (prefix / "JQ").string() + "\"\n"),
              std::string::npos);
    for (const fs::path& entry : {document, onDesktop}) {
        EXPECT_NE(
            ReadBytes(entry).find("\nExec=xdg-open \"" + (prefix / "说明.txt").string() + "\"\n"),
            std::string::npos)
            << ReadBytes(entry);
    }
    const fs::path directory = directories / "trevan-线切割.directory";
    // The sub-menu gets a directory entry named after the menu folder, shared by name with the
    // other product.
    EXPECT_EQ(ReadBytes(directory), "[Desktop Entry]\nType=Directory\nName=线切割\n");
    for (const fs::path& entry : {program, document, onDesktop, directory})
        EXPECT_EQ(ValidateDesktopFile(entry), 0) << entry;
    std::vector<fs::path> menus = Contents(merged);
    std::sort(menus.begin(), menus.end());
    // Each menu entry gets its own merged menu file, named after the sub-menu and the link.
    EXPECT_EQ(menus, (std::vector<fs::path>{"trevan-线切割-其他.menu", "trevan-线切割-说明.menu",
                                            "trevan-线切割-锥度计算.menu"}));
    EXPECT_NE(ReadBytes(merged / "trevan-线切割-锥度计算.menu")
                  .find("<Filename>线切割-锥度计算.desktop</Filename>"),
              std::string::npos);

    // The uninstall takes its entries and menu files; the folder stays for the entry it did
    // not make.
    harness.notifier.shown.clear();
    ASSERT_TRUE(Uninstall(harness, installed));
    // The foreign entry keeps the sub-menu folder alive, and the directory file stays because the
    // other product's menu file still names it.
    EXPECT_EQ(Contents(menu), (std::vector<fs::path>{"线切割", "线切割/mine.desktop"}));
    EXPECT_EQ(Contents(merged), (std::vector<fs::path>{"trevan-线切割-其他.menu"}));
    EXPECT_TRUE(Contents(root / "Desktop").empty());
    // The other product still uses the sub-menu's name.
    EXPECT_TRUE(fs::exists(directory));

    // Installed and uninstalled alone, it leaves nothing.
    fs::remove(merged / "trevan-线切割-其他.menu");
    fs::remove(menu / "线切割/mine.desktop");
    const Installed again = Install(harness, root, dist, false);
    EXPECT_TRUE(fs::exists(program));
    ASSERT_TRUE(Uninstall(harness, again));
    EXPECT_TRUE(Contents(menu).empty());
    EXPECT_TRUE(Contents(merged).empty());
    EXPECT_TRUE(Contents(directories).empty());
}

TEST(InstallRun, AnOverlongListLineStopsBeforeAnythingIsDone) {
    const fs::path root = FreshFolder("long_line");
    const fs::path dist = MakeDistribution(
        root, {u"[FILES]", u"$$$\\FILES\\JQ", u"$$$\\" + std::u16string(2044, u'x'), u"###"});
    Harness harness(FoldersIn(root, false));
    SystemFolders folders = FoldersIn(root, false);
    RunPlace place{folders, dist, dist / "Harnel", u"JQ"};
    RunServices services = harness.Services();
    // The whole list is checked before any copy, so even the valid first file is not installed.
    EXPECT_FALSE(RunInstallSequence(place, services));
    EXPECT_EQ(harness.notifier.LastText(), u"安装列表Setup.LST第3行超过2047个字符，操作无法进行！");
    EXPECT_FALSE(fs::exists(root / "opt/JQ/JQ"));
}

}  // namespace
}  // namespace harnel
