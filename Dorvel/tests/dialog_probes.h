#pragma once
// What the file dialog's tests read off the dialog as it is shown: the entries of its item
// views as an assistive tool is offered them, and the lines a preview draws.

#include <QAbstractItemView>
#include <QAccessible>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

#include <vector>

namespace dorvel {

// A cell of a list, tree or table with its name, its rectangle on the screen and whether it
// or an interface above it is invisible.
struct AccessibleEntry {
    QString name;
    QRect rect;
    bool hidden = false;
    // The view the entry belongs to, and the entry's row and column there.
    QAbstractItemView* view = nullptr;
    int row = -1;
    int column = -1;
};

inline void CollectAccessibleEntries(QAccessibleInterface* face, bool hiddenAbove,
                                     std::vector<AccessibleEntry>& entries) {
    if (face == nullptr || !face->isValid()) {
        return;
    }
    const bool hidden = hiddenAbove || face->state().invisible;
    const QAccessible::Role role = face->role();
    if (role == QAccessible::ListItem || role == QAccessible::TreeItem ||
        role == QAccessible::Cell) {
        AccessibleEntry entry{face->text(QAccessible::Name), face->rect(), hidden};
        if (QAccessibleTableCellInterface* cell = face->tableCellInterface()) {
            entry.row = cell->rowIndex();
            entry.column = cell->columnIndex();
            if (QAccessibleInterface* table = cell->table()) {
                entry.view = qobject_cast<QAbstractItemView*>(table->object());
            }
        }
        entries.push_back(entry);
    }
    for (int i = 0; i < face->childCount(); ++i) {
        CollectAccessibleEntries(face->child(i), hidden, entries);
    }
}

// The window's accessibility interfaces walked from the window down, as a tool walks them.
inline std::vector<AccessibleEntry> AccessibleEntries(QWidget* window) {
    // Qt tells a view's interface of the view's new rows only while a tool listens. None does
    // here: each walk starts from interfaces made afresh, as a listening tool's are kept.
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
        if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(view)) {
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(face));
        }
    }
    std::vector<AccessibleEntry> entries;
    CollectAccessibleEntries(QAccessible::queryAccessibleInterface(window), false, entries);
    return entries;
}

// Dark pixels of a widget as shown: the lines of a drawn preview.
inline int DarkPixels(QWidget& widget) {
    const QImage image = widget.grab().toImage();
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            dark += qGray(image.pixel(x, y)) < 80 ? 1 : 0;
        }
    }
    return dark;
}

}  // namespace dorvel
