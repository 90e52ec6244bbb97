// The canvas that sets pixels itself: which pixels each call sets, worked out by
// hand, and that a large list played by several threads gives exactly the
// pixels of one thread playing it call by call.

#include "JQ/workspace/engine/raster_canvas.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "JQ/workspace/engine/display_list.h"
#include "JQ/workspace/engine/tests/recording_canvas.h"

namespace jq {
namespace {

constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kWhitePixel = 0xFFFFFFFFu;

// An image with a margin of stride so rows are not packed.
struct Image {
    Image(int width, int height)
        : width(width),
          height(height),
          stride(width + 3),
          bits(static_cast<std::size_t>(stride * height), kBlack) {}

    PixelBuffer Buffer() { return PixelBuffer{bits.data(), width, height, stride}; }
    std::uint32_t At(int x, int y) const { return bits[static_cast<std::size_t>(y * stride + x)]; }
    // "x,y" of every pixel that is not black, row by row.
    std::vector<std::string> Set() const {
        std::vector<std::string> set;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (At(x, y) != kBlack) {
                    set.push_back(std::to_string(x) + "," + std::to_string(y));
                }
            }
        }
        return set;
    }

    int width;
    int height;
    std::ptrdiff_t stride;
    std::vector<std::uint32_t> bits;
};

TEST(RasterCanvas, ColoursAreStoredAsRgbWords) {
    EXPECT_EQ(PixelOf(0x0000FF), 0xFFFF0000u);  // red
    EXPECT_EQ(PixelOf(0x00FF00), 0xFF00FF00u);  // green
    EXPECT_EQ(PixelOf(0xFF0000), 0xFF0000FFu);  // blue
    EXPECT_EQ(PixelOf(0x3F9FFF), 0xFFFF9F3Fu);
}

struct LineCase {
    const char* name;
    CanvasPen pen;
    int x1, y1, x2, y2;
    std::vector<std::string> pixels;
};

TEST(RasterCanvas, SegmentsSetTheirPixelsWithBothEnds) {
    const LineCase cases[] = {
        {"horizontal", {0xFFFFFF, 1, PenStyle::kSolid}, 2, 3, 5, 3, {"2,3", "3,3", "4,3", "5,3"}},
        {"backwards", {0xFFFFFF, 1, PenStyle::kSolid}, 5, 3, 2, 3, {"2,3", "3,3", "4,3", "5,3"}},
        {"diagonal", {0xFFFFFF, 1, PenStyle::kSolid}, 1, 1, 3, 3, {"1,1", "2,2", "3,3"}},
        // y = x / 3 rounded.
        {"shallow",
         {0xFFFFFF, 1, PenStyle::kSolid},
         0,
         0,
         6,
         2,
         {"0,0", "1,0", "2,1", "3,1", "4,1", "5,2", "6,2"}},
        {"one_pixel", {0xFFFFFF, 1, PenStyle::kSolid}, 4, 4, 4, 4, {"4,4"}},
        // Two pixels wide: the pixel and the one above and to the left.
        {"wide",
         {0xFFFFFF, 2, PenStyle::kSolid},
         3,
         3,
         4,
         3,
         {"2,2", "3,2", "4,2", "2,3", "3,3", "4,3"}},
        // Runs of 4 on, 2 off along the line.
        {"dashed",
         {0xFFFFFF, 1, PenStyle::kDash},
         0,
         5,
         9,
         5,
         {"0,5", "1,5", "2,5", "3,5", "6,5", "7,5", "8,5", "9,5"}},
        // 4 on, 2 off, 1 on, 2 off, 1 on, 2 off.
        {"dash_dot_dot",
         {0xFFFFFF, 1, PenStyle::kDashDotDot},
         0,
         5,
         11,
         5,
         {"0,5", "1,5", "2,5", "3,5", "6,5", "9,5"}},
        // Off the image on both sides: only what lies inside.
        {"clipped", {0xFFFFFF, 1, PenStyle::kSolid}, -3, 0, 1, 0, {"0,0", "1,0"}},
        {"below", {0xFFFFFF, 1, PenStyle::kSolid}, 0, 40, 9, 40, {}},
    };
    for (const LineCase& c : cases) {
        Image image(12, 8);
        RasterCanvas canvas(image.Buffer(), nullptr);
        canvas.SetPen(c.pen);
        canvas.Segment(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(image.Set(), c.pixels) << c.name;
    }
}

TEST(RasterCanvas, PolylineKeepsItsDashesAcrossJoints) {
    Image image(12, 8);
    RasterCanvas canvas(image.Buffer(), nullptr);
    canvas.SetPen({0xFFFFFF, 1, PenStyle::kDash});
    // 3 + 7 pixels along row 2: the joint at x = 3 counts once.
    const CanvasPoint points[] = {{0, 2}, {3, 2}, {10, 2}};
    canvas.Polyline(points, 3);
    EXPECT_EQ(image.Set(),
              (std::vector<std::string>{"0,2", "1,2", "2,2", "3,2", "6,2", "7,2", "8,2", "9,2"}));
}

TEST(RasterCanvas, PointMarkIsAWhiteDiscInARingOfThePen) {
    Image image(9, 9);
    RasterCanvas canvas(image.Buffer(), nullptr);
    canvas.SetPen({0x0000FF, 1, PenStyle::kSolid});
    canvas.Dot(4, 4);
    const std::uint32_t red = PixelOf(0x0000FF);
    // Rounded distance from the centre: below 2 white, 2 the ring, beyond untouched.
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            const int d2 = (x - 4) * (x - 4) + (y - 4) * (y - 4);
            const std::uint32_t expected = d2 <= 2 ? kWhitePixel : d2 <= 6 ? red : kBlack;
            EXPECT_EQ(image.At(x, y), expected) << x << "," << y;
        }
    }
    // At the image's corner only the part inside is set.
    Image corner(3, 3);
    RasterCanvas cornerCanvas(corner.Buffer(), nullptr);
    cornerCanvas.Dot(0, 0);
    EXPECT_EQ(corner.At(0, 0), kWhitePixel);
    EXPECT_EQ(corner.At(1, 1), kWhitePixel);
    EXPECT_EQ(corner.At(2, 1), PixelOf(0xFFFFFF));
    EXPECT_EQ(corner.At(2, 2), kBlack);
}

