// The view's file commands reach the suite's file dialog (libDorvel.so from the program
// folder): open, merge, save as with the drawing info edited in the dialog, code load, the
// list's menu of the open dialog; and without the library the operator is told.

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>

#include "JQ/model/element_factory.h"
#include "JQ/workspace/engine/commands/wire_cut_commands.h"
#include "JQ/workspace/menu_layout.h"
#include "JQ/workspace/tests/frame_fixture.h"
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

    void WriteDrawing(const fs::path& path, double length, const DrawingInfo& info) {
        CLayerList drawing;
        CLayer* layer = drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
        drawing.info = info;
        NewLine(0, length, 0, layer->lines, 0, 0);
        ASSERT_EQ(drawing.SaveDrawingByType(path.u16string()), 1);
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

    fs::path programFolder;
    std::unique_ptr<ModalWatchdog> watchdog;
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

// The dialog as shown, with the popup drawn over it where it opened.
void Shoot(QWidget* window, QWidget* popup, const fs::path& path) {
    QPixmap picture = window->grab();
    if (popup != nullptr) {
        QPainter painter(&picture);
        painter.drawPixmap(popup->mapToGlobal(QPoint()) - window->mapToGlobal(QPoint()),
                           popup->grab());
    }
    picture.save(Q(path));
}

// Right-clicks the list at the middle of the row of that label and clicks the menu's entry.
void ChooseFromRowMenu(QWidget* dialog, const QString& label, const QString& entry,
                       const fs::path& shot) {
    auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("3026"));
    ASSERT_NE(list, nullptr);
    const auto rows = list->findItems(label, Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1) << label.toStdString();
    bool chosen = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) {
            return;
        }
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
    // Through the window, as the window system delivers it: that opens the menu.
    QTest::mouseClick(dialog->windowHandle(), Qt::RightButton, Qt::NoModifier,
                      list->viewport()->mapTo(dialog, list->visualItemRect(rows.first()).center()));
    QApplication::processEvents();
    EXPECT_TRUE(chosen) << entry.toStdString();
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
        ChooseFromRowMenu(dialog, QStringLiteral("c.jq"), QStringLiteral("重命名(&M)"),
                          shotFolder / "jq_open_rename_menu.png");
        auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("3026"));
        if (auto* edit = list->findChild<QLineEdit*>()) {
            renameSelection = edit->selectedText();
            Shoot(dialog, nullptr, shotFolder / "jq_open_rename.png");
            QTest::keyClicks(edit, QStringLiteral("d"));
            QTest::keyClick(edit, Qt::Key_Return);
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
    QMenuBar* bar = frame->menuBar();
    QAction* fileTitle = bar->actions().front();
    ASSERT_EQ(fileTitle->text(), QStringLiteral("文件(&F)"));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(fileTitle).center());
    LetEventsRun();
    QMenu* fileMenu = fileTitle->menu();
    ASSERT_TRUE(fileMenu->isVisible());
    QAction* saveAs = frame->Action(57604);
    ASSERT_TRUE(fileMenu->actions().contains(saveAs));
    QTest::mouseClick(fileMenu, Qt::LeftButton, {}, fileMenu->actionGeometry(saveAs).center());
    LetEventsRun();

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
