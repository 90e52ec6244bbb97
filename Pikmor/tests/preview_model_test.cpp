// Measuring, fitting and drawing a preview.

#include "Pikmor/preview_model.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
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

// Numbers no reader lets in, put into a preview as a segment feed could still bring them: the
// walk comes back with every segment held near the box. Before, an arc step below its angle's
// rounding unit never advanced.
TEST(PreviewModelTest, HostileNumbersComeBackAtOnce) {
    const double kInf = std::numeric_limits<double>::infinity();
    for (const double v : {std::nan(""), kInf, -kInf, 1e307, -1e307, 1e17, 1e-300}) {
        PreviewModel model;
        for (int field = 0; field < 4; ++field) {
            CLine line{10, 20, 30, 40, 0.5};
            double* values[] = {&line.x1, &line.y1, &line.x2, &line.y2};
            *values[field] = v;
            model.lines.push_back(line);
        }
        for (int field = 0; field < 9; ++field) {
            CArc arc{15, 5, 5, 15, 0, kPi / 2, 5, 5, 10};
            double* values[] = {&arc.x1, &arc.y1, &arc.x2, &arc.y2, &arc.a1,
                                &arc.a2, &arc.cx, &arc.cy, &arc.r};
            *values[field] = v;
            model.arcs.push_back(arc);
        }
        model.arcs.push_back({0, 0, 0, 0, v, v + 1, 5, 5, 10});
        // A radius of 1e20 and a sweep of a few rounding units of its angle: fitted to the
        // box, one pixel of arc is far below that unit.
        model.arcs.push_back({0, 0, -1e5, 0, kPi / 2, kPi / 2 + 1e-15, 0, -1e20, 1e20});
        for (const Fit& fit : {Fit{2.0, -20, -20}, Fit{1e12, 0, 0}, Fit{1e-300, 0, 0},
                               FitExtents(Measure(model), 106, 56)}) {
            Recorder canvas;
            DrawGeometry(model, BoxView{fit, 56}, canvas);
            for (const auto& segment : canvas.segments) {
                for (int value : segment) {
                    ASSERT_LE(std::abs(value), 10000000) << v;
                }
            }
            const PixelMask mask = DrawGeometryMask(model, BoxView{fit, 56}, 106, {}, 4);
            EXPECT_EQ(mask.Width(), 106);
        }
    }
}

// A mask takes segments between any ints: clipped to the box, drawn at once.
TEST(PreviewModelTest, MaskSegmentsBetweenAnyIntsAreClipped) {
    PixelMask mask(106, 56);
    mask.Segment(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    mask.Segment(INT_MAX, 30, INT_MIN, 30);
    mask.Segment(INT_MIN, INT_MAX, INT_MAX, INT_MIN);
    EXPECT_TRUE(mask.At(0, 30) && mask.At(105, 30));
    EXPECT_TRUE(mask.At(10, 10));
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
