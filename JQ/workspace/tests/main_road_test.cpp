// The program as an operator uses it: the application object and its main
// frame started as `main` starts them, driven by mouse and keys on the real
// widgets. Open a DXF, snap to a circle and a rectangle, generate code by
// clicks only and save it.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <fstream>
#include <functional>
#include <numbers>
#include <sstream>

#include "JQ/model/element_factory.h"
#include "JQ/model/layer.h"
#include "JQ/workspace/engine/commands/wire_cut_commands.h"
#include "JQ/workspace/jq_wedm_app.h"
#include "JQ/workspace/main_frame.h"
#include "JQ/workspace/menu_layout.h"
#include "JQ/workspace/talk_pane_widget.h"
#include "JQ/workspace/tests/program_fixture.h"
#include "JQ/workspace/tests/qt_test_support.h"
#include "JQ/workspace/wedm_view_widget.h"

namespace jq {
namespace {

namespace fs = std::filesystem;
using testing::AnswerFileDialog;
using testing::LetEventsRun;
using testing::Q;
using testing::WhenModal;

// A 40 x 20 rectangle with its corner at the origin and a circle of radius 8
// at (-30, -15), written by the model's DXF writer.
void WritePlate(const fs::path& path) {
    CLayerList drawing;
    CLayer* layer = drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
    NewLine(0, 40, 0, layer->lines, 0, 0);
    NewLine(0, 40, 20, layer->lines, 40, 0);
    NewLine(0, 0, 20, layer->lines, 40, 20);
    NewLine(0, 0, 0, layer->lines, 0, 20);
    NewCircle(0, 8, layer->circles, -30, -15);
    ASSERT_EQ(drawing.SaveDrawingByType(path.u16string()), 1);
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class MainRoad : public testing::ProgramFixture {
  protected:
    MainRoad() : ProgramFixture("main_road_") {}

    void SetUp() override {
        PrepareFolder();
        // Written before the program starts: the model reports to the running view.
        plate = folder / "plate.dxf";
        WritePlate(plate);
        Start();
    }

    void ClickAt(QPoint at) {
        LetEventsRun();
        QTest::mouseMove(&Widget(), at);
        QTest::mouseClick(&Widget(), Qt::LeftButton, Qt::NoModifier, at);
        LetEventsRun();
    }
    void Press(Qt::Key key) {
        QTest::keyClick(&Widget(), key);
        LetEventsRun();
    }
    void OpenPlate() {
        AnswerFileDialog(Q(plate));
        Choose(frame_command::kFileOpen);
        ASSERT_EQ(View().currentLayer->circles.GetCount(), 1);
    }
    // The code options dialog with this gap compensation (and corner arcs) typed into
    // its general page, answered OK: the code takes that gap.
    void StartGeneration(const QString& offset, const QString& corner = QString()) {
        testing::AnswerCodeOptions(offset, corner);
        Choose(command_id::kGenerateCode);
        ASSERT_EQ(View().command, command_id::kGenerateCode);
        EXPECT_DOUBLE_EQ(View().codeList.Offset, offset.toDouble());
    }

    // Code for the rectangle's outside, 0.1 mm away, from the hole's centre and
    // cut in at the corner, by clicks only.
    void GenerateOuterCode(const QString& corner = QString()) {
        StartGeneration(QStringLiteral("0.1"), corner);
        // The start point: the hole's centre, clicked just inside its edge.
        const double inside = 8 - 2 / View().scale;
        const double diagonal = std::numbers::sqrt2 / 2;
        ClickAt(Pixel(-30 + inside * diagonal, -15 - inside * diagonal));
        EXPECT_DOUBLE_EQ(View().inputX, -30);
        EXPECT_DOUBLE_EQ(View().inputY, -15);
        ClickAt(Pixel(0, 0, -2, 2));  // the cut-in point: the corner
        EXPECT_DOUBLE_EQ(View().inputX, 0);
        EXPECT_DOUBLE_EQ(View().inputY, 0);
        ClickAt(Pixel(0, 0, 40, -40));  // yes, the way shown
        ClickAt(Pixel(-2, -2));         // the outer side
    }

    fs::path plate;
};

TEST_F(MainRoad, ClicksBesideCharacteristicPointsTakeThemExactly) {
    OpenPlate();
    const double scale = View().scale;
    // Just inside the edge, away from the quadrants: the centre.
    const double inside = 8 - 2 / scale;
    const double diagonal = std::numbers::sqrt2 / 2;
    const struct {
        const char* name;
        QPoint at;
        double x, y;
    } cases[] = {
        {"quadrant", Pixel(-22, -15, 2, 1), -22, -15},
        {"centre", Pixel(-30 + inside * diagonal, -15 + inside * diagonal), -30, -15},
        {"corner", Pixel(40, 20, 2, -2), 40, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartGeneration(QStringLiteral("0"));
        ClickAt(c.at);
        EXPECT_DOUBLE_EQ(View().inputX, c.x);
        EXPECT_DOUBLE_EQ(View().inputY, c.y);
        Press(Qt::Key_Escape);
        Press(Qt::Key_Escape);
        EXPECT_EQ(View().command, 0);
    }
}

TEST_F(MainRoad, CodeGeneratedByClicksAndSavedEqualsTheGoldenFile) {
    OpenPlate();
    GenerateOuterCode();
    ASSERT_EQ(View().command, 0) << "generation did not end";
    ASSERT_FALSE(View().codeList.records.empty());
    // The summary stays readable on the pane's prompt line, the start point
    // below it, also once the mouse moves on.
    QTest::mouseMove(&Widget(), Pixel(20, 10));
    LetEventsRun();
    const CJQTalkPane& pane = frame->TalkPane().Pane();
    EXPECT_EQ(pane.promptLabel.text.substr(0, 5), u"尖点圆弧=");
    EXPECT_NE(pane.promptLabel.text.find(u"代码条数=7;"), std::u16string::npos);
    EXPECT_EQ(pane.messageLine.text, u"加工起始点 X= -30.00, Y= -15.00");
    frame->grab().save(Q(folder / "after_generation.png"));

    const fs::path saved = folder / "plate_code.3b";
    AnswerFileDialog(Q(saved));
    Choose(command_id::kSaveCode);
    ASSERT_TRUE(fs::exists(saved));
    // The header names the file saved; the golden file has "<path>" there.
    std::string code = ReadAll(saved);
    const std::string name = saved.string();
    if (const std::size_t at = code.find(name); at != std::string::npos) {
        code.replace(at, name.size(), "<path>");
    }
    EXPECT_EQ(code, ReadAll(fs::path(JQ_WORKSPACE_TEST_DATA) / "plate_outer.3b"));
}

TEST_F(MainRoad, F10ShowsTheSummaryOfTheCodeAgain) {
    OpenPlate();
    GenerateOuterCode();
    ASSERT_EQ(View().command, 0);
    CJQTalkPane& pane = frame->TalkPane().Pane();
    pane.ShowPrompt(2, u"");
    pane.SetMessageLine(u"");
    View().codeList.Path.SetStartPoint(5, 5);
    Press(Qt::Key_F10);
    EXPECT_NE(pane.promptLabel.text.find(u"代码条数=7;"), std::u16string::npos);
    EXPECT_EQ(pane.messageLine.text, u"加工起始点 X= -30.00, Y= -15.00");
    EXPECT_EQ(View().codeList.Path.state, 0);
    EXPECT_EQ(View().command, 0);
    frame->grab().save(Q(folder / "after_f10.png"));
}

TEST_F(MainRoad, IntersectionPointsOnlyWhereElementsCross) {
    OpenPlate();
    // A lone line right of the plate with a point at its free end.
    NewLine(View().editStep, 80, 5, View().currentLayer->lines, 60, 5);
    NewDot(View().currentLayer->dots, 80, 5, View().editStep);
    View().CommitEditStep();
    View().ZoomToFit();
    LetEventsRun();
    const std::size_t points = View().currentLayer->dots.GetCount();
    // "交点" by its screen-menu key.
    QTest::keyClicks(&Widget(), QStringLiteral("i"));
    LetEventsRun();
    ASSERT_EQ(View().command, 29500);
    ClickAt(Pixel(80, 5, 3, -3));
    EXPECT_EQ(View().currentLayer->dots.GetCount(), points);
    ClickAt(Pixel(60, 5, -3, 3));
    EXPECT_EQ(View().currentLayer->dots.GetCount(), points);
    // Beside the plate's corner: a point exactly on it.
    ClickAt(Pixel(40, 20, 3, -2));
    ASSERT_EQ(View().currentLayer->dots.GetCount(), points + 1);
    EXPECT_EQ(View().currentLayer->dots.GetTail()->x, 40);
    EXPECT_EQ(View().currentLayer->dots.GetTail()->y, 20);
    EXPECT_EQ(View().command, 29500);
    frame->grab().save(Q(folder / "intersection_points.png"));
    Press(Qt::Key_Escape);
}

// A DXF as drawing programs write it: the plate's outline a polyline flagged closed with
// linetype generation (129), a bolt placed from a block, texts, a dimension and a hatch. It
// opens with the outline closed and tells once, by kind, what it left out; the outline is cut.
TEST_F(MainRoad, ADxfOfBlocksAndTextsTellsWhatItLeftOutAndItsOutlineIsCut) {
    const fs::path drawn = folder / "drawn.dxf";
    {
        // Group code and value, line by line.
        const char* lines[] = {
            "0",  "SECTION",   "2",  "BLOCKS",     "0",  "BLOCK",  "8",  "0",      "2",  "BOLT",
            "10", "0",         "20", "0",          "0",  "CIRCLE", "8",  "0",      "10", "0",
            "20", "0",         "40", "3",          "0",  "ENDBLK", "0",  "ENDSEC", "0",  "SECTION",
            "2",  "ENTITIES",  "0",  "LWPOLYLINE", "8",  "0",      "90", "4",      "70", "129",
            "10", "0",         "20", "0",          "10", "40",     "20", "0",      "10", "40",
            "20", "20",        "10", "0",          "20", "20",     "0",  "CIRCLE", "8",  "0",
            "10", "-30",       "20", "-15",        "40", "8",      "0",  "INSERT", "8",  "0",
            "2",  "BOLT",      "10", "20",         "20", "10",     "0",  "TEXT",   "8",  "0",
            "10", "0",         "20", "-25",        "40", "3",      "1",  "PLATE",  "0",  "TEXT",
            "8",  "0",         "10", "0",          "20", "-30",    "40", "3",      "1",  "Q235",
            "0",  "MTEXT",     "8",  "0",          "10", "0",      "20", "30",     "1",  "t=10",
            "0",  "DIMENSION", "8",  "0",          "2",  "*D1",    "0",  "HATCH",  "8",  "0",
            "2",  "ANSI31",    "0",  "ENDSEC",     "0",  "EOF"};
        std::ofstream out(drawn, std::ios::binary);
        for (const char* line : lines) {
            out << line << "\r\n";
        }
    }
    std::string told;
    AnswerFileDialog(Q(drawn), [&] {
        WhenModal([&](QWidget* box) {
            told = testing::DialogTexts(box);
            box->grab().save(Q(folder / "left_out.png"));
            auto* ok = box->findChild<QPushButton*>();
            ASSERT_NE(ok, nullptr);
            QTest::mouseClick(ok, Qt::LeftButton);
        });
    });
    Choose(frame_command::kFileOpen);
    EXPECT_NE(told.find("以下图元未读入：\n图块引用（块中的图形） INSERT  1个\n单行文字 TEXT  2个\n"
                        "多行文字 MTEXT  1个\n尺寸标注 DIMENSION  1个\n图案填充 HATCH  1个"),
              std::string::npos)
        << told;
    EXPECT_EQ(View().currentLayer->lines.GetCount(), 4);
    EXPECT_EQ(View().currentLayer->circles.GetCount(), 1);
    frame->grab().save(Q(folder / "drawn_opened.png"));

    // The closing side is there: the contour is traced round, as the plate's lines are.
    GenerateOuterCode();
    EXPECT_EQ(View().command, 0) << "generation did not end";
    EXPECT_NE(frame->TalkPane().Pane().promptLabel.text.find(u"代码条数=7;"), std::u16string::npos);
}

TEST_F(MainRoad, SnapMenuChecksShowTheSnapModesAndFollowTheirToggles) {
    const struct {
        std::int32_t id;
        std::int32_t bit;
    } modes[] = {{32710, 0x01}, {32711, 0x02}, {32713, 0x04}, {32714, 0x08}, {32717, 0x10}};
    for (const auto& mode : modes) {
        QAction* action = frame->Action(mode.id);
        ASSERT_NE(action, nullptr) << mode.id;
        EXPECT_TRUE(action->isCheckable());
        // The shipped start: every mode on.
        EXPECT_TRUE(action->isChecked()) << mode.id;
        Choose(mode.id);
        EXPECT_EQ(View().snapMask & mode.bit, 0);
        EXPECT_FALSE(action->isChecked()) << mode.id;
        Choose(mode.id);
        EXPECT_TRUE(action->isChecked()) << mode.id;
    }
    // A word changed elsewhere shows when the menu opens.
    View().snapMask = 0x01;
    QMenu* snapMenu = frame->Action(32710)->associatedObjects().isEmpty()
                          ? nullptr
                          : qobject_cast<QMenu*>(frame->Action(32710)->associatedObjects().first());
    ASSERT_NE(snapMenu, nullptr);
    emit snapMenu->aboutToShow();
    EXPECT_TRUE(frame->Action(32710)->isChecked());
    EXPECT_FALSE(frame->Action(32711)->isChecked());
}

TEST_F(MainRoad, KeysOfCommandsReachTheirCommandsAndNoneIsUnknown) {
    OpenPlate();
    const std::int32_t pathShown = View().codeList.PathShown;
    Press(Qt::Key_F12);
    EXPECT_NE(View().codeList.PathShown, pathShown);
    // The menu item reads the new state once its menu opens.
    QAction* hidePath = frame->Action(command_id::kHideCodePath);
    emit qobject_cast<QMenu*>(hidePath->associatedObjects().first())->aboutToShow();
    EXPECT_EQ(hidePath->text(), Q(HidePathMenuText(View())));
    Press(Qt::Key_F12);
    EXPECT_EQ(View().codeList.PathShown, pathShown);
    Press(Qt::Key_F11);
    EXPECT_EQ(View().layers.MarksShown, 0);
    Press(Qt::Key_F5);
    WhenModal([](QWidget* dialog) {
        QMetaObject::invokeMethod(dialog, "reject");  // the code options dialog
    });
    Press(Qt::Key_Insert);
    Press(Qt::Key_Delete);
    EXPECT_EQ(Widget().unknownCommands, 0);
}

TEST_F(MainRoad, SavingCodeOverAFileAsksAndNoKeepsItAndTypeNamesShowOnce) {
    OpenPlate();
    GenerateOuterCode();
    ASSERT_EQ(View().command, 0);
    ASSERT_FALSE(View().codeList.records.empty());

    // A name typed without extension is saved as the chosen type.
    AnswerFileDialog(Q(folder / "outer"));
    Choose(command_id::kSaveCode);
    const fs::path saved = folder / "outer.3b";
    ASSERT_TRUE(fs::exists(saved));
    std::ofstream(saved, std::ios::trunc) << "kept";

    // Again onto the same name: asked, and "no" keeps the file (the dialog
    // stays open and is then cancelled). The file dialog names each type once.
    std::string question;
    QStringList types;
    QStringList buttons;
    WhenModal([&](QWidget* dialog) {
        auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("3028"));
        for (int i = 0; combo != nullptr && i < combo->count(); ++i) {
            types << combo->itemText(i);
        }
        for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
            buttons << button->text();
        }
        WhenModal([&question, dialog](QWidget* box) {
            question = testing::DialogTexts(box);
            auto* no = box->findChild<QPushButton*>(QString::number(wedm::kIdNo));
            ASSERT_NE(no, nullptr);
            QTest::mouseClick(no, Qt::LeftButton);
            WhenModal([dialog](QWidget* still) {
                EXPECT_EQ(still, dialog);
                QMetaObject::invokeMethod(still, "reject");
            });
        });
        dialog->findChild<QLineEdit*>(QStringLiteral("3037"))->setText(Q(folder / "outer"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    Choose(command_id::kSaveCode);
    EXPECT_NE(question.find("文件已存在，要覆盖原文件吗？"), std::string::npos) << question;
    EXPECT_EQ(ReadAll(saved), "kept");
    EXPECT_EQ(types, QStringList{QStringLiteral("线切割加工代码(*.3b)")});
    // Qt's own buttons speak Chinese.
    EXPECT_FALSE(buttons.isEmpty());
    for (const char* english : {"&Save", "Save", "&Open", "Open", "Cancel", "&Cancel"}) {
        EXPECT_FALSE(buttons.contains(QString::fromLatin1(english))) << english;
    }
}

TEST_F(MainRoad, ListingAndSimulationShowTheirTextsWhole) {
    OpenPlate();
    GenerateOuterCode(QStringLiteral("4.9"));
    ASSERT_EQ(View().command, 0);
    ASSERT_FALSE(View().codeList.records.empty());

    QStringList cut;
    bool arcs = false;
    WhenModal([&](QWidget* dialog) {
        auto* list = dialog->findChild<QListWidget*>();
        ASSERT_NE(list, nullptr);
        const QFontMetrics metrics(list->font());
        for (int i = 0; i < list->count(); ++i) {
            const QString line = list->item(i)->text();
            arcs = arcs || line.contains(QStringLiteral("R:"));
            if (metrics.horizontalAdvance(line) > list->viewport()->width()) {
                cut << line;
            }
        }
        dialog->grab().save(Q(folder / "listing.png"));
        QMetaObject::invokeMethod(dialog, "reject");
    });
    Choose(frame_command::kShowCode);
    EXPECT_TRUE(arcs);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();

    Choose(command_id::kSimulatePath);
    ASSERT_EQ(View().command, command_id::kSimulatePath);
    frame->grab().save(Q(folder / "simulation.png"));
    Press(Qt::Key_Escape);
}

TEST_F(MainRoad, LettersTypedWithNoCommandRunningChooseTheirCommands) {
    OpenPlate();
    const double scale = View().scale;
    QTest::keyClick(&Widget(), Qt::Key_V);  // window zoom
    LetEventsRun();
    EXPECT_EQ(View().command, 29680);
    Press(Qt::Key_Escape);
    View().ZoomAbout(2.0, 100, 100);
    ASSERT_NE(View().scale, scale);
    QTest::keyClick(&Widget(), Qt::Key_A);  // fit to the window
    LetEventsRun();
    EXPECT_DOUBLE_EQ(View().scale, scale);
    EXPECT_EQ(View().command, 0);
    QTest::keyClick(&Widget(), Qt::Key_Q);  // no command of its own
    LetEventsRun();
    EXPECT_EQ(View().command, 0);
    EXPECT_EQ(Widget().unknownCommands, 0);
}

}  // namespace
}  // namespace jq
