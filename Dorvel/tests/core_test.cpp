// The dialog's rules without windows: filter, typed names, drawing headers, histories,
// favourites, folder tree, search and the file operations' destinations.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "Dorvel/dir_tree.h"
#include "Dorvel/dorvel_core.h"
#include "Dorvel/folder_reading.h"
#include "dorvel_test_support.h"
#include "platform/file_io.h"
#include "platform/memory_profile.h"
#include "platform/testing/fat_image.h"
#include "platform/testing/no_new_threads.h"

namespace dorvel {
namespace {

namespace fs = std::filesystem;

TEST(DorvelFilter, ParsesTypesAndPatterns) {
    const auto types = ParseFilter(
        u"JQ 图形文件(*.jq)|*.jq|Autop 图形文件(*.dat)|*.dat|代码(*.3b,*.4b)|*.3b;*.4b||");
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(types[0].description, u"JQ 图形文件(*.jq)");
    EXPECT_EQ(types[0].patterns, u"*.jq");
    EXPECT_EQ(types[2].patterns, u"*.3b;*.4b");
    EXPECT_EQ(ExtensionsOf(u"*.jq;*.dxf"), u".jq;.dxf");
    EXPECT_TRUE(IsNativePattern(u"*.dxf;*.JQ"));
    EXPECT_FALSE(IsNativePattern(u"*.jqx"));
    EXPECT_EQ(ParseFilter(u"(*.3b)|*.3b||").size(), 1u);
}

TEST(DorvelFilter, WildcardsIgnoreCase) {
    struct Case {
        const char16_t* name;
        const char16_t* pattern;
        bool match;
    };
    const Case cases[] = {{u"Part.JQ", u"*.jq", true},
                          {u"part.jq.bak", u"*.jq", false},
                          {u"a1.3b", u"a?.3b", true},
                          {u"abc.3b", u"a?.3b", false},
                          {u"x", u"*.*", true},
                          {u"partabc.dxf", u"*abc*.dxf", true},
                          {u"abcpart.dxf", u"*abc*.dxf", true},
                          {u"ab.dxf", u"*abc*.dxf", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.match)
            << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
    }
}

TEST(DorvelTypedName, SaveAndOpenPaths) {
    const auto none = [](const std::u16string&) { return false; };
    EXPECT_EQ(ChosenPathFor(false, u"/d", u"part", u"*.jq", none), u"/d/part.jq");
    EXPECT_EQ(ChosenPathFor(false, u"/d", u"part.jq", u"*.jq", none), u"/d/part.jq");
    EXPECT_EQ(ChosenPathFor(false, u"/d", u"part.JQ", u"*.jq", none), u"/d/part.jq");
    EXPECT_EQ(ChosenPathFor(false, u"/d", u"part.txt", u"*.jq", none), u"/d/part.txt.jq");
    // Open: the first existing candidate, else the last tried.
    const auto only4b = [](const std::u16string& p) { return p == u"/d/a.4b"; };
    EXPECT_EQ(ChosenPathFor(true, u"/d", u"a", u"*.3b;*.4b", only4b), u"/d/a.4b");
    EXPECT_EQ(ChosenPathFor(true, u"/d", u"z", u"*.3b;*.4b", none), u"/d/z.4b");
}

// What OK is told of the disk for a name typed, in the shown folder or where the program was
// started when the shown folder is none on the disk, or for the entry chosen.
TEST(DorvelTypedName, WhatTheDiskSaysForOk) {
    TempFolder folder;
    const std::u16string root = wedm::Utf8ToUtf16(folder.path.string());
    std::ofstream(folder.path / "a.jq") << "x";
    fs::create_directories(folder.path / "sub");
    struct Case {
        const char* what;
        bool openMode;
        std::u16string name;
        std::u16string folder;
        std::u16string entry;  // the chosen entry's path; empty: none
        OkFacts facts;
    };
    const std::u16string a = root + u"/a.jq";
    const Case cases[] = {
        {"typed without extension", true, u"a", root, u"", {false, a, false, true}},
        {"typed folder", true, u"sub/", root, u"", {false, root + u"/sub", true, true}},
        {"typed path", true, a, u"/nowhere", u"", {false, a, false, true}},
        {"not there", true, u"z", root, u"", {false, root + u"/z.jq", false, false}},
        {"saved anew", false, u"z", root, u"", {false, root + u"/z.jq", false, false}},
        {"shown folder none", true, u"a", kComputerPath, u"", {false, a, false, true}},
        {"entry named", true, u"a.jq", root, a, {true, a, false, true}},
        {"entry named over", true, u"z", root, a, {false, root + u"/z.jq", false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OkQuestion question;
        question.openMode = c.openMode;
        question.name = c.name;
        question.folder = c.folder;
        question.currentFolder = root;
        question.patterns = u"*.jq";
        question.hasEntry = !c.entry.empty();
        question.entryPath = c.entry;
        question.entryLabel = FileNameOf(c.entry);
        const OkFacts facts = AskDiskForOk(question);
        EXPECT_EQ(facts.namesEntry, c.facts.namesEntry);
        EXPECT_EQ(facts.chosen, c.facts.chosen);
        EXPECT_EQ(facts.chosenIsFolder, c.facts.chosenIsFolder);
        EXPECT_EQ(facts.chosenExists, c.facts.chosenExists);
    }
}

TEST(DorvelHeader, ReadsInfoOfSearchedTagsOnly) {
    TempFolder folder;
    const wedm::DrawingInfoTexts info{u"图一", u"Zhang", u"客户", u"Cr12", u"备注"};
    WriteDrawing(folder.path / "a.jq", info);
    wedm::DrawingInfoTexts read;
    ASSERT_TRUE(ReadDrawingHeader(folder.path / "a.jq", read));
    EXPECT_EQ(read.title, info.title);
    EXPECT_EQ(read.writer, info.writer);
    EXPECT_EQ(read.user, info.user);
    EXPECT_EQ(read.material, info.material);
    EXPECT_EQ(read.remark, info.remark);
    for (const char* tag : {"Ulmix00", "Ulmix01", "*.JQ330"}) {
        WriteDrawing(folder.path / "b.jq", info, tag);
        EXPECT_TRUE(ReadDrawingHeader(folder.path / "b.jq", read)) << tag;
    }
    // Older versions and other files never match while info is wanted.
    for (const char* tag : {"JQ8", "Ulmix0", "Ulmix02"}) {
        WriteDrawing(folder.path / "c.jq", info, tag);
        EXPECT_FALSE(ReadDrawingHeader(folder.path / "c.jq", read)) << tag;
    }
    EXPECT_FALSE(ReadDrawingHeader(folder.path / "missing.jq", read));
    // A FIFO with a drawing's name would hold the search up waiting for a writer.
    ASSERT_EQ(mkfifo((folder.path / "pipe.jq").c_str(), 0600), 0);
    EXPECT_FALSE(ReadDrawingHeader(folder.path / "pipe.jq", read));

    EXPECT_EQ(MatchDrawingHeader(folder.path / "a.jq", MakeFindData(u"zhang", u"", u"", true)), 1);
    EXPECT_EQ(MatchDrawingHeader(folder.path / "a.jq", MakeFindData(u"Li", u"", u"", true)), 0);
    EXPECT_EQ(
        MatchDrawingHeader(folder.path / "a.jq", MakeFindData(u"ZHANG", u"客户", u"cr12", true)),
        1);
    EXPECT_EQ(MatchDrawingHeader(folder.path / "c.jq", MakeFindData(u"", u"", u"", true)), 0);
}

TEST(DorvelSearch, PatternsFromNameAndType) {
    EXPECT_EQ(SearchPatterns(u"", u"*.jq"), u"**.jq");
    EXPECT_EQ(SearchPatterns(u"abc", u"*.jq;*.dxf"), u"*abc*.jq;*abc*.dxf");
    EXPECT_EQ(SearchPatterns(u"part.*", u"*.jq"), u"part.*");
    EXPECT_EQ(SearchPatterns(u"p?rt", u"*.jq"), u"p?rt*.jq");
}

TEST(DorvelSearch, FindsEachMatchOnceThroughLinksAndOverlappingStarts) {
    TempFolder folder;
    fs::create_directories(folder.path / "a" / "deep");
    fs::create_directories(folder.path / "b");
    WriteDrawing(folder.path / "one.jq", {u"", u"Wang", u"", u"", u""});
    WriteDrawing(folder.path / "a" / "two.jq", {u"", u"wang", u"", u"", u""});
    WriteDrawing(folder.path / "a" / "deep" / "three.JQ", {u"", u"WANG", u"", u"", u""});
    WriteDrawing(folder.path / "b" / "other.jq", {u"", u"Li", u"", u"", u""});
    std::ofstream(folder.path / "b" / "wang.dxf") << "0\nEOF\n";
    // A link back up would loop forever if links to folders were not checked.
    fs::create_directory_symlink(folder.path, folder.path / "b" / "loop");
    fs::create_directory_symlink(folder.path / "a", folder.path / "link_to_a");

    const std::u16string root = wedm::Utf8ToUtf16(folder.path.string());
    const std::vector<std::u16string> starts = {root, root + u"/a", root + u"/b"};
    std::atomic<int> stop{0};
    std::set<std::u16string> found;
    std::size_t calls = 0;
    SearchFolders(starts, u"*.jq", MakeFindData(u"wang", u"", u"", true), stop,
                  [&](FoundFile&& file) {
                      ++calls;
                      found.insert(file.name);
                  });
    EXPECT_EQ(calls, 3u);
    EXPECT_EQ(found, (std::set<std::u16string>{u"one.jq", u"two.jq", u"three.JQ"}));

    // Without subfolders only the start folders themselves are scanned.
    found.clear();
    SearchFolders({root}, u"*", MakeFindData(u"", u"", u"", false), stop,
                  [&](FoundFile&& file) { found.insert(file.name); });
    EXPECT_EQ(found, (std::set<std::u16string>{u"one.jq"}));

    // A stop request ends the search before the next file.
    stop = 1;
    EXPECT_EQ(
        SearchFolders(starts, u"*", MakeFindData(u"", u"", u"", true), stop, [](FoundFile&&) {}),
        0u);
}

TEST(DorvelSearch, TwoThousandDrawingsGiveExactlyTheMatchingOnes) {
    TempFolder folder;
    const std::set<std::string> wanted = GenerateDrawingTree(folder.path, 2000);
    ASSERT_EQ(wanted.size(), 2000u / 70 + 1);  // i = 5 mod 7 and 3 mod 10: i = 33 mod 70
    std::atomic<int> stop{0};
    std::set<std::string> found;
    SearchFolders({wedm::Utf8ToUtf16(folder.path.string())}, SearchPatterns(u"", u"*.jq"),
                  MakeFindData(u"w3", u"", u"m5", true), stop, [&](FoundFile&& file) {
                      EXPECT_TRUE(found.insert(wedm::Utf16ToUtf8(file.path)).second);
                  });
    EXPECT_EQ(found, wanted);
}

TEST(DorvelHistory, SplitsAndJoins) {
    EXPECT_EQ(SplitHistory(u"A|B|C"), (std::vector<std::u16string>{u"A", u"B", u"C"}));
    std::u16string fifteen;
    for (int i = 0; i < 15; ++i) {
        if (i != 0) {
            fifteen += u'|';
        }
        fifteen += static_cast<char16_t>(u'a' + i);
    }
    EXPECT_EQ(SplitHistory(fifteen).size(), 11u);
    EXPECT_EQ(SplitHistory(u"A||B"), (std::vector<std::u16string>{u"A"}));
    EXPECT_EQ(JoinHistory(u"D", {u"A", u"B", u"C"}), u"D|A|B|C");
    // The chosen text moves to the front instead of appearing twice.
    EXPECT_EQ(JoinHistory(u"B", {u"A", u"B", u"C"}), u"B|A|C");
}

TEST(DorvelFavourites, WrittenInOrderAndRemovedForGood) {
    wedm::MemoryProfile profile;
    WriteFavourites(profile, {u"/a", u"/b", u"/c"});
    EXPECT_EQ(ReadFavourites(profile), (std::vector<std::u16string>{u"/a", u"/b", u"/c"}));
    WriteFavourites(profile, {u"/b"});
    EXPECT_EQ(ReadFavourites(profile), (std::vector<std::u16string>{u"/b"}));
    WriteFavourites(profile, {});
    EXPECT_TRUE(ReadFavourites(profile).empty());
    std::vector<std::u16string> many;
    for (int i = 0; i < 26; ++i) {
        many.push_back(u"/f" + wedm::Utf8ToUtf16(std::to_string(i)));
    }
    WriteFavourites(profile, many);
    EXPECT_EQ(ReadFavourites(profile).size(), kMaxFavourites);
}

// A favourite whose name is no UTF-8 (GBK bytes of 测试) goes into the profile as a file URI
// of its bytes and comes back as those bytes; other favourites stay as they were.
TEST(DorvelFavourites, FolderWhoseNameIsNoUtf8KeepsItsBytes) {
    wedm::MemoryProfile profile;
    const std::u16string gbk = wedm::FileNameToUtf16("/data/\xB2\xE2\xCA\xD4");
    WriteFavourites(profile, {gbk, u"/data/测试"});
    EXPECT_EQ(ReadProfileString(profile, u"A"), u"file:///data/%B2%E2%CA%D4");
    EXPECT_EQ(ReadProfileString(profile, u"B"), u"/data/测试");
    EXPECT_EQ(ReadFavourites(profile), (std::vector<std::u16string>{gbk, u"/data/测试"}));
}

TEST(DorvelTree, PlacesChainsAndUp) {
    Places places;
    places.desktop = u"/home/u/Desktop";
    places.home = u"/home/u";
    places.documents = u"/home/u/Documents";
    places.drives = {{u"/", u"/"}, {u"usb", u"/media/u/usb"}};
    places.shares = {{u"nas", u"/mnt/nas"}};
    places.desktopFolders = {u"/home/u/Desktop/zeta", u"/home/u/Desktop/alpha"};
    DirTree tree;
    tree.FillRoots(places);
    std::vector<std::u16string> paths;
    for (const auto& item : tree.Items()) {
        paths.push_back(item.path);
    }
    EXPECT_EQ(paths, (std::vector<std::u16string>{
                         u"/home/u/Desktop", u"/home/u", u"/home/u/Documents", kComputerPath, u"/",
                         u"/media/u/usb", kNetworkPath, u"/mnt/nas", u"/home/u/Desktop/alpha",
                         u"/home/u/Desktop/zeta"}));
    const std::size_t fixed = tree.Items().size();

    // A listed folder inserts nothing.
    EXPECT_EQ(tree.SelectPath(u"/home/u/Documents", true), 2);
    EXPECT_EQ(tree.Items().size(), fixed);
    // A folder below a listed one joins it with its chain.
    const int b = tree.SelectPath(u"/home/u/Documents/a/b", true);
    EXPECT_EQ(b, 4);
    EXPECT_EQ(tree.Items()[3].path, u"/home/u/Documents/a");
    EXPECT_EQ(tree.Items()[3].indent, 2);
    EXPECT_EQ(tree.Items()[4].indent, 3);
    tree.GoUp();
    EXPECT_EQ(tree.PathAt(tree.Selected()), u"/home/u/Documents/a");
    // A new selection replaces the previous chain.
    tree.SelectPath(u"/media/u/usb/x", true);
    EXPECT_EQ(tree.Items().size(), fixed + 1);
    tree.GoUp();
    EXPECT_EQ(tree.PathAt(tree.Selected()), u"/media/u/usb");
    tree.SelectPath(u"/home/u/Documents", true);
    tree.GoUp();
    EXPECT_EQ(tree.Selected(), 0);
    // Not a folder: nothing.
    EXPECT_EQ(tree.SelectPath(u"relative", false), -1);

    // A drive plugged in and removed again.
    tree.SelectPath(u"/media/u/usb", true);
    tree.RefreshMounts({{u"/", u"/"}, {u"f", u"/media/u/f"}, {u"usb", u"/media/u/usb"}},
                       places.shares);
    EXPECT_EQ(tree.Items()[5].path, u"/media/u/f");
    EXPECT_EQ(tree.PathAt(tree.Selected()), u"/media/u/usb");
    tree.RefreshMounts({{u"/", u"/"}}, {});
    EXPECT_EQ(tree.Items().size(), fixed - 2);
}

TEST(DorvelMounts, ClassifiesFileSystems) {
    EXPECT_TRUE(IsNetworkFileSystem("nfs4"));
    EXPECT_TRUE(IsNetworkFileSystem("cifs"));
    EXPECT_TRUE(IsDriveMount("/dev/sda1", "ext4", "/"));
    EXPECT_TRUE(IsDriveMount("/dev/sdb1", "vfat", "/media/u/USB"));
    EXPECT_FALSE(IsDriveMount("proc", "proc", "/proc"));
    EXPECT_FALSE(IsDriveMount("/dev/loop3", "squashfs", "/snap/core/1"));
    EXPECT_FALSE(IsDriveMount("server:/x", "nfs", "/mnt/x"));
}

// The mount table read as text: the optional fields before "-" vary, and the kernel writes a
// blank in a name as "\040".
TEST(DorvelMounts, ReadsTheMountTable) {
    const std::string table =
        "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
        "46 28 0:41 / /tmp/x/stick rw,nosuid shared:5 master:1 - fuse.fusefat fusefat rw\n"
        "47 28 0:42 / /media/u/MY\\040STICK rw - vfat /dev/sdb1 rw\n"
        "48 28 0:43 / /mnt/share rw - cifs //server/share rw\n"
        "broken line\n";
    const std::vector<MountLine> mounts = ParseMountTable(table);
    ASSERT_EQ(mounts.size(), 4u);
    EXPECT_EQ(mounts[0].root, "/");
    EXPECT_EQ(mounts[0].device, "/dev/vda");
    EXPECT_EQ(mounts[1].type, "fuse.fusefat");
    EXPECT_EQ(mounts[1].root, "/tmp/x/stick");
    EXPECT_EQ(mounts[2].root, "/media/u/MY STICK");
    EXPECT_EQ(mounts[2].device, "/dev/sdb1");
    EXPECT_EQ(mounts[3].type, "cifs");
    EXPECT_EQ(mounts[3].device, "//server/share");
}

TEST(DorvelFileOperations, NewFolderPasteCopyMove) {
    TempFolder folder;
    const std::u16string root = wedm::Utf8ToUtf16(folder.path.string());
    EXPECT_EQ(MakeNewFolder(root), u"新文件夹 (1)");
    EXPECT_EQ(MakeNewFolder(root), u"新文件夹 (2)");
    // A folder that cannot take new folders gives up at once.
    EXPECT_FALSE(MakeNewFolder(root + u"/missing").has_value());

    EXPECT_EQ(PasteDestination(u"/d", u"/s/a.jq"), u"/d/a.jq");
    EXPECT_EQ(PasteDestination(u"/d", u"/s/sub/"), u"/d/sub");
    for (const char16_t* bad : {u"", u"/s/.", u"/s/..", u"/"}) {
        EXPECT_FALSE(PasteDestination(u"/d", bad).has_value());
    }

    std::ofstream(folder.path / "a.jq") << "a";
    std::ofstream(folder.path / "b.jq") << "b";
    EXPECT_FALSE(CopyEntry(root + u"/a.jq", root + u"/b.jq").empty());
    EXPECT_FALSE(MoveEntry(root + u"/a.jq", root + u"/b.jq").empty());
    std::ifstream kept(folder.path / "b.jq");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "b");
    EXPECT_TRUE(CopyEntry(root + u"/a.jq", root + u"/c.jq").empty());
    EXPECT_TRUE(MoveEntry(root + u"/c.jq", root + u"/新文件夹 (1)/c.jq").empty());
    EXPECT_TRUE(fs::exists(folder.path / "新文件夹 (1)" / "c.jq"));
    EXPECT_FALSE(CopyEntry(root + u"/新文件夹 (1)", root + u"/新文件夹 (1)/inner").empty());
    EXPECT_TRUE(CopyEntry(root + u"/新文件夹 (1)", root + u"/copy").empty());
    EXPECT_TRUE(fs::exists(folder.path / "copy" / "c.jq"));

    EXPECT_TRUE(RenameKeepsExtension(u"a.jq", u"b.JQ"));
    EXPECT_FALSE(RenameKeepsExtension(u"a.jq", u"b.txt"));
    EXPECT_TRUE(RenameKeepsExtension(u".profile", u"x"));
    EXPECT_TRUE(RenameKeepsExtension(u"noext", u"x.txt"));
    // The part a rename offers for typing over: the name before its extension.
    EXPECT_EQ(ExtensionStart(u"plate.jq"), 5u);
    EXPECT_EQ(ExtensionStart(u"v1.2.dxf"), 4u);
    EXPECT_EQ(ExtensionStart(u".profile"), 8u);
    EXPECT_EQ(ExtensionStart(u"noext"), 5u);
}

// An entry is gone when nothing is at its path, not even a link that leads nowhere; a name
// that is no UTF-8 is looked at by its bytes.
TEST(DorvelFileOperations, AnEntryIsGoneWhenNothingIsAtItsPath) {
    TempFolder folder;
    const std::u16string root = wedm::Utf8ToUtf16(folder.path.string());
    std::ofstream(folder.path / "a.jq") << "a";
    std::ofstream(folder.path / "\xB2\xE3.jq") << "b";
    fs::create_symlink(folder.path / "missing.jq", folder.path / "link.jq");
    fs::create_directory(folder.path / "sub");
    const struct {
        std::u16string path;
        bool gone;
    } cases[] = {
        {root + u"/a.jq", false},
        {wedm::FileNameToUtf16((folder.path / "\xB2\xE3.jq").native()), false},
        {root + u"/link.jq", false},
        {root + u"/sub", false},
        {root + u"/missing.jq", true},
        {root + u"/nothing/a.jq", true},
        {u"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EntryGone(c.path), c.gone) << wedm::Utf16ToUtf8(c.path);
    }
}

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// A move onto the file itself loses nothing: on this system's disk, of two hard links of one
// file the old name goes and the file stays under the new one; what fails is told in Chinese.
TEST(DorvelFileOperations, AMoveOntoTheFileItselfKeepsIt) {
    TempFolder folder;
    const std::u16string root = folder.Text();
    std::ofstream(folder.path / "a.jq") << "a";
    fs::create_hard_link(folder.path / "a.jq", folder.path / "b.jq");
    EXPECT_TRUE(SameFile(root + u"/a.jq", root + u"/b.jq"));
    EXPECT_EQ(MoveEntry(root + u"/a.jq", root + u"/b.jq"), u"");
    EXPECT_EQ(Names(folder.path), (std::set<std::string>{"b.jq"}));
    EXPECT_EQ(Bytes(folder.path / "b.jq"), "a");
    EXPECT_EQ(MoveEntry(root + u"/b.jq", root + u"/b.jq"), u"");
    EXPECT_EQ(Bytes(folder.path / "b.jq"), "a");
    EXPECT_EQ(MoveEntry(root + u"/missing.jq", root + u"/c.jq"), u"系统找不到指定的文件或路径。");
    EXPECT_EQ(CopyEntry(root + u"/missing.jq", root + u"/c.jq"), u"系统找不到指定的文件或路径。");
}

// What a paste replaces is looked at where the file system puts it. With q a link to p/X,
// q/X lies inside p/X, and p/X/X pasted as p/X replaces the folder that holds it; a link
// pasted onto what it leads to, file or folder, is pasted onto itself.
TEST(DorvelFileOperations, APasteIsWeighedWhereTheLinksLead) {
    TempFolder folder;
    const std::u16string root = folder.Text();
    fs::create_directories(folder.path / "p" / "X" / "X");
    fs::create_directory_symlink(folder.path / "p" / "X", folder.path / "q");
    fs::create_directories(folder.path / "data" / "jobs");
    std::ofstream(folder.path / "data" / "f.jq") << "f";
    fs::create_directories(folder.path / "x");
    fs::create_directory_symlink(folder.path / "data" / "jobs", folder.path / "x" / "jobs");
    fs::create_symlink(folder.path / "data" / "f.jq", folder.path / "x" / "f.jq");
    EXPECT_TRUE(FolderHolds(root + u"/p/X", root + u"/q/X"));
    EXPECT_TRUE(FolderHolds(root + u"/p", root + u"/q/X"));
    EXPECT_TRUE(FolderHolds(root + u"/p/X", root + u"/p/X/X"));
    EXPECT_FALSE(FolderHolds(root + u"/q", root + u"/p/X"));
    EXPECT_FALSE(FolderHolds(root + u"/p/X/X", root + u"/p/X"));
    EXPECT_FALSE(FolderHolds(root + u"/data", root + u"/x/jobs"));

    EXPECT_TRUE(PastesOntoItself(root + u"/x/jobs", root + u"/data/jobs"));
    EXPECT_TRUE(PastesOntoItself(root + u"/x/f.jq", root + u"/data/f.jq"));
    EXPECT_TRUE(PastesOntoItself(root + u"/data/f.jq", root + u"/data/f.jq"));
    EXPECT_FALSE(PastesOntoItself(root + u"/data/f.jq", root + u"/x/f.jq"));
    EXPECT_FALSE(PastesOntoItself(root + u"/x/jobs", root + u"/p/jobs"));
}

// A link pasted over a folder it leads into, through any number of links, would leave it
// leading into the trash: data/jobs holds sub, which x/jobs leads to, and y/jobs leads to x/jobs.
TEST(DorvelFileOperations, ALinkLeadsIntoTheFoldersAboveWhatItReaches) {
    TempFolder folder;
    const std::u16string root = folder.Text();
    fs::create_directories(folder.path / "data" / "jobs" / "sub");
    fs::create_directories(folder.path / "x");
    fs::create_directories(folder.path / "y");
    fs::create_directory_symlink("../data/jobs/sub", folder.path / "x" / "jobs");
    fs::create_symlink("../x/jobs", folder.path / "y" / "jobs");
    fs::create_symlink("b.jq", folder.path / "x" / "a.jq");
    fs::create_symlink("a.jq", folder.path / "x" / "b.jq");
    const struct {
        const char16_t* folder;
        const char16_t* path;
        bool leads;
    } cases[] = {
        {u"/data/jobs", u"/x/jobs", true}, {u"/data/jobs", u"/y/jobs", true},
        {u"/data", u"/y/jobs", true},      {u"/data/jobs/sub", u"/x/jobs", true},
        {u"/x", u"/data/jobs/sub", false},  // no link
        {u"/y", u"/x/jobs", false},        {u"/data/other", u"/x/jobs", false},
        {u"/data", u"/x/a.jq", false},  // a loop leads nowhere
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LeadsInto(root + c.folder, root + c.path), c.leads)
            << wedm::Utf16ToUtf8(c.folder) << " " << wedm::Utf16ToUtf8(c.path);
    }
}

// A link is copied as a link, whatever it leads to: a loop of links, a link to the folder above
// the copy or to the top of the disk. A copy that fails leaves nothing of itself and names the
// file that failed; a source that is gone is told.
TEST(DorvelFileOperations, ACopyTakesLinksAsLinksAndLeavesNothingWhenItFails) {
    TempFolder folder;
    const std::u16string root = folder.Text();
    fs::create_directories(folder.path / "x" / "sub");
    fs::create_directories(folder.path / "y");
    fs::create_symlink("b.jq", folder.path / "x" / "a.jq");
    fs::create_symlink("a.jq", folder.path / "x" / "b.jq");
    fs::create_directory_symlink(folder.path, folder.path / "x" / "up");
    fs::create_directory_symlink("/", folder.path / "x" / "top");
    for (const char* name : {"a.jq", "up", "top"}) {
        SCOPED_TRACE(name);
        const std::u16string copied = root + u"/x/sub/" + wedm::Utf8ToUtf16(name);
        EXPECT_EQ(CopyEntry(root + u"/x/" + wedm::Utf8ToUtf16(name), copied), u"");
        EXPECT_EQ(fs::read_symlink(wedm::Utf16ToUtf8(copied)),
                  fs::read_symlink(folder.path / "x" / name));
    }
    // The folder x with its links, the loop among them.
    EXPECT_EQ(CopyEntry(root + u"/x", root + u"/y/x"), u"");
    EXPECT_EQ(Names(folder.path / "y" / "x"),
              (std::set<std::string>{"a.jq", "b.jq", "sub", "top", "up"}));
    EXPECT_EQ(fs::read_symlink(folder.path / "y" / "x" / "b.jq"), "a.jq");

    fs::create_directories(folder.path / "z" / "inner");
    std::ofstream(folder.path / "z" / "a.jq") << "a";
    ASSERT_EQ(mkfifo((folder.path / "z" / "inner" / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(CopyEntry(root + u"/z", root + u"/y/z"),
              u"复制" + root + u"/z/inner/pipe时出错：不能复制设备或管道等特殊文件。");
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder.path / "y" / "z")));
    EXPECT_EQ(CopyEntry(root + u"/z/inner/pipe", root + u"/y/pipe"),
              u"不能复制设备或管道等特殊文件。");
    EXPECT_EQ(CopyEntry(root + u"/gone/a.jq", root + u"/y/a.jq"), u"系统找不到指定的文件或路径。");
    EXPECT_EQ(Names(folder.path / "y"), (std::set<std::string>{"x"}));
}

// A folder on a stick that stopped answering is asked for again and again, each request
// stopping the one before, as 刷新 does: one worker waits on it, not one per request. Once the
// stick answers, the last request gets the folder's entries; those stopped while they waited
// for their turn get nothing.
TEST(DorvelFolderReading, AFolderWhoseReadingWaitsIsReadByOneWorker) {
    TempFolder folder;
    wedm::FatImage stick(folder.path);
    if (!stick.Mounted()) {
        GTEST_SKIP() << "no FAT image mounted: " << stick.Why();
    }
    fs::create_directories(stick.Root() / "jobs");
    std::ofstream(stick.Root() / "jobs" / "a.jq") << "a";
    const std::u16string jobs = wedm::FileNameToUtf16((stick.Root() / "jobs").native());
    std::mutex mutex;
    std::vector<std::pair<int, FolderListing>> answers;
    const int workers = wedm::UnwaitedRunning();
    stick.Pause();
    std::shared_ptr<std::atomic<int>> stop;
    const int requests = 50;
    for (int i = 0; i < requests; ++i) {
        if (stop) {
            *stop = 1;
        }
        stop = std::make_shared<std::atomic<int>>(0);
        ASSERT_TRUE(ReadFolderUnwaited({{jobs, u"*.jq", {}, {}},
                                        stop,
                                        {},
                                        [&mutex, &answers, i](const FolderListing& listing) {
                                            std::lock_guard lock(mutex);
                                            answers.emplace_back(i, listing);
                                        }}));
    }
    EXPECT_EQ(FoldersBeingRead(), 1u);
    EXPECT_EQ(wedm::UnwaitedRunning(), workers + 1);
    stick.Resume();
    for (int i = 0; i < 20000 && FoldersBeingRead() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(FoldersBeingRead(), 0u);
    std::lock_guard lock(mutex);
    ASSERT_FALSE(answers.empty());
    // The first was under way when it was stopped: what it read is its own.
    for (const auto& [request, listing] : answers) {
        EXPECT_TRUE(request == 0 || request == requests - 1) << request;
    }
    EXPECT_EQ(answers.back().first, requests - 1);
    EXPECT_EQ(answers.back().second.error, 0);
    ASSERT_EQ(answers.back().second.entries.size(), 1u);
    EXPECT_EQ(answers.back().second.entries[0].name, u"a.jq");
}

// No worker can start: nothing is read, not on the caller's thread either, and the folder is
// not left marked as being read.
TEST(DorvelFolderReading, WithoutAWorkerNothingIsRead) {
    TempFolder folder;
    bool answered = false;
    bool watched = false;
    {
        wedm::test::NoNewThreads noThreads;
        EXPECT_FALSE(ReadFolderUnwaited({{folder.Text(), u"*.jq", {}, {}},
                                         std::make_shared<std::atomic<int>>(0),
                                         [&watched] { watched = true; },
                                         [&answered](const FolderListing&) { answered = true; }}));
    }
    EXPECT_FALSE(answered);
    EXPECT_FALSE(watched);
    EXPECT_EQ(FoldersBeingRead(), 0u);
}

// On a FAT stick a.jq renamed A.jq, and the folder sub renamed SUB, keep what they hold under
// the new spelling, in the stick's own listing.
TEST(DorvelFileOperations, ACaseOnlyRenameOnAFatStickRenames) {
    TempFolder folder;
    wedm::FatImage stick(folder.path);
    if (!stick.Mounted()) {
        GTEST_SKIP() << "no FAT image mounted: " << stick.Why();
    }
    const fs::path& m = stick.Root();
    const std::u16string root = wedm::FileNameToUtf16(m.native());
    fs::create_directories(m / "sub");
    std::ofstream(m / "a.jq") << "a";
    std::ofstream(m / "sub" / "c.jq") << "c";
    EXPECT_EQ(MoveEntry(root + u"/a.jq", root + u"/A.jq"), u"");
    EXPECT_EQ(MoveEntry(root + u"/sub", root + u"/SUB"), u"");
    EXPECT_EQ(Names(m), (std::set<std::string>{"A.jq", "SUB"}));
    EXPECT_EQ(Bytes(m / "A.jq"), "a");
    EXPECT_EQ(Bytes(m / "SUB" / "c.jq"), "c");
}

// The search passes over the desktop's trash folders: on a stick, in the home.
TEST(DorvelSearch, PassesOverTrashFolders) {
    TempFolder folder;
    for (const char* name : {"c.jq", ".Trash-0/files/c.jq", ".Trash/files/c.jq", "Trash/c.jq",
                             "home/.local/share/Trash/files/c.jq"}) {
        fs::create_directories((folder.path / name).parent_path());
        std::ofstream(folder.path / name) << "c";
    }
    const char* home = std::getenv("XDG_DATA_HOME");
    const std::string kept = home != nullptr ? home : "";
    setenv("XDG_DATA_HOME", (folder.path / "home/.local/share").c_str(), 1);
    std::atomic<int> stop{0};
    std::set<std::u16string> found;
    SearchFolders({folder.Text()}, u"*.jq", MakeFindData(u"", u"", u"", true), stop,
                  [&](FoundFile&& file) { found.insert(file.path); });
    if (home != nullptr) {
        setenv("XDG_DATA_HOME", kept.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
    EXPECT_EQ(found,
              (std::set<std::u16string>{folder.Text() + u"/c.jq", folder.Text() + u"/Trash/c.jq"}));
}

// Windows's recycle bins are passed over at the top of a stick, where Windows makes them; a
// user's folders of those names below it are searched.
TEST(DorvelSearch, PassesOverRecycleBinsAtTheTopOfADriveOnly) {
    TempFolder folder;
    wedm::FatImage stick(folder.path);
    if (!stick.Mounted()) {
        GTEST_SKIP() << "no FAT image mounted: " << stick.Why();
    }
    const fs::path& m = stick.Root();
    for (const char* name : {"d.jq", "$RECYCLE.BIN/r.jq", "RECYCLER/r.jq", "Recycled/r.jq",
                             "parts/Recycled/p.jq", "parts/RECYCLER/q.jq"}) {
        fs::create_directories((m / name).parent_path());
        std::ofstream(m / name) << "c";
    }
    std::atomic<int> stop{0};
    std::set<std::string> found;
    SearchFolders(
        {wedm::FileNameToUtf16(m.native())}, u"*.jq", MakeFindData(u"", u"", u"", true), stop,
        [&](FoundFile&& file) {
            found.insert(fs::path(wedm::Utf16ToFileName(file.path)).lexically_relative(m).string());
        });
    EXPECT_EQ(found, (std::set<std::string>{"d.jq", "parts/Recycled/p.jq", "parts/RECYCLER/q.jq"}));
}

// What `fill` bytes make: a file of that size whose bytes tell their place.
void WriteBytes(const fs::path& path, std::size_t size, char fill) {
    std::string bytes(size, fill);
    for (std::size_t i = 0; i < size; i += 4096) {
        bytes[i] = static_cast<char>(i / 4096);
    }
    std::ofstream(path, std::ios::binary) << bytes;
}

// Each entry of the folder, a folder's as "name/" followed by what it holds, a link's as
// "name->target", a file's as "name=bytes".
std::set<std::string> Tree(const fs::path& folder, const std::string& under = "") {
    std::set<std::string> tree;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = under + entry.path().filename().string();
        if (entry.is_symlink()) {
            tree.insert(name + "->" + fs::read_symlink(entry.path()).string());
        } else if (entry.is_directory()) {
            tree.insert(name + "/");
            tree.merge(Tree(entry.path(), name + "/"));
        } else {
            tree.insert(name + "=" + Bytes(entry.path()));
        }
    }
    return tree;
}

// A replace takes the target's name with the whole new entry, whatever either is, and leaves
// nothing else beside it; a copy keeps its source, a move not.
TEST(DorvelFileOperations, AReplacePutsTheWholeNewEntryInTheOldOnesPlace) {
    enum Kind { kFile, kFolder, kLink };
    const auto make = [](const fs::path& path, Kind kind, const std::string& mark) {
        if (kind == kFile) {
            std::ofstream(path) << mark;
        } else if (kind == kFolder) {
            fs::create_directories(path / "inner");
            std::ofstream(path / "inner" / "f.jq") << mark;
        } else {
            fs::create_symlink(mark, path);
        }
    };
    const struct {
        Kind from;
        Kind to;
        std::set<std::string> result;
    } cases[] = {
        {kFile, kFile, {"t.jq=new"}},
        {kFolder, kFile, {"t.jq/", "t.jq/inner/", "t.jq/inner/f.jq=new"}},
        {kFile, kFolder, {"t.jq=new"}},
        {kFolder, kFolder, {"t.jq/", "t.jq/inner/", "t.jq/inner/f.jq=new"}},
        {kLink, kFile, {"t.jq->new"}},
        {kFile, kLink, {"t.jq=new"}},
    };
    for (const bool move : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "move " << move << " " << c.from << " over " << c.to);
            TempFolder folder;
            fs::create_directories(folder.path / "s");
            fs::create_directories(folder.path / "d");
            make(folder.path / "s" / "n.jq", c.from, "new");
            make(folder.path / "d" / "t.jq", c.to, "old");
            const std::u16string from = folder.Text() + u"/s/n.jq";
            const std::u16string to = folder.Text() + u"/d/t.jq";
            EXPECT_EQ(move ? MoveOver(from, to) : CopyOver(from, to), u"");
            EXPECT_EQ(Tree(folder.path / "d"), c.result);
            EXPECT_EQ(fs::exists(fs::symlink_status(folder.path / "s" / "n.jq")), !move);
        }
    }
}

// A replace that fails leaves the old entry whole under its name, and says so: a folder that
// holds a pipe, a source that is gone.
TEST(DorvelFileOperations, AReplaceThatFailsKeepsTheOldEntryAndSaysSo) {
    TempFolder folder;
    const std::u16string root = folder.Text();
    fs::create_directories(folder.path / "s" / "inner");
    std::ofstream(folder.path / "s" / "a.jq") << "a";
    ASSERT_EQ(mkfifo((folder.path / "s" / "inner" / "pipe").c_str(), 0600), 0);
    fs::create_directories(folder.path / "d");
    std::ofstream(folder.path / "d" / "t.jq") << "old";
    const std::u16string kept = u"\n" + root + u"/d/t.jq未被替换，原有的文件仍在。";
    EXPECT_EQ(CopyOver(root + u"/s", root + u"/d/t.jq"),
              u"复制" + root + u"/s/inner/pipe时出错：不能复制设备或管道等特殊文件。" + kept);
    EXPECT_EQ(CopyOver(root + u"/gone.jq", root + u"/d/t.jq"),
              u"系统找不到指定的文件或路径。" + kept);
    EXPECT_EQ(MoveOver(root + u"/gone.jq", root + u"/d/t.jq"),
              u"系统找不到指定的文件或路径。" + kept);
    EXPECT_EQ(Tree(folder.path / "d"), (std::set<std::string>{"t.jq=old"}));
}

// On a stick that runs full the copy fails and leaves nothing of itself, a replace the old file
// whole. A folder copied onto the stick, and moved on it, keeps what it holds (the drive's
// program empties a folder it renames).
TEST(DorvelFileOperations, OnAStickThatRunsFullTheOldFileStays) {
    TempFolder folder;
    wedm::FatImage stick(folder.path);
    if (!stick.Mounted()) {
        GTEST_SKIP() << "no FAT image mounted: " << stick.Why();
    }
    const fs::path& m = stick.Root();
    const std::u16string root = wedm::FileNameToUtf16(m.native());
    const std::u16string local = folder.Text();
    WriteBytes(m / "big.jq", 3 << 20, 'o');
    WriteBytes(folder.path / "big.jq", 6 << 20, 'n');
    const std::string old = Bytes(m / "big.jq");
    // The drive's program answers the write it has no room for "not permitted".
    const std::u16string kept = u"\n" + root + u"/big.jq未被替换，原有的文件仍在。";
    const std::u16string replacing = CopyOver(local + u"/big.jq", root + u"/big.jq");
    EXPECT_TRUE(replacing.ends_with(kept) && replacing.size() > kept.size())
        << wedm::Utf16ToUtf8(replacing);
    EXPECT_NE(CopyEntry(local + u"/big.jq", root + u"/other.jq"), u"");
    EXPECT_EQ(Names(m), (std::set<std::string>{"big.jq"}));
    EXPECT_TRUE(Bytes(m / "big.jq") == old);

    fs::create_directories(folder.path / "proj" / "sub");
    std::ofstream(folder.path / "proj" / "a.jq") << "a";
    std::ofstream(folder.path / "proj" / "sub" / "b.jq") << "b";
    fs::create_directories(m / "to");
    EXPECT_EQ(CopyEntry(local + u"/proj", root + u"/proj"), u"");
    EXPECT_EQ(MoveEntry(root + u"/proj", root + u"/to/proj"), u"");
    EXPECT_EQ(Tree(m / "to"),
              (std::set<std::string>{"proj/", "proj/a.jq=a", "proj/sub/", "proj/sub/b.jq=b"}));
    EXPECT_EQ(Names(m), (std::set<std::string>{"big.jq", "to"}));
}

// Two copies, or two moves, of one file into one folder at once: the file is there whole, and
// a move's source is gone only with it there; neither removes what the other made. The moves
// come from another drive where there is one (the shared memory's), as a copy and a removal.
TEST(DorvelFileOperations, TwoCopiesAtOnceLeaveOneWholeFile) {
    TempFolder from;
    TempFolder to;
    std::string shared = "/dev/shm/test-XXXXXX";
    struct Removed {
        fs::path path;
        ~Removed() {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } elsewhere{::mkdtemp(shared.data()) != nullptr ? fs::path(shared) : from.path};
    WriteBytes(from.path / "source.jq", 8 << 20, 's');
    const std::string bytes = Bytes(from.path / "source.jq");
    const std::u16string target = to.Text() + u"/a.jq";
    for (const bool move : {false, true}) {
        for (int round = 0; round < 10; ++round) {
            SCOPED_TRACE(testing::Message() << "move " << move << " round " << round);
            const fs::path moved = elsewhere.path / "moved.jq";
            const std::u16string source =
                wedm::Utf8ToUtf16(move ? moved.string() : (from.path / "source.jq").string());
            if (move) {
                fs::copy_file(from.path / "source.jq", moved);
            }
            std::u16string said[2];
            std::thread other(
                [&] { said[1] = move ? MoveEntry(source, target) : CopyEntry(source, target); });
            said[0] = move ? MoveEntry(source, target) : CopyEntry(source, target);
            other.join();
            EXPECT_TRUE(said[0].empty() || said[1].empty()) << wedm::Utf16ToUtf8(said[0]);
            EXPECT_EQ(Names(to.path), std::set<std::string>{"a.jq"});
            EXPECT_TRUE(Bytes(to.path / "a.jq") == bytes);
            EXPECT_FALSE(fs::exists(moved));
            fs::remove(to.path / "a.jq");
        }
    }
}

// A link at the target that leads nowhere is something there: a copy or a move onto it is
// refused and the link stays.
TEST(DorvelFileOperations, ALinkThatLeadsNowhereIsATargetThere) {
    TempFolder folder;
    const std::u16string root = folder.Text();
    std::ofstream(folder.path / "a.jq") << "a";
    fs::create_directories(folder.path / "p");
    std::ofstream(folder.path / "p" / "f.jq") << "f";
    fs::create_symlink("missing.jq", folder.path / "link.jq");
    for (const char16_t* source : {u"/a.jq", u"/p"}) {
        EXPECT_EQ(CopyEntry(root + source, root + u"/link.jq"), u"目标已存在。");
        EXPECT_EQ(MoveEntry(root + source, root + u"/link.jq"), u"目标已存在。");
    }
    EXPECT_EQ(Tree(folder.path),
              (std::set<std::string>{"a.jq=a", "link.jq->missing.jq", "p/", "p/f.jq=f"}));
}

// A copy keeps the mode of each file and folder, whatever the umask takes away, replacing or not.
TEST(DorvelFileOperations, ACopyKeepsTheModes) {
    TempFolder folder;
    const std::u16string root = folder.Text();
    const mode_t modes[] = {0754, 0444, 0600, 0775, 0555};
    for (const mode_t mode : modes) {
        SCOPED_TRACE(mode);
        const std::string name = std::to_string(mode);
        std::ofstream(folder.path / (name + ".jq")) << "m";
        ASSERT_EQ(::chmod((folder.path / (name + ".jq")).c_str(), mode), 0);
        fs::create_directories(folder.path / (name + ".dir"));
        ASSERT_EQ(::chmod((folder.path / (name + ".dir")).c_str(), mode | S_IWUSR), 0);
        std::ofstream(folder.path / (name + ".old")) << "o";
        const std::u16string from = root + u"/" + wedm::Utf8ToUtf16(name);
        EXPECT_EQ(CopyEntry(from + u".jq", from + u".copy"), u"");
        EXPECT_EQ(CopyOver(from + u".jq", from + u".old"), u"");
        EXPECT_EQ(CopyEntry(from + u".dir", from + u".dircopy"), u"");
        struct stat st {};
        for (const char* made : {".copy", ".old"}) {
            ASSERT_EQ(::stat((folder.path / (name + made)).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, mode) << made;
        }
        ASSERT_EQ(::stat((folder.path / (name + ".dircopy")).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode | S_IWUSR);
    }
}

// A plain user copies a read-only folder that holds a read-only folder: the copy is whole and
// read-only as they are.
TEST(DorvelFileOperations, APlainUserCopiesAReadOnlyFolder) {
    // As the system's administrator the copy runs as the user nobody, who owns the work folder,
    // in the system's temporary folder, which every user can reach.
    const bool root = ::geteuid() == 0;
    std::string pattern =
        ((root ? fs::path("/tmp") : fs::temp_directory_path()) / "test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    struct Removed {
        fs::path path;
        ~Removed() {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } folder{pattern};
    const fs::path work = folder.path / "work";
    fs::create_directories(work / "ro" / "sub");
    std::ofstream(work / "ro" / "sub" / "f.jq") << "f";
    ::chmod((work / "ro" / "sub" / "f.jq").c_str(), 0444);
    ::chmod((work / "ro" / "sub").c_str(), 0555);
    ::chmod((work / "ro").c_str(), 0555);
    if (root) {
        ::chmod(folder.path.c_str(), 0755);
        for (const fs::path& path :
             {work, work / "ro", work / "ro" / "sub", work / "ro" / "sub" / "f.jq"}) {
            ASSERT_EQ(::lchown(path.c_str(), 65534, 65534), 0);
        }
    }
    const std::u16string from = wedm::Utf8ToUtf16((work / "ro").string());
    const std::u16string to = wedm::Utf8ToUtf16((work / "copy").string());
    const pid_t child = fork();
    if (child == 0) {
        if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            _exit(3);
        }
        _exit(CopyEntry(from, to).empty() ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Bytes(work / "copy" / "sub" / "f.jq"), "f");
    struct stat st {};
    for (const char* made : {"copy", "copy/sub"}) {
        ASSERT_EQ(::stat((work / made).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0555u) << made;
    }
    // Writable again, for the test folder's removal by a plain user.
    for (const char* made : {"ro", "ro/sub", "copy", "copy/sub"}) {
        ::chmod((work / made).c_str(), 0755);
    }
}

// What a copy cut short by a kill leaves is a hidden temporary: no listing of the folder and no
// search shows it, nor what a folder's temporary holds; the next copy to that name removes it,
// but never one that a running copy holds.
TEST(DorvelFileOperations, ACopyCutShortLeavesAHiddenTemporaryThatTheNextCopyRemoves) {
    const struct {
        const char* name;
        bool temporary;
    } names[] = {
        {".big.jq.trevan-Ab12Cd", true},
        {".x.trevan-000000", true},
        {"big.jq.trevan-Ab12Cd", false},
        {".big.jq.trevan-Ab12C", false},
        {".big.jq.trevan-Ab12C!", false},
        {".big.jq", false},
        {"big.jq", false},
    };
    for (const auto& n : names) {
        EXPECT_EQ(wedm::IsTemporaryName(n.name), n.temporary) << n.name;
    }

    TempFolder folder;
    const std::u16string root = folder.Text();
    std::ofstream(folder.path / "big.jq") << "whole";
    fs::create_directories(folder.path / "proj");
    std::ofstream(folder.path / "proj" / "p.jq") << "p";
    fs::create_directories(folder.path / "to");
    std::ofstream(folder.path / "to" / ".big.jq.trevan-Ab12Cd") << "half";
    fs::create_directories(folder.path / "to" / ".proj.trevan-Xy34Zw");
    std::ofstream(folder.path / "to" / ".proj.trevan-Xy34Zw" / "p.jq") << "p";
    // A copy still running holds its temporary locked.
    const fs::path running = folder.path / "to" / ".big.jq.trevan-Run999";
    const int held = ::open(running.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    std::atomic<int> stop{0};
    EXPECT_TRUE(ReadFolder({root + u"/to", u"*.*", u"", {}}, stop).entries.empty());
    std::set<std::u16string> found;
    SearchFolders({root + u"/to"}, u"*", MakeFindData(u"", u"", u"", true), stop,
                  [&](FoundFile&& file) { found.insert(file.name); });
    EXPECT_TRUE(found.empty());

    EXPECT_EQ(CopyEntry(root + u"/big.jq", root + u"/to/big.jq"), u"");
    EXPECT_EQ(CopyEntry(root + u"/proj", root + u"/to/proj"), u"");
    ::close(held);
    EXPECT_EQ(Names(folder.path / "to"),
              (std::set<std::string>{"big.jq", "proj", ".big.jq.trevan-Run999"}));
    EXPECT_EQ(Bytes(folder.path / "to" / "big.jq"), "whole");
}

}  // namespace
}  // namespace dorvel
