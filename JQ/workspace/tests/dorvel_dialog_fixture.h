#pragma once
// The suite's file dialog as JQ runs it, for the dialog's test programs: JQ with its frame, or
// started as its main starts it, with a folder of drawings; and the operator's ways with the
// dialog: rows clicked, menus chosen, names typed, messages answered, and what shows beside the
// list.

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "Dorvel/tests/dialog_probes.h"
#include "JQ/model/element_factory.h"
#include "JQ/model/testing/drawing_bytes.h"
#include "JQ/workspace/engine/commands/wire_cut_commands.h"
#include "JQ/workspace/menu_layout.h"
#include "JQ/workspace/tests/frame_fixture.h"
#include "JQ/workspace/tests/program_fixture.h"
#include "platform/file_bytes.h"
#include "platform/testing/fat_image.h"
#include "platform/testing/no_new_threads.h"
#include "platform/text_codec.h"

namespace jq::testing {

namespace fs = std::filesystem;

inline const QString kLoading = QStringLiteral("正在加载目录项，请稍等...");

// Waits until the dialog's list holds the entries of the folder it was last sent to: a folder
// is read on a worker, and its entries come a moment after it is chosen; meanwhile the pointer
// over the list is busy, as it is while a paste, delete or rename of the list runs. False when
// they did not come in time.
[[nodiscard]] inline bool ListRead(QWidget* dialog) {
    auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("3026"));
    auto* status = dialog->findChild<QLabel*>(QStringLiteral("3034"));
    return list == nullptr || status == nullptr ||
           QTest::qWaitFor(
               [list, status] {
                   return list->parentWidget()->cursor().shape() != Qt::BusyCursor &&
                          !status->text().contains(kLoading);
               },
               20000);
}

// Waits until the list shows the folder: the folder combo names it and its entries are listed.
[[nodiscard]] inline bool ListShows(QWidget* dialog, const QString& folder) {
    auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("3025"));
    return combo != nullptr &&
           QTest::qWaitFor([combo, folder] { return combo->currentData().toString() == folder; },
                           20000) &&
           ListRead(dialog);
}

// The suite's file dialog when it comes up, `act` run on it once the list holds its folder.
inline void WhenFileDialog(std::function<void(QWidget*)> act) {
    wedm::WhenModal([act = std::move(act)](QWidget* dialog) {
        EXPECT_TRUE(ListRead(dialog)) << "the start folder was not listed";
        act(dialog);
    });
}

// A drawing of one line with its drawing info.
inline void WriteDrawing(const fs::path& path, double length, const DrawingInfo& info) {
    CLayerList drawing;
    CLayer* layer = drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
    drawing.info = info;
    NewLine(0, length, 0, layer->lines, 0, 0);
    ASSERT_EQ(drawing.SaveDrawingByType(path.u16string()), 1);
}

class DorvelDialog : public FrameFixture {
  protected:
    void SetUp() override {
        FrameFixture::SetUp();
        programFolder = PrepareProgramFolder(
            std::string("dorvel_") +
                ::testing::UnitTest::GetInstance()->current_test_info()->name(),
            false);
        // No scripted runner: the view loads the library.
        frame->View().SetFileDialogRunner(nullptr);
        watchdog = std::make_unique<ModalWatchdog>();
    }

