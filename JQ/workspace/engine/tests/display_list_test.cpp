// Display lists filled in memory lent to them: a list that outgrows its room keeps
// every call, in order; a copy owns its calls; the memory of a scene's lists is
// one mapping, kept from paint to paint and given back with the lists.

#include "JQ/workspace/engine/display_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "JQ/model/element_factory.h"
#include "JQ/model/layer.h"
#include "JQ/workspace/engine/raster_canvas.h"
#include "JQ/workspace/engine/scene_renderer.h"
#include "JQ/workspace/engine/testing/engine_harness.h"
#include "JQ/workspace/engine/tests/recording_canvas.h"
#include "platform/large_block.h"

namespace jq {
namespace {

using testing::CanvasCall;
using testing::RecordingCanvas;

// Room lent for `counts`, laid out as a scene lays it out.
struct LentRoom {
    explicit LentRoom(const DisplayList::Room& counts) : counts(counts) {
        const DisplayList::Room bytes = DisplayList::RoomBytes(counts);
        memory.assign(bytes.ops + bytes.points + bytes.arcs + 64, std::byte{0x5A});
        // Aligned as the slices of a ListMemory are.
        std::byte* base = memory.data();
        base += (64 - reinterpret_cast<std::uintptr_t>(base) % 64) % 64;
        ops = base;
        points = ops + bytes.ops;
        arcs = points + bytes.points;
        end = arcs + bytes.arcs;
    }
    bool Holds(const void* p) const {
        return p >= static_cast<const void*>(ops) && p < static_cast<const void*>(end);
    }

