// DXF files whose values once shifted, were cut or made shapes vanish, opened in the running
// program through File > Open: what the file holds is drawn as it holds it, what cannot be
// drawn is told once with its count.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "JQ/model/layer.h"
#include "JQ/model/testing/dxf_structure_cases.h"
#include "JQ/model/tests/dxf_test_support.h"
#include "JQ/workspace/jq_wedm_doc.h"
#include "JQ/workspace/main_frame.h"
#include "JQ/workspace/menu_layout.h"
#include "JQ/workspace/tests/program_fixture.h"
#include "JQ/workspace/tests/qt_test_support.h"
#include "platform/text_codec.h"

namespace jq {
namespace {

namespace fs = std::filesystem;
using testing::AnswerFileDialog;
using testing::DxfText;
using testing::InkNear;
using testing::Q;
using testing::WhenModal;

// How a file of the shared table looks once opened.
struct Look {
    const char* name;
    // The texts the one message must hold; none when no message comes up.
    std::vector<std::string> told;
    // World points where the picture shows ink, and where it must not.
    std::vector<std::pair<double, double>> inked;
    std::vector<std::pair<double, double>> blank = {};
    // The layer the elements lie on, when it is not "0", and one that must not be made.
    std::u16string layer = {};
    std::u16string absent = {};
};

class DxfValuesOpen : public testing::ProgramFixture {
  protected:
    DxfValuesOpen() : ProgramFixture("dxf_values_") {}

    // Opens the file through the menu command; the texts of the box it brings up, if any.
    std::string Open(const fs::path& file) {
        std::string told;
        AnswerFileDialog(Q(file), [&] {
            WhenModal([&](QWidget* box) {
                told = testing::DialogTexts(box);
                box->grab().save(Q(folder / (file.stem().string() + "_told.png")));
                auto* ok = box->findChild<QPushButton*>();
                ASSERT_NE(ok, nullptr);
                QTest::mouseClick(ok, Qt::LeftButton);
            });
        });
        Choose(frame_command::kFileOpen);
        return told;
    }

    // Opens the file as the operator does: File on the menu bar, then Open in its menu, each
    // clicked at its pixel. With `box`, the texts of the message box it brings up, shot.
    std::string OpenFromTheMenu(const fs::path& file, bool box) {
        std::string told;
        AnswerFileDialog(Q(file), [&, box] {
            if (!box) {
                return;
            }
            WhenModal([&](QWidget* shown) {
                told = testing::DialogTexts(shown);
                shown->grab().save(Q(Shots() / (file.stem().string() + "_told.png")));
                auto* ok = shown->findChild<QPushButton*>();
                ASSERT_NE(ok, nullptr);
                QTest::mouseClick(ok, Qt::LeftButton);
            });
        });
        QMenuBar* bar = frame->menuBar();
        QAction* fileTitle = bar->actions().front();
        EXPECT_EQ(fileTitle->text(), QStringLiteral("文件(&F)"));
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(fileTitle).center());
        testing::LetEventsRun();
        QMenu* fileMenu = fileTitle->menu();
        EXPECT_TRUE(fileMenu->isVisible());
        QAction* open = frame->Action(frame_command::kFileOpen);
        EXPECT_TRUE(fileMenu->actions().contains(open));
        QTest::mouseClick(fileMenu, Qt::LeftButton, {}, fileMenu->actionGeometry(open).center());
        testing::LetEventsRun();
        // Nothing else came up.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        return told;
    }

    static fs::path Shots() {
        const fs::path shots =
            fs::path(std::getenv("WEDM_TEST_BIN_DIR")).parent_path() / "screenshots";
        fs::create_directories(shots);
        return shots;
    }

    void OpenAndLook(const std::vector<Look>& looks);

