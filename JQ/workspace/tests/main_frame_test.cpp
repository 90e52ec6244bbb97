// The main frame's own commands and menu states.

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QTimer>

#include "JQ/workspace/menu_layout.h"
#include "JQ/workspace/tests/frame_fixture.h"

namespace jq {
namespace {

using testing::FrameFixture;

class MainFrame : public FrameFixture {};

TEST_F(MainFrame, SettingsCommandRunsTheSettingsDialog) {
    QString caption;
    QTimer::singleShot(0, [&caption] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            caption = dialog->windowTitle();
            static_cast<QDialog*>(dialog)->reject();
        }
    });
    ASSERT_TRUE(frame->Action(frame_command::kSettings)->isEnabled());
    frame->Action(frame_command::kSettings)->trigger();
    EXPECT_EQ(caption, QStringLiteral("系统设置"));
}

TEST_F(MainFrame, RepeatLastCommandNamesTheCommandOnceOneHasRun) {
    QMenu* edit = nullptr;
    for (QAction* menu : frame->menuBar()->actions()) {
        if (menu->menu() != nullptr &&
            menu->menu()->actions().contains(frame->Action(command_id::kRepeatLastCommand))) {
            edit = menu->menu();
        }
    }
    ASSERT_NE(edit, nullptr);
    QAction* repeat = frame->Action(command_id::kRepeatLastCommand);

    emit edit->aboutToShow();
    EXPECT_FALSE(repeat->isEnabled());
    EXPECT_EQ(repeat->text(), QStringLiteral("重做上一命令"));

    View().lastCommand = command_id::kUndo;
    emit edit->aboutToShow();
    EXPECT_TRUE(repeat->isEnabled());
    EXPECT_EQ(repeat->text(), QStringLiteral("重做 “取消”"));
}

TEST_F(MainFrame, RunningCommandsCheckTheirButtonsUntilTheyEnd) {
    QAction* zoomIn = frame->Action(32882);
    ASSERT_NE(zoomIn, nullptr);
    frame->View().CommandActivity(32882, 1);
    EXPECT_TRUE(zoomIn->isChecked());
    frame->View().CommandActivity(32882, 0);
    EXPECT_FALSE(zoomIn->isChecked());
    EXPECT_EQ(frame->runningCommand, 0);
}

TEST_F(MainFrame, ProgressShowsWhileAnOperationRuns) {
    auto* bar = frame->findChild<QProgressBar*>(QStringLiteral("progress"));
    ASSERT_NE(bar, nullptr);
    View().ShowProgress(25, 100);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->value(), 250);
    View().ShowProgress(100, 100);
    EXPECT_FALSE(bar->isVisible());
}

}  // namespace
}  // namespace jq