    DisplayList::Room counts;
    std::vector<std::byte> memory;
    std::byte* ops;
    std::byte* points;
    std::byte* arcs;
    std::byte* end;
};

TEST(DisplayListTest, RoomIsTakenInWholeSlicesOfSixtyFourBytes) {
    // 10 calls of 12 bytes and one block: 120 and 24 bytes, each rounded up; 3 points of
    // 8 bytes; no arcs.
    const DisplayList::Room bytes = DisplayList::RoomBytes({10, 3, 0});
    EXPECT_EQ(bytes.ops % 64, 0u);
    EXPECT_GE(bytes.ops, 10 * sizeof(DisplayList::Op) + sizeof(DisplayList::Block));
    EXPECT_EQ(bytes.points, 64u);
    EXPECT_EQ(bytes.arcs, 0u);
}

TEST(DisplayListTest, AListThatOutgrowsItsRoomKeepsEveryCallInOrder) {
    LentRoom room({2, 4, 0});
    DisplayList list;
    list.Lend(room.counts, room.ops, room.points, room.arcs);
    list.SetPen({0x0000FF, 1, PenStyle::kSolid});
    list.Segment(1, 2, 3, 4);
    EXPECT_TRUE(room.Holds(list.ops().data()));
    EXPECT_TRUE(room.Holds(list.points().data()));
    // Five more segments: ten more points than the four lent, a call more than the two.
    for (int i = 0; i < 5; ++i) {
        list.Segment(10 * i, 0, 10 * i + 5, 7);
    }
    const CanvasPoint polyline[] = {{0, 0}, {5, 5}, {9, 1}};
    list.Polyline(polyline, 3);
    EXPECT_FALSE(room.Holds(list.ops().data()));
    EXPECT_FALSE(room.Holds(list.points().data()));
    ASSERT_EQ(list.ops().size(), 8u);
    ASSERT_EQ(list.points().size(), 2u + 10u + 3u);

    RecordingCanvas canvas;
    list.PlayOn(canvas);
    const std::vector<CanvasCall> segments = canvas.Of(CanvasCall::kSegment);
    ASSERT_EQ(segments.size(), 6u);
    EXPECT_EQ(segments[0].points, (std::vector<CanvasPoint>{{1, 2}, {3, 4}}));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(segments[static_cast<std::size_t>(i) + 1].points,
                  (std::vector<CanvasPoint>{{10 * i, 0}, {10 * i + 5, 7}}));
        EXPECT_EQ(segments[static_cast<std::size_t>(i) + 1].pen.colour, 0x0000FFu);
    }
    const std::vector<CanvasCall> polylines = canvas.Of(CanvasCall::kPolyline);
    ASSERT_EQ(polylines.size(), 1u);
    EXPECT_EQ(polylines[0].points, (std::vector<CanvasPoint>{{0, 0}, {5, 5}, {9, 1}}));
    // The block of rows of the calls covers them all.
    ASSERT_EQ(list.blocks().size(), 1u);
    EXPECT_LE(list.blocks()[0].top, 0);
    EXPECT_GE(list.blocks()[0].bottom, 7);
}

TEST(DisplayListTest, ACopyKeepsItsCallsWhenTheLentMemoryIsReused) {
    LentRoom room({8, 8, 0});
    DisplayList list;
    list.Lend(room.counts, room.ops, room.points, room.arcs);
    list.Segment(1, 1, 6, 6);
    list.Dot(3, 4);
    const DisplayList copy = list;
    // The next paint fills the same memory with other calls.
    list.Lend(room.counts, room.ops, room.points, room.arcs);
    EXPECT_TRUE(list.Empty());
    list.Segment(50, 50, 60, 60);
    list.Segment(70, 70, 80, 80);
    EXPECT_FALSE(room.Holds(copy.ops().data()));
    ASSERT_EQ(copy.ops().size(), 2u);
    RecordingCanvas canvas;
    copy.PlayOn(canvas);
    ASSERT_EQ(canvas.calls.size(), 2u);
    EXPECT_EQ(canvas.calls[0].points, (std::vector<CanvasPoint>{{1, 1}, {6, 6}}));
    EXPECT_EQ(canvas.calls[1].points, (std::vector<CanvasPoint>{{3, 4}}));
}

TEST(DisplayListTest, ADroppedListHoldsNothingAndFillsTheHeap) {
    LentRoom room({4, 4, 0});
    DisplayList list;
    list.Lend(room.counts, room.ops, room.points, room.arcs);
    list.Segment(1, 1, 2, 2);
    list.Drop();
    EXPECT_TRUE(list.Empty());
    EXPECT_TRUE(list.points().empty());
    list.Segment(5, 6, 7, 8);
    EXPECT_FALSE(room.Holds(list.points().data()));
    ASSERT_EQ(list.points().size(), 2u);
    EXPECT_EQ(list.points()[1], (CanvasPoint{7, 8}));
}

// Marks at the ends of the segment just kept go into its entry, the start's before the
// end's; any other mark is an entry of its own. Played, the calls come back as made.
TEST(DisplayListTest, MarksAtTheEndsOfASegmentGoIntoItsEntryAndPlayAsCalled) {
    const struct {
        const char* name;
        CanvasPoint from, to;
        std::vector<CanvasPoint> dots;
        std::size_t entries;
    } cases[] = {
        {"both ends", {1, 2}, {5, 6}, {{1, 2}, {5, 6}}, 1},
        {"start alone", {1, 2}, {5, 6}, {{1, 2}}, 1},
        {"end alone", {1, 2}, {5, 6}, {{5, 6}}, 1},
        // The start after the end would play before it from the segment's entry.
        {"end, then start", {1, 2}, {5, 6}, {{5, 6}, {1, 2}}, 2},
        {"start twice", {1, 2}, {5, 6}, {{1, 2}, {1, 2}}, 2},
        {"three marks", {1, 2}, {5, 6}, {{1, 2}, {5, 6}, {5, 6}}, 2},
        {"off the segment", {1, 2}, {5, 6}, {{3, 4}}, 2},
        {"a point of a segment", {3, 3}, {3, 3}, {{3, 3}, {3, 3}}, 1},
    };
    for (const auto& c : cases) {
        DisplayList list;
        list.Segment(c.from.x, c.from.y, c.to.x, c.to.y);
        for (const CanvasPoint& dot : c.dots) {
            list.Dot(dot.x, dot.y);
        }
        EXPECT_EQ(list.ops().size(), c.entries) << c.name;
        RecordingCanvas canvas;
        list.PlayOn(canvas);
        ASSERT_EQ(canvas.calls.size(), 1 + c.dots.size()) << c.name;
        EXPECT_EQ(canvas.calls[0].kind, CanvasCall::kSegment) << c.name;
        EXPECT_EQ(canvas.calls[0].points, (std::vector<CanvasPoint>{c.from, c.to})) << c.name;
        for (std::size_t i = 0; i < c.dots.size(); ++i) {
            EXPECT_EQ(canvas.calls[i + 1].kind, CanvasCall::kDot) << c.name;
            EXPECT_EQ(canvas.calls[i + 1].points, (std::vector<CanvasPoint>{c.dots[i]})) << c.name;
        }
    }
}

// A mark after a pen change or after another kind of entry is an entry of its own.
TEST(DisplayListTest, AMarkAfterAnotherKindOfEntryStaysApart) {
    DisplayList list;
    list.Segment(0, 0, 4, 4);
    list.SetPen({0x00FFFF, 2, PenStyle::kSolid});
    list.Dot(4, 4);
    const CanvasPoint polyline[] = {{0, 0}, {4, 4}, {8, 0}};
    list.Polyline(polyline, 3);
    list.Dot(8, 0);
    EXPECT_EQ(list.ops().size(), 5u);
    RecordingCanvas canvas;
    list.PlayOn(canvas);
    const std::vector<CanvasCall> dots = canvas.Of(CanvasCall::kDot);
    ASSERT_EQ(dots.size(), 2u);
    EXPECT_EQ(dots[0].pen.colour, 0x00FFFFu);
    EXPECT_EQ(dots[1].points, (std::vector<CanvasPoint>{{8, 0}}));
}

TEST(ListMemoryTest, KeepsItsMappingUntilFarLessOrMoreIsNeeded) {
    constexpr std::size_t kPage = wedm::kLargePageSize;
    ListMemory memory;
    std::byte* first = memory.Take(3 * kPage + 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(memory.size(), 4 * kPage);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % kPage, 0u);
    // Fresh pages read as zero; what is written stays for the next paint.
    EXPECT_EQ(first[kPage], std::byte{0});
    first[kPage] = std::byte{7};
    // As much or somewhat less: the same mapping.
    EXPECT_EQ(memory.Take(4 * kPage), first);
    EXPECT_EQ(memory.Take(kPage), first);
    EXPECT_EQ(first[kPage], std::byte{7});
    // More than it holds: a larger one.
    std::byte* larger = memory.Take(6 * kPage);
    ASSERT_NE(larger, nullptr);
    EXPECT_EQ(memory.size(), 6 * kPage);
    // A quarter of that or less, a large page aside: a smaller one.
    std::byte* smaller = memory.Take(kPage / 4);
    ASSERT_NE(smaller, nullptr);
    EXPECT_EQ(memory.size(), kPage);
    memory.Release();
    EXPECT_EQ(memory.data(), nullptr);
    EXPECT_EQ(memory.size(), 0u);
}

// A scene of 40,000 lines: large enough to be drawn into lists at once.
class SceneListMemoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CLayer* layer = h.view.currentLayer;
        for (int i = 0; i < 40000; ++i) {
            const double x = (i % 400) - 200.0;
            const double y = (i / 400) * 3.0 - 150.0;
            NewLine(0, x + 0.5, y + 2, layer->lines, x, y);
        }
        h.SetWindow(-300, -200, 1.0);
    }

    std::vector<std::uint32_t> Draw(bool oneThread = false) {
        std::vector<std::uint32_t> bits;
        EXPECT_TRUE(h.DrawScenePixels(oneThread, bits));
        return bits;
    }

    bool InMemory(const void* p) const {
        const ListMemory& memory = *h.view.paintMemory;
        return p >= static_cast<const void*>(memory.data()) &&
               p < static_cast<const void*>(memory.data() + memory.size());
    }

    testing::EngineHarness h;
};

