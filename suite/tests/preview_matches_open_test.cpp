// The comparison of the preview with the open finds what differs: an element off by any amount,
// a point or a left-out record counted on one side only, and a curve piece that strays between
// ends that match.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "JQ/model/element_factory.h"
#include "JQ/model/import_support.h"
#include "JQ/model/layer.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/testing/fake_workspace.h"
#include "Pikmor/preview_geometry.h"
#include "Pikmor/preview_model.h"
#include "suite/testing/preview_matches_open.h"

namespace suite::testing {
namespace {

class PreviewMatchesOpenComparisonTest : public ::testing::Test {
  protected:
    PreviewMatchesOpenComparisonTest() : layer(*drawing.AddLayer(u"0", 1, 0xFFFFFF, 0)) {
        layer.arcs.pairedCircles = &layer.circles;
    }

    std::vector<std::string> Differences() const {
        return ElementsThatDiffer(PreviewElements(model), OpenedElements(drawing));
    }

    jq::testing::FakeWorkspace workspace;
    pikmor::PreviewModel model;
    jq::CLayerList drawing;
    jq::CLayer& layer;
};

TEST_F(PreviewMatchesOpenComparisonTest, ElementsMatchOnlyWhenEqual) {
    const struct {
        const char* name;
        double previewX;  // where the preview's vertical line stands; the open's at 500
        double previewR;  // the preview's circle radius; the open's 5
        std::size_t differences;
    } cases[] = {
        {"same", 500, 5, 0},
        {"line 0.4 mm off", 500.4, 5, 2},
        {"line a rounding step off", 500.00000000000006, 5, 2},
        {"circle a rounding step larger", 500, 5.000000000000001, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model = {};
        layer.lines.RemoveAll();
        layer.circles.RemoveAll();
        pikmor::AddLine(model.lines, c.previewX, 0, c.previewX, 10);
        pikmor::AddArcByAngles(model.arcs, 20, 20, c.previewR, 0, pikmor::kTwoPi);
        jq::NewLine(0, 500, 10, layer.lines, 500, 0);
        // A whole turn by angles is a circle on both sides.
        jq::NewArcByAngles(0, 5, 0, pikmor::kTwoPi, layer.arcs, 20, 20);
        EXPECT_EQ(Differences().size(), c.differences);
    }
}

TEST_F(PreviewMatchesOpenComparisonTest, AMarkNeedsNoOpenedLine) {
    pikmor::AddLine(model.lines, 1, 1, 1.001, 1);
    EXPECT_TRUE(model.lines[0].angle == pikmor::kShortLineAngle);
    EXPECT_TRUE(Differences().empty());
    // An opened line the preview lacks is found all the same.
    jq::NewLine(0, 3, 1, layer.lines, 1, 1);
    EXPECT_EQ(Differences().size(), 1u);
}

TEST_F(PreviewMatchesOpenComparisonTest, PointsAndLeftOutRecordsAreCounted) {
    model.points = 2;
    model.leftOut = 1;
    jq::NewDot(layer.dots, 1, 1, 0);
    jq::NewDot(layer.dots, 2, 2, 0);
    workspace.ShowMessage(jq::import_support::SkippedElementsText(1), 0);
    EXPECT_TRUE(CountsThatDiffer(model, OpenedPoints(drawing), ToldLeftOut(workspace.shownMessages))
                    .empty());
    // A point the preview did not get.
    jq::NewDot(layer.dots, 3, 3, 0);
    EXPECT_EQ(
        CountsThatDiffer(model, OpenedPoints(drawing), ToldLeftOut(workspace.shownMessages)).size(),
        1u);
    // A record the open told of and the preview did not count: the DXF reader tells it among
    // the kinds it passed over.
    workspace.shownMessages.clear();
    workspace.ShowMessage(
        u"以下图元未读入：\nTEXT  1个\n另" + jq::import_support::SkippedElementsText(2), 0);
    EXPECT_EQ(ToldLeftOut(workspace.shownMessages), 2u);
    model.points = 3;
    EXPECT_EQ(
        CountsThatDiffer(model, OpenedPoints(drawing), ToldLeftOut(workspace.shownMessages)).size(),
        1u);
}

TEST_F(PreviewMatchesOpenComparisonTest, CurvePiecesAreCheckedAlongTheirLength) {
    // The open's curve: a half circle of radius 50 about the origin, as one arc.
    const std::vector<Element> opened = {
        Element::Arc(50, 0, -50, 0, 0, std::numbers::pi, 0, 0, 50)};
    // The preview's: its ends on the curve, joined by sampled chords.
    std::vector<Element> previewed;
    constexpr int kSamples = 16;
    for (int i = 0; i < kSamples; ++i) {
        const double a1 = std::numbers::pi * i / kSamples;
        const double a2 = std::numbers::pi * (i + 1) / kSamples;
        previewed.push_back(Element::Line(50 * std::cos(a1), 50 * std::sin(a1), 50 * std::cos(a2),
                                          50 * std::sin(a2)));
    }
    EXPECT_TRUE(CurveThatDiffers(previewed, opened, 0.001).empty());
    // One chord whose ends match but whose middle strays: a half circle over it.
    const Element chord = previewed[kSamples / 2];
    const double cx = (chord.v[0] + chord.v[2]) / 2;
    const double cy = (chord.v[1] + chord.v[3]) / 2;
    const double start = std::atan2(chord.v[1] - cy, chord.v[0] - cx);
    previewed[kSamples / 2] = Element::Arc(chord.v[0], chord.v[1], chord.v[2], chord.v[3], start,
                                           start + std::numbers::pi, cx, cy,
                                           std::hypot(chord.v[0] - cx, chord.v[1] - cy));
    EXPECT_EQ(CurveThatDiffers(previewed, opened, 0.001).size(), 1u);
    // A curve on one side only.
    EXPECT_EQ(CurveThatDiffers({}, opened, 0.001).size(), 1u);
}

}  // namespace
}  // namespace suite::testing
