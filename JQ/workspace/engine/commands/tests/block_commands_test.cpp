// Block commands: building the block, its transforms as one edit step each,
// and the clipboard between two running instances.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>

#include "JQ/model/block_clipboard.h"
#include "JQ/workspace/engine/commands/tests/edit_harness.h"
#include "platform/shared_memory.h"

namespace jq {
namespace {

using testing::EditHarness;
namespace id = command_id;

// A point, a line, a circle and an arc, all in the block.
void Block(EditHarness& h) {
    h.AddDot(1, 2);
    h.AddLine(0, 0, 10, 0);
    h.AddCircle(20, 20, 5);
    h.AddArc(-20, 0, 5, 0, 90);
    // kBlockAll is started only after all four elements exist, so every one of them ends up
    // selected.
    h.Start(id::kBlockAll);
}

// selected is added as a number, so the total depends on each element holding 0 or 1.
int SelectedCount(EditHarness& h) {
    int n = 0;
    for (CDot* e : h.Dots())
        n += e->selected;
    for (CLine* e : h.Lines())
        n += e->selected;
    for (CCircle* e : h.Circles())
        n += e->selected;
    for (CArc* e : h.Arcs())
        n += e->selected;
    return n;
}

TEST(BlockCommands, SelectionByWindowElementAllInvertAndCancel) {
    EditHarness h;
    h.AddDot(1, 1);
    h.AddLine(0, 0, 100, 0);
    h.AddCircle(50, 50, 5);
    h.Start(id::kBlockWindow);
    h.Click(-5, -5);
    EXPECT_EQ(h.Prompt().substr(0, 8), u"拖动鼠标选定窗口");
    // The window from (-5, -5) to (105, 5) holds the dot at (1, 1) and the whole line along y = 0.
    // It leaves out the circle centred at (50, 50), so the count is 2.
    h.Click(105, 5);
    EXPECT_EQ(SelectedCount(h), 2);
    EXPECT_EQ(h.view.command, id::kBlockWindow);  // the next window
    h.Esc();
    h.Start(id::kBlockAdd);
    // Adding the circle makes three selected, and removing the line at the next step leaves the
    // dot and the circle.
    h.Pick(55, 50);
    EXPECT_EQ(h.Circles()[0]->selected, 1);
    h.Esc();
    h.Start(id::kBlockRemove);
    h.Pick(30, 0);
    EXPECT_EQ(h.Lines()[0]->selected, 0);
    h.Esc();
    // Inverting swaps the two selected elements for the one unselected line, so only that line
    // stays selected.
    h.Start(id::kBlockInvert);
    EXPECT_EQ(h.Lines()[0]->selected, 1);
    EXPECT_EQ(SelectedCount(h), 1);
    h.Start(id::kBlockAll);
    EXPECT_EQ(SelectedCount(h), 3);
    h.Start(id::kBlockCancel);
    EXPECT_EQ(SelectedCount(h), 0);
    // kBlockCancel clears every selection and also leaves no command running.
    EXPECT_EQ(h.view.command, 0);
}

TEST(BlockCommands, MoveInCopiesOrModifyIsOneEditStep) {
    for (const int copy : {1, 0}) {
        EditHarness h;
        h.settings.copyMode = copy;
        CDot* dot = h.AddDot(1, 2);
        dot->selected = 1;
        const std::string before = h.Drawing();
        h.Start(id::kBlockMove);
        h.Point(10, 0);
        // The move is (10, 0) done 3 times. Copy mode keeps the dot at 1 and adds 11, 21 and 31,
        // while modify mode leaves no dot at 1 but still three dots at 11, 21 and 31.
        h.Value(3);
        EXPECT_EQ(h.view.command, 0);
        std::vector<double> xs;
        for (CDot* d : h.Dots()) {
            xs.push_back(d->x);
        }
        // The x values are sorted, so the test doesn't rely on the order in which dots are
        // created.
        std::sort(xs.begin(), xs.end());
        EXPECT_EQ(xs, copy != 0 ? (std::vector<double>{1, 11, 21, 31})
                                : (std::vector<double>{11, 21, 31}));
        // The comparison is against the drawing captured before the command started.
        h.ExpectOneEditStep(before);
    }
}

TEST(BlockCommands, PointToPointMovesFromOneBaseUntilEsc) {
    EditHarness h;
    h.AddDot(1, 2)->selected = 1;
    h.Start(id::kBlockPointToPoint);
    h.Point(0, 0);
    // Each target is measured from the one base (0, 0), not from the previous target. The two
    // targets therefore give 11 and 21, and the original stays at 1.
    h.Point(10, 0);
    h.Point(20, 0);
    EXPECT_EQ(h.view.command, id::kBlockPointToPoint);
    std::vector<double> xs;
    for (CDot* d : h.Dots()) {
        xs.push_back(d->x);
    }
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<double>{1, 11, 21}));
    h.Esc();
}

