/*
 * Checks the in-process export frame: BeginCurveExport resets the shared layer that CurvesLayer
 * returns, storing the origin and a clamped tolerance; lines and arcs are then added to it;
 * FinishCurveExport returns the byte size of the records; CopyLayerResult writes them, shifted by
 * the origin, into the caller's buffer. The tests call these in that order.
 */
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "Curves/curves_module.h"
#include "wedm/entity_stream.h"

namespace curves {
namespace {

// Tolerance is held to 0.001 to 0.05: zero and negatives take the floor, 0.5 and infinity the
// ceiling, and NaN falls back to 0.02.
TEST(CurveExportFrameTest, ToleranceIsClampedToTheCurveFitRange) {
    const struct {
        double given;
        double used;
    } cases[] = {{0.02, 0.02},
                 {0.001, 0.001},
                 {0.05, 0.05},
                 {0, 0.001},
                 {-1, 0.001},
                 {0.5, 0.05},
                 {std::numeric_limits<double>::quiet_NaN(), 0.02},
                 {std::numeric_limits<double>::infinity(), 0.05}};
    for (const auto& c : cases) {
        BeginCurveExport(1, c.given, 2);
        EXPECT_EQ(CurvesLayer().tolerance, c.used) << c.given;
    }
}

TEST(CurveExportFrameTest, EveryExportStartsFromAnEmptyLayer) {
    BeginCurveExport(0, 0.02, 0);
    CurvesLayer().lines.AddLine(0, 0, 1, 0);
    CurvesLayer().arcs.AddArc(0, 0, 1, 0, 0, 1);
    // One line at 33 bytes and one arc at 49.
    EXPECT_EQ(FinishCurveExport(), 33 + 49);

    // A new Begin drops the previous records and sets the new origin, and an empty layer finishes
    // at size 0.
    BeginCurveExport(5, 0.02, 6);
    EXPECT_TRUE(CurvesLayer().lines.empty());
    EXPECT_TRUE(CurvesLayer().arcs.empty());
    EXPECT_EQ(CurvesLayer().originX, 5);
    EXPECT_EQ(CurvesLayer().originY, 6);
    EXPECT_EQ(FinishCurveExport(), 0);
}

TEST(CurveExportFrameTest, ResultMovesToTheOriginAndFillsTheCallersBuffer) {
    BeginCurveExport(100, 0.03, -20);
    CPrevLayer& layer = CurvesLayer();
    for (int i = 0; i < 3; ++i) {
        layer.lines.AddLine(i, 0, i + 1, 0);
    }
    layer.arcs.AddArc(0, 0, 1, 0, 0, 1);
    layer.arcs.AddArc(0, 0, 0, 1, -1, 0);
    const int32_t size = FinishCurveExport();
    // 3 lines × 33 + 2 arcs × 49 = 99 + 98 = 197.
    ASSERT_EQ(size, 197);

    // The main program's rule: the returned size plus 20 zeroed bytes, only above 10.
    std::vector<uint8_t> buffer(static_cast<std::size_t>(size) + 20, 0);
    EXPECT_EQ(CopyLayerResult(buffer.data()), 1);
    std::size_t total = 0;
    ASSERT_EQ(wedm::CheckEntityBuffer(buffer.data(), buffer.size(), total),
              wedm::EntityBufferCheck::kValid);
    // Four bytes beyond the 197 of the records.
    EXPECT_EQ(total, 201u);

    wedm::EntityReader reader = wedm::EntityBufferRecords(buffer.data(), total);
    wedm::EntityRecord record;
    std::vector<wedm::EntityRecord> records;
    while (reader.Next(record) == wedm::EntityReadResult::kRecord) {
        records.push_back(record);
    }
    ASSERT_EQ(records.size(), 5u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i].tag, 'L');
        // Line i starts at (i, 0) and arrives at (100 + i, -20).
        EXPECT_EQ(records[i].values[0], 100 + i);
        EXPECT_EQ(records[i].values[1], -20);
    }
    // Arc centres move too; the tolerance plays no part in the offset.
    EXPECT_EQ(records[3].tag, 'A');
    // Centre (0,0), start (1,0) and end (0,1), each moved by (100, -20).
    const double arc[] = {100, -20, 101, -20, 100, -19};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(records[3].values[i], arc[i]) << i;
    }
    EXPECT_EQ(records[4].tag, 'A');
    // A null buffer gets 0.
    EXPECT_EQ(CopyLayerResult(nullptr), 0);
}

}  // namespace
}  // namespace curves
