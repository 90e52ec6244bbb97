// Arcs are recorded as one entry each and walked where they are painted: what
// a painter of a band draws equals the chords of the whole arc, and the work
// and memory of an arc do not grow with its size on the screen.

#include "JQ/workspace/engine/arc_walk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer.h"
#include "JQ/workspace/engine/display_list.h"
#include "JQ/workspace/engine/raster_canvas.h"
#include "JQ/workspace/engine/scene_renderer.h"
#include "JQ/workspace/engine/testing/engine_harness.h"

namespace jq {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

CanvasArc ArcOf(double cx, double cy, double radius, double start, double end) {
    CanvasArc arc;
    arc.cx = cx;
    arc.cy = cy;
    arc.radius = radius;
    arc.start = start;
    arc.step = 1.0 / radius;
    const double half = std::sin(arc.step);
    arc.turnCos = 1 - 2 * half * half;
    arc.turnSin = 2 * half * std::cos(arc.step);
    arc.last = static_cast<std::int64_t>(std::floor((end - start) / (2 * arc.step))) + 1;
    arc.clip = CanvasRect{0, 0, kWidth, kHeight};
    return arc;
}

struct Chords {
    int count = 0;
    bool joinedWell = true;
    double longest = 0;
};

Chords ChordsInClip(const CanvasArc& arc) {
    Chords chords;
    int lastX = 0;
    int lastY = 0;
    arc_walk::ChordsIn(arc, 0, 0, kWidth, kHeight,
                       [&](int x1, int y1, int x2, int y2, bool joined) {
                           if (joined && (x1 != lastX || y1 != lastY)) {
                               chords.joinedWell = false;
                           }
                           lastX = x2;
                           lastY = y2;
                           chords.longest = std::max(chords.longest, std::hypot(x2 - x1, y2 - y1));
                           ++chords.count;
                       });
    return chords;
}

TEST(ArcWalk, APointIsTheSameWhereverTheWalkStarts) {
    const CanvasArc arc = ArcOf(400.3, 300.7, 250.5, 0.25, 0.25 + kTwoPi);
    arc_walk::Points whole(arc, 0);
    for (std::int64_t j = 0; j <= arc.last; ++j) {
        if (j % 7 == 3) {
            const arc_walk::Points from(arc, j);
            ASSERT_EQ(from.x(), whole.x()) << j;
            ASSERT_EQ(from.y(), whole.y()) << j;
        }
        if (j < arc.last) {
            whole.Next();
        }
    }
    // Point j lies at start + (2j - 1) steps, on the circle.
    const arc_walk::Points fifth(arc, 5);
    EXPECT_EQ(fifth.x(), std::trunc(400.3 + 250.5 * std::cos(0.25 + 9 / 250.5)));
    EXPECT_EQ(fifth.y(), std::trunc(300.7 - 250.5 * std::sin(0.25 + 9 / 250.5)));
}

// A circle of 100 pixels wholly on the screen: one unbroken run of two-pixel chords,
// pi x 100 of them.
TEST(ArcWalk, AWholeCircleOnTheScreenIsOneRunOfShortChords) {
    const Chords chords = ChordsInClip(ArcOf(400, 300, 100, 0, kTwoPi));
    EXPECT_NEAR(chords.count, kPi * 100, 3);
    EXPECT_TRUE(chords.joinedWell);
    EXPECT_LE(chords.longest, 3.0);
}

struct SizeCase {
    const char* name;
    double cx, cy, radius;
    int leastChords, mostChords;
};

class ArcWalkSize : public ::testing::TestWithParam<SizeCase> {};

// The chords walked are those on the screen: a circle a billion pixels across that
// passes through the middle of an 800 x 600 screen takes about 400 chords, one off
// the screen or smaller than a pixel none or a few.
TEST_P(ArcWalkSize, ChordsAreBoundedByTheScreen) {
    const SizeCase& c = GetParam();
    const CanvasArc arc = ArcOf(c.cx, c.cy, c.radius, 0, kTwoPi);
    const Chords chords = ChordsInClip(arc);
    EXPECT_GE(chords.count, c.leastChords);
    EXPECT_LE(chords.count, c.mostChords);
    arc_walk::Range ranges[arc_walk::kMostRanges];
    const int count = arc_walk::RangesIn(arc, 0, 0, kWidth, kHeight, ranges);
    std::int64_t walked = 0;
    for (int i = 0; i < count; ++i) {
        walked += ranges[i].last - ranges[i].first + 1;
    }
    EXPECT_LE(walked, c.mostChords + 20);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ArcWalkSize,
    ::testing::Values(SizeCase{"billion_through_the_middle", 400, 300 + 1e9, 1e9, 380, 420},
                      SizeCase{"million_round_the_screen", 400, 300, 1e6, 0, 0},
                      SizeCase{"far_left", -5000, 300, 1000, 0, 0},
                      SizeCase{"below_a_pixel", 400.5, 300.5, 0.3, 0, 2},
                      SizeCase{"corner_quarter", 0, 0, 200, 150, 165}),
    [](const auto& info) { return std::string(info.param.name); });

// A canvas that takes an arc as its chords (the plain canvas's way) and draws
// them on a raster canvas of one thread.
class ChordCanvas : public Canvas {
  public:
    explicit ChordCanvas(RasterCanvas& raster) : raster_(raster) {}
    void SetPen(const CanvasPen& pen) override { raster_.SetPen(pen); }
    void Segment(int x1, int y1, int x2, int y2) override { raster_.Segment(x1, y1, x2, y2); }
    void Polyline(const CanvasPoint* points, std::size_t count) override {
        raster_.Polyline(points, count);
    }
    void Dot(int x, int y) override { raster_.Dot(x, y); }
    void FillRect(const CanvasRect& rect, std::uint32_t colour) override {
        raster_.FillRect(rect, colour);
    }
    void Text(const CanvasRect&, std::u16string_view) override {}
    TextExtent TextSize(std::u16string_view) override { return {}; }