TEST(BlockCommands, RotateMirrorScaleAndDeleteAreOneEditStepEach) {
    struct Case {
        const char* name;
        std::function<void(EditHarness&)> run;
    };
    const Case cases[] = {
        {"rotate",
         [](EditHarness& h) {
             h.Start(id::kBlockRotate);
             h.Point(0, 0);
             h.Value(90);
             h.Value(2);
         }},
        {"mirror",
         [](EditHarness& h) {
             h.Start(id::kBlockMirror);
             h.Text(u"Y");  // the Y axis
         }},
        {"scale",
         [](EditHarness& h) {
             h.Start(id::kBlockScale);
             h.Value(2);
         }},
        {"delete", [](EditHarness& h) { h.Start(id::kBlockDelete); }},
    };
    // Each case runs in both copy and modify mode on a fresh harness with all four elements
    // selected. Each must end its command and leave one edit step.
    for (const int copy : {1, 0}) {
        for (const Case& c : cases) {
            EditHarness h;
            h.settings.copyMode = copy;
            Block(h);
            const std::string before = h.Drawing();
            c.run(h);
            EXPECT_EQ(h.view.command, 0) << c.name;
            h.ExpectOneEditStep(before);
        }
    }
}

TEST(BlockCommands, ScaleInModifyModeKeepsWhatCouldNotBeScaled) {
    EditHarness h;
    h.settings.copyMode = 0;
    Block(h);
    h.Start(id::kBlockScale);
    // With a factor of 1e-5 only the dot changes, its x going from 1 to 1e-5.
    h.Value(1e-5);
    // The point is scaled; the line, the circle and the arc would vanish and stay.
    EXPECT_EQ(h.Lines().size(), 1u);
    EXPECT_EQ(h.Circles().size(), 1u);
    EXPECT_EQ(h.Arcs().size(), 1u);
    EXPECT_NEAR(h.Dots()[0]->x, 1e-5, 1e-12);
    const std::string now = h.Drawing();
    h.Start(id::kBlockScale);
    // A factor of 0 must leave the drawing exactly as the previous scale left it.
    h.Value(0);
    EXPECT_EQ(h.Drawing(), now);
}

TEST(BlockCommands, CopyOfAnEmptyBlockSaysSo) {
    EditHarness h;
    h.AddDot(1, 2);
    // With nothing selected, the copy command only reports that no block exists.
    h.Start(id::kBlockCopy);
    EXPECT_EQ(h.Prompt(), u"块未建立!");
}

