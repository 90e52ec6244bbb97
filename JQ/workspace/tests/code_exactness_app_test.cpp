// The program as the operator uses it on a closed polyline with bulges whose vertices lie off
// the micrometre grid: opened from a DXF, its code generated without compensation by typed
// points and keys. Walked record by record, the code keeps within 2 micrometres of the
// polyline and comes back to its start.

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "JQ/code/tests/code_walk.h"
#include "JQ/code/ui/code_options.h"
#include "JQ/workspace/engine/commands/wire_cut_commands.h"
#include "JQ/workspace/main_frame.h"
#include "JQ/workspace/menu_layout.h"
#include "JQ/workspace/tests/program_fixture.h"
#include "JQ/workspace/tests/qt_test_support.h"
#include "JQ/workspace/wedm_view_widget.h"

namespace jq {
namespace {

namespace fs = std::filesystem;
using testing::LetEventsRun;
using testing::Q;
using testing::Vertex;
using testing::WhenModal;

constexpr double kPiT = 3.14159265358979323846;

// A square of side 20 off the grid whose edges are a third, a half and a sixth (clockwise)
// of a circle and one straight line, then a small round tab of a fifth of a millimetre.
const std::vector<Vertex> kPolyline = {
    {10.00037, 20.00071, std::tan(kPiT / 3 / 4)},    {30.00041, 20.00029, 1.0},
    {30.00083, 40.00057, -std::tan(kPiT / 6 / 4)},   {10.00013, 40.00091, 0.0},
    {10.00019, 30.10043, -std::tan(kPiT * 0.9 / 4)}, {10.00023, 29.90067, 0.0}};

// The polyline as a DXF LWPOLYLINE, closed, with its bulges.
void WritePolyline(const fs::path& path) {
    std::ofstream out(path, std::ios::binary);
    auto pair = [&](const char* code, const std::string& value) {
        out << code << "\r\n" << value << "\r\n";
    };
    auto number = [](double v) {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", v);
        return std::string(text);
    };
    pair("0", "SECTION");
    pair("2", "ENTITIES");
    pair("0", "LWPOLYLINE");
    pair("8", "0");
    pair("90", std::to_string(kPolyline.size()));
    pair("70", "1");
    for (const Vertex& v : kPolyline) {
        pair("10", number(v.x));
        pair("20", number(v.y));
        if (v.bulge != 0.0)
            pair("42", number(v.bulge));
    }
    pair("0", "ENDSEC");
    pair("0", "EOF");
}

class CodeExactnessApp : public testing::ProgramFixture {
  protected:
    CodeExactnessApp() : ProgramFixture("code_exactness_") {}

    void TypeLine(const char* text) {
        QTest::keyClicks(&Widget(), text);
        QTest::keyClick(&Widget(), Qt::Key_Return);
        LetEventsRun();
    }
};

TEST_F(CodeExactnessApp, PolylineWithBulgesOffTheGridIsCutWithin2Micrometres) {
    const fs::path drawing = folder / "bulges.dxf";
    WritePolyline(drawing);
    testing::AnswerFileDialog(Q(drawing));
    Choose(frame_command::kFileOpen);
    ASSERT_GE(View().currentLayer->arcs.GetCount(), 3);

    // No compensation: the options dialog with a gap of 0 (the field of the general page; the
    // per-layer page's value field bears the same number).
    WhenModal([](QWidget* dialog) {
        auto* general = dialog->findChild<CDlgCut*>();
        ASSERT_NE(general, nullptr);
        auto* edit = general->findChild<QLineEdit*>(QString::number(CDlgCut::kIdcOffset));
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, "0");
        EXPECT_EQ(edit->text(), "0");
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    Choose(command_id::kGenerateCode);
    ASSERT_EQ(View().command, command_id::kGenerateCode);
    TypeLine("5,20");                  // the start point, left of the first vertex
    TypeLine("10.00037,20.00071");     // the cut-in point: the first vertex
    QTest::keyClicks(&Widget(), "Y");  // the way shown
    LetEventsRun();
    // A side, when one is asked for: inside the square.
    if (View().command != 0) {
        const QPoint inside(View().PixelX(20), View().PixelY(30));
        QTest::mouseMove(&Widget(), inside);
        QTest::mouseClick(&Widget(), Qt::LeftButton, Qt::NoModifier, inside);
        LetEventsRun();
    }
    if (View().command != 0)
        QTest::keyClick(&Widget(), Qt::Key_Escape);
    ASSERT_EQ(View().command, 0) << "generation did not end";
    const CBCodeList& code = View().codeList;
    ASSERT_FALSE(code.records.empty());
    EXPECT_EQ(code.Offset, 0.0);

    std::vector<CTrack> contour = testing::Polyline(kPolyline);
    contour.push_back(testing::Line(5, 20, kPolyline[0].x, kPolyline[0].y));
    const testing::Walk walk = testing::WalkCode(code, code.StartPt, contour);
    EXPECT_NEAR(code.StartPt.x, 5, 1e-9);
    EXPECT_NEAR(code.StartPt.y, 20, 1e-9);
    EXPECT_GE(walk.arcs, 4);
    EXPECT_LE(walk.worst, testing::kWalkTolerance)
        << "record " << walk.worstRecord << " " << walk.worstText;
    EXPECT_EQ(walk.sumX, 0);
    EXPECT_EQ(walk.sumY, 0);

    frame->grab().save(Q(folder / "bulges_code.png"));
    if (const char* shots = std::getenv("WEDM_SCREENSHOT_DIR"))
        frame->grab().save(QString(shots) + "/bulges_code.png");
}

}  // namespace
}  // namespace jq