    const CLayer* Layer(const std::u16string& name) {
        for (const auto& layer : View().layers) {
            if (layer->name == name) {
                return layer.get();
            }
        }
        return nullptr;
    }
};

// A plate drawn with values as drawing programs may write them: a coordinate padded to 301
// characters, a closed periodic spline, among entities whose values are empty or make no
// shape. The plate comes up whole; the five others are told once, in one count.
TEST_F(DxfValuesOpen, ValuesAreDrawnAsTheFileHoldsThemAndTheRestIsTold) {
    const std::string seven = std::string(300, '0') + "7";  // 7 in 301 characters
    DxfText dxf;
    dxf.BeginEntities();
    // The plate: a rectangle (7, 0) .. (67, 40) whose left side's x is padded.
    dxf.Groups({{"0", "LINE"}, {"8", "PLATE"},      {"10", seven},  {"20", "0"},  {"11", "67"},
                {"21", "0"},   {"0", "LWPOLYLINE"}, {"8", "PLATE"}, {"90", "3"},  {"70", "0"},
                {"10", "67"},  {"20", "0"},         {"10", "67"},   {"20", "40"}, {"10", "7"},
                {"20", "40"},  {"0", "LINE"},       {"8", "PLATE"}, {"10", "7"},  {"20", "40"},
                {"11", seven}, {"21", "0"}});
    // A slot as a closed periodic quadratic: corners (27, 10) .. (47, 30), the first two
    // repeated, uniform knots.
    dxf.Groups(
        {{"0", "SPLINE"}, {"8", "PLATE"}, {"70", "11"}, {"71", "2"}, {"72", "9"}, {"73", "6"}});
    for (int k = 0; k < 9; ++k) {
        dxf.Group("40", std::to_string(k));
    }
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{
             {27, 10}, {47, 10}, {47, 30}, {27, 30}, {27, 10}, {47, 10}}) {
        dxf.Group("10", std::to_string(x)).Group("20", std::to_string(y));
    }
    // What cannot be drawn: an arc without its end angle, a circle on no layer, a circle of
    // negative radius, a side of bulge 1e9 and a hull of knots that run back.
    dxf.Groups({{"0", "ARC"}, {"8", "PLATE"}, {"10", "30"},        {"20", "20"},   {"40", "15"},
                {"50", "0"},  {"51", ""},     {"0", "CIRCLE"},     {"8", ""},      {"10", "30"},
                {"20", "20"}, {"40", "5"},    {"0", "CIRCLE"},     {"8", "PLATE"}, {"10", "30"},
                {"20", "20"}, {"40", "-5"},   {"0", "LWPOLYLINE"}, {"8", "PLATE"}, {"70", "1"},
                {"10", "0"},  {"20", "0"},    {"42", "1e9"},       {"10", "10"},   {"20", "0"}});
    dxf.Groups(testing::TenMmCubic("PLATE", {"0", "0", "0", "0", "1", "1", "1", "-27"}));
    const fs::path file = folder / "values.dxf";
    std::ofstream(file, std::ios::binary) << dxf.End().Text();

    const std::string told = Open(file);
    EXPECT_EQ(told.find("以下图元"), std::string::npos) << told;
    EXPECT_NE(told.find("有5个图元不完整、倾斜或数值无效，未能读入。"), std::string::npos) << told;
    EXPECT_EQ(told.find("EOF"), std::string::npos) << told;
    EXPECT_EQ(frame->Document().Title(), Q(file));