  private:
    RasterCanvas& raster_;
};

// Arcs of every size and place: a list of them played by six threads in bands sets
// exactly the pixels of one thread playing it, and those are the pixels of the arcs'
// chords, give or take a pixel (the raster takes the pixel nearest the curve).
TEST(ArcWalk, BandsDrawTheArcsAsOneThreadDoesAndAsTheirChordsGo) {
    for (const CanvasPen& pen :
         {CanvasPen{0xFFFFFF, 1, PenStyle::kSolid}, CanvasPen{0x00FF00, 2, PenStyle::kSolid},
          CanvasPen{0x00FF00, 1, PenStyle::kDashDotDot}}) {
        DisplayList list;
        list.SetPen(pen);
        for (int i = 0; i < 20000; ++i) {
            const double radius = 0.4 + (i % 97) * (i % 13 == 0 ? 900.0 : 7.3);
            const double start = (i % 11) * 0.7 - 3;
            const double sweep = i % 3 == 0 ? kTwoPi : 0.2 + (i % 17) * 0.37;
            list.Arc(
                ArcOf(-200 + (i * 37) % 1200, -150 + (i * 53) % 900, radius, start, start + sweep));
        }
        EXPECT_LT(list.points().size(), 20000u * (arc_walk::kShortArc + 1));
        const DisplayList* lists[] = {&list};
        std::vector<std::uint32_t> bands(kWidth * kHeight, 0);
        RasterCanvas banded(PixelBuffer{bands.data(), kWidth, kHeight, kWidth}, nullptr);
        banded.SetThreads(6);
        banded.Play(lists, 1);
        std::vector<std::uint32_t> one(kWidth * kHeight, 0);
        RasterCanvas single(PixelBuffer{one.data(), kWidth, kHeight, kWidth}, nullptr);
        single.SetThreads(1);
        single.Play(lists, 1);
        EXPECT_TRUE(bands == one) << "pen width " << pen.width;
        if (pen.style != PenStyle::kSolid) {
            continue;
        }
        // One arc at a time against its chords, away from the screen's edges (where a
        // chord with an end outside is left out).
        for (int i = 0; i < 300; i += 7) {
            const double start = i * 0.13;
            const CanvasArc arc = ArcOf(400 + i % 50, 300 - i % 30, 20 + i * 0.9, start,
                                        start + (i % 2 == 0 ? kTwoPi : 1.0 + i * 0.01));
            std::vector<std::uint32_t> raster(kWidth * kHeight, 0);
            RasterCanvas arcCanvas(PixelBuffer{raster.data(), kWidth, kHeight, kWidth}, nullptr);
            arcCanvas.SetPen(pen);
            arcCanvas.Arc(arc);
            std::vector<std::uint32_t> chords(kWidth * kHeight, 0);
            RasterCanvas chordRaster(PixelBuffer{chords.data(), kWidth, kHeight, kWidth}, nullptr);
            chordRaster.SetPen(pen);
            ChordCanvas chordCanvas(chordRaster);
            chordCanvas.Arc(arc);
            const auto near = [&](const std::vector<std::uint32_t>& image, int x, int y) {
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        if (image[static_cast<std::size_t>((y + dy) * kWidth + x + dx)] != 0) {
                            return true;
                        }
                    }
                }
                return false;
            };
            int rasterSet = 0;
            int chordSet = 0;
            for (int y = 1; y + 1 < kHeight; ++y) {
                for (int x = 1; x + 1 < kWidth; ++x) {
                    const std::size_t at = static_cast<std::size_t>(y * kWidth + x);
                    if (raster[at] != 0) {
                        ++rasterSet;
                        ASSERT_TRUE(near(chords, x, y)) << i << ": " << x << "," << y;
                    }
                    if (chords[at] != 0) {
                        ++chordSet;
                        ASSERT_TRUE(near(raster, x, y)) << i << ": " << x << "," << y;
                    }
                }
            }
            EXPECT_NEAR(rasterSet, chordSet, chordSet / 5 + 4) << i;
        }
    }
}

