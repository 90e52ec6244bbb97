// The folder browser: it opens at the desktop, the status line follows the selected folder's
// path, and the chosen folder's whole path comes back.

#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>

#include <cstdlib>
#include <filesystem>

#include "platform/qt/folder_browser.h"
#include "platform/qt/test_application.h"
#include "platform/qt/tests/folder_browser_driver.h"

namespace wedm {
namespace {

namespace fs = std::filesystem;

fs::path Home() {
    return std::getenv("HOME");
}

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
    WhenModal([&](QWidget* dialog) {
        const testing::FolderBrowserParts parts = testing::PartsOfFolderBrowser(dialog);
        ASSERT_TRUE(parts.Complete());
        seen.caption = dialog->windowTitle();
        seen.title = parts.title->text();
        seen.startStatus = parts.status->text();
        if (!folder.empty()) {
            seen.clicked = testing::ClickFolderRow(parts, QString::fromStdString(folder));
            seen.clickedStatus = parts.status->text();
        }
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == button)
                QTest::mouseClick(b, Qt::LeftButton);
    });
    return BrowseFolder(nullptr, QStringLiteral("选择文件夹"));
}

TEST(FolderBrowser, OpensAtTheDesktopAndShowsTheSelectedFoldersPath) {
    TestApplication();
    const fs::path desktop = Home() / "Desktop";
    const fs::path parts = Home() / "work" / "零件";
    fs::create_directories(desktop);
    fs::create_directories(parts);
    ASSERT_EQ(DesktopFolder().toStdString(), desktop.string());

    Seen seen;
    EXPECT_EQ(BrowseAndAnswer(parts, QStringLiteral("确定"), seen).toStdString(), parts.string());
    EXPECT_EQ(seen.caption, QStringLiteral("浏览文件夹"));
    EXPECT_EQ(seen.title, QStringLiteral("选择文件夹"));
    EXPECT_EQ(seen.startStatus.toStdString(), desktop.string());
    EXPECT_TRUE(seen.clicked);
    EXPECT_EQ(seen.clickedStatus.toStdString(), parts.string());

    // Cancelled: nothing comes back.
    Seen cancelled;
    EXPECT_TRUE(BrowseAndAnswer(parts, QStringLiteral("取消"), cancelled).isEmpty());
    EXPECT_TRUE(cancelled.clicked);
    // The desktop itself may be chosen as it opens.
    Seen atOnce;
    EXPECT_EQ(BrowseAndAnswer({}, QStringLiteral("确定"), atOnce).toStdString(), desktop.string());
}

TEST(FolderBrowser, WithoutADesktopFolderOpensAtHome) {
    TestApplication();
    fs::remove_all(Home() / "Desktop");
    EXPECT_EQ(DesktopFolder().toStdString(), QDir::cleanPath(QDir::homePath()).toStdString());
    Seen seen;
    EXPECT_EQ(BrowseAndAnswer({}, QStringLiteral("确定"), seen).toStdString(),
              QDir::cleanPath(QDir::homePath()).toStdString());
    EXPECT_EQ(seen.startStatus, QDir::cleanPath(QDir::homePath()));
}

}  // namespace
}  // namespace wedm
