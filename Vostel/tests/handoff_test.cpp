#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Vostel/code_handoff_reader.h"
#include "platform/folders.h"

namespace vostel {
namespace {

using wedm::handoff::Block;
using wedm::handoff::Form;

class RecordingNotifier : public wedm::Notifier {
  public:
    int32_t Show(std::u16string_view text, int32_t) override {
        texts.emplace_back(text);
        return wedm::kIdOk;
    }
    std::vector<std::u16string> texts;
};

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
            EXPECT_EQ(back.records[0].bj, kind == 6 ? 0 : 1000);
            EXPECT_EQ(back.records[3].dy, kind == 6 ? 10 : 0);
        }
    }
}

TEST(HandoffTest, IsoLayoutHasStartPointAnd37ByteRecords) {
    Block b = SampleBlock(6);
    EXPECT_EQ(wedm::handoff::BlockSize(b, Form::kMapping), (14 + 1) * 2 + 11 + 16 + 37 * 3 + 21);
    b.codeKind = 3;
    EXPECT_EQ(wedm::handoff::BlockSize(b, Form::kFile), 4 + 30 + 11 + 21 * 4);
}

TEST(HandoffTest, EveryCutShortBlockIsRefusedWithAMessage) {
    for (Form form : {Form::kMapping, Form::kFile}) {
        const auto bytes = wedm::handoff::WriteBlock(SampleBlock(6), form);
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
    ASSERT_EQ(list.records.size(), 5u);
    EXPECT_EQ(list.records[0]->v, -5);
    EXPECT_EQ(list.records[4]->letter, u'E');
    EXPECT_EQ(list.keepAxis, 1);
}

TEST(HandoffTest, TempFileIsReadFromTheRuntimeFolderOnly) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(runtime, nullptr);
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    const std::filesystem::path folder = wedm::RuntimeFolder();
    ASSERT_FALSE(folder.empty());
    const std::filesystem::path file = folder / "JQ.TMP";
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
    EXPECT_FALSE(ReadCodeTempFile(list, false, &notifier));
    EXPECT_TRUE(list.Empty());
    std::filesystem::remove(file);
    std::filesystem::remove(elsewhere);
}

}  // namespace
}  // namespace vostel
