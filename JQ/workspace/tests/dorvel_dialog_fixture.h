#pragma once
// What the file dialog's program tests share: drawings written for them, the program started
// on a drawings folder of the test's own, and the operator's ways into the dialog: its list's
// rows and menus clicked at their pixels, its buttons, the search tab, and the message boxes
// it brings up answered.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "JQ/model/element_factory.h"
#include "JQ/workspace/tests/program_fixture.h"

namespace jq::testing {

namespace fs = std::filesystem;

// A drawing of one line with its drawing info.
inline void WriteDrawing(const fs::path& path, double length, const DrawingInfo& info) {
    CLayerList drawing;
    CLayer* layer = drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
    drawing.info = info;
    NewLine(0, length, 0, layer->lines, 0, 0);
    ASSERT_EQ(drawing.SaveDrawingByType(path.u16string()), 1);
}

// The dialog as shown, with the popup drawn over it where it opened.
inline void Shoot(QWidget* window, QWidget* popup, const fs::path& path) {
    QPixmap picture = window->grab();
    if (popup != nullptr) {
        QPainter painter(&picture);
        painter.drawPixmap(popup->mapToGlobal(QPoint()) - window->mapToGlobal(QPoint()),
                           popup->grab());
    }
    picture.save(Q(path));
}

// The view the list shows its entries in now: the names' list over a folder, the report (the
// list itself) over search results. The two are the pages of one stack.
inline QAbstractItemView* ShownView(QTreeWidget* list) {
    auto* stack = qobject_cast<QStackedWidget*>(list->parentWidget());
    return stack != nullptr ? qobject_cast<QAbstractItemView*>(stack->currentWidget()) : list;
}

// The middle of the entry in the shown view's viewport.
inline QPoint EntryMiddle(QTreeWidget* list, QTreeWidgetItem* item) {
    const QModelIndex index = list->model()->index(list->indexOfTopLevelItem(item), 0);
    return ShownView(list)->visualRect(index).center();
}

// Right-clicks the list's shown view at a point of its viewport and clicks the menu's entry.
// The button comes up over the open menu, as the operator lets it go.
inline void ChooseFromMenuAt(QWidget* dialog, QTreeWidget* list, QPoint at, const QString& entry,
                             const fs::path& shot) {
    bool chosen = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) {
            return;
        }
        // The window system's word that the menu is up comes first, as the operator sees it
        // before choosing; it would otherwise take the focus from an editor the entry opens.
        QApplication::processEvents();
        QTest::mouseRelease(menu, Qt::RightButton, Qt::NoModifier, QPoint(1, 1));
        Shoot(dialog, menu, shot);
        for (QAction* action : menu->actions()) {
            if (action->text() == entry) {
                chosen = true;
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                                  menu->actionGeometry(action).center());
                return;
            }
        }
        menu->close();
    });
    // Through the window, as the window system delivers it: the press opens the menu.
    QTest::mousePress(dialog->windowHandle(), Qt::RightButton, Qt::NoModifier,
                      ShownView(list)->viewport()->mapTo(dialog, at));
    QApplication::processEvents();
    EXPECT_TRUE(chosen) << entry.toStdString();
}

// Right-clicks the list at the middle of the row of that label and clicks the menu's entry.
inline void ChooseFromRowMenu(QWidget* dialog, const QString& label, const QString& entry,
                              const fs::path& shot) {
    auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("3026"));
    ASSERT_NE(list, nullptr);
    const auto rows = list->findItems(label, Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1) << label.toStdString();
    ChooseFromMenuAt(dialog, list, EntryMiddle(list, rows.first()), entry, shot);
}

inline QString ShotPath(const char* name) {
    const fs::path shots = fs::path(std::getenv("WEDM_TEST_BIN_DIR")).parent_path() / "screenshots";
    fs::create_directories(shots);
    return Q(shots / name);
}

inline QTreeWidget* ListOf(QWidget* dialog) {
    return dialog->findChild<QTreeWidget*>(QStringLiteral("3026"));
}

// 粘贴 from the menu of the list's empty space: into the folder the list shows.
inline void PasteIntoShownFolder(QWidget* dialog, const char* shot = "dorvel_paste_menu.png") {
    QTreeWidget* list = ListOf(dialog);
    ChooseFromMenuAt(dialog, list, ShownView(list)->viewport()->rect().center(),
                     QStringLiteral("粘贴(&P)"), fs::path(ShotPath(shot).toStdString()));
}

