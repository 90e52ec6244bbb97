#pragma once
// Driving the folder browser as a person does: its parts found by name, a folder chosen by a
// click on its row in the tree.

#include <QAbstractButton>
#include <QApplication>
#include <QFileSystemModel>
#include <QLabel>
#include <QTest>
#include <QTreeView>

#include "platform/qt/folder_browser.h"

namespace wedm::testing {

struct FolderBrowserParts {
    QWidget* dialog = nullptr;
    QLabel* title = nullptr;
    QLabel* status = nullptr;
    QTreeView* tree = nullptr;
    QAbstractButton* ok = nullptr;

    bool Complete() const { return title && status && tree && ok; }
};

// The parts of the browser when `dialog` is one; incomplete otherwise.
inline FolderBrowserParts PartsOfFolderBrowser(QWidget* dialog) {
    FolderBrowserParts parts;
    if (dialog == nullptr || dialog->objectName() != QLatin1String(kFolderBrowserName))
        return parts;
    parts.dialog = dialog;
    parts.title = dialog->findChild<QLabel*>(QLatin1String(kFolderBrowserTitle));
    parts.status = dialog->findChild<QLabel*>(QLatin1String(kFolderBrowserStatus));
    parts.tree = dialog->findChild<QTreeView*>(QLatin1String(kFolderBrowserTree));
    parts.ok = dialog->findChild<QAbstractButton*>(QLatin1String(kFolderBrowserOk));
    return parts;
}

// Brings the folder's row into sight and clicks it; true when it became the selected folder.
// The tree reads folders in the background, so the row is waited for (at most 20 s).
inline bool ClickFolderRow(const FolderBrowserParts& parts, const QString& folder) {
    auto* model = qobject_cast<QFileSystemModel*>(parts.tree->model());
    if (model == nullptr)
        return false;
    const QModelIndex index = model->index(folder);
    if (!index.isValid())
        return false;
    const bool shown = QTest::qWaitFor(
        [&] {
            parts.tree->scrollTo(index);
            const QRect row = parts.tree->visualRect(index);
            return row.isValid() && parts.tree->viewport()->rect().contains(row.center());
        },
        20000);
    if (!shown)
        return false;
    QTest::mouseClick(parts.tree->viewport(), Qt::LeftButton, {},
                      parts.tree->visualRect(index).center());
    return parts.tree->currentIndex() == index;
}

}  // namespace wedm::testing
