// The view's file commands reach the suite's file dialog (libDorvel.so from the program
// folder): open, merge, save as with the drawing info edited in the dialog, code load, the
// list's menu of the open dialog, favourites and the way back to folders whose names are no
// UTF-8, the list's entries where assistive tools are offered them, what choosing a folder
// shows beside the list, pastes and renames through links, the search's trash rule, a stick
// that stops answering; and without the library the operator is told.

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
#include <QTreeWidget>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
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
#include "JQ/workspace/tests/dorvel_dialog_fixture.h"
#include "JQ/workspace/tests/frame_fixture.h"
#include "JQ/workspace/tests/program_fixture.h"
#include "platform/file_bytes.h"
#include "platform/testing/fat_image.h"
#include "platform/testing/no_new_threads.h"
#include "platform/text_codec.h"

namespace jq::testing {
namespace {

namespace fs = std::filesystem;

QString Q(const fs::path& path) {
    return QString::fromStdString(path.string());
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
        WhenModal([this, path, edit](QWidget* dialog) {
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

TEST_F(DorvelDialog, OpenMergeAndCodeLoadUseTheSuitesDialog) {
    WriteDrawing(folder / "a.jq", 40, {u"甲", u"", u"", u"", u""});
    WriteDrawing(folder / "b.jq", 20, {});
    settings.modified = 0;
    Answer(Q(folder / "a.jq"));
    frame->View().OnFileOpen();
    EXPECT_EQ(View().layers.path, (folder / "a.jq").u16string());
    EXPECT_EQ(View().layers.info.title, u"甲");

    Answer(Q(folder / "b"));
    frame->View().OnFileMerge();
    std::size_t lines = 0;
    for (const auto& layer : View().layers) {
        lines += layer->lines.GetCount();
    }
    EXPECT_EQ(lines, 2u);

    Answer(QString::fromUtf8(JQ_WORKSPACE_TEST_DATA "/plate_outer.3b"));
    View().SendCommand(command_id::kLoadCode);
    LetEventsRun();
    EXPECT_FALSE(View().codeList.records.empty());

    // A cancelled open changes nothing (the merged drawing is not saved first).
    notifier.Answer({wedm::kIdNo});
    Answer(QString());
    frame->View().OnFileOpen();
    EXPECT_EQ(View().layers.path, (folder / "a.jq").u16string());

    ASSERT_EQ(titles.size(), 4u);
    EXPECT_EQ(titles[0], QStringLiteral("打开"));
    EXPECT_EQ(firstTypes[0], QStringLiteral("JQ线切割图形文件(*.jq)"));
    EXPECT_TRUE(firstTypes[2].contains(QStringLiteral("3b")));
    ASSERT_EQ(notifier.shown.size(), 1u);
    EXPECT_EQ(notifier.LastText(), u"文件未保存，要现在保存吗？");
}

TEST_F(DorvelDialog, SaveAsWritesTheInfoEditedInTheDialog) {
    DrawLines(2);
    View().layers.info = {u"旧图名", u"", u"", u"", u""};
    Answer(QStringLiteral("part"), [](QWidget* dialog) {
        // The info panel: the one with the writer combo (the search form has a field 3019).
        auto* writer = dialog->findChild<QComboBox*>(QStringLiteral("3019"));
        ASSERT_NE(writer, nullptr);
        QWidget* panel = writer->parentWidget();
        panel->findChild<QLineEdit*>(QStringLiteral("3027"))->setText(QStringLiteral("新图名"));
        panel->findChild<QComboBox*>(QStringLiteral("3019"))->setEditText(QStringLiteral("张工"));
        panel->findChild<QComboBox*>(QStringLiteral("3022"))->setEditText(QStringLiteral("Cr12"));
    });
    View().currentFolder = folder.u16string() + u"/";
    ASSERT_TRUE(frame->View().OnFileSaveAs());
    const fs::path saved = folder / "part.jq";
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_EQ(titles.at(0), QStringLiteral("另存为"));
    // Only the dialog asked about the file; nothing else did.
    EXPECT_TRUE(notifier.shown.empty());

    // Reopening shows the texts.
    settings.modified = 0;
    frame->View().OnFileNew();
    EXPECT_TRUE(View().layers.info.title.empty());
    Answer(Q(saved));
    frame->View().OnFileOpen();
    EXPECT_EQ(View().layers.info.title, u"新图名");
    EXPECT_EQ(View().layers.info.writer, u"张工");
    EXPECT_EQ(View().layers.info.material, u"Cr12");
}

TEST_F(DorvelDialog, RowMenuOfTheOpenDialogActsOnTheClickedFileInADeepFolder) {
    const fs::path deep = folder / "图纸" / "2024年" / "客户甲" / "中文English零件图纸";
    fs::create_directories(deep);
    WriteDrawing(deep / "a.jq", 40, {u"甲", u"", u"", u"", u""});
    WriteDrawing(deep / "b.jq", 20, {});
    WriteDrawing(deep / "c.jq", 30, {});
    View().currentFolder = deep.u16string() + u"/";
    settings.modified = 0;
    const char* shots = std::getenv("WEDM_SCREENSHOTS");
    const fs::path shotFolder = shots != nullptr ? fs::path(shots) : folder;
    QString comboText;
    QString renameSelection;
    WhenModal([&](QWidget* dialog) {
        auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("3025"));
        comboText = combo->currentText().trimmed();
        ChooseFromRowMenu(dialog, QStringLiteral("b.jq"), QStringLiteral("删除"),
                          shotFolder / "jq_open_delete_menu.png");
        if (QLineEdit* edit = OpenRowEditor(dialog, QStringLiteral("c.jq"),
                                            shotFolder / "jq_open_rename_menu.png")) {
            renameSelection = edit->selectedText();
            Shoot(dialog, nullptr, shotFolder / "jq_open_rename.png");
            QTest::keyClicks(edit, QStringLiteral("d"));
            EnterInEditor(edit);
        }
        QApplication::processEvents();
        Shoot(dialog, nullptr, shotFolder / "jq_open_after.png");
        dialog->findChild<QLineEdit*>(QStringLiteral("3037"))->setText(QStringLiteral("a.jq"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    frame->Action(frame_command::kFileOpen)->trigger();
    LetEventsRun();

    EXPECT_EQ(comboText, QStringLiteral("中文English零件图纸"));
    EXPECT_FALSE(fs::exists(deep / "b.jq"));
    EXPECT_TRUE(fs::exists(fs::path(std::getenv("XDG_DATA_HOME")) / "Trash/files/b.jq"));
    EXPECT_EQ(renameSelection, QStringLiteral("c"));
    EXPECT_TRUE(fs::exists(deep / "d.jq"));
    EXPECT_FALSE(fs::exists(deep / "c.jq"));
    EXPECT_EQ(View().layers.path, (deep / "a.jq").u16string());
    EXPECT_TRUE(notifier.shown.empty()) << wedm::Utf16ToUtf8(notifier.LastText());
}

// A drawing opened from a folder whose name is no UTF-8 (GBK bytes from another system):
// Save As, chosen from the File menu, shows that folder with the drawing in it, and a bare
// name typed into the dialog is saved there.
TEST_F(DorvelDialog, SaveAsWithABareNameSavesIntoTheDrawingsFolderWhoseNameIsNoUtf8) {
    // GBK bytes of 图层 and 层.
    const fs::path drawings = folder / "\xCD\xBC\xB2\xE3";
    fs::create_directories(drawings);
    const fs::path drawing = drawings / "\xB2\xE3.jq";
    WriteDrawing(folder / "written.jq", 40, {});
    fs::rename(folder / "written.jq", drawing);
    settings.modified = 0;
    frame->View().OpenDrawingFile(
        QString::fromStdU16String(wedm::FileNameToUtf16(drawing.native())));
    LetEventsRun();
    ASSERT_EQ(View().layers.path, wedm::FileNameToUtf16(drawing.native()));

    QStringList listed;
    QString comboText;
    Answer(QStringLiteral("part"), [&](QWidget* dialog) {
        auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("3026"));
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            listed.append(list->topLevelItem(i)->text(0));
        }
        comboText = dialog->findChild<QComboBox*>(QStringLiteral("3025"))->currentText();
        const fs::path shots =
            fs::path(std::getenv("WEDM_TEST_BIN_DIR")).parent_path() / "screenshots";
        fs::create_directories(shots);
        Shoot(dialog, nullptr, shots / "save_as_gbk_folder.png");
    });
    ChooseFromFileMenu(57604);  // 另存为

    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0], QStringLiteral("另存为"));
    EXPECT_EQ(listed,
              QStringList({QString::fromStdU16String(wedm::FileNameToUtf16("\xB2\xE3.jq"))}));
    EXPECT_EQ(comboText.trimmed(),
              QString::fromStdU16String(wedm::FileNameToUtf16("\xCD\xBC\xB2\xE3")));
    EXPECT_TRUE(fs::exists(drawings / "part.jq"));
    EXPECT_FALSE(fs::exists(fs::path(std::getenv("HOME")) / "part.jq"));
    EXPECT_EQ(View().layers.path, wedm::FileNameToUtf16((drawings / "part.jq").native()));
    EXPECT_EQ(frame->Document().Title(),
              QString::fromStdU16String(wedm::FileNameToUtf16((drawings / "part.jq").native())));
    EXPECT_TRUE(notifier.shown.empty()) << wedm::Utf16ToUtf8(notifier.LastText());
}

QString NameOf(const std::string& bytes) {
    return QString::fromStdU16String(wedm::FileNameToUtf16(bytes));
}

// Opens the favourites menu with its tool button and clicks the entry of that text; the
// menu's entries as it showed them, shot over the dialog.
QStringList ChooseFavourite(QWidget* dialog, const QString& entry, const char* shot) {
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

// A folder whose name is no UTF-8 (GBK bytes of 测试, made by its bytes) is added to the
// favourites in one open dialog; after a restart of the program it is chosen from them in the
// next, which lists its files, and the back button returns to it; after another restart the
// dialog opens on it, the folder of the drawing opened from there, and still offers it.
TEST_F(DorvelDialog, FavouriteAndWayBackKeepAFolderWhoseNameIsNoUtf8) {
    const std::string gbkName = "\xB2\xE2\xCA\xD4";
    const fs::path gbk = folder / gbkName;
    ASSERT_EQ(::mkdir(gbk.c_str(), 0755), 0);
    WriteDrawing(folder / "a.jq", 40, {u"甲", u"", u"", u"", u""});
    WriteDrawing(folder / "b.jq", 20, {});
    fs::rename(folder / "a.jq", gbk / "a.jq");
    fs::rename(folder / "b.jq", gbk / "b.jq");
    // No favourites from before.
    profile.WriteProfileString(u"FileDialog", nullptr, nullptr);
    View().currentFolder = folder.u16string() + u"/";
    settings.modified = 0;
    const QString gbkLabel = NameOf(gbkName);
    const QString gbkPath = NameOf(gbk.native());
    const QStringList files = {QStringLiteral("a.jq"), QStringLiteral("b.jq")};

    // The first dialog: into the folder, which is added to the favourites; then cancelled.
    QStringList firstRows;
    QStringList firstMenu;
    WhenModal([&](QWidget* dialog) {
        OpenRow(dialog, gbkLabel);
        firstRows = Rows(dialog);
        firstMenu =
            ChooseFavourite(dialog, QStringLiteral("添加到收藏夹"), "favourite_add_gbk.png");
        ClickButton(dialog, 2);
    });
    ChooseFromFileMenu(frame_command::kFileOpen);
    EXPECT_EQ(firstRows, files);
    EXPECT_EQ(firstMenu,
              QStringList({QStringLiteral("添加到收藏夹"), QStringLiteral("(没有收藏)")}));
    // On the disk the favourite is the file URI of the folder's bytes.
    {
        wedm::ProfileStore reread{"JQ"};
        std::vector<char16_t> stored(4096, u'\0');
        reread.GetProfileString(u"FileDialog", u"A", u"", stored.data(), 4096);
        const QString value = QString::fromStdU16String(stored.data());
        EXPECT_TRUE(value.startsWith(QStringLiteral("file:///"))) << value.toStdString();
        EXPECT_TRUE(value.endsWith(QStringLiteral("/%B2%E2%CA%D4"))) << value.toStdString();
    }

    // The next dialog: the favourite lists the folder's files; up and back return to them.
    Restart();
    QStringList startRows;
    QStringList secondMenu;
    QStringList favouriteRows;
    QString favouriteCombo;
    QStringList upRows;
    QStringList backRows;
    QString backCombo;
    WhenModal([&](QWidget* dialog) {
        startRows = Rows(dialog);
        secondMenu = ChooseFavourite(dialog, gbkPath, "favourite_menu_gbk.png");
        favouriteRows = Rows(dialog);
        auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("3025"));
        favouriteCombo = combo->currentText().trimmed();
        ClickButton(dialog, 3029);  // up
        upRows = Rows(dialog);
        ClickButton(dialog, 3021);  // back
        backRows = Rows(dialog);
        backCombo = combo->currentText().trimmed();
        dialog->grab().save(ShotPath("back_to_gbk_folder.png"));
        OpenRow(dialog, QStringLiteral("a.jq"));
    });
    ChooseFromFileMenu(frame_command::kFileOpen);
    EXPECT_EQ(startRows, QStringList({gbkLabel}));
    EXPECT_EQ(secondMenu, QStringList({QStringLiteral("添加到收藏夹"), gbkPath}));
    EXPECT_EQ(favouriteRows, files);
    EXPECT_EQ(favouriteCombo, gbkLabel);
    EXPECT_EQ(upRows, QStringList({gbkLabel}));
    EXPECT_EQ(backRows, files);
    EXPECT_EQ(backCombo, gbkLabel);
    EXPECT_EQ(View().layers.path, wedm::FileNameToUtf16((gbk / "a.jq").native()));
    EXPECT_EQ(View().layers.info.title, u"甲");

    // The dialog after that opens on the drawing's folder and still offers the favourite.
    Restart();
    QStringList thirdRows;
    QStringList thirdMenu;
    WhenModal([&](QWidget* dialog) {
        thirdRows = Rows(dialog);
        thirdMenu = ChooseFavourite(dialog, QString(), "favourite_remove_gbk.png");
        ClickButton(dialog, 2);
    });
    ChooseFromFileMenu(frame_command::kFileOpen);
    EXPECT_EQ(thirdRows, files);
    EXPECT_EQ(thirdMenu, QStringList({QStringLiteral("从收藏中移除"), gbkPath}));
    EXPECT_TRUE(notifier.shown.empty()) << wedm::Utf16ToUtf8(notifier.LastText());
}

// What the operator sees at the list's top left corner: the report's header over search
// results, the names themselves over a folder.
bool HeaderShown(QWidget* dialog) {
    QTreeWidget* list = ListOf(dialog);
    QWidget* seen = dialog->childAt(list->parentWidget()->mapTo(dialog, QPoint(8, 6)));
    return seen != nullptr && list->header()->isAncestorOf(seen);
}

QString SelectedLabel(QWidget* dialog) {
    const auto selected = ListOf(dialog)->selectedItems();
    return selected.size() == 1 ? selected.first()->text(0) : QString();
}

// A new folder made, or the list refreshed, while search results are shown brings the shown
// folder back as names, with the new folder among them and chosen.
TEST_F(DorvelDialog, NewFolderAndRefreshOverSearchResultsShowTheFolderAgain) {
    const fs::path drawings = folder / "drawings";
    fs::create_directories(drawings / "old");
    WriteDrawing(drawings / "a.jq", 40, {});
    WriteDrawing(drawings / "old" / "b.jq", 20, {});
    View().currentFolder = drawings.u16string() + u"/";
    settings.modified = 0;
    const QString made = QStringLiteral("新文件夹 (1)");
    QStringList found;
    bool foundAsReport = false;
    QStringList afterNew;
    QString chosenAfterNew;
    bool afterNewAsNames = false;
    QStringList afterRefresh;
    QString chosenAfterRefresh;
    bool afterRefreshAsNames = false;
    WhenModal([&](QWidget* dialog) {
        SearchFromTheTab(dialog);
        found = Rows(dialog);
        foundAsReport = HeaderShown(dialog);
        dialog->grab().save(ShotPath("dorvel_search_results.png"));
        ClickButton(dialog, 3030);  // 创建新文件夹
        afterNew = Rows(dialog);
        chosenAfterNew = SelectedLabel(dialog);
        afterNewAsNames = !HeaderShown(dialog);
        dialog->grab().save(ShotPath("dorvel_new_folder_after_search.png"));

        SearchFromTheTab(dialog);
        fs::create_directory(drawings / "外部");
        // The empty part of the report, below its rows.
        QTreeWidget* list = ListOf(dialog);
        const QPoint below =
            EntryMiddle(list, list->topLevelItem(list->topLevelItemCount() - 1)) + QPoint(0, 40);
        ChooseFromMenuAt(dialog, list, below, QStringLiteral("刷新(&E)"),
                         fs::path(ShotPath("dorvel_refresh_menu.png").toStdString()));
        afterRefresh = Rows(dialog);
        chosenAfterRefresh = SelectedLabel(dialog);
        afterRefreshAsNames = !HeaderShown(dialog);
        ClickButton(dialog, 2);
    });
    ChooseFromFileMenu(frame_command::kFileOpen);

    EXPECT_EQ(found, QStringList({QStringLiteral("a.jq"), QStringLiteral("b.jq")}));
    EXPECT_TRUE(foundAsReport);
    EXPECT_TRUE(fs::is_directory(drawings / made.toStdString()));
    EXPECT_EQ(afterNew, QStringList({QStringLiteral("old"), made, QStringLiteral("a.jq")}));
    EXPECT_EQ(chosenAfterNew, made);
    EXPECT_TRUE(afterNewAsNames);
    EXPECT_EQ(afterRefresh, QStringList({QStringLiteral("old"), QStringLiteral("外部"), made,
                                         QStringLiteral("a.jq")}));
    EXPECT_EQ(chosenAfterRefresh, made);
    EXPECT_TRUE(afterRefreshAsNames);
    EXPECT_TRUE(notifier.shown.empty()) << wedm::Utf16ToUtf8(notifier.LastText());
}

// An assistive tool right-clicks "b.jq" at the middle of the rectangle the dialog's
// accessibility interfaces give for it, among a.jq, b.jq and c.jq, and chooses 删除 from the
// menu: b.jq goes to the trash, and nothing else does.
TEST_F(DorvelDialogInProgram, DeleteWhereAToolIsOfferedAFileTrashesThatFile) {
    for (const char* name : {"a.jq", "b.jq", "c.jq"}) {
        WriteDrawing(drawings / name, 20, {});
    }
    const std::string deleted = Bytes(drawings / "b.jq");
    const fs::path trash = fs::path(std::getenv("XDG_DATA_HOME")) / "Trash";
    const std::set<fs::path> trashedBefore = FilesIn(trash / "files");
    QStringList offered;
    QStringList rowsAfter;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        QTreeWidget* list = ListOf(dialog);
        std::optional<QRect> place;
        for (const dorvel::AccessibleEntry& entry : dorvel::AccessibleEntries(dialog)) {
            if (entry.hidden || entry.view == nullptr ||
                !list->parentWidget()->isAncestorOf(entry.view)) {
                continue;
            }
            offered << entry.name;
            if (entry.name == QStringLiteral("b.jq")) {
                place = entry.rect;
            }
        }
        if (place) {
            const QPoint at = ShownView(list)->viewport()->mapFromGlobal(place->center());
            ChooseFromMenuAt(dialog, list, at, QStringLiteral("删除"),
                             fs::path(ShotPath("dorvel_tool_delete_menu.png").toStdString()));
        }
        rowsAfter = Rows(dialog);
        ClickButton(dialog, 2);
    });

    EXPECT_EQ(offered, QStringList({"a.jq", "b.jq", "c.jq"}));
    EXPECT_FALSE(fs::exists(drawings / "b.jq"));
    EXPECT_TRUE(fs::exists(drawings / "a.jq"));
    EXPECT_TRUE(fs::exists(drawings / "c.jq"));
    EXPECT_EQ(rowsAfter, QStringList({"a.jq", "c.jq"}));
    // One file more in the trash: b.jq's bytes, put there from b.jq's place.
    std::vector<fs::path> trashed;
    for (const fs::path& file : FilesIn(trash / "files")) {
        if (trashedBefore.count(file) == 0) {
            trashed.push_back(file);
        }
    }
    ASSERT_EQ(trashed.size(), 1u);
    EXPECT_EQ(Bytes(trashed[0]), deleted);
    const std::string info =
        Bytes(trash / "info" / (trashed[0].filename().string() + ".trashinfo"));
    EXPECT_NE(info.find("Path=" + (drawings / "b.jq").string() + "\n"), std::string::npos) << info;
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

BesideTheList LookBeside(QWidget* dialog) {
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
bool Previewed(QWidget* dialog, const QString& size, const QString& title = QString()) {
    return QTest::qWaitFor(
        [&] {
            const BesideTheList seen = LookBeside(dialog);
            return seen.ink > 20 && seen.status.contains(size) &&
                   (title.isEmpty() || seen.title == title);
        },
        20000);
}

// Clicks the row of a drawing and waits until its preview is drawn, its size on the status line.
void PreviewRow(QWidget* dialog, const QString& label, const QString& size,
                const QString& title = QString()) {
    ClickRow(dialog, label);
    EXPECT_TRUE(Previewed(dialog, size, title)) << label.toStdString();
}

void ExpectNoPreview(const BesideTheList& seen, const QString& status) {
    EXPECT_EQ(seen.status, status);
    EXPECT_EQ(seen.type, QString());
    EXPECT_EQ(seen.date, QString());
    EXPECT_EQ(seen.title, QString());
    EXPECT_EQ(seen.ink, 0);
}

// A native drawing's title longer than a 260-byte window is previewed whole in the info panel,
// as opening it reads it; a drawing cut inside its writer's name shows no part of that name.
TEST_F(DorvelDialogInProgram, ThePreviewShowsTheDrawingInfoThatOpeningReads) {
    std::ofstream(drawings / "long.jq", std::ios::binary) << jq::testing::LongTitleDrawing();
    std::ofstream(drawings / "cut.jq", std::ios::binary) << jq::testing::CutInsideItsInfoDrawing();
    const QString longTitle = QString::fromStdU16String(std::u16string(200, u'题'));
    QString previewedLong;
    QString previewedCutTitle;
    QString previewedCutWriter = QStringLiteral("(not looked)");
    OpenFromTheFileMenu([&](QWidget* dialog) {
        PreviewRow(dialog, QStringLiteral("long.jq"), QStringLiteral("尺寸:40.00"));
        previewedLong = LookBeside(dialog).title;
        ClickRow(dialog, QStringLiteral("cut.jq"));
        // The info panel: the one with the writer combo (the search form has a field 3019).
        auto* writer = dialog->findChild<QComboBox*>(QStringLiteral("3019"));
        QWidget* panel = writer->parentWidget();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return panel->findChild<QLineEdit*>(QStringLiteral("3027"))->text() == "法兰"; },
            20000));
        previewedCutTitle = LookBeside(dialog).title;
        previewedCutWriter = writer->currentText();
        OpenRow(dialog, QStringLiteral("long.jq"));
        if (dialog->isVisible()) {
            ClickButton(dialog, 2);
        }
    });
    EXPECT_EQ(previewedLong, longTitle);
    EXPECT_EQ(View().layers.info.title, longTitle.toStdU16String());
    EXPECT_EQ(previewedCutTitle, QStringLiteral("法兰"));
    EXPECT_EQ(previewedCutWriter, QString());
}

// A drawing larger than the memory the program can get (a drawing's start, then a hole), clicked
// in the dialog of 文件 → 打开: the preview draws nothing and the status line says why; the
// search, which reads drawings' heads only, lists it; the dialog goes on previewing.
TEST_F(DorvelDialogInProgram, ADrawingTooLargeForTheMemoryIsToldOnTheStatusLine) {
    WriteDrawing(drawings / "a.jq", 40, {u"甲", u"", u"", u"", u""});
    const std::uint64_t size = 2 * wedm::MemoryLeft() + (std::uint64_t{1} << 30);
    const std::u16string tooLarge = wedm::FileTooLargeText(size, 0);
    const QString told = QString::fromStdU16String(tooLarge.substr(0, tooLarge.find(u"仅") + 1));
    WriteDrawing(drawings / "huge.jq", 20, {u"乙", u"", u"", u"", u""});
    ASSERT_EQ(truncate((drawings / "huge.jq").c_str(), static_cast<off_t>(size)), 0);
    std::vector<BesideTheList> refused;
    QStringList found;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        // After another drawing's preview, and again after its own refusal.
        for (int i = 0; i < 2; ++i) {
            if (i == 0) {
                PreviewRow(dialog, QStringLiteral("a.jq"), QStringLiteral("尺寸:40.00"));
            }
            ClickRow(dialog, QStringLiteral("huge.jq"));
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return LookBeside(dialog).status.startsWith(told); }, 20000));
            refused.push_back(LookBeside(dialog));
        }
        dialog->grab().save(ShotPath("dorvel_too_large.png"));
        // The whole reason is on the screen, the memory left at its end too.
        auto* status = dialog->findChild<QLabel*>(QStringLiteral("3034"));
        EXPECT_LE(status->fontMetrics().horizontalAdvance(status->text()),
                  status->contentsRect().width());
        SearchFromTheTab(dialog);
        QTreeWidget* list = ListOf(dialog);
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            found << list->topLevelItem(i)->text(0);
        }
        PreviewRow(dialog, QStringLiteral("a.jq"), QStringLiteral("尺寸:40.00"));
        ClickButton(dialog, 2);
    });
    ASSERT_EQ(refused.size(), 2u);
    for (const BesideTheList& seen : refused) {
        EXPECT_TRUE(seen.status.startsWith(told)) << seen.status.toStdString();
        EXPECT_TRUE(
            seen.status.contains(QRegularExpression(QStringLiteral("仅[0-9.]+ [GMK]B。$"))));
        EXPECT_EQ(seen.ink, 0);
    }
    EXPECT_TRUE(found.contains(QStringLiteral("huge.jq"))) << found.join(' ').toStdString();
}