TEST(RasterCanvas, FillRectIsHalfOpenAndClipped) {
    Image image(6, 5);
    RasterCanvas canvas(image.Buffer(), nullptr);
    canvas.FillRect({4, 3, 9, 9}, 0x00FF00);
    EXPECT_EQ(image.Set(), (std::vector<std::string>{"4,3", "5,3", "4,4", "5,4"}));
    canvas.FillRect({-5, -5, 1, 1}, 0x00FF00);
    EXPECT_EQ(image.At(0, 0), PixelOf(0x00FF00));
}

// A scene-like list: pens of every kind, runs of short segments and arcs,
// point marks, fills, spread over the image and beyond it.
DisplayList RandomList(unsigned seed, std::size_t ops, int width, int height) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> x(-20, width + 20);
    std::uniform_int_distribution<int> y(-20, height + 20);
    std::uniform_int_distribution<int> step(-6, 6);
    std::uniform_int_distribution<int> kind(0, 99);
    DisplayList list;
    const PenStyle styles[] = {PenStyle::kSolid, PenStyle::kDash, PenStyle::kDashDotDot};
    for (std::size_t i = 0; i < ops; ++i) {
        const int k = kind(random);
        if (k < 2) {
            list.SetPen(
                {static_cast<std::uint32_t>(random()) & 0xFFFFFF, 1 + k * 2, styles[random() % 3]});
        } else if (k < 40) {
            const int ax = x(random), ay = y(random);
            list.Segment(ax, ay, ax + 5 * step(random), ay + 5 * step(random));
        } else if (k < 70) {
            std::vector<CanvasPoint> points{{x(random), y(random)}};
            for (int n = 0; n < 5; ++n) {
                points.push_back({points.back().x + step(random), points.back().y + step(random)});
            }
            list.Polyline(points.data(), points.size());
        } else if (k < 99) {
            list.Dot(x(random), y(random));
        } else {
            const int left = x(random), top = y(random);
            list.FillRect({left, top, left + 9, top + 7}, static_cast<std::uint32_t>(random()));
        }
    }
    return list;
}

TEST(RasterCanvas, ListsPlayedByBandsOfRowsEqualOneThreadCallByCall) {
    const int width = 301, height = 203;
    const DisplayList first = RandomList(7, 30000, width, height);
    const DisplayList second = RandomList(8, 30000, width, height);
    const DisplayList* lists[] = {&first, &second};

    Image serial(width, height);
    RasterCanvas one(serial.Buffer(), nullptr);
    one.SetPen({0x00FFFF, 2, PenStyle::kSolid});
    for (const DisplayList* list : lists) {
        list->PlayOn(one);
    }
    for (const unsigned threads : {2u, 5u, 16u}) {
        Image banded(width, height);
        RasterCanvas many(banded.Buffer(), nullptr);
        many.SetThreads(threads);
        many.SetPen({0x00FFFF, 2, PenStyle::kSolid});
        many.Play(lists, 2);
        EXPECT_TRUE(banded.bits == serial.bits) << threads << " threads";
    }
}

// Short lines with marks at their ends (kept in the lines' entries), in a thin solid pen
// and a wide one, every few rows so that marks and lines cross the edges of the bands:
// bands set the pixels one thread sets.
TEST(RasterCanvas, MarkedLinesPlayedByBandsEqualOneThread) {
    const int width = 240, height = 160;
    DisplayList list;
    for (int i = 0; i < 20000; ++i) {
        if (i % 5000 == 0) {
            list.SetPen({0x00FF00, i % 10000 == 0 ? 1 : 2, PenStyle::kSolid});
        }
        const int x = (i * 7) % (width + 10) - 5;
        const int y = (i / 40) % (height + 10) - 5;
        list.Segment(x, y, x + (i % 4) - 1, y + (i % 3));
        list.Dot(x, y);
        list.Dot(x + (i % 4) - 1, y + (i % 3));
    }
    ASSERT_LT(list.ops().size(), 20010u);
    const DisplayList* lists[] = {&list};
    Image serial(width, height);
    RasterCanvas one(serial.Buffer(), nullptr);
    list.PlayOn(one);
    for (const unsigned threads : {2u, 7u, 16u}) {
        Image banded(width, height);
        RasterCanvas many(banded.Buffer(), nullptr);
        many.SetThreads(threads);
        many.Play(lists, 1);
        EXPECT_TRUE(banded.bits == serial.bits) << threads << " threads";
    }
}

TEST(RasterCanvas, TextIsDrawnByTheOtherCanvasInItsPlace) {
    testing::RecordingCanvas text;
    Image image(20, 20);
    RasterCanvas canvas(image.Buffer(), &text);
    DisplayList list(&canvas);
    list.Segment(0, 0, 3, 0);
    list.Text({1, 1, 9, 9}, u"12");
    EXPECT_EQ(list.TextSize(u"12").width, text.TextSize(u"12").width);
    const DisplayList* lists[] = {&list};
    canvas.Play(lists, 1);
    ASSERT_EQ(text.Of(testing::CanvasCall::kText).size(), 1u);
    EXPECT_EQ(image.At(3, 0), PixelOf(0xFFFFFF));
}

}  // namespace
}  // namespace jq