// A drawing of concentric circles, many larger than the screen, records one entry per
// circle that reaches the screen and no chord points, however large they are drawn.
TEST(ArcWalk, ASceneOfLargeCirclesRecordsOneEntryPerCircle) {
    testing::EngineHarness h;
    constexpr int kCircles = 40000;
    CLayer& layer = *h.view.currentLayer;
    for (int i = 0; i < kCircles; ++i) {
        NewCircle(0, 1.0 + i * 0.02, layer.circles, 0, 0);
    }
    // One circle of a million pixels whose edge crosses the screen.
    NewCircle(0, 1e6, layer.circles, 1e6 - 100, 0);
    h.SetWindow(-400, -300, 1.0);
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(h.view.clientRect.right) *
                                        static_cast<std::size_t>(h.view.clientHeight),
                                    0);
    RasterCanvas canvas(PixelBuffer{bits.data(), h.view.clientRect.right, h.view.clientHeight,
                                    h.view.clientRect.right},
                        nullptr);
    SceneRenderer renderer(h.view, canvas);
    ASSERT_TRUE(renderer.DrawScene());
    std::size_t arcs = 0;
    std::size_t points = 0;
    std::size_t ops = 0;
    for (const auto& list : h.view.paintLists) {
        arcs += list->arcs().size();
        points += list->points().size();
        ops += list->ops().size();
    }
    ASSERT_FALSE(h.view.paintLists.empty());
    // The circles that reach the screen, radius below 500 pixels (the corners lie 500
    // pixels from the centre): about 24,950 of them, and the large one. Those under
    // 16 / pi pixels (the first 205) are kept as their at most 16 chords; every other is
    // one entry. A pen or two per list.
    constexpr std::size_t kShort = 205;
    EXPECT_GE(arcs, 24900u - kShort);
    EXPECT_LE(arcs, 25001u - kShort);
    EXPECT_LE(points, kShort * (arc_walk::kShortArc + 1));
    EXPECT_LE(ops, arcs + kShort + 4 * h.view.paintLists.size());
    // The large circle is drawn: its edge runs down the screen 100 pixels left of the centre.
    EXPECT_EQ(layer.circles.GetTail()->shown, 1);
    EXPECT_NE(bits[static_cast<std::size_t>(300 * h.view.clientRect.right + 300)], 0u);
}

}  // namespace
}  // namespace jq
