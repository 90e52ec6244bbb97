/*
 * Tests copying a drawing's selected elements into a shared-memory clipboard held by the copying
 * drawing, and pasting it into another layer. The buffer starts with a little-endian length that
 * counts its own 4 bytes; records follow, 17 bytes per dot and 49 per arc. The tests cover sizes
 * and record order, refusals reported to the workspace and recorded by MessageRecorder, the
 * locking between copies and pastes across threads and processes, names planted in /dev/shm, the
 * clipboard's lifetime and a bad length field. Each test starts and ends with the clipboard file
 * removed.
 */
#include "JQ/model/block_clipboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/testing/fake_workspace.h"
#include "platform/shared_memory.h"
#include "wedm/entity_stream.h"
#include "wedm/notifier.h"

namespace jq {
namespace {

namespace fs = std::filesystem;

// Records messages in its own list and answers each one with 1.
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
    std::vector<std::uint8_t> copy;
    if (wedm::SharedMemory::CopyWhole(kClipboardName, kClipboardSize, copy,
                                      wedm::SharedMemory::Where::kRuntimeFolder) !=
            wedm::SharedMemory::CopyResult::kCopied ||
        copy.size() < 4) {
        return {};
    }
    // The copy is cut to the length field but never below 4 bytes or past what was read; a field
    // of 70 keeps 70 bytes.
    copy.resize(std::min<std::size_t>(copy.size(), std::max(wedm::GetInt32Le(copy.data()), 4)));
    return copy;
}

// Where the clipboard lives: a file of the user's private runtime folder.
fs::path ClipboardPath() {
    return wedm::SharedMemory::FilePath(kClipboardName);
}

class BlockClipboardTest : public ::testing::Test {
  protected:
    void SetUp() override { fs::remove(ClipboardPath()); }
    void TearDown() override { fs::remove(ClipboardPath()); }

    // Declared before the drawing, so the recorder is installed while the drawing exists and
    // outlives it.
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
    // Only the selected dot (17) and the selected arc (49) count: the unselected line, the hidden
    // circle and the line on the layer that is off add nothing.
    EXPECT_EQ(drawing->GetClipboardSize(), 66);

    EXPECT_EQ(drawing->CopyBlockToClipboard(), 1);
    const std::vector<std::uint8_t> buffer = ClipboardBuffer();
    // 70 bytes is the 4-byte length field plus the 66 bytes counted above; the first record is the
    // dot, the next the arc.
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
    // Three dots added with x 1, 2, 3 come out with x 3 first and x 1 last.
    EXPECT_EQ(wedm::GetDoubleLe(&buffer[5]), 3.0);
    EXPECT_EQ(wedm::GetDoubleLe(&buffer[5 + 2 * 17]), 1.0);
}

TEST_F(BlockClipboardTest, EmptyBlockLeavesTheLastCopy) {
    NewDot(layer->dots, 1, 1, 2)->selected = 1;
    ASSERT_EQ(drawing->CopyBlockToClipboard(), 1);
    drawing->SetSelection(0);
    // With nothing selected the copy returns 0 and the clipboard keeps its earlier 21 bytes: 4 of
    // length and one 17-byte dot.
    EXPECT_EQ(drawing->CopyBlockToClipboard(), 0);
    EXPECT_EQ(ClipboardBuffer().size(), 21u);
}

TEST_F(BlockClipboardTest, TooLargeBlockIsRefusedBeforeTheClipboardIsTouched) {
    // One arc more than fits: with 49 bytes per arc, 20 + 49·n is just over kClipboardSize.
    const int arcs = static_cast<int>((kClipboardSize - 20) / 49) + 1;
    for (int i = 0; i < arcs; ++i) {
        NewArcByAngles(2, 5, 0, 1, layer->arcs, 0, 0)->selected = 1;
    }
    // The copy still returns 1: the refusal is reported to the operator, not given as the result.
    EXPECT_EQ(drawing->CopyBlockToClipboard(), 1);
    ASSERT_EQ(workspace.messages.size(), 1u);
    EXPECT_EQ(workspace.messages[0].first, u"复制失败，数据量太大！");
    EXPECT_EQ(workspace.messages[0].second, 64);
    // The size check comes before the clipboard is created, so there is nothing to read.
    EXPECT_TRUE(ClipboardBuffer().empty());
}

// Whatever keeps the block from being stored, the operator is told, and the copy
// still counts as made (no "块未建立!").
TEST_F(BlockClipboardTest, ACopyThatCannotStoreTheBlockSaysSo) {
    const fs::path path = ClipboardPath();
    const struct {
        const char* label;
        std::function<void()> block;
        std::function<void()> unblock;
    } cases[] = {
        // A directory in the clipboard's place can be neither removed nor replaced.
        {"a directory in its place", [&] { fs::create_directories(path); },
         [&] { fs::remove(path); }},
        {"a runtime folder open to others",
         [&] { fs::permissions(path.parent_path(), fs::perms(0750)); },
         [&] { fs::permissions(path.parent_path(), fs::perms(0700)); }},
    };
    NewDot(layer->dots, 1, 1, 2)->selected = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        workspace.messages.clear();
        c.block();
        EXPECT_EQ(drawing->CopyBlockToClipboard(), 1);
        // The block is undone before the assertions, so a failed case cannot leave it in place for
        // the next one.
        c.unblock();
        ASSERT_EQ(workspace.messages.size(), 1u);
        EXPECT_EQ(workspace.messages[0].first, kClipboardUnavailable);
        EXPECT_EQ(workspace.messages[0].second, wedm::kMbIconExclamation);
        EXPECT_TRUE(ClipboardBuffer().empty());
    }
}