    const CLayer* plate = Layer(u"PLATE");
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(Layer(u"100"), nullptr);
    // The rectangle: two lines and the polyline's two sides, its corners where the file has them.
    ASSERT_EQ(plate->circles.GetCount(), 0);
    int sides = 0;
    for (const auto& line : plate->lines) {
        const bool rectangle =
            (line->x1 == 7 || line->x1 == 67) && (line->x2 == 7 || line->x2 == 67);
        sides += rectangle ? 1 : 0;
    }
    EXPECT_EQ(sides, 4);
    // The slot: round through the sides' midpoints (37, 10), (47, 20), (37, 30), (27, 20),
    // within (27, 10) .. (47, 30).
    double minX = 1e9;
    double maxX = -1e9;
    double minY = 1e9;
    double maxY = -1e9;
    std::size_t slot = 0;
    for (const auto& arc : plate->arcs) {
        for (const auto& [x, y] : {std::pair{arc->x1, arc->y1}, std::pair{arc->x2, arc->y2}}) {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        ++slot;
    }
    for (const auto& line : plate->lines) {
        if (line->x1 > 7 && line->x1 < 67 && line->y1 > 0 && line->y1 < 40) {
            ++slot;
        }
    }
    EXPECT_GT(slot, 4u);
    if (!plate->arcs.IsEmpty()) {
        EXPECT_GE(minX, 27.0);
        EXPECT_LE(maxX, 47.0);
        EXPECT_GE(minY, 10.0);
        EXPECT_LE(maxY, 30.0);
    }
    testing::LetEventsRun();
    EXPECT_TRUE(frame->grab().save(Q(folder / "values_opened.png"), "PNG"));
}

const wedm::dxf::testing::DxfStructureCase& StructureCase(std::string_view name) {
    for (const auto& c : wedm::dxf::testing::DxfStructureCases()) {
        if (name == c.name) {
            return c;
        }
    }
    ADD_FAILURE() << "no case " << name;
    return wedm::dxf::testing::DxfStructureCases().front();
}

// Each file of the looks opened from the menu: the message holds what the look says and no
// other kind of news, every element lies on the look's layer, as many of each as the file
// holds, and the picture shows them.
void DxfValuesOpen::OpenAndLook(const std::vector<Look>& looks) {
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        const auto& structure = StructureCase(look.name);
        std::string stem = look.name;
        std::replace(stem.begin(), stem.end(), ' ', '_');
        std::replace(stem.begin(), stem.end(), '\'', '_');
        const fs::path file = folder / (stem + ".dxf");
        std::ofstream(file, std::ios::binary) << structure.dxf;

        const std::string told = OpenFromTheMenu(file, !look.told.empty());
        EXPECT_EQ(frame->Document().Title(), Q(file));
        for (const std::string& text : look.told) {
            EXPECT_NE(told.find(text), std::string::npos) << told;
        }
        // Said once, and only what the look says: no fragment of a word told as a kind.
        for (const char* news : {"以下图元", "未能读入", "图纸空间", "文件不完整"}) {
            const bool said = std::any_of(look.told.begin(), look.told.end(), [&](const auto& t) {
                return t.find(news) != std::string::npos;
            });
            EXPECT_EQ(told.find(news) != std::string::npos, said) << told;
        }
        const CLayer* layer = Layer(look.layer.empty() ? u"0" : look.layer);
        ASSERT_NE(layer, nullptr);
        if (!look.absent.empty()) {
            EXPECT_EQ(Layer(look.absent), nullptr);
        }
        std::size_t lines = 0;
        std::size_t arcs = 0;
        std::size_t circles = 0;
        for (const auto& each : View().layers) {
            lines += each->lines.GetCount();
            arcs += each->arcs.GetCount();
            circles += each->circles.GetCount();
            if (each.get() != layer) {
                EXPECT_TRUE(each->lines.IsEmpty() && each->arcs.IsEmpty() &&
                            each->circles.IsEmpty())
                    << wedm::Utf16ToUtf8(each->name);
            }
        }
        if (structure.Counted()) {
            EXPECT_EQ(lines, structure.lines.size());
            EXPECT_EQ(circles, structure.circles.size());
            EXPECT_EQ(arcs, structure.arcs.size());
        }
        testing::LetEventsRun();
        const QImage picture = Widget().grab().toImage();
        picture.save(Q(Shots() / (stem + "_opened.png")));
        for (const auto& [x, y] : look.inked) {
            EXPECT_GT(InkNear(picture, Pixel(x, y)), 0) << x << ", " << y;
        }
        for (const auto& [x, y] : look.blank) {
            // Out of the view is blank too.
            EXPECT_LE(InkNear(picture, Pixel(x, y)), 0) << x << ", " << y;
        }
    }
}

// Files that the word search once read wrong, opened from the menu: a block defined after the
// entities is not drawn, a file cut short keeps what was whole and says so once, and a
// mirrored elliptic arc lies where drawing programs show it.
TEST_F(DxfValuesOpen, FilesAreReadByTheirStructureInTheRunningProgram) {
    const double c = std::cos(1.1);
    const double s = std::sin(1.1);
    OpenAndLook({
        // The block's circle of radius 3 at the origin is not drawn.
        {"blocks after the entities", {}, {{5, 0}, {9, 0}}, {{2.1213, 2.1213}, {2.1213, -2.1213}}},
        // The line is whole; the polyline the file ends in has no side, closing or other.
        {"cut inside a closed polyline",
         {"文件不完整，只读入了中断处之前的内容！"},
         {{5, 0}, {1, 0}},
         {{5, 10}, {10, 15}, {5, 15}}},
        // The arc from -1.9 to -0.3, not its mirror image from 0.3 to 1.9.
        {"mirrored partial ellipse",
         {},
         {{10 + c * 12 + s * 0.5 * -16 * -1, 5 + c * 16 + s * 0.5 * 12 * -1}},
         {{10 + c * 12 + s * 0.5 * -16, 5 + c * 16 + s * 0.5 * 12}}},
    });
}

