#include "JQ/model/block_clipboard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/testing/fake_workspace.h"
#include "platform/shared_memory.h"
#include "wedm/entity_stream.h"

namespace jq {
namespace {

class MessageRecorder : public testing::FakeWorkspace {
  public:
    std::int32_t ShowMessage(std::u16string_view text, std::int32_t type) override {
        messages.emplace_back(text, type);
        return 1;
    }
    std::vector<std::pair<std::u16string, std::int32_t>> messages;
};

// The clipboard as another instance sees it: its length field and records.
std::vector<std::uint8_t> ClipboardBuffer() {
    auto memory = wedm::SharedMemory::Open(kClipboardName, kClipboardSize);
    if (memory == nullptr) {
        return {};
    }
    const std::int32_t total = wedm::GetInt32Le(memory->data());
    return std::vector<std::uint8_t>(memory->data(), memory->data() + std::max(total, 4));
}

class BlockClipboardTest : public ::testing::Test {
  protected:
    void SetUp() override { wedm::SharedMemory::Remove(kClipboardName); }
    void TearDown() override { wedm::SharedMemory::Remove(kClipboardName); }

    MessageRecorder workspace;
    std::unique_ptr<CLayerList> drawing = std::make_unique<CLayerList>();
    CLayer* layer = drawing->AddLayer(u"0", 1, 0xFFFFFF, 1);
};

TEST_F(BlockClipboardTest, SizeCountsSelectedVisibleElementsOfLayersThatAreOn) {
    NewDot(layer->dots, 1, 1, 2)->selected = 1;
    NewArcByAngles(2, 5, 0, 1, layer->arcs, 0, 0)->selected = 1;
    NewLine(2, 5, 5, layer->lines, 0, 0);  // not selected
    CCircle* hidden = NewCircle(2, 3, layer->circles, 0, 0);
    hidden->selected = 1;
    hidden->hidden = 1;
    CLayer* off = drawing->AddLayer(u"off", 1, 0, 0);
    off->on = 0;
    NewLine(2, 5, 5, off->lines, 0, 0)->selected = 1;
    EXPECT_EQ(drawing->GetClipboardSize(), 66);

    EXPECT_EQ(drawing->CopyBlockToClipboard(), 1);
    const std::vector<std::uint8_t> buffer = ClipboardBuffer();
    ASSERT_EQ(buffer.size(), 70u);
    EXPECT_EQ(buffer[4], 'P');
    EXPECT_EQ(buffer[4 + 17], 'A');
}

TEST_F(BlockClipboardTest, EachListIsWrittenNewestFirst) {
    for (double x : {1.0, 2.0, 3.0}) {
        NewDot(layer->dots, x, 0, 2)->selected = 1;
    }
    ASSERT_EQ(drawing->CopyBlockToClipboard(), 1);
    const std::vector<std::uint8_t> buffer = ClipboardBuffer();
    ASSERT_EQ(buffer.size(), 4u + 3 * 17);
    EXPECT_EQ(wedm::GetDoubleLe(&buffer[5]), 3.0);
    EXPECT_EQ(wedm::GetDoubleLe(&buffer[5 + 2 * 17]), 1.0);
}

TEST_F(BlockClipboardTest, EmptyBlockLeavesTheLastCopy) {
    NewDot(layer->dots, 1, 1, 2)->selected = 1;
    ASSERT_EQ(drawing->CopyBlockToClipboard(), 1);
    drawing->SetSelection(0);
    EXPECT_EQ(drawing->CopyBlockToClipboard(), 0);
    EXPECT_EQ(ClipboardBuffer().size(), 21u);
}

TEST_F(BlockClipboardTest, TooLargeBlockIsRefusedBeforeTheClipboardIsTouched) {
    const int arcs = static_cast<int>((kClipboardSize - 20) / 49) + 1;
    for (int i = 0; i < arcs; ++i) {
        NewArcByAngles(2, 5, 0, 1, layer->arcs, 0, 0)->selected = 1;
    }
    EXPECT_EQ(drawing->CopyBlockToClipboard(), 1);
    ASSERT_EQ(workspace.messages.size(), 1u);
    EXPECT_EQ(workspace.messages[0].first, u"复制失败，数据量太大！");
    EXPECT_EQ(workspace.messages[0].second, 64);
    EXPECT_TRUE(ClipboardBuffer().empty());
}

TEST_F(BlockClipboardTest, MemoryThatCannotBeMadeIsReported) {
    // A directory in the place of the shared memory object blocks both opening
    // and creating it.
    const std::string blocker = "/dev/shm" + wedm::SharedMemory::SystemName(kClipboardName);
    if (::mkdir(blocker.c_str(), 0700) != 0) {
        GTEST_SKIP() << "no /dev/shm here";
    }
    NewDot(layer->dots, 1, 1, 2)->selected = 1;
    EXPECT_EQ(drawing->CopyBlockToClipboard(), 1);
    ::rmdir(blocker.c_str());
    ASSERT_EQ(workspace.messages.size(), 1u);
    EXPECT_EQ(workspace.messages[0].first, kClipboardUnavailable);
}

TEST_F(BlockClipboardTest, BlockCopiedInOneProcessIsPastedInAnother) {
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The copying instance: it holds the clipboard while the other pastes.
        NewLine(2, 10, 0, layer->lines, 0, 0)->selected = 1;
        NewCircle(2, 3, layer->circles, 1, 1)->selected = 1;
        NewArcByAngles(2, 4, 0, kHalfPi, layer->arcs, 0, 0)->selected = 1;
        char c = drawing->CopyBlockToClipboard() == 1 ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(done[0], &c, 1);
        ::_exit(0);
    }
    char copied = 0;
    ASSERT_EQ(::read(ready[0], &copied, 1), 1);
    EXPECT_EQ(copied, 'y');
    const int pasted = PasteBlockFromClipboard(*layer, 9);
    char c = 'x';
    (void)!::write(done[1], &c, 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) {
        ::close(fd);
    }
    EXPECT_EQ(pasted, 1);
    ASSERT_EQ(layer->lines.GetCount(), 1u);
    ASSERT_EQ(layer->circles.GetCount(), 1u);
    ASSERT_EQ(layer->arcs.GetCount(), 1u);
    EXPECT_EQ(layer->lines.GetHead()->x2, 10.0);
    EXPECT_EQ(layer->lines.GetHead()->createdStep, 9);
    EXPECT_EQ(layer->circles.GetHead()->r, 3.0);
    EXPECT_NEAR(layer->arcs.GetHead()->a2, kHalfPi, 1e-12);
}

// The drawing that copied holds the clipboard; once it is gone nothing is left to paste.
TEST_F(BlockClipboardTest, TheClipboardEndsWithTheDrawingThatHeldIt) {
    auto copier = std::make_unique<CLayerList>();
    CLayer* source = copier->AddLayer(u"0", 1, 0xFFFFFF, 1);
    NewCircle(2, 5, source->circles, 30, 0)->selected = 1;
    ASSERT_EQ(copier->CopyBlockToClipboard(), 1);
    EXPECT_EQ(PasteBlockFromClipboard(*layer, 3), 1);
    EXPECT_EQ(layer->circles.GetCount(), 1u);
    copier.reset();
    EXPECT_EQ(PasteBlockFromClipboard(*layer, 4), 0);
    EXPECT_EQ(layer->circles.GetCount(), 1u);
}

TEST_F(BlockClipboardTest, PasteWithoutAClipboardAddsNothing) {
    EXPECT_EQ(PasteBlockFromClipboard(*layer, 2), 0);
    EXPECT_TRUE(layer->dots.IsEmpty());
}

TEST_F(BlockClipboardTest, MalformedClipboardIsRefused) {
    auto memory = wedm::SharedMemory::Hold(kClipboardName, kClipboardSize);
    ASSERT_NE(memory, nullptr);
    wedm::EntityWriter w;
    w.Point(1, 1);
    w.Finish();
    std::memcpy(memory->data(), w.bytes().data(), w.bytes().size());
    wedm::PutInt32Le(memory->data(), static_cast<std::int32_t>(kClipboardSize) + 1);
    EXPECT_EQ(PasteBlockFromClipboard(*layer, 2), 0);
    EXPECT_TRUE(layer->dots.IsEmpty());
}

}  // namespace
}  // namespace jq