// Another instance pasting so long that the copy's patience runs out: the copy says it failed,
// and the block before stays whole.
TEST_F(BlockClipboardTest, ACopyThatFindsTheClipboardBusySaysSo) {
    NewDot(layer->dots, 1, 1, 2)->selected = 1;
    ASSERT_EQ(drawing->CopyBlockToClipboard(), 1);
    const int reader = ::open(ClipboardPath().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    // A shared lock held on the clipboard file acts as another instance's paste and keeps the copy
    // from writing.
    ASSERT_EQ(::flock(reader, LOCK_SH), 0);
    NewDot(layer->dots, 5, 5, 2)->selected = 1;
    EXPECT_EQ(drawing->CopyBlockToClipboard(), 1);
    ::close(reader);
    ASSERT_EQ(workspace.messages.size(), 1u);
    EXPECT_EQ(workspace.messages[0].first, kClipboardUnavailable);
    // The first block, one dot in 21 bytes, is still all there.
    EXPECT_EQ(ClipboardBuffer().size(), 21u);
}

// Rows that put something at the system-wide shared memory name the clipboard once had.
struct Planted {
    const char* label;
    bool otherOwner;
    bool fifo;
};

// Lets gtest print the row by its label.
void PrintTo(const Planted& planted, std::ostream* out) {
    *out << planted.label;
}

class BlockClipboardBesideAPlantedName : public BlockClipboardTest,
                                         public ::testing::WithParamInterface<Planted> {};

// Another user can take the system-wide name of the user's clipboard; the user still copies
// and pastes as ever, and is told of no failure.
TEST_P(BlockClipboardBesideAPlantedName, CopiesAndPastesAsEver) {
    // The clipboard's system-wide name, with its first character dropped so it can be joined under
    // /dev/shm.
    const fs::path shm =
        fs::path("/dev/shm") / wedm::SharedMemory::SystemName(kClipboardName).substr(1);
    std::error_code error;
    if (!fs::is_directory("/dev/shm", error)) {
        GTEST_SKIP() << "no /dev/shm here";
    }
    fs::remove(shm);
    if (GetParam().fifo) {
        ASSERT_EQ(::mkfifo(shm.c_str(), 0600), 0);
    } else {
        const int fd = ::open(shm.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    // Giving the file to another user needs administrator rights, so without them the case is
    // skipped and the planted file removed.
    if (GetParam().otherOwner &&
        ::lchown(shm.c_str(), geteuid() + 1, static_cast<gid_t>(-1)) != 0) {
        fs::remove(shm);
        GTEST_SKIP() << "only the system's administrator can give a file away";
    }
    NewCircle(2, 3, layer->circles, 1, 1)->selected = 1;
    EXPECT_EQ(drawing->CopyBlockToClipboard(), 1);
    // The planted name gets in the way of neither the copy nor the paste, and no message is shown.
    EXPECT_TRUE(workspace.messages.empty());
    CLayerList other;
    CLayer* target = other.AddLayer(u"0", 1, 0xFFFFFF, 1);
    EXPECT_EQ(PasteBlockFromClipboard(*target, 4), 1);
    ASSERT_EQ(target->circles.GetCount(), 1u);
    EXPECT_EQ(target->circles.GetHead()->r, 3.0);
    fs::remove(shm);
}

INSTANTIATE_TEST_SUITE_P(BlockClipboard, BlockClipboardBesideAPlantedName,
                         ::testing::Values(Planted{"AnotherUsersFile", true, false},
                                           Planted{"AnotherUsersFifo", true, true},
                                           Planted{"AFifo", false, true}),
                         [](const auto& info) { return std::string(info.param.label); });

// Selects, in a drawing of its own, `count` circles of radius r: a block another copies.
std::unique_ptr<CLayerList> CirclesOfRadius(double r, int count) {
    // Each circle sits at a different x so the elements are distinct.
    auto drawing = std::make_unique<CLayerList>();
    CLayer* layer = drawing->AddLayer(u"0", 1, 0xFFFFFF, 1);
    for (int i = 0; i < count; ++i) {
        NewCircle(2, r, layer->circles, i, 0)->selected = 1;
    }
    return drawing;
}

// The circles a paste added, as how many of each radius.
std::map<double, std::size_t> Radii(const CLayer& layer) {
    std::map<double, std::size_t> radii;
    for (const auto& c : layer.circles) {
        ++radii[c->r];
    }
    return radii;
}

// A copy in another instance is halfway when the paste comes: the paste waits, then takes the
// whole new block. The copy goes on only once the paste was seen waiting, so they surely meet.
TEST_F(BlockClipboardTest, APasteThatMeetsACopyAtWorkTakesTheWholeNewBlock) {
    // The old block is 300 circles of radius 1, so any of them in the paste would show up as a
    // second radius.
    auto before = CirclesOfRadius(1, 300);
    ASSERT_EQ(before->CopyBlockToClipboard(), 1);
    // Holds the clipboard as a second writer, standing in for another instance's copy.
    auto copier = wedm::SharedMemory::Hold(kClipboardName, kClipboardSize,
                                           wedm::SharedMemory::Where::kRuntimeFolder);
    ASSERT_NE(copier, nullptr);
    wedm::EntityWriter w;
    for (int i = 0; i < 500; ++i) {
        w.Circle(i, 0, 2);
    }
    w.Finish();
    const std::vector<std::uint8_t>& next = w.bytes();
    std::atomic<int> waits{0};
    std::future<int> pasted;
    {
        wedm::SharedMemory::WriteLock lock(*copier);
        ASSERT_TRUE(lock.held());
        // Only half of the new block is written while the write lock is held.
        std::memcpy(copier->data(), next.data(), next.size() / 2);
        pasted = std::async(std::launch::async,
                            [&] { return PasteBlockFromClipboard(*layer, 7, &waits); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Wait until the paste reports that it is waiting, the paste ends early, or 60 seconds
        // pass; only the first of these meets the expectation below.
        while (waits.load() == 0 && std::chrono::steady_clock::now() < deadline &&
               pasted.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
            std::this_thread::yield();
        }
        EXPECT_GT(waits.load(), 0);
        // The second half is written, and the lock is released at the end of this block, which
        // lets the paste read.
        std::memcpy(copier->data() + next.size() / 2, next.data() + next.size() / 2,
                    next.size() - next.size() / 2);
    }
    EXPECT_EQ(pasted.get(), 1);
    // The paste holds exactly the 500 new circles and none of the 300 old ones.
    EXPECT_EQ(Radii(*layer), (std::map<double, std::size_t>{{2.0, 500}}));
}

// Two instances copy their blocks over and over while a third pastes: every paste is one
// whole block.
TEST_F(BlockClipboardTest, PastesWhileOthersCopyAreNeverAMix) {
    // Different radii and counts make a paste that mixes the two blocks show up as another map.
    auto small = CirclesOfRadius(1, 3000);
    auto large = CirclesOfRadius(2, 2000);
    ASSERT_EQ(small->CopyBlockToClipboard(), 1);
    std::atomic<bool> stop{false};
    const auto copyOver = [&stop](CLayerList& drawing) {
        while (!stop.load()) {
            drawing.CopyBlockToClipboard();
        }
    };
    std::thread first(copyOver, std::ref(*small));
    std::thread second(copyOver, std::ref(*large));
    int mixed = 0;
    for (int i = 0; i < 300; ++i) {
        CLayerList target;
        CLayer* into = target.AddLayer(u"0", 1, 0xFFFFFF, 1);
        const int pasted = PasteBlockFromClipboard(*into, 1);
        const auto radii = Radii(*into);
        // A paste counts as whole only if it succeeded and holds exactly one of the two blocks.
        const bool whole = pasted == 1 && (radii == std::map<double, std::size_t>{{1.0, 3000}} ||
                                           radii == std::map<double, std::size_t>{{2.0, 2000}});
        mixed += whole ? 0 : 1;
    }
    stop = true;
    first.join();
    second.join();
    EXPECT_EQ(mixed, 0);
    // While the copies and pastes ran, nothing was reported as busy or failed.
    EXPECT_TRUE(workspace.messages.empty());
}

TEST_F(BlockClipboardTest, BlockCopiedInOneProcessIsPastedInAnother) {
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child works on its forked copy of the fixture's drawing; it reports whether the copy
    // succeeded through one pipe and then waits on the other, so its drawing, which holds the
    // clipboard, stays alive while the parent pastes.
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
    // 9 is the step given to the paste; each pasted element is expected to carry it as
    // createdStep.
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
    // Destroying the copying drawing ends the clipboard, so the next paste returns 0 and adds
    // nothing.
    copier.reset();
    EXPECT_EQ(PasteBlockFromClipboard(*layer, 4), 0);
    EXPECT_EQ(layer->circles.GetCount(), 1u);
}

TEST_F(BlockClipboardTest, PasteWithoutAClipboardAddsNothing) {
    EXPECT_EQ(PasteBlockFromClipboard(*layer, 2), 0);
    EXPECT_TRUE(layer->dots.IsEmpty());
}

TEST_F(BlockClipboardTest, MalformedClipboardIsRefused) {
    auto memory = wedm::SharedMemory::Hold(kClipboardName, kClipboardSize,
                                           wedm::SharedMemory::Where::kRuntimeFolder);
    ASSERT_NE(memory, nullptr);
    wedm::EntityWriter w;
    w.Point(1, 1);
    w.Finish();
    std::memcpy(memory->data(), w.bytes().data(), w.bytes().size());
    // A length one past kClipboardSize must make the paste refuse the whole buffer, even though
    // the dot record is valid.
    wedm::PutInt32Le(memory->data(), static_cast<std::int32_t>(kClipboardSize) + 1);
    EXPECT_EQ(PasteBlockFromClipboard(*layer, 2), 0);
    EXPECT_TRUE(layer->dots.IsEmpty());
}

}  // namespace
}  // namespace jq
