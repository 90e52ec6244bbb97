// The interface style of the settings ("界面风格") on the program as it starts:
// the window and its panes take the style's colours at start-up and at once
// when the settings dialog changes it; dialogs keep the desktop's.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDockWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <algorithm>
#include <map>
#include <string>

#include "JQ/code/ui/system_setting.h"
#include "JQ/workspace/frame_style.h"
#include "JQ/workspace/menu_layout.h"
#include "JQ/workspace/screen_menu_pane.h"
#include "JQ/workspace/talk_pane_widget.h"
#include "JQ/workspace/tests/program_fixture.h"
#include "Tessik/ado_database.h"

namespace jq {
namespace {

using testing::LetEventsRun;
using testing::Q;
using testing::WhenModal;

// The background of a picture: the colour most of its pixels have.
QColor MostCommonColour(const QImage& image) {
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    const auto most =
        std::max_element(counts.begin(), counts.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    return most == counts.end() ? QColor() : QColor(most->first);
}

class FrameStyle : public testing::ProgramFixture, public ::testing::WithParamInterface<int> {
  protected:
    FrameStyle() : ProgramFixture("frame_style_") {}

    void SetUp() override {
        PrepareFolder();
        // The style is the one the settings database keeps. The connection
        // is the process's one: it is gone before the program opens it.
        {
            CAdoDatabase db;
            ASSERT_EQ(db.Open((folder / "info.mdb").u16string().c_str(), u""), 1);
            ASSERT_EQ(db.OpenSet(u"st1"), 1);
            ASSERT_EQ(db.PutCollect(u"hd", std::int16_t(GetParam())), 1);
            ASSERT_EQ(db.Update(), 1);
            db.CloseSet();
            db.Close();
        }
        Start();
        frame->resize(1024, 720);
        LetEventsRun();
    }

    // What the window shows: the screen menu's face, the command-line pane's
    // background and the toolbar's, each read from the rendered picture.
    void ExpectShownIn(int style) {
        const QPalette colours = FramePalette(style);
        EXPECT_EQ(frame->palette().color(QPalette::Window), colours.color(QPalette::Window));
        CJQMenuPane& pane = frame->MenuPane();
        ASSERT_FALSE(pane.Slots().empty());
        const CButtonEx* slot = pane.Slots().front();
        const QImage paneShot = pane.grab().toImage();
        EXPECT_EQ(paneShot.pixelColor(slot->geometry().topLeft() + QPoint(2, 2)),
                  colours.color(QPalette::Button));
        EXPECT_EQ(MostCommonColour(frame->TalkPane().grab().toImage()),
                  colours.color(QPalette::Window));
        QToolBar* bar = frame->findChild<QToolBar*>(QStringLiteral("第一工具栏"));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->palette().color(QPalette::Window),
                  ToolBarPalette(style).color(QPalette::Window));
        EXPECT_EQ(bar->palette().color(QPalette::ButtonText),
                  ToolBarPalette(style).color(QPalette::ButtonText));
        EXPECT_EQ(frame->statusBar()->palette().color(QPalette::Window),
                  colours.color(QPalette::Window));
        for (QAction* top : frame->menuBar()->actions()) {
            if (top->menu() != nullptr) {
                EXPECT_EQ(top->menu()->palette().color(QPalette::Window),
                          colours.color(QPalette::Window));
            }
        }
    }
};

TEST_P(FrameStyle, AppliedAtStartAndAtOnceWhenTheSettingsChangeIt) {
    const int style = GetParam();
    ExpectShownIn(style);
    frame->grab().save(Q(folder / ("style_" + std::to_string(style) + ".png")));

    // Another style chosen in the settings dialog, which keeps the desktop's look.
    const int next = (style + 1) % kFrameStyles;
    QColor dialogWindow;
    const QString dialogShot = Q(folder / ("dialog_" + std::to_string(style) + ".png"));
    WhenModal([next, &dialogWindow, dialogShot](QWidget* dialog) {
        dialogWindow = dialog->palette().color(QPalette::Window);
        dialog->grab().save(dialogShot);
        auto* combo = dialog->findChild<QComboBox*>(QString::number(CStdSetting::kIdcStyle));
        auto* ok = dialog->findChild<QPushButton*>(QString::number(CSetting::kIdOk));
        if (combo == nullptr || ok == nullptr) {
            ADD_FAILURE() << "not the settings dialog";
            dialog->close();
            return;
        }
        EXPECT_EQ(combo->count(), kFrameStyles);
        combo->setCurrentIndex(next);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    Choose(frame_command::kSettings);
    EXPECT_EQ(dialogWindow, QApplication::palette().color(QPalette::Window));
    EXPECT_EQ(app->settings.hd, next);
    ExpectShownIn(next);
}

std::string StyleName(const ::testing::TestParamInfo<int>& info) {
    const char* const names[kFrameStyles] = {"blue", "dark", "silver", "light"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Styles, FrameStyle, ::testing::Range(0, kFrameStyles), StyleName);

TEST(FramePalette, FourDistinctStylesAndStyleZeroForOtherValues) {
    for (int a = 0; a < kFrameStyles; ++a) {
        for (int b = a + 1; b < kFrameStyles; ++b) {
            EXPECT_NE(FramePalette(a).color(QPalette::Window),
                      FramePalette(b).color(QPalette::Window));
        }
    }
    EXPECT_EQ(FramePalette(7), FramePalette(0));
    EXPECT_EQ(FramePalette(-1), FramePalette(0));
}

}  // namespace
}  // namespace jq