    // Answers the next file dialog with a path typed into its name field; `edit` may change
    // the dialog's info fields first. The dialog's title and type list are kept.
    void Answer(const QString& path, std::function<void(QWidget*)> edit = {}) {
        WhenFileDialog([this, path, edit](QWidget* dialog) {
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("3037"));
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("3028"));
            if (dialog->objectName() != QStringLiteral("3000") || name == nullptr ||
                types == nullptr) {
                ADD_FAILURE() << "not the file dialog: " << DialogTexts(dialog);
                dialog->close();
                return;
            }
            titles.push_back(dialog->windowTitle());
            firstTypes.push_back(types->itemText(0));
            if (edit) {
                edit(dialog);
            }
            if (path.isEmpty()) {
                QMetaObject::invokeMethod(dialog, "reject");
                return;
            }
            name->setText(path);
            QMetaObject::invokeMethod(dialog, "accept");
        });
    }

    void TearDown() override {
        // The window goes before the profile it writes to.
        frame.reset();
    }

    // The program ends, its window closed, and starts again on the profile the disk holds.
    void Restart() {
        settings.modified = 0;
        frame->close();
        frame.reset();
        // A new process reads the profile afresh; Qt keeps what this one wrote in memory
        // until the file changes on the disk.
        const fs::path file = wedm::ProfileStore::FilePath("JQ");
        fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(2));
        restartedProfile = std::make_unique<wedm::ProfileStore>("JQ");
        frame = std::make_unique<CMainFrame>(settings, notifier, *restartedProfile);
        frame->show();
        frame->View().OnInitialUpdate(*restartedProfile, u"");
        frame->View().SetFileDialogRunner(nullptr);
        LetEventsRun();
    }

    // Clicks the File menu's title in the menu bar, then the command's entry in the menu.
    void ChooseFromFileMenu(std::int32_t id) {
        QMenuBar* bar = frame->menuBar();
        QAction* fileTitle = bar->actions().front();
        ASSERT_EQ(fileTitle->text(), QStringLiteral("文件(&F)"));
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(fileTitle).center());
        LetEventsRun();
        QMenu* fileMenu = fileTitle->menu();
        ASSERT_TRUE(fileMenu->isVisible());
        QAction* entry = frame->Action(id);
        ASSERT_TRUE(fileMenu->actions().contains(entry)) << id;
        QTest::mouseClick(fileMenu, Qt::LeftButton, {}, fileMenu->actionGeometry(entry).center());
        LetEventsRun();
    }

    fs::path programFolder;
    std::unique_ptr<ModalWatchdog> watchdog;
    std::unique_ptr<wedm::ProfileStore> restartedProfile;
    std::vector<QString> titles;
    std::vector<QString> firstTypes;
};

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

// Where the list shows now: the shown view's viewport, or its word that the folder is being read.
inline QWidget* ShownSurface(QTreeWidget* list) {
    auto* stack = qobject_cast<QStackedWidget*>(list->parentWidget());
    QWidget* shown = stack != nullptr ? stack->currentWidget() : list;
    if (auto* view = qobject_cast<QAbstractItemView*>(shown)) {
        return view->viewport();
    }
    return shown;
}

// Right-clicks where the list shows at a point of it and clicks the menu's entry. The button
// comes up over the open menu, as the operator lets it go. A picture of the menu is kept when
// `shot` names one.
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
        if (!shot.empty()) {
            Shoot(dialog, menu, shot);
        }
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
                      ShownSurface(list)->mapTo(dialog, at));
    QApplication::processEvents();
    EXPECT_TRUE(chosen) << entry.toStdString();
}

// Right-clicks the list at the middle of the row of that label and clicks the menu's entry.
inline void ChooseFromRowMenu(QWidget* dialog, const QString& label, const QString& entry,
                              const fs::path& shot) {
    auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("3026"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(ListRead(dialog));
    const auto rows = list->findItems(label, Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1) << label.toStdString();
    ChooseFromMenuAt(dialog, list, EntryMiddle(list, rows.first()), entry, shot);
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

inline QString ShotPath(const char* name) {
    const fs::path shots = fs::path(std::getenv("WEDM_TEST_BIN_DIR")).parent_path() / "screenshots";
    fs::create_directories(shots);
    return Q(shots / name);
}

inline QString NameOf(const std::string& bytes) {
    return QString::fromStdU16String(wedm::FileNameToUtf16(bytes));
}

inline QTreeWidget* ListOf(QWidget* dialog) {
    EXPECT_TRUE(ListRead(dialog)) << "the list's folder was not listed";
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
    // What the button acts on is the folder shown, once its entries are listed.
    ASSERT_TRUE(ListRead(dialog));
    ASSERT_TRUE(button->isEnabled()) << id;
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    QApplication::processEvents();
    EXPECT_TRUE(ListRead(dialog)) << "the list was not read in time";
}

// Clicks 创建新文件夹 and waits until the folder, made by a worker, is listed, chosen and named
// in the name field; false when it was not in time.
inline bool NewFolderChosen(QWidget* dialog, const QString& made) {
    ClickButton(dialog, 3030);
    auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("3026"));
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("3037"));
    const bool chosen = QTest::qWaitFor(
        [&] {
            const auto selected = list->selectedItems();
            return name->text() == made && selected.size() == 1 &&
                   selected.first()->text(0) == made;
        },
        20000);
    return ListRead(dialog) && chosen;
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

// Opens the row of that label as a double click does: a folder is listed, a file taken once
// the disk has told of it.
inline void OpenRow(QWidget* dialog, const QString& label) {
    ClickRow(dialog, label, true);
    EXPECT_TRUE(ListRead(dialog)) << "the list was not read in time";
}

// Opens the favourites menu with its tool button and clicks the entry of that text; the
// menu's entries as it showed them, shot over the dialog.
inline QStringList ChooseFavourite(QWidget* dialog, const QString& entry, const char* shot) {
    QStringList entries;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) {
            return;
        }
        QPixmap picture = dialog->grab();
        QPainter painter(&picture);
        painter.drawPixmap(menu->mapToGlobal(QPoint()) - dialog->mapToGlobal(QPoint()),
                           menu->grab());
        painter.end();
        picture.save(ShotPath(shot));
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator()) {
                entries.append(action->text());
            }
            if (action->text() == entry) {
                chosen = action;
            }
        }
        if (chosen == nullptr) {
            menu->close();
            return;
        }
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                          menu->actionGeometry(chosen).center());
    });
    ClickButton(dialog, 3033);
    return entries;
}