inline QStringList Rows(QWidget* dialog) {
    QStringList rows;
    QTreeWidget* list = ListOf(dialog);
    for (int i = 0; list != nullptr && i < list->topLevelItemCount(); ++i) {
        rows.append(list->topLevelItem(i)->text(0));
    }
    return rows;
}

// Clicks the dialog's button or tool button of that number at its middle.
inline void ClickButton(QWidget* dialog, int id) {
    auto* button = dialog->findChild<QAbstractButton*>(QString::number(id));
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isEnabled()) << id;
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    QApplication::processEvents();
}

// Clicks the entry at the middle of its row with the keys held; double-clicks it when `twice`.
inline void ClickEntry(QWidget* dialog, QTreeWidgetItem* item, Qt::KeyboardModifiers keys,
                       bool twice = false) {
    QTreeWidget* list = ListOf(dialog);
    const QPoint at = EntryMiddle(list, item);
    QTest::mouseClick(ShownView(list)->viewport(), Qt::LeftButton, keys, at);
    if (twice) {
        QTest::mouseDClick(ShownView(list)->viewport(), Qt::LeftButton, keys, at);
    }
    QApplication::processEvents();
}

// Clicks the list's row of that label at its middle; double-clicks it when `twice`.
inline void ClickRow(QWidget* dialog, const QString& label, bool twice = false) {
    QTreeWidget* list = ListOf(dialog);
    ASSERT_NE(list, nullptr);
    const auto rows = list->findItems(label, Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1) << label.toStdString();
    ClickEntry(dialog, rows.first(), Qt::NoModifier, twice);
}

// Opens the row of that label as a double click does.
inline void OpenRow(QWidget* dialog, const QString& label) {
    ClickRow(dialog, label, true);
}

// Searches the shown folder from the search tab, clicked at their pixels, until done.
inline void SearchFromTheTab(QWidget* dialog) {
    auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("3013"));
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
    auto* start = dialog->findChild<QWidget*>(QStringLiteral("3002"))
                      ->findChild<QPushButton*>(QStringLiteral("1"));
    QTest::mouseClick(start, Qt::LeftButton, {}, start->rect().center());
    EXPECT_TRUE(
        QTest::qWaitFor([start] { return start->text() == QStringLiteral("开始搜索"); }, 20000));
}

// JQ started as its main starts it, with a folder of drawings that 文件 → 打开 shows.
// The File menu's entries that bring up the dialog.
inline const QString kOpen = QStringLiteral("打开(&O)...");
inline const QString kSaveAs = QStringLiteral("另存为(&A)...");

class DorvelDialogInProgram : public ProgramFixture {
  protected:
    DorvelDialogInProgram() : ProgramFixture("dorvel_program_") {}

    void SetUp() override {
        ProgramFixture::SetUp();
        drawings = folder / "drawings";
        fs::create_directories(drawings);
        View().currentFolder = drawings.u16string() + u"/";
    }

    // Opens the file dialog of the File menu's entry at its pixels; `act` runs on it.
    void FromTheFileMenu(const QString& entry, std::function<void(QWidget*)> act) {
        // The drawings written for the test marked the program's drawing changed.
        app->settings.modified = 0;
        WhenModal(std::move(act));
        ChooseFromMenu(QStringLiteral("文件(&F)"), entry);
    }
    void OpenFromTheFileMenu(std::function<void(QWidget*)> act) {
        FromTheFileMenu(kOpen, std::move(act));
    }

    // The drawings folder afresh, shown by the next dialog: a.jq (甲, 40 long) and b.jq (乙, 20
    // long).
    void WriteAAndB() {
        fs::remove_all(drawings);
        fs::create_directories(drawings);
        WriteDrawing(drawings / "a.jq", 40, {u"甲", u"", u"", u"", u""});
        WriteDrawing(drawings / "b.jq", 20, {u"乙", u"", u"", u"", u""});
        View().currentFolder = drawings.u16string() + u"/";
    }

    fs::path drawings;
};

inline std::set<fs::path> FilesIn(const fs::path& folder) {
    std::set<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        files.insert(entry.path());
    }
    return files;
}

inline std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Types over the name field as the operator does: a click into it, Ctrl+A, the text.
inline void TypeName(QWidget* dialog, const QString& text) {
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("3037"));
    ASSERT_NE(name, nullptr);
    QTest::mouseClick(name, Qt::LeftButton, Qt::NoModifier, name->rect().center());
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(name, Qt::Key_Backspace);
    QTest::keyClicks(name, text);
    ASSERT_EQ(name->text(), text);
}