// No thread can be started (no memory left for its stack) when 文件 → 打开 is chosen: the
// dialog opens all the same; the clicked drawing is not previewed and the search does not
// begin, the status line saying why; 打开 then opens the drawing.
TEST_F(DorvelDialogInProgram, WithoutThreadsTheOpenDialogSaysWhyAndOpensTheDrawing) {
    WriteAAndB();
    QString afterClick;
    QString afterSearch;
    QString searchButton;
    QStringList rows;
    {
        wedm::test::NoNewThreads noThreads;
        OpenFromTheFileMenu([&](QWidget* dialog) {
            ClickRow(dialog, QStringLiteral("a.jq"));
            afterClick = LookBeside(dialog).status;
            auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("3013"));
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                              tabs->tabBar()->tabRect(1).center());
            auto* start = dialog->findChild<QWidget*>(QStringLiteral("3002"))
                              ->findChild<QPushButton*>(QStringLiteral("1"));
            QTest::mouseClick(start, Qt::LeftButton, {}, start->rect().center());
            QApplication::processEvents();
            afterSearch = LookBeside(dialog).status;
            searchButton = start->text();
            rows = Rows(dialog);
            dialog->grab().save(ShotPath("dorvel_no_threads.png"));
            ClickRow(dialog, QStringLiteral("a.jq"));
            ClickButton(dialog, 1);
        });
        LetEventsRun();
    }
    EXPECT_EQ(afterClick, QStringLiteral(" 内存不足，无法预览。"));
    EXPECT_EQ(afterSearch, QStringLiteral(" 内存不足，无法开始搜索。"));
    EXPECT_EQ(searchButton, QStringLiteral("开始搜索"));
    EXPECT_EQ(rows, QStringList({"a.jq", "b.jq"}));
    EXPECT_EQ(View().layers.path, (drawings / "a.jq").u16string());
    EXPECT_EQ(View().layers.info.title, u"甲");
}

