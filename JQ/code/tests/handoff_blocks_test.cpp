// Code and fee hand-off blocks: layouts, sizes and the mapping limit.

#include <gtest/gtest.h>

#include "JQ/code/code_handoff.h"
#include "JQ/code/tests/code_test_support.h"
#include "wedm/fee_handoff.h"

namespace jq {
namespace {

using wedm::handoff::BlockReader;
using wedm::handoff::BlockSize;
using wedm::handoff::Form;

// Each code kind packs one 3-unit line, a pause and an R code; the predicted mapping size must
// match BlockSize and the written bytes, and the block must read back.
TEST(CodeHandoff, RecordsByKind) {
    testing::CodeWorkspace ws;
    struct Case {
        std::uint8_t kind;
        size_t mappingSize;  // path "/a/JQ" (5 units) and three records
        std::int32_t lineValue;
    };
    // Path "/a/JQ" takes 12 bytes, the header 11 and each record 21, so kinds 3, 4, 5 and 7 need
    // 86 bytes; kind 6 adds 16 and widens the line and pause records to 37, giving 123, while its
    // R record stays at 21.
    const Case cases[] = {
        {3, 12 + 11 + 3 * 21, 3000},        {4, 12 + 11 + 3 * 21, 3000},
        {5, 12 + 11 + 3 * 21, -3000},       {7, 12 + 11 + 3 * 21, -3000},
        {6, 12 + 11 + 16 + 2 * 37 + 21, 0},
    };
    for (const Case& c : cases) {
        CBCodeList list;
        list.CodeType = c.kind;
        list.StartPt = list.CurPt = {1.5, 2.5};
        CBCode* line = list.AddLineTo(4.5, 2.5, 0);
        // The signed field gets the opposite sign of R4B, so the expected lineValue, 3000 or
        // -3000, tells the two fields apart.
        line->Signed4B = -line->R4B;
        list.AddPause(0);
        list.AddCode(7, 8, 9, u'R', 0);
        const auto block = BuildHandoffBlock(list, u"/a/JQ", 1);
        ASSERT_EQ(BlockSize(block, Form::kMapping), c.mappingSize) << int(c.kind);
        const auto bytes = wedm::handoff::WriteBlock(block, Form::kMapping);
        ASSERT_EQ(bytes.size(), c.mappingSize);
        wedm::handoff::Block back;
        std::string error;
        BlockReader reader(bytes.data(), bytes.size());
        ASSERT_TRUE(reader.Read(Form::kMapping, back, error)) << error;
        EXPECT_EQ(back.codeKind, c.kind);
        EXPECT_EQ(back.keepAxis, 1);
        ASSERT_EQ(back.records.size(), 3u);
        EXPECT_EQ(back.records[0].letter, 'X');
        EXPECT_EQ(back.records[0].kind, wedm::SegmentKind('L', 1));
        // Only kind 6 is checked on dx, 4.5 - 1.5 = 3, and on the start X; the other kinds are
        // checked on the integer value v.
        if (c.kind == 6) {
            EXPECT_DOUBLE_EQ(back.records[0].dx, 3);
            EXPECT_DOUBLE_EQ(back.startX, 1.5);
            EXPECT_EQ(back.records[2].bj, 9);  // R records keep the integer form
        } else {
            EXPECT_EQ(back.records[0].v, c.lineValue);
        }
        // The file form adds 4 bytes to the mapping form, e.g. 86 becomes 90.
        const auto file = wedm::handoff::WriteBlock(block, Form::kFile);
        EXPECT_EQ(file.size(), c.mappingSize + 4);
    }
}

// 515258 bytes fits and 515259 does not, so the limit lies exactly between them; a list with no
// records leaves just the 23 bytes of path and header.
TEST(CodeHandoff, MappingLimitTakenExactly) {
    testing::CodeWorkspace ws;
    struct Case {
        const char16_t* path;
        int records;
        size_t size;
        bool fits;
    };
    // (path units + 1) x 2 + 11 + 21 x records
    const Case cases[] = {{u"/a/JQ", 24535, 515258, true},
                          {u"/program/path/JQ", 24534, 515259, false},
                          {u"/a/JQ", 0, 23, true}};
    for (const Case& c : cases) {
        CBCodeList list;
        list.CodeType = 3;
        // Each pause is one 21-byte record: (5 + 1) x 2 + 11 + 21 x 24535 = 515258.
        for (int i = 0; i < c.records; ++i)
            list.AddPause(0);
        const auto block = BuildHandoffBlock(list, c.path, 0);
        EXPECT_EQ(BlockSize(block, Form::kMapping), c.size);
        EXPECT_EQ(FitsCodeMapping(block), c.fits);
    }
}

// Texts over their limits are cut on write, 60 customer units to 50 and 120 remark units to 100,
// and every truncated copy of the bytes must be refused.
TEST(FeeHandoff, LayoutAndTextLimits) {
    wedm::fee::Block block;
    block.feeMethod = 1;
    block.customer = std::u16string(60, u'客');
    block.thumb.width = 90;
    block.thumb.height = 90;
    block.thumb.bits.assign(wedm::fee::ThumbBitBytes(90, 90), 0xA5);
    block.copies = 3;
    block.threadings = 4;
    block.cutLength = 123.5;
    block.other = 7.25;
    block.partName = u"件";
    block.remark = std::u16string(120, u'r');
    const auto bytes = wedm::fee::WriteBlock(block);
    // Thumbnail bits, 6 x 90 x 2 = 1080, plus 6 bytes give 1086; the whole block comes to 1468
    // bytes.
    const size_t thumb = wedm::fee::ThumbBitBytes(90, 90) + 6;
    EXPECT_EQ(wedm::fee::ThumbBitBytes(90, 90), 6u * 90 * 2);
    // method, customer cut to 50, thumbnail, 60 bytes of numbers, texts, sequence.
    EXPECT_EQ(bytes.size(), 4 + 102 + thumb + 60 + 4 + 2 + 2 + 202 + 2 + 4);
    EXPECT_EQ(wedm::fee::MappingRequestSize(90, 90), 1680u);
    // The mapping size asked for must cover all 1468 bytes written.
    EXPECT_GE(wedm::fee::MappingSizeNeeded(90, 90), bytes.size());

    wedm::fee::Block back;
    wedm::fee::BlockReader reader(bytes.data(), bytes.size());
    ASSERT_TRUE(reader.Read(back));
    EXPECT_EQ(reader.Position(), bytes.size());
    EXPECT_EQ(back.customer, std::u16string(50, u'客'));
    EXPECT_EQ(back.thumb.bits, block.thumb.bits);
    EXPECT_EQ(back.copies, 3);
    EXPECT_EQ(back.threadings, 4);
    EXPECT_DOUBLE_EQ(back.cutLength, 123.5);
    EXPECT_DOUBLE_EQ(back.other, 7.25);
    EXPECT_EQ(back.partName, u"件");
    EXPECT_EQ(back.remark, std::u16string(100, u'r'));
    EXPECT_TRUE(back.otherText.empty());

    // Every cut short block is refused.
    for (size_t n = 0; n < bytes.size(); n += 7) {
        // Prefixes of 0, 7, 14 up to 1463 bytes, all shorter than the block, must each make Read
        // fail.
        wedm::fee::BlockReader shortReader(bytes.data(), n);
        EXPECT_FALSE(shortReader.Read(back)) << n;
    }
}

}  // namespace
}  // namespace jq
