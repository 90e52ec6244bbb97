// The folder browser: it opens at the desktop, the status line follows the selected folder's
// path, the chosen folder's whole path comes back, and folders that come or go after the user
// has scrolled or typed in the tree leave the view and the selection where the user left them.

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/qt/folder_browser.h"
#include "platform/qt/testing/folder_browser_driver.h"
#include "platform/qt/testing/test_application.h"

namespace wedm {
namespace {

namespace fs = std::filesystem;

// The tests make their folders under this home and compare them against the paths the browser
// reports.
fs::path Home() {
    return std::getenv("HOME");
}

// Filled in from inside the modal answer. clicked and clickedStatus stay false and empty when no
// folder is given.
struct Seen {
    QString caption;
    QString title;
    QString startStatus;
    QString clickedStatus;
    bool clicked = false;
};

// Opens the browser, notes what it shows, clicks `folder` (when given) and ends with the
// button of that caption.
QString BrowseAndAnswer(const fs::path& folder, const QString& button, Seen& seen) {
    // This is armed before BrowseFolder, which blocks in the dialog's own loop; the timer gives
    // the answer from inside that loop. The references it captures stay valid because BrowseFolder
    // does not return here until the dialog ends.
    WhenModal([&](QWidget* dialog) {
        const testing::FolderBrowserParts parts = testing::PartsOfFolderBrowser(dialog);
        // A fatal failure returns only from this lambda, so the rest of the answer, including the
        // button click, is skipped.
        ASSERT_TRUE(parts.Complete());
        seen.caption = dialog->windowTitle();
        seen.title = parts.title->text();
        seen.startStatus = parts.status->text();
        // An empty path answers the dialog as it opens, at the folder it starts in.
        if (!folder.empty()) {
            // False when the row never showed within the driver's 20 s wait, or when the click did
            // not make it the current row.
            seen.clicked = testing::ClickFolderRow(parts, QString::fromStdString(folder));
            seen.clickedStatus = parts.status->text();
        }
        // Captions are compared exactly, so the caption passed in must match the button's text.
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == button)
                QTest::mouseClick(b, Qt::LeftButton);
    });
    // The test expects this title in the title label, while the window caption stays fixed.
    return BrowseFolder(nullptr, QStringLiteral("选择文件夹"));
}

// The folder with a non-ASCII name checks that the path survives the trip from QString through
// toStdString (UTF-8) and compares equal to fs::path::string().
TEST(FolderBrowser, OpensAtTheDesktopAndShowsTheSelectedFoldersPath) {
    TestApplication();
    const fs::path desktop = Home() / "Desktop";
    const fs::path parts = Home() / "work" / "零件";
    fs::create_directories(desktop);
    fs::create_directories(parts);
    // Stops the test before any dialog opens if the browser's idea of the desktop differs from
    // HOME/Desktop.
    ASSERT_EQ(DesktopFolder().toStdString(), desktop.string());

    Seen seen;
    // The expected result is the whole path, not a name relative to the desktop.
    EXPECT_EQ(BrowseAndAnswer(parts, QStringLiteral("确定"), seen).toStdString(), parts.string());
    EXPECT_EQ(seen.caption, QStringLiteral("浏览文件夹"));
    EXPECT_EQ(seen.title, QStringLiteral("选择文件夹"));
    EXPECT_EQ(seen.startStatus.toStdString(), desktop.string());
    EXPECT_TRUE(seen.clicked);
    EXPECT_EQ(seen.clickedStatus.toStdString(), parts.string());

    // Cancelled: nothing comes back.
    Seen cancelled;
    // The click still selects the row, but cancelling returns an empty string.
    EXPECT_TRUE(BrowseAndAnswer(parts, QStringLiteral("取消"), cancelled).isEmpty());
    EXPECT_TRUE(cancelled.clicked);
    // The desktop itself may be chosen as it opens.
    Seen atOnce;
    // With no click, the result is the start folder, here the desktop.
    EXPECT_EQ(BrowseAndAnswer({}, QStringLiteral("确定"), atOnce).toStdString(), desktop.string());
}

// Removing Desktop makes the browser fall back to home. cleanPath drops a trailing slash, so "/h/"
// compares as "/h". The next test creates Desktop again.
TEST(FolderBrowser, WithoutADesktopFolderOpensAtHome) {
    TestApplication();
    fs::remove_all(Home() / "Desktop");
    EXPECT_EQ(DesktopFolder().toStdString(), QDir::cleanPath(QDir::homePath()).toStdString());
    Seen seen;
    EXPECT_EQ(BrowseAndAnswer({}, QStringLiteral("确定"), seen).toStdString(),
              QDir::cleanPath(QDir::homePath()).toStdString());
    EXPECT_EQ(seen.startStatus, QDir::cleanPath(QDir::homePath()));
}

// A click on the scroll bar's groove below its handle, which pages down.
void ClickBelowHandle(QScrollBar* bar) {
    // The option mirrors the bar's current range, position and steps so that the style computes
    // the same groove rectangle it paints. A stale option would put the click on the handle or the
    // wrong side of it.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    const QRect page = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                    QStyle::SC_ScrollBarAddPage, bar);
    QTest::mouseClick(bar, Qt::LeftButton, {}, page.center());
}

// A named way to scroll; step is repeated until the target row is in view.
struct TakeOver {
    const char* name;
    std::function<void(const testing::FolderBrowserParts&)> step;
};

// Each way the user scrolls the tree down to a folder far below the desktop; then a folder above
// the view is made, or removed, and comes into or goes from the tree while the browser is open.
TEST(FolderBrowser, FoldersComingInLeaveTheViewWhereTheUserTookIt) {
    TestApplication();
    const fs::path home = Home();
    fs::create_directories(home / "Desktop");
    QStringList far;
    // 80 folders, f000 to f079. The three-digit zero padding (i=7 gives "f007") keeps name order
    // equal to number order, and the count puts f060 well below the first view.
    for (int i = 0; i < 80; ++i) {
        far << QStringLiteral("f%1").arg(i, 3, 10, QLatin1Char('0'));
        fs::create_directories(home / far.back().toStdString());
    }
    const QString deep = far[60];
    // The leading digit puts this ahead of "Desktop" and the f folders in name order, so its row
    // lands above the scrolled view.
    const QString above = QStringLiteral("0临时");
    const TakeOver cases[] = {
        {"wheel", [](const testing::FolderBrowserParts& parts) { testing::TurnWheel(parts, 1); }},
        {"scroll bar",
         [](const testing::FolderBrowserParts& parts) {
             ClickBelowHandle(parts.tree->verticalScrollBar());
         }},
        {"page down key",
         [](const testing::FolderBrowserParts& parts) {
             QTest::keyClick(parts.tree, Qt::Key_PageDown);
         }},
    };
    for (const TakeOver& c : cases) {
        for (const bool made : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (made ? ", folder made" : ", folder removed"));
            // Sets the starting state. For "made" the folder must be absent first; for "removed"
            // it must already exist, and before then lists it too.
            const fs::path changed = home / above.toStdString();
            fs::remove_all(changed);
            if (!made)
                fs::create_directory(changed);
            QStringList before = far;
            if (!made)
                before.prepend(above);
            WhenModal([&](QWidget* dialog) {
                // Called at once so that a failed ASSERT leaves only this inner lambda and the
                // reject below still closes the dialog.
                [&] {
                    const testing::FolderBrowserParts parts = testing::PartsOfFolderBrowser(dialog);
                    ASSERT_TRUE(parts.Complete());
                    QFileSystemModel* model = testing::FoldersOf(parts);
                    const QModelIndex homeRow = model->index(QString::fromStdString(home));
                    // Waits until the background listing of home matches before. Any later shift
                    // can then come only from the change.
                    ASSERT_TRUE(testing::WaitForRows(model, homeRow, before));
                    EXPECT_TRUE(
                        testing::ShownRow(parts, homeRow, QStringLiteral("Desktop")).isValid());

                    // Page Down goes to the focus widget; the wheel and scroll-bar steps do not
                    // need focus.
                    parts.tree->setFocus();
                    // At most 100 steps; the loop stops at the first step that brings deep into
                    // view.
                    for (int i = 0; i < 100 && !testing::ShownRow(parts, homeRow, deep).isValid();
                         ++i)
                        c.step(parts);
                    ASSERT_TRUE(testing::ShownRow(parts, homeRow, deep).isValid());
                    // indexAt works in viewport coordinates, so this is the row at the top edge.
                    // Its top may be negative when it is partly scrolled off, and the same offset
                    // is expected afterwards.
                    const QModelIndex top = parts.tree->indexAt(QPoint(0, 0));
                    const std::string topName = top.data().toString().toStdString();
                    const int topY = parts.tree->visualRect(top).top();
                    const std::string current =
                        model->filePath(parts.tree->currentIndex()).toStdString();
                    const QString status = parts.status->text();

                    // The change is made while the dialog is open, so the tree must take the row
                    // in or drop it live.
                    if (made)
                        fs::create_directory(changed);
                    else
                        fs::remove(changed);
                    EXPECT_TRUE(testing::WaitForListed(model, homeRow, above, made));
                    const QModelIndex topAfter = parts.tree->indexAt(QPoint(0, 0));
                    EXPECT_EQ(topAfter.data().toString().toStdString(), topName);
                    EXPECT_EQ(parts.tree->visualRect(topAfter).top(), topY);
                    EXPECT_EQ(model->filePath(parts.tree->currentIndex()).toStdString(), current);
                    EXPECT_EQ(parts.status->text(), status);
                }();
                static_cast<QDialog*>(dialog)->reject();
            });
            // The dialog is rejected, so the result is empty and not checked.
            BrowseFolder(nullptr, QStringLiteral("选择文件夹"));
        }
    }
    // Only the changed folder is removed; the f folders stay in home.
    fs::remove_all(home / above.toStdString());
}

}  // namespace
}  // namespace wedm