// Does `act` on the dialog and answers the message box it brings up with the button `answer`,
// after `meanwhile` ran while the box is up; the box's text, or nothing when none came up.
// With `answer` 0 no box is waited for, and one that comes up fails the test.
inline QString ActAndAnswer(QWidget* dialog, const std::function<void()>& act, int answer,
                            const std::function<void()>& meanwhile = {}) {
    QString asked;
    bool answered = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (answered || box == nullptr || !box->isVisible() ||
            box->objectName() != QStringLiteral("CDlgMsg")) {
            return;
        }
        answered = true;
        if (auto* text = box->findChild<QLabel*>(QStringLiteral("2023"))) {
            asked = text->text();
        }
        if (meanwhile) {
            meanwhile();
        }
        auto* reply = box->findChild<QAbstractButton*>(QString::number(answer));
        if (reply == nullptr) {
            ADD_FAILURE() << "no button " << answer << ": " << DialogTexts(box);
            box->close();
            return;
        }
        QTest::mouseClick(reply, Qt::LeftButton, Qt::NoModifier, reply->rect().center());
    });
    watch.start(5);
    act();
    // A busy list may put the dialog's answer off to the next turn of its loop.
    static_cast<void>(
        QTest::qWaitFor([&] { return answered || !dialog->isVisible() || answer == 0; }, 10000));
    return asked;
}

// A fresh drawings folder holding the drawings written by `write`, shown by the next dialog;
// the program's drawing has no drawing info.
inline void FreshFolder(const fs::path& drawings, CJQWedmView& view,
                        const std::function<void()>& write) {
    fs::remove_all(drawings);
    fs::create_directories(drawings);
    write();
    view.currentFolder = drawings.u16string() + u"/";
    view.layers.info = {};
}

// The names of a folder as its own listing gives them.
inline QStringList Listed(const fs::path& folder) {
    QStringList names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.append(Q(entry.path().filename()));
    }
    names.sort();
    return names;
}

// The editor open on the row of that label in the shown view, if one is.
inline QLineEdit* RowEditor(QWidget* dialog, const QString& label) {
    auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("3026"));
    const auto rows = list->findItems(label, Qt::MatchExactly);
    if (rows.size() != 1) {
        return nullptr;
    }
    QAbstractItemView* view = ShownView(list);
    const QModelIndex index = view->model()->index(list->indexOfTopLevelItem(rows.first()), 0);
    auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(index));
    return editor != nullptr && editor->isVisible() ? editor : nullptr;
}

// 重命名 from the row's menu, until the row's editor is open: a reload of the list (a change on
// the disk, told late on a busy machine) may take the editor away as the menu closes, and the
// command is then given again. The editor, or none.
inline QLineEdit* OpenRowEditor(QWidget* dialog, const QString& label, const fs::path& shot) {
    QLineEdit* editor = nullptr;
    for (int attempt = 0; attempt < 3 && editor == nullptr; ++attempt) {
        ChooseFromRowMenu(dialog, label, QStringLiteral("重命名(&M)"), shot);
        editor = RowEditor(dialog, label);
    }
    return editor;
}

// Enter in the row's editor. The view takes the text on the next turn of its loop, then closes
// the editor: the rename is done when the editor is gone.
inline void EnterInEditor(QLineEdit* editor) {
    const QPointer<QLineEdit> open(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return open.isNull(); }, 10000)) << "the editor stayed";
}

// Renames the row of that label from its menu: the text typed over the part the editor offers
// (the name before the extension; a folder's whole name), then Enter. The question that came
// up, answered with `answer`, or nothing.
inline QString RenameRow(QWidget* dialog, const QString& label, const QString& typed, int answer) {
    QLineEdit* edit = OpenRowEditor(dialog, label,
                                    fs::path(ShotPath("dorvel_rename_row_menu.png").toStdString()));
    if (edit == nullptr) {
        ADD_FAILURE() << "no editor for " << label.toStdString();
        return QStringLiteral("(no editor)");
    }
    QTest::keyClicks(edit, typed);
    // The question comes while the rename is done, and is answered while it is waited for.
    return ActAndAnswer(
        dialog, [&] { EnterInEditor(edit); }, answer);
}

}  // namespace jq::testing
