/*
 * Tests the payload archive: reading it with IndexPayload and ReadEntryData, writing it with
 * BuildPayload and PackFolder, and the helpers for names, times and file modes. Each entry is a
 * 32-bit little-endian end offset, a 32-bit time word, a zero-ended name and data XORed with
 * kScrambleKey. The first entry here has no name and holds the FF FE mark. The tests build
 * archives by hand with PutU32 and Entry, so the reader and the packer are checked against one
 * layout. Broken archives are then fed in to check each refusal reason.
 */
#include "Harnel/payload_archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "Harnel/path_rules.h"
#include "harnel_fixture.h"

namespace harnel {
namespace {

using testing::FreshFolder;
using testing::ReadBytes;
using testing::WriteBytes;
namespace fs = std::filesystem;

// Writes the least significant byte first, e.g. 0x01D00000 becomes 00 00 D0 01.
void PutU32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// XORs each byte with kScrambleKey. Applying it twice gives the original bytes back.
std::string Scrambled(std::string data) {
    for (char& c : data)
        c = static_cast<char>(c ^ kScrambleKey);
    return data;
}

// One entry written by hand, after the layout: end offset, time, name with its zero, data.
std::string Entry(size_t start, const std::string& name, const std::string& data,
                  uint32_t time = 0x01D00000) {
    std::string out;
    // A nameless entry has no zero byte either, so its header is 8 bytes and its data starts right
    // after.
    const size_t nameBytes = name.empty() ? 0 : name.size() + 1;
    // The end offset is absolute: start + 8 header bytes + name with its zero + data. For the
    // 63-character name after the 10-byte setup entry, that is 10 + 8 + 64 + 7 = 89.
    PutU32(out, static_cast<uint32_t>(start + 8 + nameBytes + data.size()));
    PutU32(out, time);
    if (!name.empty())
        out += name + '\0';
    return out + Scrambled(data);
}

std::string SetupEntry() {
    // Nameless, at offset 0, with two data bytes: its end is 10, so its data spans bytes 8 to 10.
    return Entry(0, "", "\xFF\xFE");
}

TEST(PayloadArchive, HandWrittenLayoutReadsBack) {
    const fs::path folder = FreshFolder("archive_layout");
    const std::string name63(63, 'n');
    std::string archive = SetupEntry();
    // 63 characters plus the zero make 64 bytes, the longest name that fits.
    archive += Entry(archive.size(), name63, "payload", 0x01D9ABCD);
    archive += Entry(archive.size(), "Grand\\bill.txt", "");
    WriteBytes(folder / "PlugDat.bin", archive);

    wedm::FileReader reader;
    ASSERT_TRUE(reader.Open(folder / "PlugDat.bin"));
    std::vector<PayloadEntry> entries;
    std::u16string reason;
    // The reason is UTF-16 and is narrowed one code unit at a time, which is enough for ASCII
    // output.
    ASSERT_TRUE(IndexPayload(reader, entries, reason)) << std::string(reason.begin(), reason.end());
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].dataStart, 8);
    EXPECT_EQ(entries[0].dataEnd, 10);
    EXPECT_EQ(entries[1].relative, fs::path(name63));
    EXPECT_EQ(entries[1].timeHigh, 0x01D9ABCDu);
    EXPECT_EQ(entries[1].dataStart, 10 + 8 + 64);  // right after the zero byte
    std::string data;
    ASSERT_TRUE(ReadEntryData(reader, entries[1], data));
    EXPECT_EQ(data, "payload");
    // A stored backslash comes back as a path separator.
    EXPECT_EQ(entries[2].relative, fs::path("Grand/bill.txt"));
    EXPECT_EQ(entries[2].dataStart, entries[2].dataEnd);

    // The packer writes the same layout.
    std::string built;
    std::u16string error;
    // BuildPayload must reproduce the hand-made bytes exactly, which means the "/" in
    // "Grand/bill.txt" is stored as a backslash.
    ASSERT_TRUE(BuildPayload({u"", 0x01D00000, "\xFF\xFE"},
                             {{std::u16string(name63.begin(), name63.end()), 0x01D9ABCD, "payload"},
                              {u"Grand/bill.txt", 0x01D00000, ""}},
                             built, error));
    EXPECT_EQ(built, archive);
    // A 64-byte name does not fit.
    EXPECT_FALSE(BuildPayload({}, {{std::u16string(64, u'n'), 0, ""}}, built, error));
}