TEST_F(SceneListMemoryTest, ListsFillOneMappingThatRepaintsReuseAndThatGoesWithThem) {
    const std::vector<std::uint32_t> one = Draw(true);
    EXPECT_EQ(h.view.paintMemory, nullptr);
    const std::vector<std::uint32_t> first = Draw();
    EXPECT_TRUE(first == one);
    ASSERT_FALSE(h.view.paintLists.empty());
    ASSERT_NE(h.view.paintMemory, nullptr);
    const std::byte* mapping = h.view.paintMemory->data();
    for (const auto& list : h.view.paintLists) {
        EXPECT_TRUE(InMemory(list->ops().data()));
        EXPECT_TRUE(InMemory(list->points().data()));
    }
    // A repaint: the same memory, the same picture.
    EXPECT_TRUE(Draw() == first);
    EXPECT_EQ(h.view.paintMemory->data(), mapping);
    // A small drawing: the lists and their memory go.
    h.view.currentLayer->lines.RemoveAll();
    NewLine(0, 10, 10, h.view.currentLayer->lines, -10, -10);
    Draw();
    EXPECT_TRUE(h.view.paintLists.empty());
    EXPECT_EQ(h.view.paintMemory, nullptr);
}

// With their end points shown, lines seen whole take an entry each, all in the room the
// scene lent, and their pixels are those one thread draws.
TEST_F(SceneListMemoryTest, LinesWithTheirEndPointsTakeAnEntryEach) {
    h.view.settings.showEndPoints = 1;
    const std::vector<std::uint32_t> one = Draw(true);
    const std::vector<std::uint32_t> many = Draw();
    EXPECT_TRUE(many == one);
    ASSERT_FALSE(h.view.paintLists.empty());
    std::size_t segments = 0;
    std::size_t marked = 0;
    std::size_t others = 0;
    for (const auto& list : h.view.paintLists) {
        EXPECT_TRUE(InMemory(list->ops().data()));
        for (const DisplayList::Op& op : list->ops()) {
            if (op.kind == DisplayList::Kind::kSegment) {
                ++segments;
                marked += op.marks == (DisplayList::kStartMark | DisplayList::kEndMark) ? 1 : 0;
            } else if (op.kind != DisplayList::Kind::kPen) {
                ++others;
            }
        }
    }
    EXPECT_EQ(segments, 40000u);
    EXPECT_EQ(marked, 40000u);
    EXPECT_EQ(others, 0u);
}

}  // namespace
}  // namespace jq
