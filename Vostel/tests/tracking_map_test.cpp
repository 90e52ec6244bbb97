// The tracking view's fit of a path into the view.

#include <gtest/gtest.h>

#include <cmath>

#include "Vostel/tracking_map.h"

namespace vostel {
namespace {

TEST(TrackingMapTest, PathFillsTheViewWithItsMarginAndIsCentred) {
    // 100 x 50 mm into 210 x 210 pixels: 2 pixels per millimetre across, centred upright.
    Extents box;
    box.Add(0, 0);
    box.Add(100, 50);
    TrackingMap map = FitTrackingMap(box, 210, 210);
    EXPECT_DOUBLE_EQ(map.scale, 2.0);
    EXPECT_DOUBLE_EQ(map.PixelX(0), 5.0);
    EXPECT_DOUBLE_EQ(map.PixelX(100), 205.0);
    EXPECT_DOUBLE_EQ(map.PixelY(0) + map.PixelY(50), 210.0);

    // A straight path along X has no height: the width sets the scale, centred vertically.
    Extents line;
    line.Add(-10, 3);
    line.Add(30, 3);
    map = FitTrackingMap(line, 410, 300);
    EXPECT_DOUBLE_EQ(map.scale, 10.0);
    EXPECT_DOUBLE_EQ(map.PixelY(3), 150.0);
    EXPECT_DOUBLE_EQ(map.PixelX(-10), 5.0);

    // And along Y only.
    Extents upright;
    upright.Add(7, 0);
    upright.Add(7, 29);
    map = FitTrackingMap(upright, 100, 300);
    EXPECT_DOUBLE_EQ(map.scale, 10.0);
    EXPECT_DOUBLE_EQ(map.PixelX(7), 50.0);
}

TEST(TrackingMapTest, SinglePointOrNothingHasAFiniteScale) {
    Extents point;
    point.Add(12, -4);
    TrackingMap map = FitTrackingMap(point, 200, 100);
    EXPECT_TRUE(std::isfinite(map.scale));
    EXPECT_GT(map.scale, 0);
    EXPECT_DOUBLE_EQ(map.PixelX(12), 100.0);
    EXPECT_DOUBLE_EQ(map.PixelY(-4), 50.0);
    map = FitTrackingMap(Extents{}, 200, 100);
    EXPECT_TRUE(std::isfinite(map.scale) && std::isfinite(map.ox) && std::isfinite(map.oy));
}

}  // namespace
}  // namespace vostel