// A drawing whose name is no UTF-8 (GBK bytes of 层, from another system), clicked in the dialog
// of 文件 → 打开: it is previewed with its date, asked of the file by its own name.
TEST_F(DorvelDialogInProgram, ADrawingWhoseNameIsNoUtf8IsPreviewedWithItsDate) {
    const fs::path drawing = drawings / "\xB2\xE3.jq";
    WriteDrawing(drawings / "a.jq", 40, {u"甲", u"", u"", u"", u""});
    fs::rename(drawings / "a.jq", drawing);
    struct stat info {};
    ASSERT_EQ(stat(drawing.c_str(), &info), 0);
    std::tm local{};
    ASSERT_NE(localtime_r(&info.st_mtime, &local), nullptr);
    char written[32];
    std::strftime(written, sizeof written, "%Y-%m-%d", &local);
    BesideTheList previewed;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        PreviewRow(dialog, QString::fromStdU16String(wedm::FileNameToUtf16("\xB2\xE3.jq")),
                   QStringLiteral("尺寸:40.00"));
        previewed = LookBeside(dialog);
        ClickButton(dialog, 2);
    });
    EXPECT_TRUE(previewed.date.endsWith(QString::fromLatin1(written)))
        << previewed.date.toStdString();
    EXPECT_GT(previewed.ink, 0);
}

// In the dialog of 文件 → 打开 a drawing clicked at its row is previewed; the new folder that
// 创建新文件夹 then makes and chooses shows what a click on a folder's row shows: no picture,
// no type, date or drawing info, and the list's count on the status line; its name is in the
// name field. 刷新 over search
// results, after a drawing chosen among them that the folder does not list, shows the same.
TEST_F(DorvelDialogInProgram, NewFolderAfterAPreviewShowsWhatChoosingAFolderShows) {
    fs::create_directories(drawings / "old");
    WriteDrawing(drawings / "a.jq", 40, {u"甲", u"", u"", u"", u""});
    WriteDrawing(drawings / "old" / "b.jq", 20, {u"乙", u"", u"", u"", u""});
    BesideTheList previewed;
    BesideTheList afterNewFolder;
    BesideTheList afterFolderClick;
    QString chosenAfterNewFolder;
    BesideTheList afterRefresh;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        PreviewRow(dialog, QStringLiteral("a.jq"), QStringLiteral("尺寸:40.00"),
                   QStringLiteral("甲"));
        previewed = LookBeside(dialog);
        ClickButton(dialog, 3030);  // 创建新文件夹
        LetEventsRun();
        afterNewFolder = LookBeside(dialog);
        chosenAfterNewFolder = SelectedLabel(dialog);
        dialog->grab().save(ShotPath("dorvel_new_folder_after_preview.png"));

        PreviewRow(dialog, QStringLiteral("a.jq"), QStringLiteral("尺寸:40.00"));
        ClickRow(dialog, QStringLiteral("old"));
        LetEventsRun();
        afterFolderClick = LookBeside(dialog);

        SearchFromTheTab(dialog);
        PreviewRow(dialog, QStringLiteral("b.jq"), QStringLiteral("尺寸:20.00"));
        QTreeWidget* list = ListOf(dialog);
        const QPoint below =
            EntryMiddle(list, list->topLevelItem(list->topLevelItemCount() - 1)) + QPoint(0, 40);
        ChooseFromMenuAt(dialog, list, below, QStringLiteral("刷新(&E)"),
                         fs::path(ShotPath("dorvel_refresh_after_preview.png").toStdString()));
        LetEventsRun();
        afterRefresh = LookBeside(dialog);
        dialog->grab().save(ShotPath("dorvel_refreshed_after_preview.png"));
        ClickButton(dialog, 2);
    });

    EXPECT_GT(previewed.ink, 20);
    EXPECT_EQ(previewed.title, QStringLiteral("甲"));
    EXPECT_EQ(previewed.name, QStringLiteral("a.jq"));
    EXPECT_EQ(chosenAfterNewFolder, QStringLiteral("新文件夹 (1)"));
    const QString count = QStringLiteral(" 3个项目（包含2个文件夹和1个匹配文件）");
    {
        SCOPED_TRACE("after the new folder");
        ExpectNoPreview(afterNewFolder, count);
        EXPECT_EQ(afterNewFolder.name, QStringLiteral("新文件夹 (1)"));
    }
    {
        SCOPED_TRACE("after a click on a folder's row");
        ExpectNoPreview(afterFolderClick, count);
    }
    EXPECT_EQ(afterNewFolder.status, afterFolderClick.status);
    EXPECT_EQ(afterFolderClick.name, QString());
    EXPECT_EQ(afterNewFolder.preview, afterFolderClick.preview);
    {
        SCOPED_TRACE("after a refresh over search results");
        ExpectNoPreview(afterRefresh, count);
        EXPECT_EQ(afterRefresh.preview, afterFolderClick.preview);
    }
}

// In the dialog of 文件 → 打开, b.jq previewed at its row leaves the list: deleted, cut and
// pasted into a subfolder, or deleted, moved or renamed by another program (the folder's
// watcher refreshes the list). Nothing of it stays beside the list: the name field is empty,
// the preview shows no picture, type, date or drawing info, and the status line tells the
// list's count, as when a folder is chosen. Renamed from its row's menu, the row stays
// chosen under its new name, and the name field and the preview follow it.
TEST_F(DorvelDialogInProgram, AFileThatLeavesTheListLeavesTheNameFieldAndThePreview) {
    const auto fromRowMenu = [](const char* entry) {
        return [entry](QWidget* dialog, const fs::path&) {
            ChooseFromRowMenu(dialog, QStringLiteral("b.jq"), QString::fromUtf8(entry),
                              fs::path(ShotPath("dorvel_leaving_menu.png").toStdString()));
        };
    };
    struct Case {
        const char* name;
        std::function<void(QWidget*, const fs::path&)> act;
        QString listed;  // the name b.jq is listed by afterwards, if any
        QString nameField;
        QString status;  // without a preview: the status line; with one: the drawing's size
    };
    const QString twoItems = QStringLiteral(" 2个项目（包含1个文件夹和1个匹配文件）");
    const Case cases[] = {
        {"删除 from its row's menu", fromRowMenu("删除"), QString(), QString(), twoItems},
        {"重命名 to d.jq from its row's menu",
         [](QWidget* dialog, const fs::path&) {
             QLineEdit* edit =
                 OpenRowEditor(dialog, QStringLiteral("b.jq"),
                               fs::path(ShotPath("dorvel_leaving_menu.png").toStdString()));
             ASSERT_NE(edit, nullptr);
             QTest::keyClicks(edit, QStringLiteral("d"));
             EnterInEditor(edit);
         },
         QStringLiteral("d.jq"), QStringLiteral("d.jq"), QStringLiteral("尺寸:20.00")},
        {"剪切, then 粘贴 in the folder old and back",
         [](QWidget* dialog, const fs::path& drawings) {
             ChooseFromRowMenu(dialog, QStringLiteral("b.jq"), QStringLiteral("剪切(&T)"),
                               fs::path(ShotPath("dorvel_leaving_menu.png").toStdString()));
             OpenRow(dialog, QStringLiteral("old"));
             PasteIntoShownFolder(dialog);
             EXPECT_EQ(Rows(dialog), QStringList({QStringLiteral("b.jq")}));
             EXPECT_TRUE(fs::exists(drawings / "old" / "b.jq"));
             ClickButton(dialog, 3021);  // back
         },
         QString(), QString(), twoItems},
        {"deleted by another program",
         [](QWidget*, const fs::path& drawings) { fs::remove(drawings / "b.jq"); }, QString(),
         QString(), twoItems},
        {"moved into old by another program",
         [](QWidget*, const fs::path& drawings) {
             fs::rename(drawings / "b.jq", drawings / "old" / "b.jq");
         },
         QString(), QString(), twoItems},
        {"renamed to e.jq by another program",
         [](QWidget*, const fs::path& drawings) {
             fs::rename(drawings / "b.jq", drawings / "e.jq");
         },
         QString(), QString(), QStringLiteral(" 3个项目（包含1个文件夹和2个匹配文件）")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t number = static_cast<std::size_t>(&c - cases);
        WriteAAndB();
        fs::create_directories(drawings / "old");
        BesideTheList previewed;
        BesideTheList seen;
        QStringList rows;
        QString chosen;
        OpenFromTheFileMenu([&](QWidget* dialog) {
            PreviewRow(dialog, QStringLiteral("b.jq"), QStringLiteral("尺寸:20.00"),
                       QStringLiteral("乙"));
            previewed = LookBeside(dialog);
            c.act(dialog, drawings);
            // Until the list shows b.jq no more, and a row it is listed by is previewed.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    seen = LookBeside(dialog);
                    rows = Rows(dialog);
                    return !rows.contains(QStringLiteral("b.jq")) &&
                           (c.listed.isEmpty() ||
                            (seen.ink > 20 && seen.status.contains(c.status) &&
                             seen.title == QStringLiteral("乙")));
                },
                10000));
            chosen = SelectedLabel(dialog);
            dialog->grab().save(
                ShotPath(("dorvel_left_the_list_" + std::to_string(number) + ".png").c_str()));
            ClickButton(dialog, 2);
        });
        EXPECT_EQ(previewed.name, QStringLiteral("b.jq"));
        EXPECT_EQ(previewed.title, QStringLiteral("乙"));
        EXPECT_EQ(seen.name, c.nameField);
        EXPECT_EQ(chosen, c.listed);
        if (c.listed.isEmpty()) {
            ExpectNoPreview(seen, c.status);
        } else {
            EXPECT_TRUE(rows.contains(c.listed));
            EXPECT_GT(seen.ink, 20);
            EXPECT_TRUE(seen.status.contains(c.status)) << seen.status.toStdString();
            EXPECT_EQ(seen.title, QStringLiteral("乙"));
        }
        EXPECT_FALSE(fs::exists(drawings / "b.jq"));
        EXPECT_TRUE(fs::exists(drawings / "a.jq"));
    }
}

// Marks the list's rows; a reload of the list makes new rows, which bear no mark.
constexpr int kMarkRole = Qt::UserRole + 100;
void MarkRows(QWidget* dialog) {
    QTreeWidget* list = ListOf(dialog);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        list->topLevelItem(i)->setData(0, kMarkRole, true);
    }
}
bool RowsReloaded(QWidget* dialog) {
    QTreeWidget* list = ListOf(dialog);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->data(0, kMarkRole).toBool()) {
            return false;
        }
    }
    return true;
}

// Clicks the button of that number on the dialog and answers the message box it brings up.
QString ClickAndAnswer(QWidget* dialog, int button, int answer,
                       const std::function<void()>& meanwhile = {}) {
    return ActAndAnswer(
        dialog, [&] { ClickButton(dialog, button); }, answer, meanwhile);
}

