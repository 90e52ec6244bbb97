// JQ started as its main does, on a drawing named on the command line: the File menu's print,
// print preview, page set-up and batch conversion entries, with the real message boxes.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "JQ/code/ui/folder_chooser.h"
#include "JQ/workspace/jq_wedm_app.h"
#include "JQ/workspace/main_frame.h"
#include "JQ/workspace/print_view.h"
#include "JQ/workspace/tests/qt_test_support.h"
#include "JQ/workspace/wedm_view_widget.h"
#include "Tessik/ado_database.h"

namespace jq {
namespace {

namespace fs = std::filesystem;
using testing::Q;

// Acts on top-level windows as they appear, once each, by object name.
class Robot {
  public:
    Robot() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start();
    }
    void On(const QString& name, std::function<void(QWidget&)> act) {
        pending_[name] = std::move(act);
    }
    bool Done() const { return pending_.empty(); }

  private:
    void Look() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            const auto found = pending_.find(w->objectName());
            if (found != pending_.end() && w->isVisible()) {
                // Run outside the timer's slot: a modal loop there would stop the timer.
                QTimer::singleShot(0, w, [w, act = std::move(found->second)] { act(*w); });
                pending_.erase(found);
                return;
            }
        }
    }
    QTimer timer_;
    std::map<QString, std::function<void(QWidget&)>> pending_;
};

class PrintMenuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::TestApp();
        folder = testing::FreshFolder("print_menu");
        fs::copy_file(fs::path(std::getenv("WEDM_TEST_BIN_DIR")) / "info.mdb", folder / "info.mdb");
        setenv("WEDM_PROGRAM_DIR", folder.c_str(), 1);
        TheDatabase().Close();
        drawing = folder / "plate.jq";
        testing::WriteDrawing(drawing, 4);
        // The batch conversion's folders, written before the program's workspace exists.
        fs::create_directories(folder / "old");
        fs::create_directories(folder / "new");
        testing::WriteDrawing(folder / "old" / "a.dxf", 2);
        testing::WriteDrawing(folder / "old" / "B.dxf", 3);
        std::ofstream(folder / "old" / "bad.dxf") << "0\nSECTION\n";
        app = std::make_unique<CJQWedmApp>(drawing.u16string());
        ASSERT_TRUE(app->InitInstance());
        frame = app->MainFrame();
    }
    void TearDown() override {
        SetPrintDialogRunner({});
        SetFolderChooser({});
        frame->close();
    }

    QAction& Entry(int id) {
        QAction* action = frame->Action(id);
        EXPECT_NE(action, nullptr) << id;
        return *action;
    }

    fs::path folder;
    fs::path drawing;
    std::unique_ptr<CJQWedmApp> app;
    CMainFrame* frame = nullptr;
};

TEST_F(PrintMenuTest, FileMenuEntriesPrintPreviewSetUpAndConvert) {
    EXPECT_EQ(Entry(57607).text(), QStringLiteral("打印(&P)..."));
    EXPECT_EQ(Entry(57607).shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    EXPECT_EQ(Entry(57609).text(), QStringLiteral("打印预览(&V)"));
    EXPECT_EQ(Entry(32797).text(), QStringLiteral("打印页面设置(&M)..."));
    EXPECT_EQ(Entry(32792).text(), QStringLiteral("批转换..."));
    for (int id : {57607, 57609, 32797, 32792}) {
        EXPECT_TRUE(Entry(id).isEnabled()) << id;
    }

    // Print: a cancelled dialog prints nothing; a confirmed one prints the drawing.
    const fs::path pdf = folder / "plate.pdf";
    bool confirm = false;
    SetPrintDialogRunner([&](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(Q(pdf));
        return confirm;
    });
    Entry(57607).trigger();
    EXPECT_FALSE(fs::exists(pdf));
    confirm = true;
    Entry(57607).trigger();
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_GT(fs::file_size(pdf), 1000u);

    // Preview.
    Robot robot;
    bool previewed = false;
    robot.On(QStringLiteral("printPreview"), [&](QWidget& preview) {
        previewed = true;
        preview.grab().save(Q(folder / "preview.png"));
        qobject_cast<QDialog*>(&preview)->reject();
    });
    Entry(57609).trigger();
    EXPECT_TRUE(previewed);

    // Page set-up: a left margin of 15 mm, kept in the block and in pn3.
    robot.On(QStringLiteral("CDlgPrintSetting"), [this](QWidget& dialog) {
        dialog.findChild<QTabWidget*>(QStringLiteral("2218"))->setCurrentIndex(2);
        QLineEdit* left = dialog.findChild<QLineEdit*>(QStringLiteral("2187"));
        left->selectAll();
        QTest::keyClicks(left, QStringLiteral("15"));
        dialog.grab().save(Q(folder / "page_setup.png"));
        dialog.findChild<QPushButton*>(QStringLiteral("1"))->click();
    });
    Entry(32797).trigger();
    EXPECT_TRUE(robot.Done());
    EXPECT_EQ(app->printInfo.ll, 15);
    ASSERT_EQ(TheDatabase().OpenSet(u"pn3"), 1);
    EXPECT_EQ(TheDatabase().GetCollect(u"ll").ToLong(), 15);
    TheDatabase().CloseSet();

    // Batch conversion of a folder with an unreadable file, from the folder chooser to the
    // end message.
    const fs::path from = folder / "old";
    const fs::path to = folder / "new";
    std::vector<QString> titles;
    SetFolderChooser([&](QWidget*, const QString& title) {
        titles.push_back(title);
        return titles.size() == 1 ? Q(from) : Q(to);
    });
    QString endMessage;
    robot.On(QStringLiteral("CDlgBat"), [&](QWidget& dialog) {
        robot.On(QStringLiteral("CDlgMsg"), [&](QWidget& box) {
            endMessage = box.findChild<QLabel*>(QStringLiteral("2023"))->text();
            box.findChild<QPushButton*>(QStringLiteral("1"))->click();
        });
        dialog.findChild<QComboBox*>(QStringLiteral("1182"))->setCurrentIndex(1);
        dialog.findChild<QComboBox*>(QStringLiteral("1183"))->setCurrentIndex(0);
        dialog.findChild<QPushButton*>(QStringLiteral("1188"))->click();
    });
    Entry(32792).trigger();
    EXPECT_TRUE(robot.Done());
    EXPECT_EQ(titles, (std::vector<QString>{QStringLiteral("选择批转换源文件夹"),
                                            QStringLiteral("选择批转换保存目标文件夹")}));
    EXPECT_TRUE(endMessage.startsWith(QStringLiteral("转换结束：已转换 2 个文件，1 个失败")))
        << endMessage.toStdString();
    EXPECT_TRUE(fs::exists(to / "a.JQ"));
    EXPECT_TRUE(fs::exists(to / "B.JQ"));
    EXPECT_FALSE(fs::exists(to / "bad.JQ"));
    // The drawing on screen is the one opened at the start.
    EXPECT_EQ(testing::VisibleLines(frame->View().View().layers), 4);
    EXPECT_EQ(app->settings.modified, 0);
}

}  // namespace
}  // namespace jq