// What the operator sees at the list's top left corner: the report's header over search
// results, the names themselves over a folder.
inline bool HeaderShown(QWidget* dialog) {
    QTreeWidget* list = ListOf(dialog);
    QWidget* seen = dialog->childAt(list->parentWidget()->mapTo(dialog, QPoint(8, 6)));
    return seen != nullptr && list->header()->isAncestorOf(seen);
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

inline QString SelectedLabel(QWidget* dialog) {
    const auto selected = ListOf(dialog)->selectedItems();
    return selected.size() == 1 ? selected.first()->text(0) : QString();
}

inline const QString kOpen = QStringLiteral("打开(&O)...");
inline const QString kSaveAs = QStringLiteral("另存为(&A)...");

// JQ started as its main starts it, with a folder of drawings that 文件 → 打开 shows.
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
        WhenFileDialog(std::move(act));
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

// What the dialog shows beside the list: the status line, the preview's type and date, the
// name field, the drawing's title and the preview as drawn.
struct BesideTheList {
    QString status;
    QString type;
    QString date;
    QString name;
    QString title;
    QImage preview;
    int ink = 0;
};

inline BesideTheList LookBeside(QWidget* dialog) {
    EXPECT_TRUE(ListRead(dialog)) << "the list was not read in time";
    BesideTheList seen;
    const auto text = [dialog](int id) {
        auto* label = dialog->findChild<QLabel*>(QString::number(id));
        return label != nullptr ? label->text() : QStringLiteral("(none)");
    };
    seen.status = text(3034);
    seen.type = text(3035);
    seen.date = text(3036);
    seen.name = dialog->findChild<QLineEdit*>(QStringLiteral("3037"))->text();
    // The info panel holds the writer combo (the search form has a field 3019 too).
    QWidget* panel = dialog->findChild<QComboBox*>(QStringLiteral("3019"))->parentWidget();
    seen.title = panel->findChild<QLineEdit*>(QStringLiteral("3027"))->text();
    // The preview's place: the plain widget 3022 (fields of the panels bear that number too).
    for (QWidget* widget : dialog->findChildren<QWidget*>(QStringLiteral("3022"))) {
        if (widget->metaObject() == &QWidget::staticMetaObject) {
            seen.preview = widget->grab().toImage();
            seen.ink = dorvel::DarkPixels(*widget);
        }
    }
    return seen;
}

// Waits until a drawing of that size is previewed, its size on the status line, and, where a
// title is given, its title beside it: the texts are shown a moment after the picture.
[[nodiscard]] inline bool Previewed(QWidget* dialog, const QString& size,
                                    const QString& title = QString()) {
    return QTest::qWaitFor(
        [&] {
            const BesideTheList seen = LookBeside(dialog);
            return seen.ink > 20 && seen.status.contains(size) &&
                   (title.isEmpty() || seen.title == title);
        },
        20000);
}

// Clicks the row of a drawing and waits until its preview is drawn, its size on the status line.
inline void PreviewRow(QWidget* dialog, const QString& label, const QString& size,
                       const QString& title = QString()) {
    ClickRow(dialog, label);
    EXPECT_TRUE(Previewed(dialog, size, title)) << label.toStdString();
}

inline void ExpectNoPreview(const BesideTheList& seen, const QString& status) {
    EXPECT_EQ(seen.status, status);
    EXPECT_EQ(seen.type, QString());
    EXPECT_EQ(seen.date, QString());
    EXPECT_EQ(seen.title, QString());
    EXPECT_EQ(seen.ink, 0);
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

// Marks the list's rows; a reload of the list makes new rows, which bear no mark.
inline constexpr int kMarkRole = Qt::UserRole + 100;
inline void MarkRows(QWidget* dialog) {
    QTreeWidget* list = ListOf(dialog);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        list->topLevelItem(i)->setData(0, kMarkRole, true);
    }
}
inline bool RowsReloaded(QWidget* dialog) {
    QTreeWidget* list = ListOf(dialog);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->data(0, kMarkRole).toBool()) {
            return false;
        }
    }
    return true;
}