// 文件 → 另存为 of a.jq proposes its name; a.jq clicked in the list is chosen, and "newpart"
// typed over its name is the operator's: while another program adds a drawing, a file the type
// hides and removes the drawing again, the list follows the folder and the name field keeps
// "newpart". 保存 saves newpart.jq, asking nothing, and a.jq stays as it was.
TEST_F(DorvelDialogInProgram, ANameTypedOverTheChosenFileStaysWhileTheFolderChanges) {
    WriteDrawing(drawings / "a.jq", 40, {u"甲", u"", u"", u"", u""});
    const std::string before = Bytes(drawings / "a.jq");
    app->settings.modified = 0;
    Widget().OpenDrawingFile(Q(drawings / "a.jq"));
    LetEventsRun();
    ASSERT_EQ(View().layers.path, (drawings / "a.jq").u16string());
    app->settings.modified = 0;
    QString proposed;
    QString chosenAtStart;
    std::vector<std::pair<std::string, QString>> typedAfter;
    QStringList rowsAfter;
    QString askedAtSave = QStringLiteral("(not clicked)");
    bool closed = false;
    WhenModal([&](QWidget* dialog) {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("3037"));
        proposed = name->text();
        ClickRow(dialog, QStringLiteral("a.jq"));
        chosenAtStart = name->text();
        TypeName(dialog, QStringLiteral("newpart"));
        const auto change = [&](const char* what, const std::function<void()>& act,
                                const std::function<bool()>& done) {
            MarkRows(dialog);
            act();
            EXPECT_TRUE(QTest::qWaitFor([&] { return RowsReloaded(dialog) && done(); }, 10000))
                << what;
            LetEventsRun();
            typedAfter.emplace_back(what, name->text());
        };
        change(
            "b.jq added", [&] { WriteDrawing(drawings / "b.jq", 20, {}); },
            [&] { return Rows(dialog).contains(QStringLiteral("b.jq")); });
        change(
            "note.txt added", [&] { std::ofstream(drawings / "note.txt") << "x"; },
            [] { return true; });
        change(
            "b.jq removed", [&] { fs::remove(drawings / "b.jq"); },
            [&] { return !Rows(dialog).contains(QStringLiteral("b.jq")); });
        rowsAfter = Rows(dialog);
        dialog->grab().save(ShotPath("dorvel_typed_name_kept.png"));
        askedAtSave = ClickAndAnswer(dialog, 1, wedm::kIdNo);
        closed = !dialog->isVisible();
        if (!closed) {
            ClickButton(dialog, 2);
        }
    });
    ChooseFromMenu(QStringLiteral("文件(&F)"), QStringLiteral("另存为(&A)..."));

    EXPECT_EQ(proposed, QStringLiteral("a"));
    EXPECT_EQ(chosenAtStart, QStringLiteral("a.jq"));
    ASSERT_EQ(typedAfter.size(), 3u);
    for (const auto& [what, typed] : typedAfter) {
        EXPECT_EQ(typed, QStringLiteral("newpart")) << what;
    }
    EXPECT_EQ(rowsAfter, QStringList({QStringLiteral("a.jq")}));
    EXPECT_EQ(askedAtSave, QString());
    EXPECT_TRUE(closed);
    EXPECT_TRUE(fs::exists(drawings / "newpart.jq"));
    EXPECT_EQ(Bytes(drawings / "a.jq"), before);
    EXPECT_EQ(View().layers.path, (drawings / "newpart.jq").u16string());
}

// A dialog that stays open after its button was refused shows what it showed before the click
// and goes on following the folder: after 打开 with an empty name, 打开 of a name that does not
// exist (its message answered) and 保存 answered 否 at the overwrite question, b.jq, chosen, is
// previewed again with its size on the status line, or, nothing chosen, the status line tells
// the list's count. Deleted by another program, then or while the overwrite question is up,
// b.jq leaves the list, the preview and the name field (a name typed over it stays), and the
// status line tells the list's count. While a message is up the status line says nothing of
// opening; at the overwrite question it says what it said before the click.
TEST_F(DorvelDialogInProgram, ARefusedOpenOrSaveStillFollowsTheFolder) {
    struct Case {
        const char* name;
        QString menuEntry;
        bool chooseB;   // b.jq clicked at its row first
        QString typed;  // typed over the name field before the button; null: nothing typed
        int answer;     // the button the message is answered with; 0: no message
        QString asked;
        QString nameAfter;
        bool removedWhileAsked = false;  // b.jq deleted while the message is up
    };
    const QString missing = QStringLiteral("文件不存在，请检查所给的文件名是否正确。");
    const Case cases[] = {
        {"打开 with an empty name", QStringLiteral("打开(&O)..."), true, QStringLiteral(""), 0,
         QString(), QString()},
        {"打开 of a name that does not exist", QStringLiteral("打开(&O)..."), true,
         QStringLiteral("nosuch"), wedm::kIdOk, missing, QStringLiteral("nosuch")},
        {"打开 of a name that does not exist, nothing chosen", QStringLiteral("打开(&O)..."), false,
         QStringLiteral("nosuch"), wedm::kIdOk, missing, QStringLiteral("nosuch")},
        {"保存 answered 否 at the overwrite question", QStringLiteral("另存为(&A)..."), true,
         QString(), wedm::kIdNo, QStringLiteral("文件已存在，要覆盖原文件吗？"), QString()},
        {"保存 answered 否, b.jq deleted while asked", QStringLiteral("另存为(&A)..."), true,
         QString(), wedm::kIdNo, QStringLiteral("文件已存在，要覆盖原文件吗？"), QString(), true},
    };
    const QString twoItems = QStringLiteral(" 2个项目（包含0个文件夹和2个匹配文件）");
    const QString oneItem = QStringLiteral(" 1个项目（包含0个文件夹和1个匹配文件）");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t number = static_cast<std::size_t>(&c - cases);
        WriteAAndB();
        app->settings.modified = 0;
        QString asked = QStringLiteral("(not clicked)");
        QString statusBefore;
        QString statusAsked;
        bool shownAgain = false;
        BesideTheList refused;
        BesideTheList seen;
        QStringList rows;
        QString chosen;
        WhenModal([&](QWidget* dialog) {
            if (c.chooseB) {
                PreviewRow(dialog, QStringLiteral("b.jq"), QStringLiteral("尺寸:20.00"));
            }
            if (!c.typed.isNull()) {
                TypeName(dialog, c.typed);
            }
            statusBefore = LookBeside(dialog).status;
            asked = ClickAndAnswer(dialog, 1, c.answer, [&] {
                statusAsked = LookBeside(dialog).status;
                if (c.removedWhileAsked) {
                    fs::remove(drawings / "b.jq");
                }
            });
            if (!dialog->isVisible()) {
                return;
            }
            shownAgain =
                c.removedWhileAsked ||
                QTest::qWaitFor(
                    [&] {
                        refused = LookBeside(dialog);
                        return c.chooseB ? refused.ink > 20 &&
                                               refused.status.contains(QStringLiteral("尺寸:20.00"))
                                         : refused.status == twoItems;
                    },
                    10000);
            fs::remove(drawings / "b.jq");
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    rows = Rows(dialog);
                    return !rows.contains(QStringLiteral("b.jq"));
                },
                10000));
            LetEventsRun();
            seen = LookBeside(dialog);
            chosen = SelectedLabel(dialog);
            dialog->grab().save(ShotPath(
                ("dorvel_refused_then_removed_" + std::to_string(number) + ".png").c_str()));
            ClickButton(dialog, 2);
        });
        ChooseFromMenu(QStringLiteral("文件(&F)"), c.menuEntry);
        EXPECT_EQ(asked, c.asked);
        EXPECT_FALSE(statusAsked.contains(QStringLiteral("正在打开文件")))
            << statusAsked.toStdString();
        if (c.answer == wedm::kIdNo) {
            EXPECT_EQ(statusAsked, statusBefore);
        }
        EXPECT_TRUE(shownAgain) << refused.status.toStdString() << " ink " << refused.ink;
        EXPECT_EQ(rows, QStringList({QStringLiteral("a.jq")}));
        EXPECT_EQ(chosen, QString());
        EXPECT_EQ(seen.name, c.nameAfter);
        ExpectNoPreview(seen, oneItem);
        EXPECT_TRUE(fs::exists(drawings / "a.jq"));
    }
}

// Among the results of a search, a found drawing deleted from its row's menu leaves them, and
// the status line tells the rows that remain.
TEST_F(DorvelDialogInProgram, DeletingAFoundFileTellsTheResultsThatRemain) {
    fs::create_directories(drawings / "old");
    for (const char* name : {"a.jq", "b.jq", "old/c.jq", "old/d.jq"}) {
        WriteDrawing(drawings / name, 20, {});
    }
    QString found;
    QStringList rowsAfter;
    BesideTheList seen;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        SearchFromTheTab(dialog);
        found = LookBeside(dialog).status;
        PreviewRow(dialog, QStringLiteral("c.jq"), QStringLiteral("尺寸:20.00"));
        ChooseFromRowMenu(dialog, QStringLiteral("c.jq"), QStringLiteral("删除"),
                          fs::path(ShotPath("dorvel_delete_found_menu.png").toStdString()));
        LetEventsRun();
        rowsAfter = Rows(dialog);
        rowsAfter.sort();
        seen = LookBeside(dialog);
        dialog->grab().save(ShotPath("dorvel_found_file_deleted.png"));
        ClickButton(dialog, 2);
    });
    EXPECT_EQ(found, QStringLiteral(" 搜索到4个匹配文件"));
    EXPECT_FALSE(fs::exists(drawings / "old" / "c.jq"));
    EXPECT_EQ(rowsAfter, QStringList({QStringLiteral("a.jq"), QStringLiteral("b.jq"),
                                      QStringLiteral("d.jq")}));
    ExpectNoPreview(seen, QStringLiteral(" 搜索到3个匹配文件"));
    EXPECT_EQ(seen.name, QString());
}

// A click on an entry chooses it, also when it is chosen already: after b.jq was clicked and
// "mine.jq" typed over its name, a click on b.jq names b.jq again. A double click opens the
// entry double-clicked, whatever was typed: in 打开 b.jq is opened, asking nothing; in 另存为
// the drawing is saved to a.jq after the overwrite question, and while that question is up the
// status line says what it said before (nothing of opening).
TEST_F(DorvelDialogInProgram, AClickChoosesTheEntryAndADoubleClickOpensIt) {
    WriteDrawing(drawings / "a.jq", 40, {u"甲", u"", u"", u"", u""});
    WriteDrawing(drawings / "b.jq", 20, {u"乙", u"", u"", u"", u""});
    const std::string before = Bytes(drawings / "a.jq");
    QString afterClick;
    QString askedAtOpen = QStringLiteral("(not opened)");
    bool openClosed = false;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        PreviewRow(dialog, QStringLiteral("b.jq"), QStringLiteral("尺寸:20.00"));
        TypeName(dialog, QStringLiteral("mine.jq"));
        ClickRow(dialog, QStringLiteral("b.jq"));
        afterClick = LookBeside(dialog).name;
        TypeName(dialog, QStringLiteral("mine.jq"));
        askedAtOpen = ActAndAnswer(
            dialog, [&] { OpenRow(dialog, QStringLiteral("b.jq")); }, 0);
        openClosed = !dialog->isVisible();
        if (!openClosed) {
            ClickButton(dialog, 2);
        }
    });
    EXPECT_EQ(afterClick, QStringLiteral("b.jq"));
    EXPECT_EQ(askedAtOpen, QString());
    EXPECT_TRUE(openClosed);
    EXPECT_EQ(View().layers.path, (drawings / "b.jq").u16string());
    EXPECT_EQ(View().layers.info.title, u"乙");

    QString statusBefore;
    QString statusAsked = QStringLiteral("(not asked)");
    QString askedAtSave = QStringLiteral("(not saved)");
    bool saveClosed = false;
    app->settings.modified = 0;
    WhenModal([&](QWidget* dialog) {
        PreviewRow(dialog, QStringLiteral("a.jq"), QStringLiteral("尺寸:40.00"));
        statusBefore = LookBeside(dialog).status;
        TypeName(dialog, QStringLiteral("mine"));
        askedAtSave = ActAndAnswer(
            dialog, [&] { OpenRow(dialog, QStringLiteral("a.jq")); }, wedm::kIdYes,
            [&] {
                statusAsked = LookBeside(dialog).status;
                dialog->grab().save(ShotPath("dorvel_overwrite_question_status.png"));
            });
        saveClosed = !dialog->isVisible();
        if (!saveClosed) {
            ClickButton(dialog, 2);
        }
    });
    ChooseFromMenu(QStringLiteral("文件(&F)"), QStringLiteral("另存为(&A)..."));
    EXPECT_EQ(askedAtSave, QStringLiteral("文件已存在，要覆盖原文件吗？"));
    EXPECT_TRUE(statusBefore.contains(QStringLiteral("尺寸:40.00"))) << statusBefore.toStdString();
    EXPECT_EQ(statusAsked, statusBefore);
    EXPECT_TRUE(saveClosed);
    EXPECT_FALSE(fs::exists(drawings / "mine.jq"));
    EXPECT_NE(Bytes(drawings / "a.jq"), before);
    EXPECT_EQ(View().layers.path, (drawings / "a.jq").u16string());
}

