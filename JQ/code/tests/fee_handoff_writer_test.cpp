// The fee hand-off as the fee program finds it in the shared memory, or in the runtime folder
// where another user has taken the shared memory's name.

#include "JQ/code/fee_handoff_writer.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/shared_memory.h"
#include "platform/testing/planted_name.h"

namespace jq {
namespace {

constexpr auto kSystem = wedm::SharedMemory::Where::kSystem;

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
    std::vector<uint8_t> bytes;
    ASSERT_EQ(wedm::SharedMemory::CopyWhole(name, SIZE_MAX, bytes, kSystem),
              wedm::SharedMemory::CopyResult::kCopied);
    EXPECT_EQ(bytes.size(), wedm::fee::kFeeMappingSize);
    wedm::fee::Block back;
    wedm::fee::BlockReader reader(bytes.data(), bytes.size());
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

// What the fee program copies of the object: the block's customer and sequence number, or
// nothing.
std::pair<std::u16string, uint32_t> HandedOver(const std::string& name) {
    std::vector<uint8_t> bytes;
    wedm::fee::Block back;
    if (wedm::SharedMemory::CopyWhole(name, wedm::fee::kFeeMappingSize, bytes, kSystem) !=
            wedm::SharedMemory::CopyResult::kCopied ||
        !wedm::fee::BlockReader(bytes.data(), bytes.size()).Read(back))
        return {};
    return {back.customer, back.sequence};
}

// Two runs hand fees over through one object: the run that ends first takes nothing from the
// other, and an object or its lock file removed from outside (as the system removes the user's
// objects at the last logout) is held anew before the next block, which the fee program then
// finds.
TEST(FeeHandoffWriter, TheNextBlockIsFoundAfterAnotherRunEndedOrTheObjectWasRemoved) {
    const std::string name = "fee_writer_runs_" + std::to_string(getpid());
    const std::string object = wedm::SharedMemory::SystemName(name);
    const std::string holders = object + wedm::SharedMemory::kHoldersSuffix;
    const struct {
        const char* label;
        std::vector<std::string> removed;  // none: another run wrote and ended
    } cases[] = {{"another run ended", {}},
                 {"removed from outside", {object, holders}},
                 {"its lock file removed alone", {holders}},
                 {"the object removed alone", {object}}};
    wedm::fee::Block block;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        FeeHandoffWriter mine(name);
        block.customer = u"甲";
        ASSERT_NE(mine.Write(block), 0u);
        for (const std::string& each : c.removed)
            ASSERT_EQ(shm_unlink(each.c_str()), 0) << each;
        if (c.removed.empty()) {
            FeeHandoffWriter other(name);
            block.customer = u"乙";
            ASSERT_NE(other.Write(block), 0u);
        }
        EXPECT_EQ(HandedOver(name).first, c.removed.empty() ? u"乙" : u"");
        block.customer = u"丙";
        const uint32_t sequence = mine.Write(block);
        ASSERT_NE(sequence, 0u);
        EXPECT_EQ(HandedOver(name), std::make_pair(std::u16string(u"丙"), sequence));
    }
    EXPECT_EQ(HandedOver(name).second, 0u);
}

class FeeHandoffBesideAPlant : public ::testing::TestWithParam<wedm::PlantRow> {};

// Whatever another user put at the name first, the block is written, into the object of the
// runtime folder, and the plant is left as it was.
TEST_P(FeeHandoffBesideAPlant, GoesToTheRuntimeFolder) {
    const std::string name = "fee_writer_plant_" + std::to_string(getpid());
    const std::vector<uint8_t> planted(64, 'P');
    const wedm::PlantedName plant(name, GetParam().plant, planted);
    if (!plant.why().empty())
        GTEST_SKIP() << plant.why();
    std::vector<uint8_t> bytes;
    {
        FeeHandoffWriter writer(name);
        wedm::fee::Block block;
        block.customer = u"甲公司";
        const uint32_t sequence = writer.Write(block);
        ASSERT_NE(sequence, 0u);
        ASSERT_EQ(wedm::SharedMemory::CopyWhole(name, wedm::fee::kFeeMappingSize, bytes,
                                                wedm::SharedMemory::Where::kRuntimeFolder),
                  wedm::SharedMemory::CopyResult::kCopied);
        wedm::fee::Block back;
        ASSERT_TRUE(wedm::fee::BlockReader(bytes.data(), bytes.size()).Read(back));
        EXPECT_EQ(back.customer, u"甲公司");
        EXPECT_EQ(back.sequence, sequence);
        EXPECT_EQ(wedm::SharedMemory::CopyWhole(name, wedm::fee::kFeeMappingSize, bytes, kSystem),
                  wedm::SharedMemory::CopyResult::kMissing);
    }
    // The writer takes its object with it, as it does the shared memory.
    EXPECT_FALSE(std::filesystem::exists(wedm::SharedMemory::FilePath(name)));
    if (GetParam().plant == wedm::Plant::kFile) {
        std::ifstream in(plant.path(), std::ios::binary);
        EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), planted);
    }
}

INSTANTIATE_TEST_SUITE_P(FeeHandoffWriter, FeeHandoffBesideAPlant,
                         ::testing::ValuesIn(wedm::kPlantRows),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace jq
