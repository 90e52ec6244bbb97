// The fee hand-off as the fee program finds it in the shared memory.

#include "JQ/code/fee_handoff_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/shared_memory.h"

namespace jq {
namespace {

TEST(FeeHandoffWriter, EachBlockCarriesTheNextSequenceNumber) {
    const std::string name = "fee_writer_test_" + std::to_string(getpid());
    FeeHandoffWriter writer(name);
    wedm::fee::Block block;
    block.feeMethod = 1;
    block.customer = u"O'Brien";
    block.thumb.width = 84;  // an empty thumbnail
    const uint32_t first = writer.Write(block);
    block.partName = u"第二件";
    const uint32_t second = writer.Write(block);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);

    // The mapping is the user's, sized for the largest block, and holds the second block.
    const auto mapping = wedm::SharedMemory::Open(name, wedm::fee::kFeeMappingSize);
    ASSERT_NE(mapping, nullptr);
    wedm::fee::Block back;
    wedm::fee::BlockReader reader(mapping->data(), mapping->size());
    ASSERT_TRUE(reader.Read(back));
    EXPECT_EQ(back.feeMethod, 1);
    EXPECT_EQ(back.customer, u"O'Brien");
    EXPECT_EQ(back.partName, u"第二件");
    EXPECT_EQ(back.sequence, second);
    EXPECT_EQ(back.thumb.height, 0);

    // The largest texts and thumbnail still fit.
    block.customer.assign(80, u'客');
    block.remark.assign(300, u'r');
    block.thumb.width = 255;
    block.thumb.height = 127;
    block.thumb.bits.assign(wedm::fee::ThumbBitBytes(255, 127), 0xFF);
    EXPECT_NE(writer.Write(block), 0u);
}

}  // namespace
}  // namespace jq
