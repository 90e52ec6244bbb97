// Measuring, fitting and drawing a preview.

#include "Pikmor/preview_model.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <utility>
#include <vector>

#include "Pikmor/preview_drawing.h"

namespace pikmor {
namespace {

TEST(PreviewModelTest, LengthAndSizeTexts) {
    const struct {
        double a1;
        double a2;
        const char16_t* size;
        const char16_t* length;
    } cases[] = {
        {0, kTwoPi, u"20.00*20.00", u"62.83"},
        // Start below end, across the turn: half a circle.
        {1.5 * kPi, kPi / 2 + kTwoPi, u"10.00*20.00", u"31.42"},
    };
    for (const auto& c : cases) {
        PreviewModel model;
        ASSERT_TRUE(AddArcByAngles(model.arcs, 0, 0, 10, c.a1, c.a2));
        const Extents e = Measure(model);
        EXPECT_EQ(SizeText(e), c.size);
        EXPECT_EQ(LengthText(e), c.length);
    }
    const Extents empty = Measure(PreviewModel{});
    EXPECT_EQ(SizeText(empty), u"0.00*0.00");
    EXPECT_EQ(LengthText(empty), u"0.00");
    EXPECT_EQ(StatusText(SizeText(empty), LengthText(empty)), u" 尺寸:0.00*0.00;总长:0.00");
}

TEST(PreviewModelTest, FitLeavesMarginsOnTheTighterSide) {
    PreviewModel model;
    AddLine(model.lines, 0, 0, 20, 10);
    Fit fit = FitExtents(Measure(model), 110, 110);
    EXPECT_DOUBLE_EQ(fit.scale, 5.0);
    EXPECT_DOUBLE_EQ(fit.xOrigin, -1.0);
    // 50 pixels of drawing, centred in 110.
    EXPECT_DOUBLE_EQ(fit.yOrigin, -6.0);
    // A tall drawing: the margin goes to the bottom and top, centred across.
    model.lines.clear();
    AddLine(model.lines, 0, 0, 10, 20);
    fit = FitExtents(Measure(model), 110, 110);
    EXPECT_DOUBLE_EQ(fit.scale, 5.0);
    EXPECT_DOUBLE_EQ(fit.xOrigin, -6.0);
    EXPECT_DOUBLE_EQ(fit.yOrigin, -1.0);
}

TEST(PreviewModelTest, NothingToSpanGivesScaleOne) {
    PreviewModel model;
    AddLine(model.lines, 3, 4, 3, 4);
    for (const Extents& e : {Measure(model), Measure(PreviewModel{})}) {
        const Fit fit = FitExtents(e, 100, 60);
        EXPECT_EQ(fit.scale, 1.0);
        EXPECT_TRUE(std::isfinite(fit.xOrigin) && std::isfinite(fit.yOrigin));
    }
    const Fit fit = FitExtents(Measure(model), 100, 60);
    EXPECT_EQ(fit.xOrigin, 3.0 - 50);
    EXPECT_EQ(fit.yOrigin, 4.0 - 30);
}

class Recorder : public PixelCanvas {
  public:
    void Segment(int x1, int y1, int x2, int y2) override { segments.push_back({x1, y1, x2, y2}); }
    std::vector<std::vector<int>> segments;
};

TEST(PreviewModelTest, DrawingMapsToPixelsAndMarksShortLines) {
    PreviewModel model;
    AddLine(model.lines, 0, 0, 10, 5);
    AddLine(model.lines, 2, 2, 2.001, 2);
    Recorder canvas;
    DrawGeometry(model, BoxView{Fit{2.0, -1.0, -1.0}, 40}, canvas);
    ASSERT_EQ(canvas.segments.size(), 2u);
    EXPECT_EQ(canvas.segments[0], (std::vector<int>{2, 38, 22, 28}));
    EXPECT_EQ(canvas.segments[1], (std::vector<int>{6, 34, 7, 35}));
}

TEST(PreviewModelTest, ArcSegmentsFollowThePixelsAndAreCapped) {
    PreviewModel model;
    AddArcByAngles(model.arcs, 0, 0, 10, 0, kPi / 2);
    Recorder canvas;
    // R = 20 pixels: a quarter is about 31 one-pixel steps.
    DrawGeometry(model, BoxView{Fit{2.0, -20, -20}, 80}, canvas);
    EXPECT_GE(canvas.segments.size(), 31u);
    EXPECT_LE(canvas.segments.size(), 33u);
    EXPECT_EQ(canvas.segments.front()[0], 60);
    EXPECT_EQ(canvas.segments.front()[1], 40);
    // A huge arc on screen is drawn with a bounded number of segments.
    Recorder huge;
    DrawGeometry(model, BoxView{Fit{1e6, 0, 0}, 80}, huge);
    EXPECT_LE(huge.segments.size(), static_cast<std::size_t>(kMaxArcSegments) + 1);
    // A stop request ends drawing at the next element.
    const std::atomic<std::int32_t> stop{1};
    Recorder stopped;
    DrawGeometry(model, BoxView{Fit{2.0, -20, -20}, 80}, stopped, StopRequest(&stop, nullptr, 0));
    EXPECT_TRUE(stopped.segments.empty());
}

TEST(PreviewModelTest, PickBoxSample) {
    Recorder canvas;
    DrawPickBoxSample(100, 60, 22, canvas);
    ASSERT_EQ(canvas.segments.size(), 6u);
    EXPECT_EQ(canvas.segments[0], (std::vector<int>{50, 0, 50, 60}));
    EXPECT_EQ(canvas.segments[1], (std::vector<int>{0, 30, 100, 30}));
    EXPECT_EQ(canvas.segments[2], (std::vector<int>{20, 0, 20, 60}));
    Recorder none;
    DrawPickBoxSample(100, 60, 0, none);
    EXPECT_EQ(none.segments[2], (std::vector<int>{50, 30, 50, 30}));
}

}  // namespace
}  // namespace pikmor
