// What the preview draws of a damaged drawing is what opening it in the main program draws: in
// every format the preview reads, the preview holds no element the open leaves out and leaves
// out nothing the open draws (points aside, which the preview never draws).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "JQ/model/layer.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/testing/damaged_drawings.h"
#include "JQ/model/testing/fake_workspace.h"
#include "Pikmor/preview_geometry.h"
#include "reader_test_support.h"

namespace pikmor {
namespace {

// A line by its ends, either way round; a circle by centre and radius; an arc also by its
// counter-clockwise ends.
struct Shape {
    enum Kind { kLine, kCircle, kArc } kind;
    double v[7];
};

bool Near(double a, double b) {
    return std::fabs(a - b) <= 1e-3 * std::max(1.0, std::fabs(a));
}

bool Same(const Shape& a, const Shape& b) {
    if (a.kind != b.kind) {
        return false;
    }
    const auto all = [&](std::initializer_list<int> ai, std::initializer_list<int> bi) {
        auto j = bi.begin();
        for (const int i : ai) {
            if (!Near(a.v[i], b.v[*j++])) {
                return false;
            }
        }
        return true;
    };
    switch (a.kind) {
        case Shape::kLine:
            return all({0, 1, 2, 3}, {0, 1, 2, 3}) || all({0, 1, 2, 3}, {2, 3, 0, 1});
        case Shape::kCircle:
            return all({0, 1, 2}, {0, 1, 2});
        default:
            return all({0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4, 5, 6});
    }
}

std::vector<Shape> PreviewShapes(const PreviewModel& model) {
    std::vector<Shape> shapes;
    for (const CLine& l : model.lines) {
        shapes.push_back({Shape::kLine, {l.x1, l.y1, l.x2, l.y2}});
    }
    for (const CArc& a : model.arcs) {
        if (std::fabs(a.a2 - a.a1 - kTwoPi) < 1e-9) {
            shapes.push_back({Shape::kCircle, {a.cx, a.cy, a.r}});
        } else {
            shapes.push_back({Shape::kArc, {a.cx, a.cy, a.r, a.x1, a.y1, a.x2, a.y2}});
        }
    }
    return shapes;
}

std::vector<Shape> OpenedShapes(const jq::CLayerList& drawing) {
    std::vector<Shape> shapes;
    for (const auto& layer : drawing) {
        for (const auto& l : layer->lines) {
            shapes.push_back({Shape::kLine, {l->x1, l->y1, l->x2, l->y2}});
        }
        for (const auto& c : layer->circles) {
            shapes.push_back({Shape::kCircle, {c->cx, c->cy, c->r}});
        }
        for (const auto& a : layer->arcs) {
            shapes.push_back({Shape::kArc, {a->cx, a->cy, a->r, a->x1, a->y1, a->x2, a->y2}});
        }
    }
    return shapes;
}

std::string Describe(const Shape& s) {
    std::string text = s.kind == Shape::kLine     ? "line"
                       : s.kind == Shape::kCircle ? "circle"
                                                  : "arc";
    const int count = s.kind == Shape::kLine ? 4 : s.kind == Shape::kCircle ? 3 : 7;
    for (int i = 0; i < count; ++i) {
        char number[32];
        std::snprintf(number, sizeof number, " %g", s.v[i]);
        text += number;
    }
    return text;
}

// Each shape of `from` has its own match in `in`.
void ExpectEachIn(const std::vector<Shape>& from, std::vector<Shape> in, const char* what) {
    for (const Shape& s : from) {
        bool found = false;
        for (auto it = in.begin(); it != in.end(); ++it) {
            if (Same(s, *it)) {
                in.erase(it);
                found = true;
                break;
            }
        }
        EXPECT_TRUE(found) << what << ": " << Describe(s);
    }
}

class PreviewMatchesOpenTest : public ::testing::Test {
  protected:
    jq::testing::FakeWorkspace workspace;
    testing::ScratchFolder folder;
};

TEST_F(PreviewMatchesOpenTest, DamagedDrawingsOfEveryFormat) {
    using namespace jq::testing;
    const auto yhPlate = YhPlate();
    const auto yhBad = YhBadPoints();
    // Autop and YH files damaged in their structure.
    const auto yhCutPoint = YhPlateCutPoint();
    const auto yhCutRecord = YhPlateCutRecord();
    const struct {
        const char* name;
        std::string bytes;
        const char* companion = "";
        std::string companionBytes = {};
        // Drawn by the preview; the main program opens every format but ISO code.
        std::size_t lines, arcs;
        bool opened = true;
    } cases[] = {
        {"frozen.jq", FrozenViewDrawing(), "", {}, 1, 0},
        {"plate.dat", AutopPlate(), "", {}, 4, 2},
        {"partial.dat", AutopPlatePartialValues(), "", {}, 4, 2},
        {"overflow.dat", AutopOverflowingLine(), "", {}, 1, 1},
        {"yhplate.dat", yhPlate.first, "yhplate.CRS", yhPlate.second, 4, 2},
        {"yhbad.dat", yhBad.first, "yhbad.CRS", yhBad.second, 1, 0},
        // Autop and YH files damaged in their structure.
        {"emptylines.dat", AutopPlateWithEmptyLines(), "", {}, 4, 2},
        {"radii.dat", AutopArcRadiiDisagree(), "", {}, 1, 1},
        {"yhcutpoint.dat", yhCutPoint.first, "yhcutpoint.CRS", yhCutPoint.second, 4, 2},
        {"yhcutrecord.dat", yhCutRecord.first, "yhcutrecord.CRS", yhCutRecord.second, 4, 2},
        {"plate.gra", GraPlate(), "", {}, 4, 2},
        {"bad.gra", GraBadPoints(), "", {}, 1, 0},
        {"plate.dxf", DxfPlate(), "", {}, 1, 1},
        {"plate.3b", Code3BPlate(), "", {}, 1, 1},
        {"plate.iso", IsoPlate(), "", {}, 3, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.companion != '\0') {
            folder.Write(c.companion, c.companionBytes);
        }
        const std::u16string path = folder.Write(c.name, c.bytes);
        const PreviewModel model = testing::Load(path);
        testing::ExpectSound(model);
        EXPECT_EQ(model.lines.size(), c.lines);
        EXPECT_EQ(model.arcs.size(), c.arcs);
        if (!c.opened) {
            continue;
        }
        jq::CLayerList drawing;
        jq::CLayer* layer = drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
        layer->arcs.pairedCircles = &layer->circles;
        ASSERT_NE(drawing.OpenDrawingByType(path, layer), jq::FileRead::kRefused);
        const std::vector<Shape> previewed = PreviewShapes(model);
        const std::vector<Shape> opened = OpenedShapes(drawing);
        ExpectEachIn(previewed, opened, "previewed, not opened");
        ExpectEachIn(opened, previewed, "opened, not previewed");
    }
}

}  // namespace
}  // namespace pikmor
