#pragma once
// Driving the folder browser as a person does: its parts found by name, a folder chosen by a
// click on its row in the tree, the wheel turned over the tree, a folder opened by its arrow.

#include <QAbstractButton>
#include <QApplication>
#include <QFileSystemModel>
#include <QLabel>
#include <QStringList>
#include <QTest>
#include <QTreeView>
#include <QWheelEvent>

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

// The folder browser's model of the folders.
inline QFileSystemModel* FoldersOf(const FolderBrowserParts& parts) {
    return qobject_cast<QFileSystemModel*>(parts.tree->model());
}

// The names of the folder's rows in the tree, top to bottom.
inline QStringList RowNames(const QFileSystemModel* model, const QModelIndex& folder) {
    QStringList names;
    for (int row = 0; row < model->rowCount(folder); ++row)
        names << model->index(row, 0, folder).data().toString();
    return names;
}

// Waits (at most 20 s) until the folders are as `met` wants them; then lets the events the
// change posted run.
template <typename Condition>
bool WaitForFolders(Condition met) {
    const bool done = QTest::qWaitFor(met, 20000);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    return done;
}

// Waits until the folder's rows hold the names in that order, which they do once the folder is
// read and its rows sorted.
inline bool WaitForRows(const QFileSystemModel* model, const QModelIndex& folder,
                        const QStringList& names) {
    return WaitForFolders([&] {
        const QStringList rows = RowNames(model, folder);
        qsizetype at = 0;
        for (const QString& name : names) {
            at = rows.indexOf(name, at);
            if (at < 0)
                return false;
        }
        return true;
    });
}

// Waits until the folder's rows hold, or no longer hold, the name.
inline bool WaitForListed(const QFileSystemModel* model, const QModelIndex& folder,
                          const QString& name, bool listed) {
    return WaitForFolders([&] { return RowNames(model, folder).contains(name) == listed; });
}

// The folder's row when it is shown whole in the tree, else an invalid index. The model is not
// asked for the path, which would add a row for it before the folder is read.
inline QModelIndex ShownRow(const FolderBrowserParts& parts, const QModelIndex& parent,
                            const QString& name) {
    const QFileSystemModel* model = FoldersOf(parts);
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (index.data().toString() == name &&
            parts.tree->viewport()->rect().contains(parts.tree->visualRect(index)))
            return index;
    }
    return {};
}

// One turn of the mouse wheel over the middle of the tree, `notches` down (negative: up).
inline void TurnWheel(const FolderBrowserParts& parts, int notches) {
    QWidget* viewport = parts.tree->viewport();
    const QPointF at = viewport->rect().center();
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
}

// The pixel of the arrow that opens or closes the folder's row.
inline QPoint ArrowOf(const QTreeView* tree, const QModelIndex& index) {
    const QRect row = tree->visualRect(index);
    return {row.left() - tree->indentation() / 2, row.center().y()};
}

}  // namespace wedm::testing
