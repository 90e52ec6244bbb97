/*
 * Tests GeneratePolygon, which adds one line per side of a regular polygon to a layer. The size is
 * read as the circumscribed radius, the inscribed radius or the side length, according to the
 * type. Corner i lies at angle a0 + i d on the circumscribed circle, with d = 2 pi / ps. Side
 * counts outside 3 to 60000 and sizes too small build nothing.
 */
#include "Curves/polygon.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "curve_preview/plane_geometry.h"
#include "test_support.h"

namespace curves {
namespace {

using testing::IsOneChain;

TEST(PolygonTest, DefaultPentagonHasACornerAtTheTop) {
    CPrevLayer layer;
    // The defaults give a pentagon with circumscribed radius 100 and start angle 90 degrees, so
    // the first corner is at (0, 100).
    ASSERT_TRUE(GeneratePolygon(layer, {}).built);
    ASSERT_EQ(layer.lines.size(), 5u);
    const CPrevLine& first = *layer.lines.begin();
    EXPECT_NEAR(first.x1, 0, 1e-12);
    EXPECT_NEAR(first.y1, 100, 1e-12);
    EXPECT_TRUE(IsOneChain(layer, true, 1e-9));
}

TEST(PolygonTest, SquareBySideLengthIsAxisParallel) {
    CPrevLayer layer;
    // Side length 10 gives r = 5 / sin(pi / 4), about 7.07; corners at 45 degrees plus quarter
    // turns make every side axis parallel at distance 5.
    ASSERT_TRUE(GeneratePolygon(layer, {kSideLength, 4, 10, 45}).built);
    ASSERT_EQ(layer.lines.size(), 4u);
    for (const CPrevLine& line : layer.lines) {
        EXPECT_NEAR(std::hypot(line.x1, line.y1), 5 / std::sin(pi / 4), 1e-9);
        EXPECT_NEAR(std::hypot(line.x2 - line.x1, line.y2 - line.y1), 10, 1e-9);
        EXPECT_NEAR(std::fmod(line.angle, pi / 2), 0, 1e-9);
        EXPECT_NEAR(std::max(std::fabs(line.x1), std::fabs(line.y1)), 5, 1e-9);
    }
}

TEST(PolygonTest, EveryTypeGivesItsExactConstruction) {
    const PolygonParameters cases[] = {
        {kCircumscribedRadius, 3, 20, 0},
        {kInscribedRadius, 6, 12.5, 17},
        {kSideLength, 7, 3, -30},
        {kInscribedRadius, 5, 100, 90},
        {kCircumscribedRadius, 360, 50, 1},
        {kSideLength, 60000, 0.01, 0},
        {99, 8, 40, 0},  // an unknown type counts as the circumscribed radius
    };
    for (const PolygonParameters& p : cases) {
        CPrevLayer layer;
        ASSERT_TRUE(GeneratePolygon(layer, p).built);
        ASSERT_EQ(layer.lines.size(), p.ps);
        if (p.ps <= 1000) {  // the chain check compares every pair of ends
            EXPECT_TRUE(IsOneChain(layer, true, 1e-9)) << p.ps;
        }
        const double d = 2 * pi / p.ps;
        // For example an inscribed radius 12.5 on a hexagon gives r = 12.5 / cos(pi / 6), about
        // 14.43.
        const double r = p.type == kInscribedRadius ? p.size / std::cos(d / 2)
                         : p.type == kSideLength    ? p.size / 2 / std::sin(d / 2)
                                                    : p.size;
        const double a0 = p.angle * pi / 180;
        uint32_t i = 0;
        for (const CPrevLine& line : layer.lines) {
            // Tolerances scale with r because the sizes range from 0.01 to 100.
            EXPECT_NEAR(line.x1, r * std::cos(a0 + i * d), 1e-9 * r);
            EXPECT_NEAR(line.y1, r * std::sin(a0 + i * d), 1e-9 * r);
            // Each side's middle lies at the inscribed radius from the centre.
            const double mx = (line.x1 + line.x2) / 2;
            const double my = (line.y1 + line.y2) / 2;
            EXPECT_NEAR(std::hypot(mx, my), r * std::cos(d / 2), 1e-9 * r);
            if (p.type == kInscribedRadius) {
                EXPECT_NEAR(std::hypot(mx, my), p.size, 1e-9 * r);
            }
            if (p.type == kSideLength) {
                EXPECT_NEAR(std::hypot(line.x2 - line.x1, line.y2 - line.y1), p.size, 1e-9 * r);
            }
            ++i;
        }
    }
}

TEST(PolygonTest, TooSmallOrMiscountedPolygonsAddNothing) {
    const struct {
        PolygonParameters p;
        std::u16string_view message;
    } cases[] = {
        {{kCircumscribedRadius, 5, 0.0019, 0}, kPolygonTooSmall},
        {{kCircumscribedRadius, 0, 10, 0}, {}},
        {{kCircumscribedRadius, 2, 10, 0}, {}},
        {{kCircumscribedRadius, 60001, 10, 0}, {}},
        {{kCircumscribedRadius, 4000000000u, 10, 0}, {}},
    };
    for (const auto& c : cases) {
        CPrevLayer layer;
        const Generated result = GeneratePolygon(layer, c.p);
        EXPECT_FALSE(result.built) << c.p.ps;
        EXPECT_EQ(result.message, c.message);
        EXPECT_TRUE(layer.lines.empty());
    }
    // The same text the polygon dialog shows for an out-of-range side count.
    EXPECT_EQ(PolygonSideRangePrompt(), u"请输入一个 3 至 60000 之间的整数。");
}

}  // namespace
}  // namespace curves
