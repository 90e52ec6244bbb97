// The DXF reader follows the file's structure: each file of the shared table is drawn as the
// table says, what is left out is told in one count, a file cut short keeps what was read
// whole and says so, and a file that is no DXF, or whose codes are no integers, is refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "JQ/model/geometry.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/testing/dxf_structure_cases.h"
#include "JQ/model/testing/fake_workspace.h"
#include "JQ/model/tests/drawing_file_fixture.h"
#include "platform/text_codec.h"

namespace wedm::dxf::testing {

// Cases are named by their name in the test's output.
void PrintTo(const DxfStructureCase& c, std::ostream* os) {
    *os << c.name;
}

}  // namespace wedm::dxf::testing

namespace jq {
namespace {

using wedm::dxf::testing::DxfStructureCase;

// Points along every element of the drawing, about 0.5 apart.
std::vector<std::pair<double, double>> DrawnSamples(const CLayerList& drawing) {
    std::vector<std::pair<double, double>> out;
    const auto along = [&](double length, auto at) {
        const int count = std::max(2, static_cast<int>(std::ceil(length / 0.5)));
        for (int i = 0; i <= count; ++i) {
            out.push_back(at(static_cast<double>(i) / count));
        }
    };
    for (const auto& layer : drawing) {
        for (const auto& l : layer->lines) {
            along(std::hypot(l->x2 - l->x1, l->y2 - l->y1), [&](double u) {
                return std::pair{l->x1 + u * (l->x2 - l->x1), l->y1 + u * (l->y2 - l->y1)};
            });
        }
        for (const auto& a : layer->arcs) {
            along(a->r * (a->a2 - a->a1), [&](double u) {
                const double t = a->a1 + u * (a->a2 - a->a1);
                return std::pair{a->cx + a->r * std::cos(t), a->cy + a->r * std::sin(t)};
            });
        }
        for (const auto& c : layer->circles) {
            along(2 * kPi * c->r, [&](double u) {
                return std::pair{c->cx + c->r * std::cos(2 * kPi * u),
                                 c->cy + c->r * std::sin(2 * kPi * u)};
            });
        }
    }
    return out;
}

// Distance from (x, y) to the nearest element drawn.
double DistanceToDrawn(const CLayerList& drawing, double x, double y) {
    double best = INFINITY;
    for (const auto& layer : drawing) {
        for (const auto& l : layer->lines) {
            const double dx = l->x2 - l->x1;
            const double dy = l->y2 - l->y1;
            const double length2 = dx * dx + dy * dy;
            const double t =
                length2 > 0 ? std::clamp(((x - l->x1) * dx + (y - l->y1) * dy) / length2, 0.0, 1.0)
                            : 0.0;
            best = std::min(best, std::hypot(l->x1 + t * dx - x, l->y1 + t * dy - y));
        }
        for (const auto& a : layer->arcs) {
            double angle = std::atan2(y - a->cy, x - a->cx);
            while (angle < a->a1) {
                angle += 2 * kPi;
            }
            best =
                std::min(best, angle <= a->a2 ? std::fabs(std::hypot(x - a->cx, y - a->cy) - a->r)
                                              : std::min(std::hypot(x - a->x1, y - a->y1),
                                                         std::hypot(x - a->x2, y - a->y2)));
        }
        for (const auto& c : layer->circles) {
            best = std::min(best, std::fabs(std::hypot(x - c->cx, y - c->cy) - c->r));
        }
    }
    return best;
}

std::string Utf8(const std::u16string& text) {
    return wedm::Utf16ToUtf8(text);
}

class DxfStructureTest : public ::testing::TestWithParam<DxfStructureCase> {
  protected:
    testing::FakeWorkspace workspace;
    CLayerList drawing;
    testing::ScratchFolder scratch;
};

TEST_P(DxfStructureTest, ReadsTheFileAsItsStructureSays) {
    const DxfStructureCase& c = GetParam();
    drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
    std::u16string why;
    const int read = drawing.ReadDxfFile(scratch.Write("case.dxf", c.dxf), 0, &why);
    std::string told;
    for (const auto& [text, type] : workspace.shownMessages) {
        told += Utf8(text) + "\n";
    }
    std::size_t elements = 0;
    std::size_t lines = 0;
    std::size_t arcs = 0;
    std::size_t circles = 0;
    for (const auto& layer : drawing) {
        lines += layer->lines.GetCount();
        arcs += layer->arcs.GetCount();
        circles += layer->circles.GetCount();
        elements += layer->dots.GetCount();
    }
    elements += lines + arcs + circles;
    if (c.refused) {
        EXPECT_EQ(read, 0);
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(elements, 0u);
        EXPECT_EQ(drawing.GetCount(), 1u);
        EXPECT_TRUE(told.empty()) << told;
        return;
    }
    EXPECT_EQ(read, 1);
    EXPECT_TRUE(why.empty()) << Utf8(why);
    // One message at most, and none for a file read whole.
    EXPECT_LE(workspace.shownMessages.size(), 1u) << told;
    EXPECT_EQ(told.find("文件不完整，只读入了中断处之前的内容！") != std::string::npos, c.cutShort)
        << told;
    const std::string count = "有" + std::to_string(c.leftOut) + "个图元不完整";
    EXPECT_EQ(told.find(count) != std::string::npos, c.leftOut > 0) << told;
    EXPECT_EQ(told.find("以下图元未读入") != std::string::npos, c.notRead > 0) << told;
    if (!c.cutShort && c.leftOut == 0 && c.notRead == 0) {
        EXPECT_TRUE(told.empty()) << told;
    }
    if (c.Counted()) {
        EXPECT_EQ(lines, c.lines.size());
        EXPECT_EQ(arcs, c.arcs.size());
        EXPECT_EQ(circles, c.circles.size());
    } else {
        EXPECT_GT(elements, 0u);
    }
    // What the file holds is drawn, and nothing else, within the curve precision.
    const double near = workspace.curveFitPrecision * 1.3 + 1e-6;
    double worst = 0.0;
    for (const auto& [x, y] : wedm::dxf::testing::ExpectedSamples(c, 0.25)) {
        worst = std::max(worst, DistanceToDrawn(drawing, x, y));
    }
    EXPECT_LE(worst, near) << "a shape of the file is not drawn";
    worst = 0.0;
    for (const auto& [x, y] : DrawnSamples(drawing)) {
        worst = std::max(worst, wedm::dxf::testing::DistanceToExpected(c, x, y));
    }
    EXPECT_LE(worst, near) << "something is drawn that the file does not hold";
}

INSTANTIATE_TEST_SUITE_P(Cases, DxfStructureTest,
                         ::testing::ValuesIn(wedm::dxf::testing::DxfStructureCases()),
                         [](const ::testing::TestParamInfo<DxfStructureCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });

}  // namespace
}  // namespace jq