// 创建新文件夹 in 另存为 chooses the new folder and puts its name into the name field, over
// "part" typed before it; the name stays while the folder's watch reloads the list. 保存 then
// goes into the new folder with "part" in the name field again, and "part" is saved in it.
TEST_F(DorvelDialogInProgram, ANewFolderIsNamedAndSavedInto) {
    WriteDrawing(drawings / "a.jq", 40, {});
    const QString made = QStringLiteral("新文件夹 (1)");
    QString named;
    QString chosen;
    QString afterReload;
    QStringList rowsInside;
    QString nameInside;
    QString askedAtSave = QStringLiteral("(not saved)");
    app->settings.modified = 0;
    WhenModal([&](QWidget* dialog) {
        TypeName(dialog, QStringLiteral("part"));
        MarkRows(dialog);
        ClickButton(dialog, 3030);  // 创建新文件夹
        named = LookBeside(dialog).name;
        chosen = SelectedLabel(dialog);
        dialog->grab().save(ShotPath("dorvel_new_folder_named.png"));
        // Another program adds a drawing: the list follows, the new folder stays named.
        MarkRows(dialog);
        WriteDrawing(drawings / "b.jq", 20, {});
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return RowsReloaded(dialog) && Rows(dialog).contains(QStringLiteral("b.jq")); },
            10000));
        LetEventsRun();
        afterReload = LookBeside(dialog).name;
        ClickAndAnswer(dialog, 1, 0);
        rowsInside = Rows(dialog);
        nameInside = LookBeside(dialog).name;
        askedAtSave = ClickAndAnswer(dialog, 1, 0);
        if (dialog->isVisible()) {
            ClickButton(dialog, 2);
        }
    });
    ChooseFromMenu(QStringLiteral("文件(&F)"), QStringLiteral("另存为(&A)..."));
    EXPECT_EQ(named, made);
    EXPECT_EQ(chosen, made);
    EXPECT_EQ(afterReload, made);
    EXPECT_EQ(rowsInside, QStringList());
    EXPECT_EQ(nameInside, QStringLiteral("part"));
    EXPECT_EQ(askedAtSave, QString());
    const fs::path inside = drawings / made.toStdString();
    EXPECT_TRUE(fs::exists(inside / "part.jq"));
    EXPECT_FALSE(fs::exists(drawings / "part.jq"));
    EXPECT_EQ(View().layers.path, (inside / "part.jq").u16string());
}

// The entry chosen stays chosen across 按时间排序, and across 按文件名排序 after it: still
// highlighted, named and previewed where the sort moved it. When another program removes it,
// it leaves the name field and the preview, as without a sort; a click on another row then
// chooses that row.
TEST_F(DorvelDialogInProgram, TheChosenEntryStaysChosenAcrossASort) {
    struct Case {
        const char* name;
        std::vector<int> buttons;
        QStringList order;
    };
    const Case cases[] = {
        {"按时间排序", {3032}, {"b.jq", "c.jq", "a.jq"}},
        {"按时间排序, then 按文件名排序", {3032, 3031}, {"a.jq", "b.jq", "c.jq"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t number = static_cast<std::size_t>(&c - cases);
        WriteAAndB();
        WriteDrawing(drawings / "c.jq", 30, {});
        // b.jq the newest, a.jq the oldest.
        const auto now = fs::file_time_type::clock::now();
        fs::last_write_time(drawings / "a.jq", now - std::chrono::hours(3));
        fs::last_write_time(drawings / "c.jq", now - std::chrono::hours(2));
        fs::last_write_time(drawings / "b.jq", now - std::chrono::hours(1));
        QStringList sorted;
        QString chosen;
        bool highlighted = false;
        BesideTheList afterSort;
        BesideTheList afterRemoval;
        QStringList rowsAfter;
        BesideTheList afterClick;
        OpenFromTheFileMenu([&](QWidget* dialog) {
            PreviewRow(dialog, QStringLiteral("b.jq"), QStringLiteral("尺寸:20.00"),
                       QStringLiteral("乙"));
            for (int button : c.buttons) {
                ClickButton(dialog, button);
            }
            LetEventsRun();
            sorted = Rows(dialog);
            chosen = SelectedLabel(dialog);
            QTreeWidget* list = ListOf(dialog);
            const auto rows = list->findItems(QStringLiteral("b.jq"), Qt::MatchExactly);
            if (rows.size() == 1) {
                const int row = list->indexOfTopLevelItem(rows.first());
                QAbstractItemView* view = ShownView(list);
                highlighted = view->selectionModel()->isSelected(view->model()->index(row, 0));
            }
            afterSort = LookBeside(dialog);
            dialog->grab().save(
                ShotPath(("dorvel_chosen_after_sort_" + std::to_string(number) + ".png").c_str()));
            fs::remove(drawings / "b.jq");
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return !Rows(dialog).contains(QStringLiteral("b.jq")); }, 10000));
            LetEventsRun();
            afterRemoval = LookBeside(dialog);
            rowsAfter = Rows(dialog);
            PreviewRow(dialog, QStringLiteral("a.jq"), QStringLiteral("尺寸:40.00"),
                       QStringLiteral("甲"));
            afterClick = LookBeside(dialog);
            ClickButton(dialog, 2);
        });
        EXPECT_EQ(sorted, c.order);
        EXPECT_EQ(chosen, QStringLiteral("b.jq"));
        EXPECT_TRUE(highlighted);
        EXPECT_EQ(afterSort.name, QStringLiteral("b.jq"));
        EXPECT_EQ(afterSort.title, QStringLiteral("乙"));
        EXPECT_GT(afterSort.ink, 20);
        EXPECT_EQ(afterRemoval.name, QString());
        ExpectNoPreview(afterRemoval, QStringLiteral(" 2个项目（包含0个文件夹和2个匹配文件）"));
        QStringList left = c.order;
        left.removeAll(QStringLiteral("b.jq"));
        EXPECT_EQ(rowsAfter, left);
        EXPECT_EQ(afterClick.name, QStringLiteral("a.jq"));
        EXPECT_EQ(afterClick.title, QStringLiteral("甲"));
    }
}

// Among the results of a search, a found drawing another program removes leaves them and the
// status line tells the rows that remain: unchosen, or chosen and previewed (it leaves the name
// field and the preview too). Removed just before the dialog could notice, a click on it shows
// nothing of it (no size of a file that is gone), and 删除 from its row's menu asks nothing.
TEST_F(DorvelDialogInProgram, AFoundFileRemovedByAnotherProgramLeavesTheResults) {
    struct Case {
        const char* name;
        bool chooseFirst;  // c.jq previewed before it is removed
        std::function<void(QWidget*)> afterRemoval;
    };
    const Case cases[] = {
        {"removed, not chosen", false, {}},
        {"chosen, then removed", true, {}},
        {"removed, then clicked at once", false,
         [](QWidget* dialog) { ClickRow(dialog, QStringLiteral("c.jq")); }},
        {"removed, then 删除 from its row's menu at once", false,
         [](QWidget* dialog) {
             ChooseFromRowMenu(dialog, QStringLiteral("c.jq"), QStringLiteral("删除"),
                               fs::path(ShotPath("dorvel_delete_gone_menu.png").toStdString()));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t number = static_cast<std::size_t>(&c - cases);
        fs::remove_all(drawings);
        fs::create_directories(drawings / "old");
        for (const char* name : {"a.jq", "b.jq", "old/c.jq", "old/d.jq"}) {
            WriteDrawing(drawings / name, 20, {});
        }
        View().currentFolder = drawings.u16string() + u"/";
        QString found;
        QString asked = QStringLiteral("(not removed)");
        BesideTheList rightAfter;
        QStringList rowsAfter;
        BesideTheList seen;
        OpenFromTheFileMenu([&](QWidget* dialog) {
            SearchFromTheTab(dialog);
            found = LookBeside(dialog).status;
            if (c.chooseFirst) {
                PreviewRow(dialog, QStringLiteral("c.jq"), QStringLiteral("尺寸:20.00"));
            }
            asked = ActAndAnswer(
                dialog,
                [&] {
                    fs::remove(drawings / "old" / "c.jq");
                    if (c.afterRemoval) {
                        c.afterRemoval(dialog);
                    }
                },
                0);
            rightAfter = LookBeside(dialog);
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return !Rows(dialog).contains(QStringLiteral("c.jq")); }, 10000));
            LetEventsRun();
            rowsAfter = Rows(dialog);
            rowsAfter.sort();
            seen = LookBeside(dialog);
            dialog->grab().save(
                ShotPath(("dorvel_found_file_gone_" + std::to_string(number) + ".png").c_str()));
            ClickButton(dialog, 2);
        });
        EXPECT_EQ(found, QStringLiteral(" 搜索到4个匹配文件"));
        EXPECT_EQ(asked, QString());
        if (c.afterRemoval) {
            EXPECT_FALSE(rightAfter.status.contains(QStringLiteral("尺寸")))
                << rightAfter.status.toStdString();
            EXPECT_EQ(rightAfter.ink, 0);
            EXPECT_NE(rightAfter.name, QStringLiteral("c.jq"));
        }
        EXPECT_EQ(rowsAfter, QStringList({QStringLiteral("a.jq"), QStringLiteral("b.jq"),
                                          QStringLiteral("d.jq")}));
        ExpectNoPreview(seen, QStringLiteral(" 搜索到3个匹配文件"));
        EXPECT_EQ(seen.name, QString());
    }
}

// Clicks the dialog's 打开 or 保存 and answers the overwrite question with `answer` (0: none
// is asked); closes a dialog that stays open. The question asked, and whether the button closed
// the dialog.
std::pair<QString, bool> PressOk(QWidget* dialog, int answer) {
    const QString asked = ClickAndAnswer(dialog, 1, answer);
    const bool closed = !dialog->isVisible();
    if (!closed) {
        ClickButton(dialog, 2);
    }
    return {asked, closed};
}

const QString kOverwrite = QStringLiteral("文件已存在，要覆盖原文件吗？");