// Runs `copier` in a second process, which goes on running (and so keeps
// its clipboard) until `paster` has run here.
void InTwoProcesses(const std::function<void()>& copier, const std::function<void()>& paster) {
    // ready carries a byte from child to parent once the copy is done, and done carries a byte
    // from parent to child once the paste is done. The child therefore stays alive through the
    // paste.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        copier();
        char c = 1;
        (void)!write(ready[1], &c, 1);
        (void)!read(done[0], &c, 1);
        // _exit skips atexit handlers and static destructors, so the forked copy of the test
        // runner doesn't run them a second time.
        _exit(0);
    }
    char c = 0;
    // The parent blocks here until the child has copied.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    paster();
    c = 1;
    (void)!write(done[1], &c, 1);
    int status = 0;
    // The child's exit status is checked only after the child has been released through done.
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) {
        close(fd);
    }
}

TEST(BlockCommands, CopyInOneInstancePasteInAnotherAsOneEditStep) {
    // A harness built the same way gives the drawing the paste is expected to reproduce. It is
    // destroyed before the fork.
    std::string copied;
    {
        EditHarness source;
        Block(source);
        copied = source.Drawing();
    }
    InTwoProcesses(
        [] {
            // Kept until the process ends: the copying instance keeps running.
            auto* source = new EditHarness;
            Block(*source);
            source->Start(id::kBlockCopy);
        },
        [&] {
            EditHarness target;
            const std::string before = target.Drawing();
            target.Start(id::kBlockPaste);
            EXPECT_EQ(target.Drawing(), copied);
            EXPECT_EQ(target.view.command, 0);
            target.ExpectOneEditStep(before);
        });
}

TEST(BlockCommands, CorruptClipboardAddsNothing) {
    EditHarness h;
    Block(h);
    h.Start(id::kBlockCopy);
    // This opens the same shared memory the copy just filled, so each case below overwrites a real
    // clipboard.
    auto memory = wedm::SharedMemory::Hold(kClipboardName, kClipboardSize,
                                           wedm::SharedMemory::Where::kRuntimeFolder);
    ASSERT_NE(memory, nullptr);
    EditHarness target;
    const std::string empty = target.Drawing();
    // A length beyond the memory, a record tag nobody knows, a record cut short.
    const std::uint8_t lengths[][4] = {{0xFF, 0xFF, 0xFF, 0x7F}, {9, 0, 0, 0}, {12, 0, 0, 0}};
    for (const auto& length : lengths) {
        // Each case writes only the length field and the byte after it, 0xEE. The paste into the
        // same empty target must then add nothing and report an empty clipboard.
        std::memcpy(memory->data(), length, 4);
        memory->data()[4] = 0xEE;
        target.Start(id::kBlockPaste);
        EXPECT_EQ(target.Drawing(), empty);
        EXPECT_EQ(target.Prompt(), u"剪贴板为空!");
    }
}

TEST(BlockCommands, EscAndRightClickEndEachStepWithoutChange) {
    using testing::CommandScript;
    // These helpers turn a point or a value into a script step that a CommandScript can replay.
    const auto point = [](double x, double y) { return [x, y](EditHarness& h) { h.Point(x, y); }; };
    const auto value = [](double v) { return [v](EditHarness& h) { h.Value(v); }; };
    // Each script names a command, the setup (always Block) and the input given before each later
    // step. Mirror and scale have no input before their first prompt, so only that prompt is
    // tested.
    for (const CommandScript& s : std::vector<CommandScript>{
             {id::kBlockWindow, Block, {[](EditHarness& h) { h.Click(-50, -50); }}},
             {id::kBlockAdd, Block, {[](EditHarness& h) { h.Pick(5, 0); }}},
             {id::kBlockRemove, Block, {[](EditHarness& h) { h.Pick(5, 0); }}},
             {id::kBlockMove, Block, {point(1, 1)}},
             {id::kBlockPointToPoint, Block, {point(0, 0), point(5, 5)}},
             {id::kBlockRotate, Block, {point(0, 0), value(30)}},
             {id::kBlockMirror, Block, {}},
             {id::kBlockScale, Block, {}},
         }) {
        testing::ExpectEscAndRightClickEndEachStep(s);
    }
}

}  // namespace
}  // namespace jq
