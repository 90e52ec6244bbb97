// What the fee program takes from a hand-off block, and its command line.

#include "Fendra/fee_handoff_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "platform/shared_memory.h"
#include "platform/testing/planted_name.h"

namespace fendra {
namespace {

// Builds a block that ReadFeeBlock reads as kRead when asked for sequence 77, and each case below
// changes only one field of it. The 20 × 2 thumbnail has 8 bytes of bits, two rows of 4, and the
// "rows do not match" cases break that sum.
wedm::fee::Block GoodBlock() {
    wedm::fee::Block b;
    b.feeMethod = 0;
    b.customer = u"甲公司";
    b.thumb.width = 20;
    b.thumb.height = 2;
    b.thumb.bits.assign(8, 0xFF);
    b.copies = 2;
    b.threadings = 3;
    b.deduct = 1;
    b.time = 1500;
    b.leadL = 1;
    b.sequence = 77;
    return b;
}

// Each case pairs a change to GoodBlock with the result expected once the changed block is written
// with WriteBlock and read back for sequence 77.
TEST(FeeHandoffReader, ChecksTheBlock) {
    struct Case {
        const char* name;
        void (*change)(wedm::fee::Block&);
        ReadResult result;
    };
    const Case cases[] = {
        {"good", [](wedm::fee::Block&) {}, ReadResult::kRead},
        {"empty thumbnail",
         [](wedm::fee::Block& b) {
             // A width with no rows and no bits still reads, so a job handed over without a
             // picture is kept.
             b.thumb = {84, 0, {}};
         },
         ReadResult::kRead},
        {"other sequence", [](wedm::fee::Block& b) { b.sequence = 78; }, ReadResult::kStale},
        {"rows do not match the width", [](wedm::fee::Block& b) { b.thumb.bits.resize(6); },
         ReadResult::kBadBlock},
        {"rows do not match the height", [](wedm::fee::Block& b) { b.thumb.height = 3; },
         ReadResult::kBadBlock},
        // 255 pixels wide: 32 bytes a row; 127 rows make 4070 bytes, 128 rows 4102.
        {"largest thumbnail",
         [](wedm::fee::Block& b) {
             // 127 rows of 32 bytes make 4064 bytes of bits, the most a 255-pixel-wide thumbnail
             // may carry.
             b.thumb = {255, 127, std::vector<uint8_t>(4064, 0xFF)};
         },
         ReadResult::kRead},
        {"thumbnail too large",
         [](wedm::fee::Block& b) {
             // One more row makes 128 × 32 = 4096 bytes of bits, and the whole block is refused,
             // not only its picture.
             b.thumb = {255, 128, std::vector<uint8_t>(4096, 0xFF)};
         },
         ReadResult::kBadBlock},
        {"negative copies", [](wedm::fee::Block& b) { b.copies = -1; }, ReadResult::kBadBlock},
        {"too many threadings", [](wedm::fee::Block& b) { b.threadings = 40000; },
         ReadResult::kBadBlock},
        {"fee method 2", [](wedm::fee::Block& b) { b.feeMethod = 2; }, ReadResult::kBadBlock},
        {"nothing to pay",
         [](wedm::fee::Block& b) {
             // All prices and lengths at zero are still read, because a job that costs nothing is
             // valid.
             b.cutLength = b.thickness = b.unitPrice = b.piecePrice = b.other = 0.0;
         },
         ReadResult::kRead},
        {"largest values",
         [](wedm::fee::Block& b) {
             // 999999999.99 passes in every field while a unit price of 1e9 fails below, so the
             // upper bound lies between the two.
             b.cutLength = b.thickness = b.unitPrice = b.piecePrice = b.other = 999999999.99;
         },
         ReadResult::kRead},
        {"minus zero thickness", [](wedm::fee::Block& b) { b.thickness = -0.0; },
         ReadResult::kRead},
        {"unit price of a thousand million", [](wedm::fee::Block& b) { b.unitPrice = 1e9; },
         ReadResult::kBadBlock},
        {"infinite unit price",
         [](wedm::fee::Block& b) { b.unitPrice = std::numeric_limits<double>::infinity(); },
         ReadResult::kBadBlock},
        {"piece price 1e308", [](wedm::fee::Block& b) { b.piecePrice = 1e308; },
         ReadResult::kBadBlock},
        {"other not a number",
         [](wedm::fee::Block& b) { b.other = std::numeric_limits<double>::quiet_NaN(); },
         ReadResult::kBadBlock},
        {"negative cut length", [](wedm::fee::Block& b) { b.cutLength = -0.001; },
         ReadResult::kBadBlock},
        {"negative thickness", [](wedm::fee::Block& b) { b.thickness = -20.0; },
         ReadResult::kBadBlock},
        {"negative other", [](wedm::fee::Block& b) { b.other = -1.0; }, ReadResult::kBadBlock},
    };
    // Each case starts from a fresh GoodBlock. Its name is streamed into the failure message, so a
    // failing row can be told apart.
    for (const Case& c : cases) {
        wedm::fee::Block block = GoodBlock();
        c.change(block);
        const auto bytes = wedm::fee::WriteBlock(block);
        wedm::fee::Block back;
        EXPECT_EQ(ReadFeeBlock(bytes.data(), bytes.size(), 77, back), c.result) << c.name;
    }
    // Cut short anywhere: refused.
    const auto bytes = wedm::fee::WriteBlock(GoodBlock());
    // Every prefix shorter than the whole block is refused as kBadBlock, from zero bytes up to one
    // byte short, so no field may be taken from past n.
    for (size_t n = 0; n < bytes.size(); ++n) {
        wedm::fee::Block back;
        EXPECT_EQ(ReadFeeBlock(bytes.data(), n, 77, back), ReadResult::kBadBlock) << n;
    }
}

TEST(FeeHandoffReader, ReadsTheSharedMemory) {
    // The process id in the name keeps concurrent runs of this test off each other's shared
    // object.
    const std::string name = "fee_reader_test_" + std::to_string(getpid());
    wedm::fee::Block block;
    // While nothing exists under the name the answer is kNoBlock, which differs from a bad or
    // stale block.
    EXPECT_EQ(ReadFeeHandoff(77, block, name), ReadResult::kNoBlock);
    // The system-wide object is made kFeeMappingSize bytes long, more than the block needs, and
    // the block is copied raw to its start as the handing program would leave it.
    auto mapping = wedm::SharedMemory::Hold(name, wedm::fee::kFeeMappingSize,
                                            wedm::SharedMemory::Where::kSystem);
    ASSERT_NE(mapping, nullptr);
    const auto bytes = wedm::fee::WriteBlock(GoodBlock());
    std::memcpy(mapping->data(), bytes.data(), bytes.size());
    ASSERT_EQ(ReadFeeHandoff(77, block, name), ReadResult::kRead);
    EXPECT_EQ(block.customer, u"甲公司");
    EXPECT_EQ(block.copies, 2);
    // The same well-formed block asked for with sequence 76 gives kStale: a block is there, but it
    // belongs to another hand-off.
    EXPECT_EQ(ReadFeeHandoff(76, block, name), ReadResult::kStale);
}

TEST(FeeHandoffReader, AnObjectShorterThanItsBlockOrStillMarkedIsABadBlock) {
    const std::string name = "fee_reader_short_" + std::to_string(getpid());
    const auto bytes = wedm::fee::WriteBlock(GoodBlock());
    struct Case {
        size_t size;
        bool marked;
    };
    // Shorter than the fee method, cut inside the block, or whole but never finished.
    for (const Case c : {Case{1, false}, Case{3, false}, Case{bytes.size() / 2, false},
                         Case{bytes.size() - 1, false}, Case{bytes.size(), true}}) {
        // Each case makes the object exactly c.size bytes, and only that many block bytes are
        // copied in. Sizes 1 and 3 stop before the four bytes of the fee method, and the others
        // cut the block inside.
        auto mapping = wedm::SharedMemory::Hold(name, c.size, wedm::SharedMemory::Where::kSystem);
        ASSERT_NE(mapping, nullptr);
        std::memcpy(mapping->data(), bytes.data(), std::min(c.size, bytes.size()));
        // The last case keeps the whole block but overwrites its leading int32 with
        // kBlockBeingWritten, so a block whose writer never finished is refused like a cut one.
        if (c.marked) {
            const int32_t mark = wedm::fee::kBlockBeingWritten;
            std::memcpy(mapping->data(), &mark, sizeof mark);
        }
        wedm::fee::Block block;
        EXPECT_EQ(ReadFeeHandoff(77, block, name), ReadResult::kBadBlock) << c.size;
    }
}

// Peak resident size of this process. On Linux getrusage reports ru_maxrss in kilobytes, so 64 *
// 1024 below means 64 MiB.
long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(FeeHandoffReader, AHugeSharedObjectIsReadNoFurtherThanTheBlock) {
    const std::string name = "fee_reader_huge_" + std::to_string(getpid());
    // 256 << 20 bytes is 256 MiB.
    constexpr off_t kHuge = off_t{256} << 20;
    const auto bytes = wedm::fee::WriteBlock(GoodBlock());
    // The object starts exactly as long as the block and holds it whole.
    auto mapping = wedm::SharedMemory::Hold(name, bytes.size(), wedm::SharedMemory::Where::kSystem);
    ASSERT_NE(mapping, nullptr);
    ASSERT_TRUE(mapping->WriteWhole(bytes.data(), bytes.size()));
    // Grown sparse by another program of the user: no /dev/shm needs room for it.
    const int fd =
        shm_open(wedm::SharedMemory::SystemName(name).c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    // ftruncate grows the object to 256 MiB behind the block. The added part is sparse and takes
    // no memory until it is touched.
    const bool grown = ftruncate(fd, kHuge) == 0;
    close(fd);
    ASSERT_TRUE(grown);
    // If the peak grows less than 64 MiB across the read, the reader neither copied nor touched
    // the whole object.
    const long before = PeakKilobytes();
    wedm::fee::Block block;
    EXPECT_EQ(ReadFeeHandoff(77, block, name), ReadResult::kRead);
    EXPECT_EQ(block.customer, u"甲公司");
    // Copying the whole object would take 256 MiB more at its peak.
    EXPECT_LT(PeakKilobytes() - before, 64 * 1024);
}

// "/mdb" browses, and "-name" in the same argument names the browser. "/add" needs its sequence as
// the one following argument.
TEST(FeeHandoffReader, CommandLines) {
    struct Case {
        std::vector<std::u16string> arguments;
        CommandLine::Mode mode;
        const char16_t* browser;
        uint32_t sequence;
    };
    // The accepted sequences run from 1 to 4294967295; 4294967296 overflows uint32_t and is
    // refused like 0 and -1. The switch must match exactly, with no capitals and no trailing
    // space.
    const Case cases[] = {
        {{u"/mdb -firefox"}, CommandLine::kBrowse, u"firefox", 0},
        {{u"/mdb -"}, CommandLine::kBrowse, u"", 0},
        {{u"/mdb"}, CommandLine::kBrowse, u"", 0},
        {{u"/add", u"42"}, CommandLine::kAdd, u"", 42},
        {{u"/add", u"4294967295"}, CommandLine::kAdd, u"", 4294967295u},
        // Without its number, with a bad one, in capitals or with more after it: nothing.
        {{u"/add"}, CommandLine::kNothing, u"", 0},
        {{u"/add", u"0"}, CommandLine::kNothing, u"", 0},
        {{u"/add", u"4294967296"}, CommandLine::kNothing, u"", 0},
        {{u"/add", u"-1"}, CommandLine::kNothing, u"", 0},
        {{u"/ADD", u"1"}, CommandLine::kNothing, u"", 0},
        {{u"/add ", u"1"}, CommandLine::kNothing, u"", 0},
        {{u"/add", u"1", u"2"}, CommandLine::kNothing, u"", 0},
        {{}, CommandLine::kNothing, u"", 0},
    };
    // Every field is compared, so a refused line must also leave browser empty and sequence 0.
    for (const Case& c : cases) {
        const CommandLine line = ParseCommandLine(c.arguments);
        EXPECT_EQ(line.mode, c.mode);
        EXPECT_EQ(line.browser, c.browser);
        EXPECT_EQ(line.sequence, c.sequence);
    }
}

// One instance per row of wedm::kPlantRows, each row a different way of putting a foreign object
// at the name.
class FeeHandoffBesideAPlant : public ::testing::TestWithParam<wedm::PlantRow> {};

// What another user put at the shared memory's name is never read, even a block of the very
// sequence number: the block comes from the user's object in the runtime folder, or none does.
TEST_P(FeeHandoffBesideAPlant, NeverReadsThePlant) {
    const std::string name = "fee_reader_plant_" + std::to_string(getpid());
    wedm::fee::Block planted = GoodBlock();
    planted.customer = u"乙公司";
    // The plant holds a block with sequence 77 under another customer. A non-empty why() means
    // this row cannot be set up on this machine, and the case is skipped rather than failed.
    const wedm::PlantedName plant(name, GetParam().plant, wedm::fee::WriteBlock(planted));
    if (!plant.why().empty())
        GTEST_SKIP() << plant.why();
    wedm::fee::Block block;
    // Even a plant with the very sequence asked for gives kNoBlock, not kRead.
    EXPECT_EQ(ReadFeeHandoff(77, block, name), ReadResult::kNoBlock);
    // The user's own object under the same name, in the runtime folder, is then the one read.
    auto own = wedm::SharedMemory::Hold(name, wedm::fee::kFeeMappingSize,
                                        wedm::SharedMemory::Where::kRuntimeFolder);
    ASSERT_NE(own, nullptr);
    const auto bytes = wedm::fee::WriteBlock(GoodBlock());
    ASSERT_TRUE(own->WriteWhole(bytes.data(), bytes.size()));
    ASSERT_EQ(ReadFeeHandoff(77, block, name), ReadResult::kRead);
    EXPECT_EQ(block.customer, u"甲公司");
    EXPECT_EQ(ReadFeeHandoff(76, block, name), ReadResult::kStale);
}

// The third argument names each instance after its row's label.
INSTANTIATE_TEST_SUITE_P(FeeHandoffReader, FeeHandoffBesideAPlant,
                         ::testing::ValuesIn(wedm::kPlantRows),
                         [](const auto& info) { return std::string(info.param.label); });

// A block in the shared memory of another run's hand-off does not hide the one of this run in
// the runtime folder.
TEST(FeeHandoffReader, ReadsTheRuntimeFolderWhenTheSharedMemoryHoldsAnotherHandOff) {
    const std::string name = "fee_reader_both_" + std::to_string(getpid());
    // The same name is held in both places: sequence 76 in the system object, 77 in the runtime
    // folder.
    auto shared = wedm::SharedMemory::Hold(name, wedm::fee::kFeeMappingSize,
                                           wedm::SharedMemory::Where::kSystem);
    auto own = wedm::SharedMemory::Hold(name, wedm::fee::kFeeMappingSize,
                                        wedm::SharedMemory::Where::kRuntimeFolder);
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(own, nullptr);
    wedm::fee::Block other = GoodBlock();
    other.customer = u"乙公司";
    other.sequence = 76;
    const auto otherBytes = wedm::fee::WriteBlock(other);
    const auto bytes = wedm::fee::WriteBlock(GoodBlock());
    ASSERT_TRUE(shared->WriteWhole(otherBytes.data(), otherBytes.size()));
    ASSERT_TRUE(own->WriteWhole(bytes.data(), bytes.size()));
    wedm::fee::Block block;
    // Asking for 77 reaches the runtime-folder block even though the system object holds a
    // readable block of another sequence.
    ASSERT_EQ(ReadFeeHandoff(77, block, name), ReadResult::kRead);
    EXPECT_EQ(block.customer, u"甲公司");
    // Asking for 76 reads the system object's block, so a runtime-folder block of another sequence
    // does not hide it either.
    ASSERT_EQ(ReadFeeHandoff(76, block, name), ReadResult::kRead);
    EXPECT_EQ(block.customer, u"乙公司");
    // 75 matches neither place, and the result is kStale, not kNoBlock, because blocks are
    // present.
    EXPECT_EQ(ReadFeeHandoff(75, block, name), ReadResult::kStale);
}

}  // namespace
}  // namespace fendra