// Letters of another case name another file: with A.jq (40 long) and a.jq (20 long) listed,
// "a.jq" typed over A.jq chosen is opened by 打开, and by 另存为 asked about and overwritten;
// with a.jq chosen, while another program adds x.jq, the list keeps a.jq highlighted, named
// and previewed, and 打开 opens it. A.jq stays as it was.
TEST_F(DorvelDialogInProgram, ANameOfOtherLettersCaseIsAnotherFile) {
    const auto typedOverUpper = [](QWidget* dialog, const fs::path&) {
        PreviewRow(dialog, QStringLiteral("A.jq"), QStringLiteral("尺寸:40.00"));
        TypeName(dialog, QStringLiteral("a.jq"));
    };
    struct Case {
        const char* name;
        QString menuEntry;
        std::function<void(QWidget*, const fs::path&)> act;
        bool shownChosen;  // a.jq chosen: highlighted and previewed
        int answer;
    };
    const Case cases[] = {
        {"打开 of a.jq typed over A.jq", kOpen, typedOverUpper, false, 0},
        {"另存为 to a.jq typed over A.jq", kSaveAs, typedOverUpper, false, wedm::kIdYes},
        {"打开 with a.jq chosen while x.jq is added", kOpen,
         [](QWidget* dialog, const fs::path& drawings) {
             PreviewRow(dialog, QStringLiteral("a.jq"), QStringLiteral("尺寸:20.00"));
             MarkRows(dialog);
             WriteDrawing(drawings / "x.jq", 30, {});
             EXPECT_TRUE(QTest::qWaitFor(
                 [&] {
                     return RowsReloaded(dialog) && Rows(dialog).contains(QStringLiteral("x.jq"));
                 },
                 10000));
             // Chosen again in the reloaded list, it is previewed again.
             EXPECT_TRUE(Previewed(dialog, QStringLiteral("尺寸:20.00"), QStringLiteral("小")));
         },
         true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t number = static_cast<std::size_t>(&c - cases);
        FreshFolder(drawings, View(), [&] {
            WriteDrawing(drawings / "A.jq", 40, {u"大", u"", u"", u"", u""});
            WriteDrawing(drawings / "a.jq", 20, {u"小", u"", u"", u"", u""});
        });
        const std::string upper = Bytes(drawings / "A.jq");
        const std::string lower = Bytes(drawings / "a.jq");
        BesideTheList seen;
        QString highlighted;
        std::pair<QString, bool> pressed{QStringLiteral("(not pressed)"), false};
        FromTheFileMenu(c.menuEntry, [&](QWidget* dialog) {
            c.act(dialog, drawings);
            seen = LookBeside(dialog);
            highlighted = SelectedLabel(dialog);
            dialog->grab().save(
                ShotPath(("dorvel_letter_case_" + std::to_string(number) + ".png").c_str()));
            pressed = PressOk(dialog, c.answer);
        });
        EXPECT_EQ(seen.name, QStringLiteral("a.jq"));
        if (c.shownChosen) {
            EXPECT_EQ(highlighted, QStringLiteral("a.jq"));
            EXPECT_TRUE(seen.status.contains(QStringLiteral("尺寸:20.00")))
                << seen.status.toStdString();
            EXPECT_EQ(seen.title, QStringLiteral("小"));
        }
        EXPECT_EQ(pressed.first, c.answer == 0 ? QString() : kOverwrite);
        EXPECT_TRUE(pressed.second);
        EXPECT_EQ(View().layers.path, (drawings / "a.jq").u16string());
        EXPECT_EQ(Bytes(drawings / "A.jq"), upper);
        if (c.menuEntry == kOpen) {
            EXPECT_EQ(View().layers.info.title, u"小");
        } else {
            EXPECT_NE(Bytes(drawings / "a.jq"), lower);
        }
    }
}

// The found file of that name in that folder, or none.
QTreeWidgetItem* FoundRow(QWidget* dialog, const QString& name, const fs::path& folder) {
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

// A search lists a.jq of the drawings folder (40 long) and a.jq of its folder sub (20 long).
// The one clicked last, with Ctrl held while the other stays selected, is the one named,
// previewed and told of on the status line, and the one acted on by its whole path: 打开
// opens it, 另存为 overwrites it after asking. The other one is left as it was.
TEST_F(DorvelDialogInProgram, OfFoundFilesOfOneNameTheOneChosenLastIsActedOn) {
    struct Case {
        const char* name;
        QString menuEntry;
        const char* first;  // the folder of the one clicked first, below the drawings folder
        const char* last;   // the folder of the one Ctrl+clicked after it
        QString firstSize;
        QString lastSize;
        int answer;
    };
    const QString size40 = QStringLiteral("尺寸:40.00");
    const QString size20 = QStringLiteral("尺寸:20.00");
    const Case cases[] = {
        {"打开: sub's, then Ctrl+click the drawings folder's", kOpen, "sub", "", size20, size40, 0},
        {"另存为: the drawings folder's, then Ctrl+click sub's", kSaveAs, "", "sub", size40, size20,
         wedm::kIdYes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t number = static_cast<std::size_t>(&c - cases);
        FreshFolder(drawings, View(), [&] {
            fs::create_directories(drawings / "sub");
            WriteDrawing(drawings / "a.jq", 40, {u"甲", u"", u"", u"", u""});
            WriteDrawing(drawings / "sub" / "a.jq", 20, {u"乙", u"", u"", u"", u""});
        });
        const fs::path other = drawings / c.first / "a.jq";
        const fs::path target = drawings / c.last / "a.jq";
        const std::string otherBefore = Bytes(other);
        const std::string targetBefore = Bytes(target);
        bool bothFound = false;
        bool firstPreviewed = false;
        bool lastPreviewed = false;
        BesideTheList seen;
        std::pair<QString, bool> pressed{QStringLiteral("(not pressed)"), false};
        FromTheFileMenu(c.menuEntry, [&](QWidget* dialog) {
            SearchFromTheTab(dialog);
            QTreeWidgetItem* first = FoundRow(dialog, QStringLiteral("a.jq"), drawings / c.first);
            QTreeWidgetItem* last = FoundRow(dialog, QStringLiteral("a.jq"), drawings / c.last);
            bothFound = first != nullptr && last != nullptr && first != last;
            if (!bothFound) {
                ClickButton(dialog, 2);
                return;
            }
            ClickEntry(dialog, first, Qt::NoModifier);
            firstPreviewed = Previewed(dialog, c.firstSize);
            ClickEntry(dialog, last, Qt::ControlModifier);
            lastPreviewed = Previewed(dialog, c.lastSize);
            seen = LookBeside(dialog);
            dialog->grab().save(
                ShotPath(("dorvel_found_of_one_name_" + std::to_string(number) + ".png").c_str()));
            pressed = PressOk(dialog, c.answer);
        });
        ASSERT_TRUE(bothFound);
        EXPECT_TRUE(firstPreviewed);
        EXPECT_TRUE(lastPreviewed) << seen.status.toStdString();
        EXPECT_EQ(seen.name, QStringLiteral("a.jq"));
        EXPECT_EQ(pressed.first, c.answer == 0 ? QString() : kOverwrite);
        EXPECT_TRUE(pressed.second);
        EXPECT_EQ(View().layers.path, target.u16string());
        EXPECT_EQ(Bytes(other), otherBefore);
        if (c.menuEntry == kSaveAs) {
            EXPECT_NE(Bytes(target), targetBefore);
        }
    }
}

// Ctrl+click on the chosen entry takes it out of the selection, and out of the name field, the
// preview and the status line. After a.jq, Ctrl+b.jq and Ctrl+b.jq again, only a.jq is
// highlighted, named, previewed and acted on: 打开 opens it, 另存为 overwrites it after asking.
// With b.jq the only one taken out, nothing is highlighted or previewed, and the field shows
// the name typed before it, which 打开 opens or 另存为 saves to. b.jq stays as it was.
TEST_F(DorvelDialogInProgram, AnEntryTakenOutOfTheSelectionLeavesTheNameField) {
    struct Case {
        const char* name;
        QString menuEntry;
        QString typed;  // typed before the clicks; null: nothing
        QString clicked;
        int ctrlClicksOnB;
        QString highlighted;
        QString nameField;
        QString size;  // the previewed drawing's size; empty: nothing previewed
        int answer;
        const char* actedOn;
    };
    const QString size40 = QStringLiteral("尺寸:40.00");
    const Case cases[] = {
        {"另存为: a.jq, Ctrl b.jq, Ctrl b.jq", kSaveAs, QString(), QStringLiteral("a.jq"), 2,
         QStringLiteral("a.jq"), QStringLiteral("a.jq"), size40, wedm::kIdYes, "a.jq"},
        {"打开: a.jq, Ctrl b.jq, Ctrl b.jq", kOpen, QString(), QStringLiteral("a.jq"), 2,
         QStringLiteral("a.jq"), QStringLiteral("a.jq"), size40, 0, "a.jq"},
        {"打开: a typed, b.jq, Ctrl b.jq", kOpen, QStringLiteral("a"), QStringLiteral("b.jq"), 1,
         QString(), QStringLiteral("a"), QString(), 0, "a.jq"},
        {"另存为: new typed, b.jq, Ctrl b.jq", kSaveAs, QStringLiteral("new"),
         QStringLiteral("b.jq"), 1, QString(), QStringLiteral("new"), QString(), 0, "new.jq"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t number = static_cast<std::size_t>(&c - cases);
        FreshFolder(drawings, View(), [&] {
            WriteDrawing(drawings / "a.jq", 40, {u"甲", u"", u"", u"", u""});
            WriteDrawing(drawings / "b.jq", 20, {u"乙", u"", u"", u"", u""});
        });
        const std::string a = Bytes(drawings / "a.jq");
        const std::string b = Bytes(drawings / "b.jq");
        bool shown = false;
        BesideTheList seen;
        QString highlighted;
        std::pair<QString, bool> pressed{QStringLiteral("(not pressed)"), false};
        FromTheFileMenu(c.menuEntry, [&](QWidget* dialog) {
            if (!c.typed.isNull()) {
                TypeName(dialog, c.typed);
            }
            PreviewRow(dialog, c.clicked,
                       c.clicked == QStringLiteral("a.jq") ? size40 : QStringLiteral("尺寸:20.00"));
            QTreeWidgetItem* rowB = ListOf(dialog)->findItems(QStringLiteral("b.jq"), {}).first();
            for (int i = 0; i < c.ctrlClicksOnB; ++i) {
                ClickEntry(dialog, rowB, Qt::ControlModifier);
            }
            shown = QTest::qWaitFor(
                [&] {
                    seen = LookBeside(dialog);
                    return c.size.isEmpty() ? seen.ink == 0
                                            : seen.ink > 20 && seen.status.contains(c.size);
                },
                20000);
            highlighted = SelectedLabel(dialog);
            dialog->grab().save(
                ShotPath(("dorvel_taken_out_" + std::to_string(number) + ".png").c_str()));
            pressed = PressOk(dialog, c.answer);
        });
        EXPECT_TRUE(shown) << seen.status.toStdString();
        EXPECT_EQ(highlighted, c.highlighted);
        EXPECT_EQ(seen.name, c.nameField);
        if (c.size.isEmpty()) {
            ExpectNoPreview(seen, QStringLiteral(" 2个项目（包含0个文件夹和2个匹配文件）"));
        }
        EXPECT_EQ(pressed.first, c.answer == 0 ? QString() : kOverwrite);
        EXPECT_TRUE(pressed.second);
        EXPECT_EQ(View().layers.path, (drawings / c.actedOn).u16string());
        EXPECT_EQ(Bytes(drawings / "b.jq"), b);
        if (c.answer == wedm::kIdYes) {
            EXPECT_NE(Bytes(drawings / "a.jq"), a);
        } else if (c.menuEntry == kSaveAs) {
            EXPECT_TRUE(fs::exists(drawings / c.actedOn));
            EXPECT_EQ(Bytes(drawings / "a.jq"), a);
        }
    }
}

// In 另存为 a folder chosen at its row, by a click or by the arrow key from a drawing, keeps the
// name typed or proposed in the name field, and a double click enters the folder with it:
// 保存 saves the drawing there under that name, asking nothing.
TEST_F(DorvelDialogInProgram, InSaveAsAFolderKeepsTheNameGiven) {
    struct Case {
        const char* name;
        QString typed;  // null: the proposed name stays
        QString kept;
    };
    const Case cases[] = {
        {"typed", QStringLiteral("mine"), QStringLiteral("mine")},
        {"proposed", QString(), QStringLiteral("a")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t number = static_cast<std::size_t>(&c - cases);
        FreshFolder(drawings, View(), [&] {
            fs::create_directories(drawings / "sub");
            WriteDrawing(drawings / "a.jq", 40, {});
        });
        app->settings.modified = 0;
        Widget().OpenDrawingFile(Q(drawings / "a.jq"));
        LetEventsRun();
        ASSERT_EQ(View().layers.path, (drawings / "a.jq").u16string());
        QString proposed;
        QString afterClick;
        QString afterKey;
        QString chosenAfterKey;
        QStringList rowsInside;
        QString inside;
        std::pair<QString, bool> pressed{QStringLiteral("(not pressed)"), false};
        FromTheFileMenu(kSaveAs, [&](QWidget* dialog) {
            proposed = LookBeside(dialog).name;
            if (!c.typed.isNull()) {
                TypeName(dialog, c.typed);
            }
            ClickRow(dialog, QStringLiteral("sub"));
            afterClick = LookBeside(dialog).name;
            ClickRow(dialog, QStringLiteral("a.jq"));
            QTest::keyClick(ShownView(ListOf(dialog)), Qt::Key_Up);
            LetEventsRun();
            afterKey = LookBeside(dialog).name;
            chosenAfterKey = SelectedLabel(dialog);
            dialog->grab().save(
                ShotPath(("dorvel_folder_keeps_name_" + std::to_string(number) + ".png").c_str()));
            OpenRow(dialog, QStringLiteral("sub"));
            LetEventsRun();
            rowsInside = Rows(dialog);
            inside = LookBeside(dialog).name;
            pressed = PressOk(dialog, 0);
        });
        EXPECT_EQ(proposed, QStringLiteral("a"));
        EXPECT_EQ(afterClick, c.kept);
        EXPECT_EQ(afterKey, c.kept);
        EXPECT_EQ(chosenAfterKey, QStringLiteral("sub"));
        EXPECT_EQ(rowsInside, QStringList());
        EXPECT_EQ(inside, c.kept);
        EXPECT_EQ(pressed.first, QString());
        EXPECT_TRUE(pressed.second);
        const fs::path saved = drawings / "sub" / (c.kept.toStdString() + ".jq");
        EXPECT_TRUE(fs::exists(saved));
        EXPECT_EQ(View().layers.path, saved.u16string());
    }
}

// 重命名 from the menu of a found drawing renames it in its own folder: c.jq of the folder old
// becomes e.jq there, its row shows the new name beside the same folder, and it stays chosen,
// named and previewed.
TEST_F(DorvelDialogInProgram, RenameOfAFoundFileRenamesItInItsFolder) {
    fs::create_directories(drawings / "old");
    for (const char* name : {"a.jq", "b.jq", "old/c.jq"}) {
        WriteDrawing(drawings / name, 20, {});
    }
    bool edited = false;
    QStringList rowsAfter;
    bool renamedRow = false;
    BesideTheList seen;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        SearchFromTheTab(dialog);
        QLineEdit* edit =
            OpenRowEditor(dialog, QStringLiteral("c.jq"),
                          fs::path(ShotPath("dorvel_rename_found_menu.png").toStdString()));
        edited = edit != nullptr;
        if (edited) {
            QTest::keyClicks(edit, QStringLiteral("e"));
            EnterInEditor(edit);
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    seen = LookBeside(dialog);
                    return Rows(dialog).contains(QStringLiteral("e.jq")) && seen.ink > 20 &&
                           seen.status.contains(QStringLiteral("尺寸:20.00"));
                },
                10000));
        }
        LetEventsRun();
        rowsAfter = Rows(dialog);
        rowsAfter.sort();
        renamedRow = FoundRow(dialog, QStringLiteral("e.jq"), drawings / "old") != nullptr;
        seen = LookBeside(dialog);
        dialog->grab().save(ShotPath("dorvel_found_file_renamed.png"));
        ClickButton(dialog, 2);
    });
    EXPECT_TRUE(edited);
    EXPECT_TRUE(fs::exists(drawings / "old" / "e.jq"));
    EXPECT_FALSE(fs::exists(drawings / "old" / "c.jq"));
    EXPECT_EQ(rowsAfter, QStringList({QStringLiteral("a.jq"), QStringLiteral("b.jq"),
                                      QStringLiteral("e.jq")}));
    EXPECT_TRUE(renamedRow);
    EXPECT_EQ(seen.name, QStringLiteral("e.jq"));
}

