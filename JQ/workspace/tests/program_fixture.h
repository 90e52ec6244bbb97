#pragma once
// JQ started as its main starts it: the application object and its main
// frame, in a program folder of the test's own with the database.

#include <gtest/gtest.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPoint>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "JQ/code/ui/code_options.h"
#include "JQ/workspace/jq_wedm_app.h"
#include "JQ/workspace/main_frame.h"
#include "JQ/workspace/tests/qt_test_support.h"
#include "JQ/workspace/wedm_view_widget.h"

namespace jq::testing {

// Answers the suite's file dialog: the path goes into its name field and the
// dialog accepts it as its Open or Save button does; `then` runs once it has.
inline void AnswerFileDialog(const QString& path, std::function<void()> then = nullptr) {
    WhenModal([path, then](QWidget* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("3037"));
        if (dialog->objectName() != QStringLiteral("3000") || edit == nullptr) {
            ADD_FAILURE() << "not the file dialog: " << DialogTexts(dialog);
            dialog->close();
            return;
        }
        edit->setText(path);
        QMetaObject::invokeMethod(dialog, "accept");
        // OK asks the disk on a worker: the answer is given once the dialog has taken it, which
        // on a busy machine may be a while.
        const QPointer<QWidget> shown(dialog);
        if (!QTest::qWaitFor([&shown] { return shown.isNull() || !shown->isVisible(); }, 20000)) {
            ADD_FAILURE() << "the file dialog did not take " << path.toStdString() << ": "
                          << DialogTexts(dialog);
            shown->close();
            return;
        }
        if (then) {
            then();
        }
    });
}

// Answers the code options dialog "生成加工代码" as the operator does: the gap (and the corner
// arcs when given) typed into the fields of its general page, then OK. The fields are found
// on that page: the per-layer page's value field bears the gap field's number.
inline void AnswerCodeOptions(const QString& gap, const QString& corner = QString()) {
    WhenModal([gap, corner](QWidget* dialog) {
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        auto* tabs = dialog->findChild<QTabWidget*>(QString::number(CDlgCodeInit::kIdcTab));
        auto* general = dialog->findChild<CDlgCut*>();
        if (dialog->objectName() != QString::number(CDlgCodeInit::kIdd) || buttons == nullptr ||
            tabs == nullptr || general == nullptr) {
            ADD_FAILURE() << "not the code options: " << DialogTexts(dialog);
            dialog->close();
            return;
        }
        EXPECT_EQ(tabs->currentWidget(), general) << "the general page is not shown";
        const auto type = [general](int id, const QString& text) {
            auto* edit = general->findChild<QLineEdit*>(QString::number(id));
            if (edit == nullptr) {
                ADD_FAILURE() << "no field " << id << " on the general page";
                return;
            }
            EXPECT_TRUE(edit->isVisible() && edit->isEnabled()) << id;
            QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, text);
            EXPECT_EQ(edit->text(), text) << id;
        };
        type(CDlgCut::kIdcOffset, gap);
        if (!corner.isEmpty()) {
            type(CDlgCut::kIdcRound, corner);
        }
        QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
        QTest::mouseClick(ok, Qt::LeftButton, Qt::NoModifier, ok->rect().center());
    });
}

// White pixels of a picture of the view within two pixels of the point; -1 when the point lies
// outside the picture.
inline int InkNear(const QImage& image, QPoint at) {
    if (!image.rect().adjusted(2, 2, -2, -2).contains(at)) {
        return -1;
    }
    int ink = 0;
    for (int dx = -2; dx <= 2; ++dx) {
        for (int dy = -2; dy <= 2; ++dy) {
            ink += qGray(image.pixel(at.x() + dx, at.y() + dy)) > 200 ? 1 : 0;
        }
    }
    return ink;
}

class ProgramFixture : public ::testing::Test {
  protected:
    // The program folder is named by the prefix and the test.
    explicit ProgramFixture(std::string prefix) : prefix_(std::move(prefix)) {}

