// A new user's first part, in the program as it starts: a 60 x 40 plate and
// a 10 mm hole drawn from the menus with typed points, the corners rounded to
// R3 by pointing at them, the drawing saved and its code generated. The
// window is kept as a picture under the build folder.

#include <gtest/gtest.h>

#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <cstdlib>

#include "JQ/workspace/engine/commands/drawing_commands.h"
#include "JQ/workspace/jq_wedm_app.h"
#include "JQ/workspace/jq_wedm_doc.h"
#include "JQ/workspace/main_frame.h"
#include "JQ/workspace/talk_pane_widget.h"
#include "JQ/workspace/tests/qt_test_support.h"
#include "JQ/workspace/wedm_view_widget.h"

namespace jq {
namespace {

namespace fs = std::filesystem;

// The menu of the bar with that title.
QMenu* MenuTitled(CMainFrame& frame, const QString& title) {
    for (QAction* entry : frame.menuBar()->actions()) {
        if (entry->text() == title) {
            return entry->menu();
        }
    }
    return nullptr;
}

void TypeLine(QWidget& widget, const char* text) {
    QTest::keyClicks(&widget, text);
    QTest::keyClick(&widget, Qt::Key_Return);
}

TEST(DrawingTrial, PlateWithHoleRoundedSavedAndCoded) {
    testing::TestApp();
    const fs::path folder = testing::FreshFolder("drawing_trial");
    // The program folder as installed: the settings database beside it.
    fs::copy_file(fs::path(std::getenv("WEDM_TEST_BIN_DIR")) / "info.mdb", folder / "info.mdb");
    setenv("WEDM_PROGRAM_DIR", folder.c_str(), 1);
    CJQWedmApp app(u"");
    ASSERT_TRUE(app.InitInstance());
    CMainFrame& frame = *app.MainFrame();
    frame.resize(1024, 720);
    QApplication::processEvents();
    CJQWedmViewWidget& widget = frame.View();
    CJQWedmView& view = widget.View();

    // The two drawing menus, built from the registry, with their commands on.
    QMenu* lines = MenuTitled(frame, QStringLiteral("直线"));
    QMenu* circles = MenuTitled(frame, QStringLiteral("圆"));
    ASSERT_NE(lines, nullptr);
    ASSERT_NE(circles, nullptr);
    EXPECT_EQ(lines->actions().front()->text(), QStringLiteral("两点直线"));
    EXPECT_EQ(circles->actions().front()->text(), QStringLiteral("圆心+半径"));
    for (QMenu* menu : {lines, circles}) {
        for (QAction* action : menu->actions()) {
            EXPECT_TRUE(action->isSeparator() || action->isEnabled())
                << action->text().toStdString();
        }
    }

    frame.Action(command_id::kTwoPointLine)->trigger();
    for (const char* point : {"0,0", "60,0", "60,40", "0,40", "0,0"}) {
        TypeLine(widget, point);
    }
    QTest::keyClick(&widget, Qt::Key_Escape);
    frame.Action(command_id::kCircleCentreRadius)->trigger();
    TypeLine(widget, "30,20");
    TypeLine(widget, "D10");
    QTest::keyClick(&widget, Qt::Key_Escape);
    frame.Action(command_id::kZoomToFit)->trigger();
    QApplication::processEvents();

    // The corners, pointed at with the cursor a little inside the plate.
    frame.Action(command_id::kCornerToArc)->trigger();
    TypeLine(widget, "3");
    const double inside = 1.0 / view.scale;
    for (const auto& corner : {std::pair{0.0, 0.0}, {60.0, 0.0}, {60.0, 40.0}, {0.0, 40.0}}) {
        const QPoint at(view.PixelX(corner.first + (corner.first > 0 ? -inside : inside)),
                        view.PixelY(corner.second + (corner.second > 0 ? -inside : inside)));
        QTest::mouseMove(&widget, at);
        QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, at);
    }
    QTest::keyClick(&widget, Qt::Key_Escape);
    int arcs = 0;
    int circlesDrawn = 0;
    for (const auto& arc : view.currentLayer->arcs) {
        arcs += arc->hidden == 0 && std::abs(arc->r - 3) < 1e-9 ? 1 : 0;
    }
    for (const auto& circle : view.currentLayer->circles) {
        circlesDrawn += circle->hidden == 0 && std::abs(circle->r - 5) < 1e-9 ? 1 : 0;
    }
    EXPECT_EQ(arcs, 4);
    EXPECT_EQ(circlesDrawn, 1);
    EXPECT_EQ(testing::VisibleLines(view.layers), 4);

    const fs::path saved = folder / "plate.jq";
    widget.SetFileDialogRunner([&saved](int, const QString&, const QString&, QString& path, int&) {
        path = testing::Q(saved);
        return true;
    });
    EXPECT_TRUE(widget.OnFileSave());
    EXPECT_TRUE(fs::exists(saved));

    // Code for the outer contour, cut in from the left: the options dialog
    // taken as it comes.
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialog->accept();
        }
    });
    frame.Action(command_id::kGenerateCode)->trigger();
    TypeLine(widget, "-5,20");
    TypeLine(widget, "0,20");
    QTest::keyClicks(&widget, "Y");
    // The compensation side: outside the plate.
    const QPoint outside(view.PixelX(-10), view.PixelY(20));
    QTest::mouseMove(&widget, outside);
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, outside);
    QApplication::processEvents();
    EXPECT_FALSE(view.codeList.records.empty());

    const fs::path shots = fs::path(std::getenv("WEDM_TEST_BIN_DIR")).parent_path() / "screenshots";
    fs::create_directories(shots);
    EXPECT_TRUE(frame.grab().save(testing::Q(shots / "drawing_trial.png"), "PNG"));
    circles->popup(frame.mapToGlobal(QPoint(0, 0)));
    EXPECT_TRUE(circles->grab().save(testing::Q(shots / "menu_circle.png"), "PNG"));
    circles->hide();
    lines->popup(frame.mapToGlobal(QPoint(0, 0)));
    EXPECT_TRUE(lines->grab().save(testing::Q(shots / "menu_line.png"), "PNG"));
    lines->hide();
    view.settings.modified = 0;
    frame.close();
}

}  // namespace
}  // namespace jq