// Files as real writers make them, opened from the menu: comments anywhere, paper space, a
// polyline's layer, escaped names, a name in the file's own code page, files cut short, names with
// blanks, extrusions of rounding noise, integers written as decimals, long values read whole, and a
// spline whose last knots a rounding step apart keep its end. What each holds is drawn as it holds
// it, on the layer it names, and what is left out is told once.
TEST_F(DxfValuesOpen, FilesAsWritersMakeThemAreDrawnAsTheyHoldThem) {
    const std::string cut = "文件不完整，只读入了中断处之前的内容！";
    const std::string oneLeftOut = "有1个图元不完整、倾斜或数值无效，未能读入。";
    OpenAndLook({
        {"comments between sections and their names", {}, {{5, 0}, {7, 5}}},
        // The frame's layer is not made.
        {"frame and notes in paper space",
         {"有5个图元在图纸空间（布局）中，未读入。"},
         {{5, 0}, {3, 5}},
         {},
         {},
         u"FRAME"},
        {"polyline on its header's layer",
         {},
         {{5, 0}, {10, 5}, {5, 5}},
         {},
         u"PL_HEAD",
         u"PL_VTX"},
        {"vertices without their polyline",
         {"有3个图元不完整、倾斜或数值无效，未能读入。"},
         {{5, 0}},
         {{10, 20}, {20, 30}}},
        {"layer name of escaped characters", {}, {{3, 0}, {-3, 0}}, {}, u"图层A"},
        {"layer name with an escaped letter", {}, {{3, 0}}, {}, u"Café"},
        {"layer name in code page 936 with its euro", {}, {{3, 0}}, {}, u"层€"},
        // No side of the polyline, the closing one least of all; no circle where the unmirrored
        // one would stand; no side of a bulge the file does not hold.
        {"cut inside the next VERTEX word", {cut}, {{5, 0}}, {{5, 10}, {5, 15}}},
        {"cut before a mirrored circle's extrusion", {cut}, {{5, 0}}, {{7.5, 10}, {12.5, 5}}},
        {"cut before a closed polyline's last bulge", {cut}, {{5, 0}}, {{10, 10}, {10, 20}}},
        {"names and keywords with trailing blanks", {}, {{5, 0}, {7, 5}}},
        // The circles where and as the file has them, the tilted one not at all.
        {"extrusions of rounding noise",
         {oneLeftOut},
         {{17.5, 10}, {-7.5, 30}, {-45, 0}},
         {{7.5, 30}, {17.5, 30}, {35, 0}, {5, 60}}},
        {"integer groups as whole decimals", {oneLeftOut}, {{5, 0}, {10, 5}, {25, 7.5}}, {{5, 50}}},
        {"long values", {}, {{3, 0}, {20, 3}, {26.5, 0}}},
        // The curve runs on to its last control point.
        {"spline ending a rounding step after its last inner knot", {}, {{28, 10}, {36, 10}}},
    });
}

// A binary DXF file is refused with the reason, and the drawing shown stays as it was.
TEST_F(DxfValuesOpen, ABinaryFileIsToldAsOne) {
    const fs::path file = folder / "binary.dxf";
    std::ofstream(file, std::ios::binary) << StructureCase("binary DXF").dxf;
    const QString before = frame->Document().Title();
    const std::string told = OpenFromTheMenu(file, true);
    EXPECT_NE(told.find("二进制DXF文件不能读入，未读入任何内容！"), std::string::npos) << told;
    EXPECT_EQ(told.find("文件不是DXF文件"), std::string::npos) << told;
    EXPECT_NE(frame->Document().Title(), Q(file));
    EXPECT_EQ(frame->Document().Title(), before);
}

}  // namespace
}  // namespace jq