TEST(PayloadArchive, PackerSaysWhatItLeavesOutOrCannotPackAndWhy) {
    const fs::path folder = FreshFolder("pack_reasons");
    WriteBytes(folder / "Setup2.LST", "\xFF\xFE");
    WriteBytes(folder / "JQ", "program");
    // Both a file symlink and a directory symlink that points back to the folder itself must be
    // reported as skipped.
    fs::create_symlink(folder / "JQ", folder / "jq-link");
    fs::create_directory_symlink(folder, folder / "loop");
    std::string archive;
    std::u16string error;
    std::vector<std::u16string> skipped;
    // Packing succeeds despite the skips. The order of skipped is not relied on, hence the sort.
    ASSERT_TRUE(PackFolder(folder, archive, error, skipped));
    std::sort(skipped.begin(), skipped.end());
    EXPECT_EQ(
        skipped,
        (std::vector<std::u16string>{
            u"已跳过" + (folder / "jq-link").u16string() + u"：它是符号链接，安装包只带普通文件",
            u"已跳过" + (folder / "loop").u16string() + u"：它是符号链接，安装包只带普通文件"}));

    struct Case {
        std::u16string name;
        std::u16string error;
    };
    // The first name fails on length only, since its ANSI form is 64 bytes. The second fails on a
    // character that code page cannot hold, and the third on a control character.
    const Case cases[] = {
        {std::u16string(60, u'n') + u"中文",
         u"文件名“" + std::u16string(60, u'n') +
             u"中文”的ANSI形式有64字节，安装包的项名最多63字节"},
        {u"名\u0e01", u"文件名“名\u0e01”不能用ANSI代码页表示"},
        {u"tab\there",
         u"文件名“tab\there”不能作为安装包的项名：含有控制字符或盘符，或有空的、“.”或“.."
         u"”的路径部分"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(BuildPayload({}, {{c.name, 0, ""}}, archive, error));
        EXPECT_EQ(error, c.error);
    }
    // A missing list names the list.
    fs::remove(folder / "Setup2.LST");
    EXPECT_FALSE(PackFolder(folder, archive, error, skipped));
    EXPECT_EQ(error,
              u"无法读取" + (folder / "Setup2.LST").u16string() + u"：文件夹里必须有这个安装列表");
}

TEST(PayloadArchive, TimesKeepTheHighHalfOnly) {
    // 2020-01-01 00:00:00 UTC is 132223104000000000 ticks since 1601: high half 0x01D5C036.
    EXPECT_EQ(TimeHighOf(1577836800), 0x01D5C036u);
    // The way back cannot restore the dropped low 32 bits, so it can only land earlier than the
    // original.
    const std::time_t back = SecondsOfTimeHigh(0x01D5C036);
    EXPECT_LE(back, 1577836800);
    EXPECT_GT(back, 1577836800 - 430);  // 2^32 x 100 ns is about 429.5 s
}

TEST(PayloadArchive, MalformedArchivesAreRefusedWithTheirReason) {
    const fs::path folder = FreshFolder("archive_malformed");
    const std::string setup = SetupEntry();
    struct Case {
        const char* what;
        std::string bytes;
        std::u16string reason;
    };
    std::string backwards = setup;
    backwards += Entry(setup.size(), "a.txt", "abc");
    // Only the low byte changes, to 4, below entry 2's start at 10. The other three bytes are
    // already zero, since the real end is 27.
    backwards[setup.size()] = 4;  // end offset before its own start
    std::string pastEnd = setup + Entry(setup.size(), "a.txt", "abcdef");
    // Cutting two data bytes leaves the stored end two bytes past the end of the file.
    pastEnd.resize(pastEnd.size() - 2);
    std::string unended = setup;
    // The end offset covers 70 'x' bytes, none of them zero, so the name never ends within the
    // entry.
    PutU32(unended, static_cast<uint32_t>(setup.size() + 8 + 70));
    PutU32(unended, 0);
    unended += std::string(70, 'x');
    std::string cutHeader = setup + Entry(setup.size(), "a.txt", "abc");
    // Three trailing bytes are fewer than the 8 that a header needs, and they are counted as entry
    // 3.
    cutHeader += "\x01\x02\x03";
    const Case cases[] = {
        {"end offset backwards", backwards, u"第2项的结束位置没有向后"},
        {"truncated data", pastEnd, u"第2项的结束位置超出文件末尾"},
        {"name without zero", unended, u"第2项的文件名没有结束符"},
        {"cut header", cutHeader, u"第3项的头部不完整"},
        {"first entry too short", std::string("\x04\0\0\0\0\0\0\0", 8), u"第1项的结束位置没有向后"},
    };
    for (const Case& c : cases) {
        WriteBytes(folder / "PlugDat.bin", c.bytes);
        wedm::FileReader reader;
        ASSERT_TRUE(reader.Open(folder / "PlugDat.bin"));
        std::vector<PayloadEntry> entries;
        std::u16string reason;
        EXPECT_FALSE(IndexPayload(reader, entries, reason)) << c.what;
        EXPECT_EQ(reason, c.reason) << c.what;
    }
}

TEST(PayloadArchive, EntryNamesObeyTheRules) {
    struct Case {
        std::u16string_view name;
        const char* relative;  // empty: refused
    };
    // Backslash and slash both separate parts. Refused are absolute paths, drive letters, empty
    // names or parts including a trailing separator, "." and ".." parts, and control characters
    // including DEL.
    const Case cases[] = {
        {u"JQ", "JQ"},
        {u"Grand\\bill.txt", "Grand/bill.txt"},
        {u"sub/file", "sub/file"},
        {u"..\\..\\etc\\passwd", ""},
        {u"a\\..\\b", ""},
        {u"a\\.\\b", ""},
        {u"/etc/passwd", ""},
        {u"\\etc\\passwd", ""},
        {u"C:\\Windows\\x", ""},
        {u"c:x", ""},
        {u"", ""},
        {u"a\\\\b", ""},
        {u"line\nbreak", ""},
        {u"tab\there", ""},
        {u"del\x7F", ""},
        {u"a\\", ""},
    };
    for (const Case& c : cases) {
        const auto relative = CleanArchiveName(c.name);
        EXPECT_EQ(relative.value_or(fs::path()).string(), c.relative)
            << std::string(c.name.begin(), c.name.end());
    }
}

TEST(PayloadArchive, ProgramsRunAndOtherFilesDoNot) {
    // The literal is split because "\x7FELF" would read "\x7FE" as one hex escape. Contents
    // starting with the ELF magic or "#!" get 0755, and anything else, empty included, gets 0644.
    EXPECT_EQ(ModeForContents("\x7F"
                              "ELF"),
              0755u);
    EXPECT_EQ(ModeForContents("#!/bin/sh"), 0755u);
    EXPECT_EQ(ModeForContents("text"), 0644u);
    EXPECT_EQ(ModeForContents(""), 0644u);
}

}  // namespace
}  // namespace harnel
