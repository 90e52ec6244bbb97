/*
 * Tests the hand-over of a code block between programs, in the mapping form and the file form.
 * WriteBlock and BlockReader must round-trip a block. LoadHandoffBytes, ReadCodeTempFile,
 * ReadSharedCode and ReadHandoff turn bytes into a CBCodeList, and on any bad input they return
 * false, leave the list empty and show kBadHandoffText once through the notifier. ParseParameter
 * picks the source and key from the program's parameter. The remaining tests plant links, FIFOs,
 * folders and shrinking shared memory where the block should be, and check that the reader refuses
 * them without blocking or crashing.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Vostel/code_handoff_reader.h"
#include "platform/folders.h"
#include "platform/shared_memory.h"
#include "platform/testing/fifo_guard.h"

namespace vostel {
namespace {

using wedm::handoff::Block;
using wedm::handoff::Form;

// Keeps every text shown and answers OK, so a test can count the messages a refused read gives.
class RecordingNotifier : public wedm::Notifier {
  public:
    int32_t Show(std::u16string_view text, int32_t) override {
        texts.emplace_back(text);
        return wedm::kIdOk;
    }
    std::vector<std::u16string> texts;
};

// Four records: an 'X' line, a 'D', an 'R' holding an integer value, and a 'Y' arc. The fields
// that differ between kinds show which of them each layout keeps.
Block SampleBlock(uint8_t kind) {
    Block b;
    b.senderPath = u"/opt/trevan/JQ";
    b.codeKind = kind;
    b.keepAxis = 1;
    b.startX = 12.5;
    b.startY = -3.25;
    b.records = {{'X', SegmentKind('L', 1), 1000, 0, 1000, -5, 0, 0, 1, 0},
                 {'D', 0},
                 {'R', 0, 131073, 2, 3, 4},
                 {'Y', SegmentKind('N', 1), 10000, 0, 10000, 7, 10, 0, -10, 10}};
    return b;
}

TEST(HandoffTest, BlockRoundTripsInBothFormsAndEveryKind) {
    for (uint8_t kind : {3, 4, 5, 6, 7}) {
        for (Form form : {Form::kMapping, Form::kFile}) {
            const Block block = SampleBlock(kind);
            const auto bytes = wedm::handoff::WriteBlock(block, form);
            ASSERT_EQ(bytes.size(), wedm::handoff::BlockSize(block, form));
            Block back;
            std::string error;
            wedm::handoff::BlockReader reader(bytes.data(), bytes.size());
            ASSERT_TRUE(reader.Read(form, back, error)) << error;
            EXPECT_EQ(back.senderPath, block.senderPath);
            EXPECT_EQ(back.codeKind, kind);
            ASSERT_EQ(back.records.size(), block.records.size());
            // ISO keeps 'R' records in the integer form.
            EXPECT_EQ(back.records[2].bx, 131073);
            // The kinds keep different fields: kind 6 reads back bj as 0 and the arc's dy as 10,
            // and the other kinds read back bj as 1000 and dy as 0.
            EXPECT_EQ(back.records[0].bj, kind == 6 ? 0 : 1000);
            EXPECT_EQ(back.records[3].dy, kind == 6 ? 10 : 0);
        }
    }
}

TEST(HandoffTest, IsoLayoutHasStartPointAnd37ByteRecords) {
    Block b = SampleBlock(6);
    // 30 is the 14-character sender path plus its terminator in two-byte units and 16 is the start
    // point. Of the four records, three take 37 bytes and one takes 21.
    EXPECT_EQ(wedm::handoff::BlockSize(b, Form::kMapping), (14 + 1) * 2 + 11 + 16 + 37 * 3 + 21);
    b.codeKind = 3;
    // In the file form a 4-byte path length comes first, so the 11 header bytes start at offset
    // 34, which is where the bad-count cases below write the record count.
    EXPECT_EQ(wedm::handoff::BlockSize(b, Form::kFile), 4 + 30 + 11 + 21 * 4);
}

TEST(HandoffTest, EveryCutShortBlockIsRefusedWithAMessage) {
    for (Form form : {Form::kMapping, Form::kFile}) {
        const auto bytes = wedm::handoff::WriteBlock(SampleBlock(6), form);
        // Every length from 0 up to one byte short is tried, and each must give exactly one
        // message and no records.
        for (size_t size = 0; size < bytes.size(); ++size) {
            CBCodeList list;
            RecordingNotifier notifier;
            EXPECT_FALSE(LoadHandoffBytes(bytes.data(), size, form, list, false, &notifier));
            EXPECT_TRUE(list.Empty());
            ASSERT_EQ(notifier.texts.size(), 1u);
            EXPECT_EQ(notifier.texts[0], kBadHandoffText);
        }
    }
}

TEST(HandoffTest, BadCountsAndPathsAreRefused) {
    auto bytes = wedm::handoff::WriteBlock(SampleBlock(3), Form::kFile);
    struct Case {
        size_t offset;
        int32_t value;
    };
    const Case cases[] = {
        {0, -2},       // negative path length
        {0, 7},        // odd path length
        {0, 1 << 30},  // path beyond the block
        {34, 5},       // more records than the bytes hold
        {34, -1},      // negative record count
    };
    for (const Case& c : cases) {
        auto bad = bytes;
        // Overwrites four bytes in host order, at offset 0 (the path length) or 34 (the record
        // count). An odd length fails because the path is counted in two-byte units.
        std::memcpy(bad.data() + c.offset, &c.value, 4);
        CBCodeList list;
        EXPECT_FALSE(LoadHandoffBytes(bad.data(), bad.size(), Form::kFile, list, false, nullptr))
            << c.offset << " " << c.value;
    }
    // A mapping whose sender path never ends.
    std::vector<uint8_t> unterminated(64, 'a');
    CBCodeList list;
    EXPECT_FALSE(LoadHandoffBytes(unterminated.data(), unterminated.size(), Form::kMapping, list,
                                  false, nullptr));
}

TEST(HandoffTest, ReadBlockBuildsTheListWithItsEndRecord) {
    const auto bytes = wedm::handoff::WriteBlock(SampleBlock(4), Form::kMapping);
    CBCodeList list;
    ASSERT_TRUE(LoadHandoffBytes(bytes.data(), bytes.size(), Form::kMapping, list, false, nullptr));
    // Four records from the block plus the 'E' end record that the load appends.
    ASSERT_EQ(list.records.size(), 5u);
    EXPECT_EQ(list.records[0]->v, -5);
    EXPECT_EQ(list.records[4]->letter, u'E');
    EXPECT_EQ(list.keepAxis, 1);
}

TEST(HandoffTest, TempFileIsReadFromTheRuntimeFolderOnly) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(runtime, nullptr);
    std::filesystem::create_directories(runtime);
    // The runtime folder is given owner-only rights before RuntimeFolder is asked for it.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    const std::filesystem::path folder = wedm::RuntimeFolder();
    ASSERT_FALSE(folder.empty());
    const std::filesystem::path file = folder / "JQ.TMP";
    // Clears a file left from an earlier run, so the first read finds none.
    std::filesystem::remove(file);
    CBCodeList list;
    RecordingNotifier notifier;
    // No file: an empty list and no message.
    EXPECT_FALSE(ReadCodeTempFile(list, false, &notifier));
    EXPECT_TRUE(notifier.texts.empty());

    const auto bytes = wedm::handoff::WriteBlock(SampleBlock(5), Form::kFile);
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    }
    ASSERT_TRUE(ReadCodeTempFile(list, false, &notifier));
    EXPECT_EQ(list.records.size(), 5u);
    EXPECT_EQ(list.codeKind, 5);

    // A link planted in place of the file is not followed.
    std::filesystem::remove(file);
    const std::filesystem::path elsewhere = folder / "elsewhere";
    {
        std::ofstream out(elsewhere, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    }
    std::filesystem::create_symlink(elsewhere, file);
    // The list still holds the five records from the read before, so Empty shows that a refused
    // read clears it.
    EXPECT_FALSE(ReadCodeTempFile(list, false, &notifier));
    EXPECT_TRUE(list.Empty());
    std::filesystem::remove(file);
    std::filesystem::remove(elsewhere);
}

TEST(HandoffTest, ParameterNamesTheSourceAndTheWindowsKey) {
    using wedm::handoff::Source;
    struct Case {
        std::u16string_view text;
        Source source;
        std::string_view key;
    };
    // The second character picks the source ('#' mapping, '*' file, ':' none) and the first is not
    // checked, as "x*12.3" shows. A key with a slash, "..", non-ASCII or 41 digits is refused.
    const Case cases[] = {
        {u"##", Source::kMapping, ""},
        {u"#*", Source::kFile, ""},
        {u"#:", Source::kNone, ""},
        {u"##4711.2", Source::kMapping, "4711.2"},
        {u"x*12.3", Source::kFile, "12.3"},
        {u"#", Source::kInvalid, ""},
        {u"", Source::kInvalid, ""},
        {u"#x", Source::kInvalid, ""},
        {u"##../x", Source::kInvalid, ""},
        {u"##1/2", Source::kInvalid, ""},
        {u"##12\u4e2d", Source::kInvalid, ""},
        {u"##11111111111111111111111111111111111111111", Source::kInvalid, ""},
    };
    for (const Case& c : cases) {
        const auto p = wedm::handoff::ParseParameter(c.text);
        EXPECT_EQ(p.source, c.source) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(p.key, c.key);
    }
    EXPECT_EQ(wedm::handoff::MakeParameter(Source::kMapping, "7.1"), u"##7.1");
    // With no source the key is dropped from the parameter.
    EXPECT_EQ(wedm::handoff::MakeParameter(Source::kNone, "7.1"), u"#:");
    EXPECT_EQ(wedm::handoff::CodeMappingName("7.1"), "JQVER333_CODE.7.1");
    EXPECT_EQ(wedm::handoff::CodeTempFileName("7.1"), "JQ.7.1.TMP");
}

// The sender cuts its memory short, once and over and over while it is read:
// the reader refuses the short block and never takes a bus error.
TEST(HandoffTest, ShrinkingMemoryIsARefusedBlock) {
    // The pid keeps the object's name apart from other test runs.
    const std::string name = "JQVER333_CODE.shrink." + std::to_string(getpid());
    Block block = SampleBlock(6);
    // 3000 extra records make the block long enough that half of it still cuts through its
    // records.
    for (int i = 0; i < 3000; ++i)
        block.records.push_back(block.records[3]);
    const auto bytes = wedm::handoff::WriteBlock(block, Form::kMapping);
    auto mapping = wedm::SharedMemory::Hold(name, wedm::handoff::kCodeMappingSize,
                                            wedm::SharedMemory::Where::kSystem);
    ASSERT_NE(mapping, nullptr);
    std::copy(bytes.begin(), bytes.end(), mapping->data());
    // The object behind the shared memory, which truncate can shrink from outside the reader.
    const std::string path = "/dev/shm" + wedm::SharedMemory::SystemName(name);
    {
        CBCodeList list;
        ASSERT_TRUE(ReadSharedCode(list, false, nullptr, name));
        EXPECT_EQ(list.records.size(), block.records.size() + 1);
    }
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(bytes.size() / 2)), 0);
    {
        CBCodeList list;
        RecordingNotifier notifier;
        EXPECT_FALSE(ReadSharedCode(list, false, &notifier, name));
        EXPECT_TRUE(list.Empty());
        ASSERT_EQ(notifier.texts.size(), 1u);
        EXPECT_EQ(notifier.texts[0], kBadHandoffText);
    }
    // Another process cuts and regrows the object while this one reads.
    const pid_t cutter = fork();
    if (cutter == 0) {
        for (;;) {
            if (truncate(path.c_str(), 100) != 0 ||
                truncate(path.c_str(), static_cast<off_t>(bytes.size())) != 0)
                _exit(1);
        }
    }
    int whole = 0, refused = 0;
    // Each read may fail or succeed. Reaching 300 reads without a bus error ending the process is
    // what the test checks.
    for (int i = 0; i < 300; ++i) {
        CBCodeList list;
        if (ReadSharedCode(list, false, nullptr, name))
            ++whole;
        else
            ++refused;
    }
    kill(cutter, SIGKILL);
    // Reaps the killed child so it does not stay a zombie.
    waitpid(cutter, nullptr, 0);
    EXPECT_EQ(whole + refused, 300);
}

TEST(HandoffTest, FifoInPlaceOfTheFileIsRefusedWithoutBlocking) {
    const std::filesystem::path folder = wedm::RuntimeFolder();
    ASSERT_FALSE(folder.empty());
    const std::string name = "JQ.fifo." + std::to_string(getpid()) + ".TMP";
    const std::filesystem::path file = folder / name;
    std::filesystem::remove(file);
    // A FIFO takes the place of the temp file, and opening it for reading would wait for a writer
    // unless the reader avoids that.
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    {
        CBCodeList list;
        RecordingNotifier notifier;
        // Starts true, so EXPECT_FALSE fails if the reader never ran.
        bool read = true;
        EXPECT_TRUE(wedm::test::EndsWithoutBlockingOn(file, [&] {
            read = ReadCodeTempFile(list, false, &notifier, name);
        })) << "the reader waited for a writer";
        EXPECT_FALSE(read);
        ASSERT_EQ(notifier.texts.size(), 1u);
        EXPECT_EQ(notifier.texts[0], kBadHandoffText);
    }
    std::filesystem::remove(file);

    // A folder in the file's place is refused too.
    std::filesystem::create_directory(file);
    CBCodeList list;
    RecordingNotifier notifier;
    EXPECT_FALSE(ReadCodeTempFile(list, false, &notifier, name));
    EXPECT_EQ(notifier.texts.size(), 1u);
    std::filesystem::remove(file);
}

// A FIFO where the shared object should be, the user's own or anyone else's: the link
// program is started with no code at once, never held in open.
class SharedObjectFifoTest : public ::testing::TestWithParam<bool> {};

TEST_P(SharedObjectFifoTest, FifoInPlaceOfTheSharedObjectIsRefusedWithoutBlocking) {
    const bool foreign = GetParam();
    // Only root can chown the FIFO to other ids, so the foreign case is skipped otherwise.
    if (foreign && geteuid() != 0)
        GTEST_SKIP() << "only root can give the FIFO to another user";
    const std::string key = std::to_string(getpid()) + ".77";
    const std::string name = wedm::handoff::CodeMappingName(key);
    const std::filesystem::path object = "/dev/shm" + wedm::SharedMemory::SystemName(name);
    std::filesystem::remove(object);
    ASSERT_EQ(mkfifo(object.c_str(), 0600), 0);
    if (foreign) {
        ASSERT_EQ(chown(object.c_str(), 65534, 65534), 0);
    }
    CBCodeList list;
    RecordingNotifier notifier;
    bool read = true;
    const bool ended = wedm::test::EndsWithoutBlockingOn(object, [&] {
        // The "##" prefix makes ParseParameter choose the mapping source with the test's key.
        read = ReadHandoff(
            wedm::handoff::ParseParameter(u"##" + std::u16string(key.begin(), key.end())), list,
            false, &notifier);
    });
    // Removed before the checks, so a failing assertion does not leave the FIFO in /dev/shm.
    std::filesystem::remove(object);
    EXPECT_TRUE(ended) << "the reader waited for a writer";
    EXPECT_FALSE(read);
    EXPECT_TRUE(list.Empty());
}

INSTANTIATE_TEST_SUITE_P(HandoffTest, SharedObjectFifoTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& row) {
                             return row.param ? "AnothersFifo" : "OwnFifo";
                         });

TEST(HandoffTest, ParameterReadsTheWindowsOwnHandoff) {
    const std::string key = std::to_string(getpid()) + ".9";
    const auto mine = wedm::handoff::WriteBlock(SampleBlock(3), Form::kMapping);
    Block other = SampleBlock(4);
    other.records.pop_back();
    const auto theirs = wedm::handoff::WriteBlock(other, Form::kMapping);
    auto a = wedm::SharedMemory::Hold(wedm::handoff::CodeMappingName(key), 4096,
                                      wedm::SharedMemory::Where::kSystem);
    // The second key is the first with "1" added, so a reader that took a prefix match could pick
    // the other block.
    auto b = wedm::SharedMemory::Hold(wedm::handoff::CodeMappingName(key + "1"), 4096,
                                      wedm::SharedMemory::Where::kSystem);
    ASSERT_TRUE(a && b);
    std::copy(mine.begin(), mine.end(), a->data());
    std::copy(theirs.begin(), theirs.end(), b->data());
    CBCodeList list;
    ASSERT_TRUE(
        ReadHandoff(wedm::handoff::ParseParameter(u"##" + std::u16string(key.begin(), key.end())),
                    list, false, nullptr));
    // Kind 3 with four records plus the end record shows that the block under the exact key was
    // read, not the kind 4 block of three.
    EXPECT_EQ(list.codeKind, 3);
    EXPECT_EQ(list.records.size(), 5u);
    // With no source ReadHandoff returns false and empties the list filled by the read before.
    EXPECT_FALSE(ReadHandoff(wedm::handoff::ParseParameter(u"#:"), list, false, nullptr));
    EXPECT_TRUE(list.Empty());
}

}  // namespace
}  // namespace vostel
