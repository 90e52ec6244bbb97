/*
 * Tests the UTF-16 list reader CListFile and the setup-list helpers ExpandMacros, ParseList and
 * MergeSetupLists. A CListFile is filled either from disk through Open or from memory through
 * OpenText. It is then drained with ReadLine until that returns false, and Failed and Error tell
 * why reading stopped. ParseList reads lines from an opened CListFile and fills a ParsedList by
 * ListPurpose, expanding shortcut fields against a SystemFolders and writing notes to RunLogLines.
 * MergeSetupLists works on whole vectors of lines rather than on a file.
 */
#include "Harnel/list_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Harnel/setup_list.h"
#include "harnel_fixture.h"
#include "platform/testing/fifo_guard.h"

namespace harnel {
namespace {

// Reads from the reader's current position until the first false from ReadLine, so the lines read
// before a failure are kept and the failing line is not.
std::vector<std::u16string> Lines(CListFile& file) {
    std::vector<std::u16string> out;
    std::u16string line;
    while (file.ReadLine(line))
        out.push_back(line);
    return out;
}

TEST(ListFile, LineBreaksMarkAndLastLine) {
    const auto folder = testing::FreshFolder("list_file");
    // The byte check below shows that Write puts the FF FE byte-order mark first and stores each
    // character as little-endian UTF-16.
    ASSERT_TRUE(CListFile::Write(folder / "a.LST", {u"[FILES]", u"$$$\\JQ", u"###"}));
    // Only four bytes are compared: the mark and '[' as 5B 00. The length 4 is passed because the
    // literal holds a zero byte, which would otherwise end the string.
    EXPECT_EQ(testing::ReadBytes(folder / "a.LST").substr(0, 4), std::string("\xFF\xFE[\0", 4));
    CListFile written;
    ASSERT_TRUE(written.Open(folder / "a.LST"));
    EXPECT_EQ(Lines(written), (std::vector<std::u16string>{u"[FILES]", u"$$$\\JQ", u"###"}));

    CListFile mixed;
    // Each of "\r\n", "\n\r" and a lone "\n" ends one line. The empty line between two "\r\n" is
    // kept, and the last line is returned even without a break after it.
    mixed.OpenText(u"one\r\ntwo\n\rthree\r\n\r\nlast", u"m.LST");
    EXPECT_EQ(Lines(mixed), (std::vector<std::u16string>{u"one", u"two", u"three", u"", u"last"}));

    // Without the mark the first two bytes, one character, are lost.
    testing::WriteBytes(folder / "b.LST", std::string("A\0B\0\r\0\n\0", 8));
    // So "A" is taken as if it were the mark, "B" is read, and the trailing "\r\n" ends that
    // single line.
    CListFile unmarked;
    ASSERT_TRUE(unmarked.Open(folder / "b.LST"));
    EXPECT_EQ(Lines(unmarked), (std::vector<std::u16string>{u"B"}));
    // A missing file makes Open return false rather than give an empty list.
    EXPECT_FALSE(CListFile().Open(folder / "missing.LST"));
}

TEST(ListFile, WhatIsNotARegularFileIsRefusedWithoutWaiting) {
    const auto folder = testing::FreshFolder("list_fifo");
    // A FIFO with no writer makes a plain open for reading wait for a writer, so Open must end
    // without that wait for the check to pass.
    ASSERT_EQ(mkfifo((folder / "Setup.LST").c_str(), 0600), 0);
    std::filesystem::create_directory(folder / "Folder.LST");
    for (const char* name : {"Setup.LST", "Folder.LST"}) {
        bool opened = true;
        // opened starts true, so a call that never ends, and never assigns it, still fails the
        // EXPECT_FALSE below.
        EXPECT_TRUE(wedm::test::EndsWithoutBlockingOn(
            folder / name, [&] { opened = CListFile().Open(folder / name); }))
            << name << " blocked the reading";
        EXPECT_FALSE(opened) << name;
    }
}

TEST(ListFile, LinesOver2047CharactersStopWithListAndLineNumber) {
    CListFile file;
    // 2047 characters is the longest line accepted. The third line, at 2048 characters, is the
    // first one refused.
    const std::u16string fits(2047, u'x');
    file.OpenText(u"[FILES]\r\n" + fits + u"\r\n" + fits + u"y\r\nnever", u"Setup.LST");
    std::u16string line;
    // The first read returns the header and the second returns the 2047-character line.
    EXPECT_TRUE(file.ReadLine(line));
    EXPECT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, fits);
    EXPECT_FALSE(file.ReadLine(line));
    EXPECT_TRUE(file.Failed());
    // The message carries the list name given to OpenText and the line number 3.
    EXPECT_EQ(file.Error(), u"安装列表Setup.LST第3行超过2047个字符，操作无法进行！");
    // After a failure the reader stays failed, and further reads keep returning false.
    EXPECT_FALSE(file.ReadLine(line));
}

// Fixed folders under one home, so the expected paths below can be written out in full.
// installFolder is what $$$ expands to.
SystemFolders Folders() {
    SystemFolders folders;
    folders.programFiles = u"/home/u/.local/opt";
    folders.menu = u"/home/u/.local/share/applications";
    folders.documents = u"/home/u/Documents";
    folders.desktop = u"/home/u/Desktop";
    folders.installFolder = u"/home/u/.local/opt/JQ";
    return folders;
}

TEST(SetupList, MacrosExpandAndWindowsFoldersAreSkipped) {
    struct Case {
        std::u16string_view text;
        std::u16string_view expanded;  // empty: skipped
    };
    // $$$ is installFolder with a leading FILES part dropped, and $#$ is installFolder plus
    // Uninstall. $P$ is programFiles with ".." resolved against the part before it, and $M$, $D$
    // and $U$ are menu, desktop and documents. &S& is stripped, while $S$, $W$ and $C$ give no
    // path.
    const Case cases[] = {
        {u"$$$\\FILES\\JQ", u"/home/u/.local/opt/JQ/JQ"},
        {u"$#$\\Setup.LST", u"/home/u/.local/opt/JQ/Uninstall/Setup.LST"},
        {u"$P$\\JQ\\..\\Grand\\a.txt", u"/home/u/.local/opt/JQ/Grand/a.txt"},
        {u"$M$\\线切割\\JQ.lnk", u"/home/u/.local/share/applications/线切割/JQ.lnk"},
        {u"$D$\\JQ.lnk", u"/home/u/Desktop/JQ.lnk"},
        {u"$U$\\drawings", u"/home/u/Documents/drawings"},
        {u"&S&$$$\\JQ", u"/home/u/.local/opt/JQ/JQ"},
        {u"$S$\\port.sys", u""},
        {u"$W$\\win.ini", u""},
        {u"$C$\\shared", u""},
    };
    const SystemFolders folders = Folders();
    for (const Case& c : cases) {
        RunLogLines log;
        const auto out = ExpandMacros(c.text, folders, log);
        // A skipped line comes back as an empty optional, which is compared here as the empty
        // string.
        EXPECT_EQ(out.value_or(u""), c.expanded);
        // Short names and Windows folders leave a line in the log.
        EXPECT_EQ(log.size(), c.expanded.empty() || c.text.starts_with(u"&S&") ? 1u : 0u);
    }
}

TEST(SetupList, SectionsAsTheInstallReadsThem) {
    CListFile list;
    const std::u16string text =
        u"[files]\r\n$$$\\lower\r\n"  // not a header: skipped
        u"[FILELINK]\r\nSRC=$$$\\JQ\r\nDES=$M$\\JQ.lnk\r\nICON=$$$\\jq.png\r\n"
        u"WORKDIR=$$$\r\nEXPLAIN=$$$ stays\r\n[FILES]\r\n$$$\\swallowed\r\n###\r\n"
        u"[FILES]\r\n$$$\\FILES\\JQ\r\n$$$\\keep.ini -I\r\n###\r\n"
        u"[REGITEM]\r\nHKEY=2\r\nKEYNAME=Software\\trevan\\JQ\\Settings\r\nVALNAME=Capture\r\n"
        u"VALDATA=31|D\r\n###\r\n"
        u"[REGDELETE]\r\n2|Software\\trevan\\JQ\\Old\r\nno bar\r\n###\r\n"
        u"[RUNFIRST]\r\n$$$\\prepare\r\n###\r\n[RUNLAST]\r\n$$$\\JQ\r\n"
        u"[UNDIR]\r\n$$$\\Grand\r\n###\r\n";
    // The lowercase "[files]" is not a header, so its line is skipped. FILELINK takes its
    // key=value lines until the next header, and "###" ends the other sections.
    list.OpenText(text, u"Setup.LST");
    ParsedList parsed;
    RunLogLines log;
    // ParseList still succeeds despite the skipped header and the REGDELETE line that has no bar.
    ASSERT_TRUE(ParseList(list, ListPurpose::Install, Folders(), parsed, log));
    ASSERT_EQ(parsed.links.size(), 1u);
    EXPECT_EQ(parsed.links[0].target, u"/home/u/.local/opt/JQ/JQ");
    EXPECT_EQ(parsed.links[0].link, u"/home/u/.local/share/applications/JQ.lnk");
    EXPECT_EQ(parsed.links[0].icon, u"/home/u/.local/opt/JQ/jq.png");
    EXPECT_EQ(parsed.links[0].workDir, u"/home/u/.local/opt/JQ");
    // EXPLAIN is kept as written, while SRC, DES, ICON and WORKDIR were expanded against
    // Folders().
    EXPECT_EQ(parsed.links[0].description, u"$$$ stays");
    // The "[FILES]" after the shortcut ended it and its lines were passed over; the section
    // up to "###" takes the lines, not the header that ends the run lines.
    EXPECT_EQ(parsed.files, (std::vector<std::u16string>{u"$$$\\FILES\\JQ", u"$$$\\keep.ini -I"}));
    // Two items result: the REGITEM block as kind 0, with root taken from HKEY, and the one
    // REGDELETE line with a bar as kind 1. "no bar" adds nothing.
    ASSERT_EQ(parsed.regItems.size(), 2u);
    EXPECT_EQ(parsed.regItems[0].kind, 0);
    EXPECT_EQ(parsed.regItems[0].root, 2);
    EXPECT_EQ(parsed.regItems[0].valueName, u"Capture");
    EXPECT_EQ(parsed.regItems[0].data, u"31|D");
    EXPECT_EQ(parsed.regItems[1].kind, 1);
    EXPECT_EQ(parsed.regItems[1].key, u"Software\\trevan\\JQ\\Old");
    EXPECT_EQ(parsed.runFirst, (std::vector<std::u16string>{u"$$$\\prepare"}));
    // "[RUNLAST]" runs to "###": the "[UNDIR]" header is one of its lines.
    EXPECT_EQ(parsed.runLast, (std::vector<std::u16string>{u"$$$\\JQ", u"[UNDIR]", u"$$$\\Grand"}));
    // The only "[UNDIR]" was taken as a run line, so folders stays empty.
    EXPECT_TRUE(parsed.folders.empty());
}

TEST(SetupList, UninstallAndPayloadTakeTheirOwnSections) {
    const std::u16string text =
        u"[FILES]\r\n$$$\\JQ\r\n###\r\n[UNREG]\r\n2|Software\\trevan\\JQ\r\n###\r\n"
        u"[UNDIR]\r\n$$$\\Grand\r\n###\r\n[UNRUNFIRST]\r\n$$$\\stop\r\n###\r\n"
        u"[REGCOPY]\r\n2|Software\\trevan\\A|x\r\n2|Software\\trevan\\B|y\r\n"
        u"[REGCOPY]\r\n2|Software\\trevan\\A|x\r\nno bar\r\n";
    CListFile uninstallList;
    uninstallList.OpenText(text, u"Setup.LST");
    ParsedList uninstall;
    RunLogLines log;
    // For Uninstall, [UNREG] lines become kind 1 items, [UNDIR] fills folders and [UNRUNFIRST]
    // fills runFirst.
    ASSERT_TRUE(ParseList(uninstallList, ListPurpose::Uninstall, Folders(), uninstall, log));
    EXPECT_EQ(uninstall.files.size(), 1u);
    ASSERT_EQ(uninstall.regItems.size(), 1u);
    EXPECT_EQ(uninstall.regItems[0].kind, 1);
    EXPECT_EQ(uninstall.folders, (std::vector<std::u16string>{u"$$$\\Grand"}));
    EXPECT_EQ(uninstall.runFirst, (std::vector<std::u16string>{u"$$$\\stop"}));

    CListFile payloadList;
    // The same text is read again for Payload under another list name, and the same log keeps
    // collecting.
    payloadList.OpenText(text, u"Setup2.LST");
    ParsedList payload;
    ASSERT_TRUE(ParseList(payloadList, ListPurpose::Payload, Folders(), payload, log));
    // Payload passes over [FILES]. Each [REGCOPY] block yields a kind 2 item whose key is its
    // first line and whose valueName is its second line.
    EXPECT_TRUE(payload.files.empty());
    // The second copy lacks the bar on its second line and yields nothing.
    ASSERT_EQ(payload.regItems.size(), 1u);
    EXPECT_EQ(payload.regItems[0].kind, 2);
    EXPECT_EQ(payload.regItems[0].key, u"Software\\trevan\\A|x");
    EXPECT_EQ(payload.regItems[0].valueName, u"Software\\trevan\\B|y");
}

TEST(SetupList, MergePutsPayloadSectionsInFrontAndListsTheUnpackedFiles) {
    const std::vector<std::u16string> setup = {
        u"[APPNAME]", u"JQ",      u"[FILES]", u"$$$\\JQ", u"$#$\\PlugDat.bin",
        u"###",       u"[UNDIR]", u"$$$",     u"###"};
    const std::vector<std::u16string> setup2 = {u"[FILES]",    u"$$$\\extra", u"###",   u"[UNDIR]",
                                                u"$$$\\Grand", u"###",        u"[NEW]", u"dropped"};
    const std::vector<std::u16string> merged =
        MergeSetupLists(setup, setup2, {u"$$$\\a.dat", u"$$$\\b.dat"});
    const std::vector<std::u16string> expected = {
        u"[APPNAME]", u"JQ",         u"[FILES]",    u"$$$\\extra", u"###",     u"[FILES]",
        u"$$$\\JQ",   u"$$$\\a.dat", u"$$$\\b.dat", u"###",        u"[UNDIR]", u"$$$\\Grand",
        u"###",       u"[UNDIR]",    u"$$$",        u"###"};
    EXPECT_EQ(merged, expected);
    // The archive line is removed with no folder macro as well. With no "###" and nothing
    // unpacked, only the header remains.
    EXPECT_EQ(MergeSetupLists({u"[FILES]", u"PlugDat.bin"}, {}, {}),
              (std::vector<std::u16string>{u"[FILES]"}));
}

}  // namespace
}  // namespace harnel
