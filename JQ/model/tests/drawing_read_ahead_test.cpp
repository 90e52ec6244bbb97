// A drawing read on a thread of its own reads as the open command does, with the settings it
// was given, and hands what the reader said to the taker, who says it on its own thread.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "JQ/model/drawing_read_ahead.h"
#include "JQ/model/import_support.h"
#include "JQ/model/testing/fake_workspace.h"
#include "JQ/model/tests/drawing_file_fixture.h"
#include "JQ/model/tests/dxf_test_support.h"
#include "platform/testing/no_new_threads.h"

namespace jq {
namespace {

using testing::DxfText;

struct Counts {
    std::size_t layers = 0;
    std::size_t lines = 0;
    std::size_t arcs = 0;
    bool operator==(const Counts&) const = default;
};

Counts CountsOf(const CLayerList& drawing) {
    Counts counts;
    counts.layers = drawing.GetCount();
    for (const auto& layer : drawing) {
        counts.lines += layer->lines.GetCount();
        counts.arcs += layer->arcs.GetCount();
    }
    return counts;
}

// The installed workspace, recording on which thread each message was said.
class ThreadRecordingWorkspace : public testing::FakeWorkspace {
  public:
    std::int32_t ShowMessage(std::u16string_view text, std::int32_t type) override {
        threads.push_back(std::this_thread::get_id());
        return FakeWorkspace::ShowMessage(text, type);
    }
    std::vector<std::thread::id> threads;
};

TEST(DrawingReadAhead, ReadsAsTheOpenCommandAndSaysWhatTheReaderSaidWhenTaken) {
    testing::ScratchFolder scratch;
    const std::u16string path = scratch.Write("talk.dxf", testing::ReaderMessagesDxf());
    ThreadRecordingWorkspace workspace;

    // As the open command reads it, with a fine curve-fit precision: what the reader says is
    // kept for the command, not said during the read.
    workspace.curveFitPrecision = 0.001;
    CLayerList here;
    const AsideRead readHere = ReadDrawingAside(here, path);
    ASSERT_NE(readHere.first, nullptr);
    EXPECT_EQ(readHere.read, FileRead::kWhole);
    EXPECT_EQ(readHere.why, u"");
    EXPECT_TRUE(workspace.shownMessages.empty());
    const SaidMessages saidHere = readHere.said;
    ASSERT_EQ(saidHere.size(), 2u);
    EXPECT_NE(saidHere[0].first.find(u"DIMENSION"), std::u16string::npos);
    EXPECT_NE(saidHere[1].first.find(u"图层数太大"), std::u16string::npos);

    // Read ahead with that precision while the workspace in force has another: the settings
    // given are the ones read with.
    workspace.curveFitPrecision = 0.5;
    DrawingReadAhead ahead(path, 0.001, 0);
    EXPECT_TRUE(ahead.ReadsWith(0.001, 0));
    EXPECT_FALSE(ahead.ReadsWith(0.5, 0));
    EXPECT_FALSE(ahead.ReadsWith(0.001, 1));
    AsideRead result;
    result.why = u"unset";
    CLayerList& read = ahead.Finish(result);
    EXPECT_EQ(result.why, u"");
    EXPECT_EQ(result.read, FileRead::kWhole);
    ASSERT_NE(result.first, nullptr);
    EXPECT_EQ(result.first->name, u"0");
    EXPECT_EQ(&*read.GetHead(), result.first);
    EXPECT_EQ(CountsOf(read), CountsOf(here));
    EXPECT_GT(CountsOf(read).arcs, 8u);
    EXPECT_TRUE(workspace.shownMessages.empty());
    // Said once each, in the reader's order, by the thread that took the drawing.
    EXPECT_EQ(result.said, saidHere);
    Say(result.said);
    EXPECT_EQ(workspace.shownMessages, saidHere);
    for (const std::thread::id thread : workspace.threads) {
        EXPECT_EQ(thread, std::this_thread::get_id());
    }
    // Taken again: nothing is handed over twice.
    AsideRead again;
    ahead.Finish(again);
    EXPECT_TRUE(again.said.empty());

    // The coarser precision of the workspace would have fitted fewer arcs.
    CLayerList coarse;
    ReadDrawingAside(coarse, path);
    EXPECT_LT(CountsOf(coarse).arcs, CountsOf(read).arcs);
}

// No thread can be started (no memory left for its stack): the drawing is read when it is
// taken, on the taker's thread, with the settings given, and says what it said then.
TEST(DrawingReadAhead, WithoutAThreadIsReadWhenTaken) {
    testing::ScratchFolder scratch;
    const std::u16string path = scratch.Write("talk.dxf", testing::ReaderMessagesDxf());
    ThreadRecordingWorkspace workspace;
    workspace.curveFitPrecision = 0.001;
    CLayerList here;
    const AsideRead readHere = ReadDrawingAside(here, path);

    workspace.curveFitPrecision = 0.5;
    wedm::test::NoNewThreads noThreads;
    DrawingReadAhead ahead(path, 0.001, 0);
    AsideRead result;
    CLayerList& read = ahead.Finish(result);
    EXPECT_EQ(result.read, FileRead::kWhole);
    EXPECT_EQ(CountsOf(read), CountsOf(here));
    EXPECT_EQ(result.said, readHere.said);
    EXPECT_TRUE(workspace.shownMessages.empty());
}

TEST(DrawingReadAhead, RefusalsAndDrawingsNotTaken) {
    testing::ScratchFolder scratch;
    testing::FakeWorkspace workspace;
    const std::string text = DxfText().BeginEntities().Text();
    const std::u16string binary = scratch.Write("nul.dxf", text + std::string("\0\0\0", 3));
    {
        DrawingReadAhead ahead(binary, 0.02, 0);
        AsideRead result;
        CLayerList& read = ahead.Finish(result);
        EXPECT_EQ(result.read, FileRead::kRefused);
        EXPECT_EQ(result.why, u"文件不是文本格式的DXF文件，未读入任何内容！");
        EXPECT_EQ(CountsOf(read).lines, 0u);
    }
    {
        DrawingReadAhead ahead(scratch.PathText("missing.dxf"), 0.02, 0);
        AsideRead result;
        ahead.Finish(result);
        EXPECT_EQ(result.read, FileRead::kRefused);
        EXPECT_EQ(result.why, import_support::kCannotOpen);
    }
    // Dropped before it was taken: it is waited for and says nothing.
    { DrawingReadAhead dropped(scratch.Write("talk.dxf", testing::ReaderMessagesDxf()), 0.02, 0); }
    EXPECT_TRUE(workspace.shownMessages.empty());
}

// A thread's own services stand before the installed ones for that thread alone.
TEST(ThreadWorkspace, StandsForItsThreadAlone) {
    testing::FakeWorkspace installed;
    installed.curveFitPrecision = 0.1;
    PlainWorkspaceServices own;
    own.curveFitPrecision = 0.3;
    double seenThere = 0.0;
    double seenElsewhere = 0.0;
    std::thread there([&] {
        WorkspaceServices* before = InstallThreadWorkspace(&own);
        EXPECT_EQ(before, nullptr);
        seenThere = Workspace().CurveFitPrecision();
        std::thread([&] { seenElsewhere = Workspace().CurveFitPrecision(); }).join();
        EXPECT_EQ(InstallThreadWorkspace(before), &own);
    });
    there.join();
    EXPECT_EQ(seenThere, 0.3);
    EXPECT_EQ(seenElsewhere, 0.1);
    EXPECT_EQ(Workspace().CurveFitPrecision(), 0.1);
}

}  // namespace
}  // namespace jq
