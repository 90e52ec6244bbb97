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
    // Through the merge, which takes a refused file back out.
    const FileRead merged =
        drawing.MergeDrawingByType(scratch.Write("case.dxf", c.dxf), drawing.GetHead(), 0, &why);
    const int read = merged == FileRead::kRefused ? 0 : 1;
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
    const std::string sheet =
        "有" + std::to_string(c.paperSpace) + "个图元在图纸空间（布局）中，未读入。";
    EXPECT_EQ(told.find(sheet) != std::string::npos, c.paperSpace > 0) << told;
    if (!c.cutShort && c.leftOut == 0 && c.notRead == 0 && c.paperSpace == 0) {
        EXPECT_TRUE(told.empty()) << told;
    }
    // Every element lies on the layer the case names, and no layer but it was made.
    if (!c.onLayer.empty()) {
        for (const auto& layer : drawing) {
            const bool named = Utf8(layer->name) == c.onLayer;
            const std::size_t count = layer->lines.GetCount() + layer->arcs.GetCount() +
                                      layer->circles.GetCount() + layer->dots.GetCount();
            EXPECT_EQ(count > 0, named) << Utf8(layer->name);
        }
        EXPECT_EQ(drawing.GetCount(), c.onLayer == "0" ? 1u : 2u);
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

// What the file holds besides being cut short is told in the same message, once; a file that
// begins with the UTF-8 byte order mark reads as one without it.
TEST(DxfStructure, ACutFileTellsWhatItLeftOutInTheSameMessage) {
    testing::FakeWorkspace workspace;
    testing::ScratchFolder scratch;
    CLayerList drawing;
    CLayer* first = drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
    const std::string text =
        "\xEF\xBB\xBF"
        "0\nSECTION\n2\nENTITIES\n"
        "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n5\n210\n0\n220\n1\n230\n0\n"
        "0\nTEXT\n8\n0\n1\nENDSEC\n"
        "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n7\n21\n0\n"
        "0\nLINE\n8\n0\n10\n0\n20\n5\n11\n7\n21\n5";
    std::u16string why;
    ASSERT_EQ(drawing.ReadDxfFile(scratch.Write("cut.dxf", text), 0, &why), 1);
    EXPECT_TRUE(why.empty());
    // The tilted circle is counted, the text told by kind; the line whose last value the file
    // cut is left out.
    ASSERT_EQ(workspace.shownMessages.size(), 1u);
    const std::string told = Utf8(workspace.shownMessages[0].first);
    EXPECT_EQ(told.rfind("文件不完整，只读入了中断处之前的内容！", 0), 0u) << told;
    EXPECT_NE(told.find("TEXT  1个"), std::string::npos) << told;
    EXPECT_NE(told.find("有1个图元不完整、倾斜或数值无效，未能读入。"), std::string::npos) << told;
    ASSERT_EQ(first->lines.GetCount(), 1u);
    EXPECT_EQ(first->lines.GetHead()->y1, 0.0);
    EXPECT_EQ(first->circles.GetCount(), 0u);
}

// A binary DXF file is refused as one, not as a file that is no DXF.
TEST(DxfStructure, ABinaryFileIsToldAsOne) {
    testing::FakeWorkspace workspace;
    testing::ScratchFolder scratch;
    CLayerList drawing;
    drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
    const std::string binary =
        std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + std::string("\0\0SECTION\0", 10);
    std::u16string why;
    EXPECT_EQ(drawing.ReadDxfFile(scratch.Write("binary.dxf", binary), 0, &why), 0);
    EXPECT_EQ(Utf8(why), "二进制DXF文件不能读入，未读入任何内容！");
    // A text file whose first line merely mentions it is no DXF.
    EXPECT_EQ(
        drawing.ReadDxfFile(scratch.Write("note.dxf", "AutoCAD Binary DXF files\nnote\n"), 0, &why),
        0);
    EXPECT_EQ(Utf8(why), "文件不是DXF文件，未读入任何内容！");
}

// Entities on the sheet are told in the same message as the kinds not read and the entities
// not built, each once.
TEST(DxfStructure, PaperSpaceIsToldWithTheRestOfWhatWasLeftOut) {
    testing::FakeWorkspace workspace;
    testing::ScratchFolder scratch;
    CLayerList drawing;
    CLayer* first = drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
    const std::string text =
        "0\nSECTION\n2\nENTITIES\n"
        "0\nTEXT\n8\n0\n67\n1\n1\nDRAWN BY\n"
        "0\nTEXT\n8\n0\n1\nSLOT\n"
        "0\nLINE\n8\nTITLE\n67\n1\n10\n0\n20\n0\n11\n9\n21\n0\n"
        "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n-1\n"
        "0\nLINE\n8\n0\n67\n0\n10\n0\n20\n0\n11\n7\n21\n0\n"
        "0\nENDSEC\n0\nEOF\n";
    ASSERT_EQ(drawing.ReadDxfFile(scratch.Write("sheet.dxf", text), 0), 1);
    ASSERT_EQ(workspace.shownMessages.size(), 1u);
    EXPECT_EQ(Utf8(workspace.shownMessages[0].first),
              "以下图元未读入：\n单行文字 TEXT  1个\n另有1个图元不完整、倾斜或数值无效，未能读入。"
              "\n另有2个图元在图纸空间（布局）中，未读入。");
    EXPECT_EQ(first->lines.GetCount(), 1u);
    // The sheet's layer is no layer of the part.
    EXPECT_EQ(drawing.GetCount(), 1u);
}

// Knots a rounding step apart at any scale are one knot; further apart they keep refusing the
// spline when they run back.
TEST(DxfStructure, KnotsARoundingStepApartAreOneKnotAtAnyScale) {
    struct Case {
        const char* back;
        bool drawn;
    };
    for (const Case& c : {Case{"1000.000000000000", true}, Case{"999.9999999999999", true},
                          Case{"999.9999999999", false}}) {
        testing::FakeWorkspace workspace;
        testing::ScratchFolder scratch;
        CLayerList drawing;
        CLayer* first = drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
        // A straight cubic over knots 999 .. 1000 whose last knot is written `back`.
        std::string text = "0\nSECTION\n2\nENTITIES\n0\nSPLINE\n8\n0\n70\n8\n71\n3\n73\n4\n";
        for (const char* k :
             {"999", "999", "999", "999", "1000.0000000000001", "1000", "1000.0000000000001"}) {
            text += std::string("40\n") + k + "\n";
        }
        text += std::string("40\n") + c.back + "\n";
        for (int x : {0, 10, 20, 30}) {
            text += "10\n" + std::to_string(x) + "\n20\n0\n";
        }
        text += "0\nENDSEC\n0\nEOF\n";
        ASSERT_EQ(drawing.ReadDxfFile(scratch.Write("knots.dxf", text), 0), 1);
        EXPECT_EQ(first->lines.GetCount() > 0, c.drawn) << c.back;
        EXPECT_EQ(workspace.shownMessages.empty(), c.drawn) << c.back;
    }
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