    void SetUp() override {
        PrepareFolder();
        Start();
    }
    void TearDown() override {
        if (frame != nullptr) {
            app->settings.modified = 0;
            frame->close();
        }
    }

    void PrepareFolder() {
        TestApp();
        watchdog = std::make_unique<ModalWatchdog>();
        // Each test is a first start: no profile kept by an earlier one.
        if (const char* config = std::getenv("XDG_CONFIG_HOME")) {
            std::filesystem::remove(std::filesystem::path(config) / "trevan" / "JQ.ini");
        }
        folder = PrepareProgramFolder(
            prefix_ + ::testing::UnitTest::GetInstance()->current_test_info()->name(), true);
    }
    void Start() {
        app = std::make_unique<CJQWedmApp>(u"");
        ASSERT_TRUE(app->InitInstance());
        frame = app->MainFrame();
        LetEventsRun();
    }

    CJQWedmViewWidget& Widget() { return frame->View(); }
    CJQWedmView& View() { return frame->View().View(); }

    // The pixel of a world point, moved by (dx, dy) pixels.
    QPoint Pixel(double x, double y, int dx = 0, int dy = 0) {
        return {View().PixelX(x) + dx, View().PixelY(y) + dy};
    }
    // Typed on the command line, then Enter.
    void Type(const QString& text) {
        QTest::keyClicks(&Widget(), text);
        QTest::keyClick(&Widget(), Qt::Key_Return);
        LetEventsRun();
    }
    void Press(Qt::Key key) {
        QTest::keyClick(&Widget(), key);
        LetEventsRun();
    }
    // A left click at the view's pixel, the mouse moved there first.
    void ClickView(QPoint at) {
        QTest::mouseMove(&Widget(), at);
        QTest::mouseClick(&Widget(), Qt::LeftButton, Qt::NoModifier, at);
        LetEventsRun();
    }
    void Choose(std::int32_t id) {
        QAction* action = frame->Action(id);
        ASSERT_NE(action, nullptr) << id;
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
        LetEventsRun();
    }

    // The command's entry in the menu bar: its menu opened by a click, the entry clicked.
    void FromMenu(std::int32_t id) {
        QAction* action = frame->Action(id);
        ASSERT_NE(action, nullptr) << id;
        for (QAction* heading : frame->menuBar()->actions()) {
            if (heading->menu() != nullptr && heading->menu()->actions().contains(action)) {
                ChooseFromMenu(heading->text(), action->text());
                return;
            }
        }
        FAIL() << "no menu holds " << id;
    }

    // Opens the menu titled `title` by a click on the menu bar and clicks its entry `text`,
    // each at its pixel. With `shot`, the window with the open menu is kept as that picture.
    void ChooseFromMenu(const QString& title, const QString& text,
                        const std::filesystem::path& shot = {}) {
        QMenuBar* bar = frame->menuBar();
        QAction* heading = nullptr;
        for (QAction* entry : bar->actions()) {
            if (entry->text() == title) {
                heading = entry;
            }
        }
        ASSERT_NE(heading, nullptr) << title.toStdString();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(heading).center());
        LetEventsRun();
        QMenu* menu = heading->menu();
        ASSERT_TRUE(menu->isVisible());
        QAction* item = nullptr;
        for (QAction* entry : menu->actions()) {
            if (entry->text() == text) {
                item = entry;
            }
        }
        ASSERT_NE(item, nullptr) << text.toStdString();
        ASSERT_TRUE(item->isEnabled());
        if (!shot.empty()) {
            QPixmap picture = frame->grab();
            QPainter painter(&picture);
            painter.drawPixmap(menu->mapToGlobal(QPoint()) - frame->mapToGlobal(QPoint()),
                               menu->grab());
            painter.end();
            picture.save(QString::fromStdString(shot.string()));
        }
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        LetEventsRun();
    }

    std::unique_ptr<ModalWatchdog> watchdog;
    std::filesystem::path folder;
    std::unique_ptr<CJQWedmApp> app;
    CMainFrame* frame = nullptr;

  private:
    std::string prefix_;
};

}  // namespace jq::testing