// A file renamed to another case of its letters: on this system's disk, where A.jq is another
// file, the dialog asks before replacing it, and 否 keeps both.
TEST_F(DorvelDialogInProgram, ACaseOnlyRenameOnThisDiskAsksAboutTheOtherFile) {
    FreshFolder(drawings, View(), [&] {
        WriteDrawing(drawings / "a.jq", 20, {});
        WriteDrawing(drawings / "A.jq", 40, {});
    });
    const std::string upper = Bytes(drawings / "A.jq");
    QString asked;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        asked = RenameRow(dialog, QStringLiteral("a.jq"), QStringLiteral("A"), wedm::kIdNo);
        ClickButton(dialog, 2);
    });
    EXPECT_EQ(asked, QStringLiteral("目标文件") + Q(drawings / "A.jq") +
                         QStringLiteral("已存在，要覆盖它吗？"));
    EXPECT_EQ(Listed(drawings), QStringList({QStringLiteral("A.jq"), QStringLiteral("a.jq")}));
    EXPECT_EQ(Bytes(drawings / "A.jq"), upper);
}

// On a FAT stick, which ignores case: a.jq renamed A.jq and the folder sub renamed SUB from
// their rows' menus are renamed, asking nothing, with what they hold; nothing goes to the
// stick's trash. c.jq copied or cut, then pasted into its own folder reached as W for w, stays
// where it is, asking and telling nothing. The same paste on this system's disk, the folder
// reached through a link to it, does the same.
TEST_F(DorvelDialogInProgram, OnAFatStickOneFileUnderAnyCaseIsOneFile) {
    wedm::FatImage stick(folder / "fat");
    if (!stick.Mounted()) {
        GTEST_SKIP() << "no FAT image mounted: " << stick.Why();
    }
    const fs::path m = stick.Root();
    // Drawings written here first: the stick takes their bytes.
    FreshFolder(drawings, View(), [&] {
        WriteDrawing(drawings / "a.jq", 20, {});
        WriteDrawing(drawings / "b.jq", 30, {});
        WriteDrawing(drawings / "c.jq", 40, {});
    });
    const std::string a = Bytes(drawings / "a.jq");
    const std::string b = Bytes(drawings / "b.jq");
    const std::string c = Bytes(drawings / "c.jq");
    fs::create_directories(m / "sub");
    fs::create_directories(m / "w");
    std::ofstream(m / "a.jq", std::ios::binary) << a;
    std::ofstream(m / "sub" / "b.jq", std::ios::binary) << b;
    std::ofstream(m / "w" / "c.jq", std::ios::binary) << c;
    View().currentFolder = m.u16string() + u"/";
    QString askedFile = QStringLiteral("(not renamed)");
    QString askedFolder = QStringLiteral("(not renamed)");
    QStringList rows;
    std::vector<QString> pasted;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        askedFile = RenameRow(dialog, QStringLiteral("a.jq"), QStringLiteral("A"), 0);
        askedFolder = RenameRow(dialog, QStringLiteral("sub"), QStringLiteral("SUB"), 0);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                rows = Rows(dialog);
                return rows.contains(QStringLiteral("A.jq")) &&
                       rows.contains(QStringLiteral("SUB"));
            },
            10000));
        dialog->grab().save(ShotPath("dorvel_fat_case_renamed.png"));
        for (const char* entry : {"复制(&C)", "剪切(&T)"}) {
            OpenRow(dialog, QStringLiteral("w"));
            ChooseFromRowMenu(dialog, QStringLiteral("c.jq"), QString::fromUtf8(entry),
                              fs::path(ShotPath("dorvel_fat_copy_menu.png").toStdString()));
            TypeName(dialog, Q(m / "W"));
            ClickButton(dialog, 1);
            pasted.push_back(ActAndAnswer(
                dialog, [&] { PasteIntoShownFolder(dialog, "dorvel_fat_paste_menu.png"); }, 0));
            ClickButton(dialog, 3029);  // up
        }
        ClickButton(dialog, 2);
    });
    EXPECT_EQ(askedFile, QString());
    EXPECT_EQ(askedFolder, QString());
    EXPECT_EQ(Listed(m),
              QStringList({QStringLiteral("A.jq"), QStringLiteral("SUB"), QStringLiteral("w")}));
    EXPECT_EQ(Bytes(m / "A.jq"), a);
    EXPECT_EQ(Bytes(m / "SUB" / "b.jq"), b);
    EXPECT_EQ(pasted, std::vector<QString>(2));
    EXPECT_EQ(Listed(m / "w"), QStringList({QStringLiteral("c.jq")}));
    EXPECT_EQ(Bytes(m / "w" / "c.jq"), c);
    EXPECT_FALSE(fs::exists(m / ".Trash-0"));
}

// On a FAT stick the folder w reached as W is the folder w: the favourites offer to remove it,
// and the way back does not lead to it.
TEST_F(DorvelDialogInProgram, OnAFatStickAFolderReachedInAnotherCaseIsTheSameFolder) {
    wedm::FatImage stick(folder / "fat");
    if (!stick.Mounted()) {
        GTEST_SKIP() << "no FAT image mounted: " << stick.Why();
    }
    const fs::path m = stick.Root();
    fs::create_directories(m / "w");
    View().currentFolder = (m / "w").u16string() + u"/";
    QStringList menu;
    bool back = true;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        ChooseFavourite(dialog, QStringLiteral("添加到收藏夹"), "dorvel_fat_favourite_add.png");
        TypeName(dialog, Q(m / "W"));
        ClickButton(dialog, 1);
        menu = ChooseFavourite(dialog, QString(), "dorvel_fat_favourite_menu.png");
        back = dialog->findChild<QAbstractButton*>(QStringLiteral("3021"))->isEnabled();
        ClickButton(dialog, 2);
    });
    EXPECT_EQ(menu, QStringList({QStringLiteral("从收藏中移除"), Q(m / "w")}));
    EXPECT_FALSE(back);
}

// On this system's disk a file copied or cut, then pasted into its own folder reached through a
// link to it, stays where it is: nothing is asked, told or trashed.
TEST_F(DorvelDialogInProgram, APasteOntoTheFileItselfTrashesNothing) {
    FreshFolder(drawings, View(), [&] {
        fs::create_directories(drawings / "w");
        fs::create_directory_symlink(drawings / "w", drawings / "link");
        WriteDrawing(drawings / "w" / "c.jq", 40, {});
    });
    const std::string c = Bytes(drawings / "w" / "c.jq");
    const fs::path trash = fs::path(std::getenv("XDG_DATA_HOME")) / "Trash" / "files";
    const std::set<fs::path> trashedBefore = FilesIn(trash);
    std::vector<QString> pasted;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        for (const char* entry : {"复制(&C)", "剪切(&T)"}) {
            OpenRow(dialog, QStringLiteral("w"));
            ChooseFromRowMenu(dialog, QStringLiteral("c.jq"), QString::fromUtf8(entry),
                              fs::path(ShotPath("dorvel_copy_menu.png").toStdString()));
            ClickButton(dialog, 3029);  // up
            OpenRow(dialog, QStringLiteral("link"));
            pasted.push_back(ActAndAnswer(
                dialog, [&] { PasteIntoShownFolder(dialog); }, 0));
            ClickButton(dialog, 3029);
        }
        ClickButton(dialog, 2);
    });
    EXPECT_EQ(pasted, std::vector<QString>(2));
    EXPECT_EQ(Listed(drawings / "w"), QStringList({QStringLiteral("c.jq")}));
    EXPECT_EQ(Bytes(drawings / "w" / "c.jq"), c);
    EXPECT_EQ(FilesIn(trash), trashedBefore);
}

// The folder w cut inside w/inner and pasted where w itself is: w is not replaced by what it
// holds; the operator is told, and nothing is asked or trashed.
TEST_F(DorvelDialogInProgram, APasteOverTheFolderThatHoldsItReplacesNothing) {
    FreshFolder(drawings, View(), [&] {
        fs::create_directories(drawings / "w" / "inner" / "w");
        WriteDrawing(drawings / "w" / "inner" / "w" / "c.jq", 40, {});
    });
    const fs::path trash = fs::path(std::getenv("XDG_DATA_HOME")) / "Trash" / "files";
    const std::set<fs::path> trashedBefore = FilesIn(trash);
    QString told = QStringLiteral("(not pasted)");
    OpenFromTheFileMenu([&](QWidget* dialog) {
        OpenRow(dialog, QStringLiteral("w"));
        OpenRow(dialog, QStringLiteral("inner"));
        ChooseFromRowMenu(dialog, QStringLiteral("w"), QStringLiteral("剪切(&T)"),
                          fs::path(ShotPath("dorvel_cut_menu.png").toStdString()));
        ClickButton(dialog, 3029);  // up
        ClickButton(dialog, 3029);
        told = ActAndAnswer(
            dialog, [&] { PasteIntoShownFolder(dialog); }, wedm::kIdOk);
        ClickButton(dialog, 2);
    });
    EXPECT_EQ(told, QStringLiteral("无法替换") + Q(drawings / "w") +
                        QStringLiteral("：要粘贴的文件在它里面。"));
    EXPECT_TRUE(fs::exists(drawings / "w" / "inner" / "w" / "c.jq"));
    EXPECT_EQ(FilesIn(trash), trashedBefore);
}

// A link pasted where what it leads to is, is pasted onto that: x/jobs, a link to the folder
// jobs, copied or cut and pasted where jobs is, and x/f.jq, a link to f.jq, copied and pasted
// beside f.jq, ask, tell and trash nothing; jobs stays the folder with its drawing, f.jq the
// file, and the links stay links.
TEST_F(DorvelDialogInProgram, ALinkPastedWhereWhatItLeadsToIsChangesNothing) {
    FreshFolder(drawings, View(), [&] {
        fs::create_directories(drawings / "jobs");
        fs::create_directories(drawings / "x");
        WriteDrawing(drawings / "jobs" / "c.jq", 40, {});
        WriteDrawing(drawings / "f.jq", 20, {});
        fs::create_directory_symlink(drawings / "jobs", drawings / "x" / "jobs");
        fs::create_symlink(drawings / "f.jq", drawings / "x" / "f.jq");
    });
    const std::string c = Bytes(drawings / "jobs" / "c.jq");
    const std::string f = Bytes(drawings / "f.jq");
    const fs::path trash = fs::path(std::getenv("XDG_DATA_HOME")) / "Trash" / "files";
    const std::set<fs::path> trashedBefore = FilesIn(trash);
    std::vector<QString> pasted;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        for (const auto& [row, entry] :
             {std::pair{"jobs", "复制(&C)"}, std::pair{"jobs", "剪切(&T)"},
              std::pair{"f.jq", "复制(&C)"}}) {
            OpenRow(dialog, QStringLiteral("x"));
            ChooseFromRowMenu(dialog, QString::fromUtf8(row), QString::fromUtf8(entry),
                              fs::path(ShotPath("dorvel_link_copy_menu.png").toStdString()));
            ClickButton(dialog, 3029);  // up
            pasted.push_back(ActAndAnswer(
                dialog, [&] { PasteIntoShownFolder(dialog); }, 0));
        }
        ClickButton(dialog, 2);
    });
    EXPECT_EQ(pasted, std::vector<QString>(3));
    EXPECT_FALSE(fs::is_symlink(drawings / "jobs"));
    EXPECT_EQ(Bytes(drawings / "jobs" / "c.jq"), c);
    EXPECT_FALSE(fs::is_symlink(drawings / "f.jq"));
    EXPECT_EQ(Bytes(drawings / "f.jq"), f);
    EXPECT_TRUE(fs::is_symlink(drawings / "x" / "jobs"));
    EXPECT_TRUE(fs::is_symlink(drawings / "x" / "f.jq"));
    EXPECT_EQ(FilesIn(trash), trashedBefore);
}

// A link renamed as the folder it leads to, beside it, is not put in the folder's place: the
// operator is told that it is there, and nothing is asked or trashed.
TEST_F(DorvelDialogInProgram, ALinkRenamedAsWhatItLeadsToReplacesNothing) {
    FreshFolder(drawings, View(), [&] {
        fs::create_directories(drawings / "jobs");
        WriteDrawing(drawings / "jobs" / "c.jq", 40, {});
        fs::create_directory_symlink(drawings / "jobs", drawings / "link");
    });
    const fs::path trash = fs::path(std::getenv("XDG_DATA_HOME")) / "Trash" / "files";
    const std::set<fs::path> trashedBefore = FilesIn(trash);
    QString told = QStringLiteral("(not renamed)");
    OpenFromTheFileMenu([&](QWidget* dialog) {
        told = RenameRow(dialog, QStringLiteral("link"), QStringLiteral("jobs"), wedm::kIdOk);
        ClickButton(dialog, 2);
    });
    EXPECT_EQ(told, Q(drawings / "link") + QStringLiteral("：目标已存在。"));
    EXPECT_FALSE(fs::is_symlink(drawings / "jobs"));
    EXPECT_TRUE(fs::exists(drawings / "jobs" / "c.jq"));
    EXPECT_TRUE(fs::is_symlink(drawings / "link"));
    EXPECT_EQ(FilesIn(trash), trashedBefore);
}

