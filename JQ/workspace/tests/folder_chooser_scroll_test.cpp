// The folder chooser of "批转换..." in the running program: the user turns the wheel down to a
// folder far from the desktop and opens it by its arrow. While its folders come in, the view and
// the selection stay where the user left them, and the next click picks the folder it is on.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <filesystem>

#include "JQ/workspace/batch_dialog.h"
#include "JQ/workspace/engine/print_commands.h"
#include "JQ/workspace/tests/program_fixture.h"
#include "JQ/workspace/tests/qt_test_support.h"
#include "platform/qt/testing/folder_browser_driver.h"

namespace jq {
namespace {

namespace fs = std::filesystem;
using testing::Q;
using testing::WhenModal;
namespace browser = wedm::testing;

class FolderChooserScroll : public testing::ProgramFixture {
  protected:
    FolderChooserScroll() : ProgramFixture("chooser_scroll_") {}
};

// What the chooser showed before and after the far folder's folders came in.
struct Seen {
    QString title;
    QString startStatus;
    // The far folder's row's top pixel. Folders that come or go above it change the scroll
    // bar's value, not where the row stands.
    int rowTop = -1;
    int rowTopAfter = -2;
    QString underArrow;
    QString underArrowAfter;
    bool opened = false;
    QString current;
    QString status;
    QString clickedStatus;
    QString sourceShown;
};

TEST_F(FolderChooserScroll, AFarFolderOpenedByItsArrowKeepsTheViewAndTheSelection) {
    const fs::path home = std::getenv("HOME");
    const fs::path desktop = home / "Desktop";
    fs::create_directories(desktop);
    QStringList far;
    for (int i = 0; i < 120; ++i) {
        far << QStringLiteral("f%1").arg(i, 3, 10, QLatin1Char('0'));
        fs::create_directories(home / far.back().toStdString());
    }
    const QString target = far[100];
    const QStringList inside{QStringLiteral("图1"), QStringLiteral("图2"), QStringLiteral("图3")};
    for (const QString& name : inside) {
        fs::create_directories(home / target.toStdString() / name.toStdString());
    }
    const fs::path picked = home / target.toStdString() / "图2";

    Seen seen;
    WhenModal([&](QWidget* dialog) {
        [&] {
            const browser::FolderBrowserParts parts = browser::PartsOfFolderBrowser(dialog);
            ASSERT_TRUE(parts.Complete()) << testing::DialogTexts(dialog);
            seen.title = parts.title->text();
            seen.startStatus = parts.status->text();
            QFileSystemModel* model = browser::FoldersOf(parts);
            const QModelIndex homeRow = model->index(Q(home));
            ASSERT_TRUE(browser::WaitForRows(model, homeRow, far));

            // The wheel, until the far folder stands in the upper half of the view.
            QWidget* viewport = parts.tree->viewport();
            const auto high = [&] {
                const QModelIndex row = browser::ShownRow(parts, homeRow, target);
                return row.isValid() &&
                       parts.tree->visualRect(row).bottom() < viewport->height() / 2;
            };
            for (int i = 0; i < 200 && !high(); ++i) {
                browser::TurnWheel(parts, 1);
            }
            ASSERT_TRUE(high());
            const QPersistentModelIndex row = browser::ShownRow(parts, homeRow, target);
            const QPoint arrow = browser::ArrowOf(parts.tree, row);
            seen.rowTop = parts.tree->visualRect(row).top();
            seen.underArrow = parts.tree->indexAt(arrow).data().toString();

            QTest::mouseClick(viewport, Qt::LeftButton, {}, arrow);
            ASSERT_TRUE(browser::WaitForRows(model, row, inside));
            seen.opened = parts.tree->isExpanded(row);
            seen.rowTopAfter = parts.tree->visualRect(row).top();
            seen.underArrowAfter = parts.tree->indexAt(arrow).data().toString();
            seen.current = model->filePath(parts.tree->currentIndex());
            seen.status = parts.status->text();

            // The next click lands on the folder the user aims at.
            const QModelIndex aimed = browser::ShownRow(parts, row, QStringLiteral("图2"));
            ASSERT_TRUE(aimed.isValid());
            QTest::mouseClick(viewport, Qt::LeftButton, {}, parts.tree->visualRect(aimed).center());
            seen.clickedStatus = parts.status->text();
            WhenModal(
                [&](QWidget* batch) {
                    auto* source =
                        batch->findChild<QLineEdit*>(QString::number(CDlgBat::kIdSourceFolder));
                    if (source != nullptr) {
                        seen.sourceShown = source->text();
                    }
                    QTest::mouseClick(batch->findChild<QPushButton*>(QStringLiteral("2")),
                                      Qt::LeftButton);
                },
                QStringLiteral("CDlgBat"));
            QTest::mouseClick(parts.ok, Qt::LeftButton);
        }();
        if (dialog->isVisible()) {
            dialog->close();
        }
    });
    ChooseFromMenu(QStringLiteral("文件(&F)"), frame->Action(print_command::kBatchConvert)->text());
    testing::LetEventsRun();

    EXPECT_EQ(seen.title, QStringLiteral("选择批转换源文件夹"));
    EXPECT_EQ(seen.startStatus.toStdString(), desktop.string());
    EXPECT_EQ(seen.underArrow, target);
    EXPECT_TRUE(seen.opened);
    EXPECT_EQ(seen.rowTopAfter, seen.rowTop);
    EXPECT_EQ(seen.underArrowAfter.toStdString(), target.toStdString());
    EXPECT_EQ(seen.current.toStdString(), desktop.string());
    EXPECT_EQ(seen.status.toStdString(), desktop.string());
    EXPECT_EQ(seen.clickedStatus.toStdString(), picked.string());
    EXPECT_EQ(seen.sourceShown.toStdString(), picked.string());
}

}  // namespace
}  // namespace jq