// Does `act` on the dialog and answers the message box it brings up with the button `answer`,
// after `meanwhile` ran while the box is up; the box's text, or nothing when none came up.
// With `answer` 0 no box is waited for, and one that comes up fails the test. The list's file
// operation that `act` started has ended when it returns.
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
    if (dialog->isVisible()) {
        EXPECT_TRUE(ListRead(dialog)) << "the list was not read in time";
    }
    return asked;
}

// Clicks the button of that number on the dialog and answers the message box it brings up.
inline QString ClickAndAnswer(QWidget* dialog, int button, int answer,
                              const std::function<void()>& meanwhile = {}) {
    return ActAndAnswer(
        dialog, [&] { ClickButton(dialog, button); }, answer, meanwhile);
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

// Clicks the dialog's 打开 or 保存 and answers the overwrite question with `answer` (0: none
// is asked); closes a dialog that stays open. The question asked, and whether the button closed
// the dialog.
inline std::pair<QString, bool> PressOk(QWidget* dialog, int answer) {
    const QString asked = ClickAndAnswer(dialog, 1, answer);
    const bool closed = !dialog->isVisible();
    if (!closed) {
        ClickButton(dialog, 2);
    }
    return {asked, closed};
}

inline const QString kOverwrite = QStringLiteral("文件已存在，要覆盖原文件吗？");

// The found file of that name in that folder, or none.
inline QTreeWidgetItem* FoundRow(QWidget* dialog, const QString& name, const fs::path& folder) {
    QTreeWidget* list = ListOf(dialog);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        std::error_code error;
        if (item->text(0) == name &&
            fs::equivalent(fs::path(item->text(1).toStdString()), folder, error)) {
            return item;
        }
    }
    return nullptr;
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

// The names of a folder as its own listing gives them.
inline QStringList Listed(const fs::path& folder) {
    QStringList names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.append(Q(entry.path().filename()));
    }
    names.sort();
    return names;
}

// Opens the folder combo with a click and clicks the entry of that path in its list.
inline void ChooseFromFolderCombo(QWidget* dialog, const QString& path) {
    auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("3025"));
    QTest::mouseClick(combo, Qt::LeftButton, Qt::NoModifier, combo->rect().center());
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 10000));
    const QModelIndex entry = list->model()->index(combo->findData(path), 0);
    ASSERT_TRUE(entry.isValid()) << path.toStdString();
    list->scrollTo(entry);
    // The list lets a click through only a moment after it opened (the double-click time), as
    // the button that opened it may still come up: the click is given until the list takes it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                              list->visualRect(entry).center());
            return !list->isVisible();
        },
        10000));
    QApplication::processEvents();
}

// Does `act` and answers the message boxes it brings up, one after the other, with `answers`;
// `before` runs while the first box is up, before it is answered. Their texts.
inline QStringList ActAndAnswerEach(const std::function<void()>& act,
                                    const std::vector<int>& answers,
                                    const std::function<void()>& before = {}) {
    QStringList texts;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (texts.size() >= static_cast<qsizetype>(answers.size()) || box == nullptr ||
            !box->isVisible() || box->objectName() != QStringLiteral("CDlgMsg") ||
            box->property("answered").toBool()) {
            return;
        }
        box->setProperty("answered", true);
        auto* text = box->findChild<QLabel*>(QStringLiteral("2023"));
        texts.append(text != nullptr ? text->text() : QString());
        if (texts.size() == 1 && before) {
            before();
        }
        auto* reply = box->findChild<QAbstractButton*>(QString::number(answers[texts.size() - 1]));
        if (reply == nullptr) {
            ADD_FAILURE() << "no button " << answers[texts.size() - 1] << ": " << DialogTexts(box);
            box->close();
            return;
        }
        QTest::mouseClick(reply, Qt::LeftButton, Qt::NoModifier, reply->rect().center());
    });
    watch.start(5);
    act();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return texts.size() >= static_cast<qsizetype>(answers.size()); }, 20000))
        << texts.join(u'|').toStdString();
    return texts;
}

}  // namespace jq::testing