// q, a link to the folder X: X copied in q (that is X/X) and pasted where X is would replace
// X, which holds it. The operator is told, and nothing is asked or trashed.
TEST_F(DorvelDialogInProgram, APasteOverTheFolderThatHoldsItThroughALinkReplacesNothing) {
    FreshFolder(drawings, View(), [&] {
        fs::create_directories(drawings / "X" / "X");
        WriteDrawing(drawings / "X" / "X" / "c.jq", 40, {});
        fs::create_directory_symlink(drawings / "X", drawings / "q");
    });
    const fs::path trash = fs::path(std::getenv("XDG_DATA_HOME")) / "Trash" / "files";
    const std::set<fs::path> trashedBefore = FilesIn(trash);
    QString told = QStringLiteral("(not pasted)");
    OpenFromTheFileMenu([&](QWidget* dialog) {
        OpenRow(dialog, QStringLiteral("q"));
        ChooseFromRowMenu(dialog, QStringLiteral("X"), QStringLiteral("复制(&C)"),
                          fs::path(ShotPath("dorvel_copy_menu.png").toStdString()));
        ClickButton(dialog, 3029);  // up
        told = ActAndAnswer(
            dialog, [&] { PasteIntoShownFolder(dialog); }, wedm::kIdOk);
        ClickButton(dialog, 2);
    });
    EXPECT_EQ(told, QStringLiteral("无法替换") + Q(drawings / "X") +
                        QStringLiteral("：要粘贴的文件在它里面。"));
    EXPECT_TRUE(fs::exists(drawings / "X" / "X" / "c.jq"));
    EXPECT_EQ(FilesIn(trash), trashedBefore);
}

// In 另存为, the folder sub clicked and then "new" typed: the name typed last wins over the
// folder chosen before it, and 保存 saves new.jq in the shown folder, asking nothing.
TEST_F(DorvelDialogInProgram, InSaveAsANameTypedAfterChoosingAFolderIsSaved) {
    FreshFolder(drawings, View(), [&] { fs::create_directories(drawings / "sub"); });
    std::pair<QString, bool> pressed{QStringLiteral("(not pressed)"), false};
    FromTheFileMenu(kSaveAs, [&](QWidget* dialog) {
        ClickRow(dialog, QStringLiteral("sub"));
        TypeName(dialog, QStringLiteral("new"));
        pressed = PressOk(dialog, 0);
    });
    EXPECT_EQ(pressed.first, QString());
    EXPECT_TRUE(pressed.second);
    EXPECT_TRUE(fs::exists(drawings / "new.jq"));
    EXPECT_TRUE(fs::is_empty(drawings / "sub"));
    EXPECT_EQ(View().layers.path, (drawings / "new.jq").u16string());
}

// In 另存为, "a" typed and then the folder sub clicked: Enter, or 保存, enters sub with "a" in
// the name field, asking nothing; 保存 then saves a.jq in sub. files' a.jq stays as it was.
TEST_F(DorvelDialogInProgram, InSaveAsAChosenFolderIsEnteredAndSavedInto) {
    struct Case {
        const char* name;
        bool enterKey;
    };
    for (const Case& c : {Case{"Enter", true}, Case{"保存", false}}) {
        SCOPED_TRACE(c.name);
        FreshFolder(drawings, View(), [&] {
            fs::create_directories(drawings / "sub");
            WriteDrawing(drawings / "a.jq", 40, {});
        });
        const std::string before = Bytes(drawings / "a.jq");
        QString asked = QStringLiteral("(not pressed)");
        QStringList rowsInside;
        QString nameInside;
        std::pair<QString, bool> pressed{QStringLiteral("(not pressed)"), false};
        FromTheFileMenu(kSaveAs, [&](QWidget* dialog) {
            TypeName(dialog, QStringLiteral("a"));
            ClickRow(dialog, QStringLiteral("sub"));
            asked = ActAndAnswer(
                dialog,
                [&] {
                    if (c.enterKey) {
                        QTest::keyClick(ShownView(ListOf(dialog)), Qt::Key_Return);
                    } else {
                        ClickButton(dialog, 1);
                    }
                },
                0);
            LetEventsRun();
            rowsInside = Rows(dialog);
            nameInside = LookBeside(dialog).name;
            pressed = PressOk(dialog, 0);
        });
        EXPECT_EQ(asked, QString());
        EXPECT_EQ(rowsInside, QStringList());
        EXPECT_EQ(nameInside, QStringLiteral("a"));
        EXPECT_EQ(pressed.first, QString());
        EXPECT_TRUE(pressed.second);
        EXPECT_TRUE(fs::exists(drawings / "sub" / "a.jq"));
        EXPECT_EQ(Bytes(drawings / "a.jq"), before);
        EXPECT_EQ(View().layers.path, (drawings / "sub" / "a.jq").u16string());
    }
}

// A typed name that names a folder, x.jq: "x", "x.jq/" in 打开 and "x" in 另存为 enter it,
// telling and asking nothing; the dialog stays open in it.
TEST_F(DorvelDialogInProgram, ATypedNameOfAFolderEntersIt) {
    struct Case {
        const char* name;
        QString menuEntry;
        QString typed;
    };
    const Case cases[] = {
        {"打开 x", kOpen, QStringLiteral("x")},
        {"打开 x.jq/", kOpen, QStringLiteral("x.jq/")},
        {"另存为 x", kSaveAs, QStringLiteral("x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshFolder(drawings, View(), [&] {
            fs::create_directories(drawings / "x.jq");
            WriteDrawing(drawings / "x.jq" / "in.jq", 40, {});
        });
        QString asked = QStringLiteral("(not pressed)");
        bool open = false;
        QStringList rows;
        QString combo;
        FromTheFileMenu(c.menuEntry, [&](QWidget* dialog) {
            TypeName(dialog, c.typed);
            asked = ClickAndAnswer(dialog, 1, 0);
            open = dialog->isVisible();
            rows = Rows(dialog);
            combo = dialog->findChild<QComboBox*>(QStringLiteral("3025"))->currentText().trimmed();
            if (open) {
                ClickButton(dialog, 2);
            }
        });
        EXPECT_EQ(asked, QString());
        EXPECT_TRUE(open);
        EXPECT_EQ(rows, QStringList({QStringLiteral("in.jq")}));
        EXPECT_EQ(combo, QStringLiteral("x.jq"));
    }
}

// The search passes over a trash folder: with c.jq deleted into .Trash-0, searching finds the
// drawing in sub and not the deleted one; a folder of drawings named as a Windows bin, below
// the top of the drive, is searched.
TEST_F(DorvelDialogInProgram, TheSearchPassesOverTrashFolders) {
    FreshFolder(drawings, View(), [&] {
        fs::create_directories(drawings / ".Trash-0" / "files");
        fs::create_directories(drawings / "sub" / "Recycled");
        WriteDrawing(drawings / ".Trash-0" / "files" / "c.jq", 20, {});
        WriteDrawing(drawings / "sub" / "d.jq", 20, {});
        WriteDrawing(drawings / "sub" / "Recycled" / "e.jq", 20, {});
    });
    QStringList found;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        SearchFromTheTab(dialog);
        found = Rows(dialog);
        ClickButton(dialog, 2);
    });
    found.sort();
    EXPECT_EQ(found, QStringList({QStringLiteral("d.jq"), QStringLiteral("e.jq")}));
}

// Opens the folder combo with a click and clicks the entry of that path in its list.
void ChooseFromFolderCombo(QWidget* dialog, const QString& path) {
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

// A stick whose FUSE process hangs holds nothing up: the dialog opens on the drawings, shows
// 我的电脑 with the system's drive, and closes. Should it wait on the stick, a watch lets the
// stick answer again after a while, so that the test ends and tells it.
TEST_F(DorvelDialogInProgram, AStickThatStopsAnsweringHoldsTheDialogNotUp) {
    wedm::FatImage stick(folder / "fat");
    if (!stick.Mounted()) {
        GTEST_SKIP() << "no FAT image mounted: " << stick.Why();
    }
    FreshFolder(drawings, View(), [&] { WriteDrawing(drawings / "a.jq", 20, {}); });
    std::mutex mutex;
    std::condition_variable wake;
    bool shown = false;
    bool woken = false;
    stick.Pause();
    std::thread watch([&] {
        std::unique_lock lock(mutex);
        if (!wake.wait_for(lock, std::chrono::seconds(30), [&] { return shown; })) {
            woken = true;
            stick.Resume();
        }
    });
    QStringList rows;
    QStringList drives;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        {
            std::lock_guard lock(mutex);
            shown = true;
        }
        wake.notify_all();
        rows = Rows(dialog);
        ChooseFromFolderCombo(dialog, QStringLiteral("\\^-PC"));
        drives = Rows(dialog);
        ClickButton(dialog, 2);
    });
    {
        std::lock_guard lock(mutex);
        shown = true;
    }
    wake.notify_all();
    watch.join();
    stick.Resume();
    EXPECT_FALSE(woken) << "the dialog waited on the stick";
    EXPECT_EQ(rows, QStringList({QStringLiteral("a.jq")}));
    EXPECT_TRUE(drives.contains(QStringLiteral("文件系统 (/)"))) << drives.join(u',').toStdString();
}

// On a FAT stick, searched from its top: the recycle bin Windows made there is passed over,
// though the list shows it, and a folder of that kind of name below the top is searched.
TEST_F(DorvelDialogInProgram, OnAFatStickTheSearchPassesOverTheBinAtItsTopOnly) {
    wedm::FatImage stick(folder / "fat");
    if (!stick.Mounted()) {
        GTEST_SKIP() << "no FAT image mounted: " << stick.Why();
    }
    const fs::path m = stick.Root();
    // Written here first: the stick takes their bytes.
    FreshFolder(drawings, View(), [&] { WriteDrawing(drawings / "a.jq", 20, {}); });
    const std::string a = Bytes(drawings / "a.jq");
    for (const char* name : {"d.jq", "$RECYCLE.BIN/r.jq", "parts/Recycled/p.jq"}) {
        fs::create_directories((m / name).parent_path());
        std::ofstream(m / name, std::ios::binary) << a;
    }
    View().currentFolder = m.u16string() + u"/";
    QStringList listed;
    QStringList found;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        listed = Rows(dialog);
        SearchFromTheTab(dialog);
        found = Rows(dialog);
        ClickButton(dialog, 2);
    });
    EXPECT_TRUE(listed.contains(QStringLiteral("$RECYCLE.BIN")));
    found.sort();
    EXPECT_EQ(found, QStringList({QStringLiteral("d.jq"), QStringLiteral("p.jq")}));
}

// Among search results, s1.jq renamed s2.jq over s2.jq of its folder (是 at the question) leaves
// one row of s2.jq, the renamed file's.
TEST_F(DorvelDialogInProgram, ARenameOverAFoundFileDropsThatFilesRow) {
    FreshFolder(drawings, View(), [&] {
        fs::create_directories(drawings / "old");
        WriteDrawing(drawings / "old" / "s1.jq", 40, {});
        WriteDrawing(drawings / "old" / "s2.jq", 20, {});
    });
    const std::string s1 = Bytes(drawings / "old" / "s1.jq");
    QString asked;
    QStringList rows;
    QString status;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        SearchFromTheTab(dialog);
        asked = RenameRow(dialog, QStringLiteral("s1.jq"), QStringLiteral("s2"), wedm::kIdYes);
        LetEventsRun();
        rows = Rows(dialog);
        status = LookBeside(dialog).status;
        dialog->grab().save(ShotPath("dorvel_found_file_replaced.png"));
        ClickButton(dialog, 2);
    });
    EXPECT_EQ(asked, QStringLiteral("目标文件") + Q(drawings / "old" / "s2.jq") +
                         QStringLiteral("已存在，要覆盖它吗？"));
    EXPECT_EQ(rows, QStringList({QStringLiteral("s2.jq")}));
    EXPECT_EQ(Bytes(drawings / "old" / "s2.jq"), s1);
}

// Ctrl+Space that selects again the entry a Ctrl+click took out of the selection chooses it as a
// click does: the name field names it and the preview shows it.
TEST_F(DorvelDialogInProgram, CtrlSpaceChoosesTheEntryAsAClickDoes) {
    FreshFolder(drawings, View(), [&] {
        WriteDrawing(drawings / "a.jq", 40, {});
        WriteDrawing(drawings / "b.jq", 20, {u"乙", u"", u"", u"", u""});
    });
    QString afterTakenOut;
    bool previewed = false;
    BesideTheList seen;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        TypeName(dialog, QStringLiteral("mine"));
        PreviewRow(dialog, QStringLiteral("b.jq"), QStringLiteral("尺寸:20.00"));
        QTreeWidgetItem* rowB = ListOf(dialog)->findItems(QStringLiteral("b.jq"), {}).first();
        ClickEntry(dialog, rowB, Qt::ControlModifier);
        afterTakenOut = LookBeside(dialog).name;
        QTest::keyClick(ShownView(ListOf(dialog)), Qt::Key_Space, Qt::ControlModifier);
        previewed = Previewed(dialog, QStringLiteral("尺寸:20.00"), QStringLiteral("乙"));
        seen = LookBeside(dialog);
        ClickButton(dialog, 2);
    });
    EXPECT_EQ(afterTakenOut, QStringLiteral("mine"));
    EXPECT_TRUE(previewed);
    EXPECT_EQ(seen.name, QStringLiteral("b.jq"));
}

TEST_F(DorvelDialog, MissingLibraryIsReported) {
    fs::remove(programFolder / "libDorvel.so");
    frame->View().OnFileOpen();
    EXPECT_EQ(notifier.LastText(), u"未知错误，打开文件失败！");
    View().SendCommand(command_id::kLoadCode);
    LetEventsRun();
    EXPECT_EQ(notifier.shown.size(), 2u);
    EXPECT_TRUE(titles.empty());
}

}  // namespace
}  // namespace jq::testing
