// The file dialog offscreen as the main program runs it: navigation, types, preview and
// info texts, typed names, OK and Cancel, save-as with edited drawing info, the search tab,
// favourites and the list's file operations.

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <thread>

#include "Dorvel/ui/dlg_file.h"
#include "Dorvel/ui/file_list.h"
#include "Dorvel/ui/panels.h"
#include "JQ/model/element_factory.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/testing/damaged_drawings.h"
#include "JQ/model/testing/dxf_structure_cases.h"
#include "JQ/model/testing/fake_workspace.h"
#include "dialog_probes.h"
#include "dorvel_test_support.h"
#include "platform/memory_profile.h"
#include "platform/qt/testing/test_application.h"
#include "platform/testing/no_new_threads.h"
#include "platform/testing/scripted_notifier.h"

namespace dorvel {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kFilter[] =
    u"JQ 图形文件(*.jq)|*.jq|Autop 图形文件(*.dat)|*.dat|CAD图形交换文件(*.dxf)|*.dxf||";

QString Q(const std::u16string& text) {
    return QString::fromStdU16String(text);
}
std::u16string U(const QString& text) {
    return text.toStdU16String();
}

// Screenshots go beside the build's programs, or where WEDM_SCREENSHOTS says.
QString ScreenshotPath(const char* name) {
    const char* folder = std::getenv("WEDM_SCREENSHOTS");
    const char* bin = std::getenv("WEDM_TEST_BIN_DIR");
    const QString shots = folder ? QString::fromUtf8(folder)
                          : bin  ? QString::fromUtf8(bin) + QStringLiteral("/../screenshots")
                                 : QDir::tempPath();
    QDir().mkpath(shots);
    return shots + u'/' + QString::fromUtf8(name);
}

void Screenshot(QWidget& widget, const char* name) {
    widget.grab().save(ScreenshotPath(name));
}

// The list's folder is read, and its paste, delete or rename done, on workers: the pointer
// over the list is busy until they are done.
bool Idle(CFileList& list) {
    return QTest::qWaitFor(
        [&] { return !list.Reading() && list.Pages()->cursor().shape() != Qt::BusyCursor; }, 20000);
}

// Waits until the list holds the entries of the folder it was last sent to, its jobs are done,
// and OK has its answer (what OK acts on is looked up on a worker; meanwhile the dialog's
// pointer is busy).
void Read(CDlgFile& dialog) {
    EXPECT_TRUE(Idle(*dialog.List()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.cursor().shape() != Qt::BusyCursor; }, 20000));
}

QTreeWidgetItem* Row(CFileList& list, const QString& label) {
    EXPECT_TRUE(Idle(list));
    const auto found = list.findItems(label, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

// A click at the middle of the row of that label, as the list shows it.
void ClickRow(CFileList& list, const QString& label) {
    QTreeWidgetItem* row = Row(list, label);
    ASSERT_NE(row, nullptr) << label.toStdString();
    QTest::mouseClick(list.ShownView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list.EntryRect(row).center());
    QApplication::processEvents();
}

// A right click at a pixel of the list's rows. While its menu is open, the names of the
// selected entries and the menu's entries are noted and the menu is shot over the dialog;
// then the entry `choose` is clicked, or the menu closed when it is empty. A right button
// still held comes up over the open menu first, as the operator lets it go.
struct MenuSeen {
    QStringList selected;
    QStringList entries;
};
MenuSeen OpenMenu(CDlgFile& dialog, const std::function<void()>& open, const QString& choose = {},
                  const char* shot = nullptr, bool buttonHeld = false) {
    MenuSeen seen;
    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) {
            return;
        }
        opened = true;
        if (buttonHeld) {
            QTest::mouseRelease(menu, Qt::RightButton, Qt::NoModifier, QPoint(1, 1));
        }
        for (QTreeWidgetItem* item : dialog.List()->selectedItems()) {
            seen.selected << item->text(0);
        }
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator()) {
                seen.entries << action->text();
            }
            if (!choose.isEmpty() && action->text() == choose) {
                chosen = action;
            }
        }
        if (shot != nullptr) {
            QPixmap picture = dialog.grab();
            QPainter painter(&picture);
            painter.drawPixmap(menu->mapToGlobal(QPoint()) - dialog.mapToGlobal(QPoint()),
                               menu->grab());
            painter.end();
            picture.save(ScreenshotPath(shot));
        }
        if (chosen != nullptr) {
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                              menu->actionGeometry(chosen).center());
        } else {
            menu->close();
        }
    });
    open();
    QApplication::processEvents();
    EXPECT_TRUE(opened) << "no menu";
    return seen;
}
MenuSeen RightClick(CDlgFile& dialog, QPoint at, const QString& choose = {},
                    const char* shot = nullptr) {
    SCOPED_TRACE(::testing::Message() << "right click at " << at.x() << "," << at.y());
    const MenuSeen seen = OpenMenu(
        dialog,
        [&] {
            // Through the window, as the window system delivers it: the press opens the menu.
            QWidget* viewport = dialog.List()->ShownView()->viewport();
            QTest::mousePress(dialog.windowHandle(), Qt::RightButton, Qt::NoModifier,
                              viewport->mapTo(&dialog, at));
        },
        choose, shot, true);
    // An entry of the menu may have sent the list to read its folder again.
    Read(dialog);
    return seen;
}

class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The preview library lies in the program folder beside the dialog library.
        if (const char* bin = std::getenv("WEDM_TEST_BIN_DIR")) {
            setenv("WEDM_PROGRAM_DIR", bin, 1);
        }
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
            fs::create_directories(runtime);
            fs::permissions(runtime, fs::perms::owner_all);
        }
        wedm::TestApplication();
        fs::create_directories(folder.path / "sub");
        WriteRealDrawing("flange.jq", {u"法兰", u"张工", u"客户甲", u"45钢", u"急件"}, 30);
        WriteRealDrawing("plate.jq", {u"垫板", u"李工", u"客户乙", u"Cr12", u""}, 60);
        std::ofstream(folder.path / "outline.dxf")
            << "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n";
        std::ofstream(folder.path / "notes.txt") << "x";
        WriteRealDrawing("sub/inner.jq", {u"内件", u"", u"", u"", u""}, 10);
        places.desktop = folder.Text() + u"/desk";
        places.home = folder.Text();
        places.documents = folder.Text();
        places.drives = {{u"/", u"/"}};
        fs::create_directories(folder.path / "desk");
    }

    void WriteRealDrawing(const std::string& name, const wedm::DrawingInfoTexts& info,
                          double length) {
        jq::CLayerList drawing;
        jq::CLayer* layer = drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
        drawing.info = {info.title, info.writer, info.user, info.material, info.remark};
        jq::NewLine(1, length, 0, layer->lines, 0, 0);
        jq::NewLine(1, length, length / 2, layer->lines, length, 0);
        ASSERT_EQ(drawing.WriteDrawingFile(wedm::Utf8ToUtf16((folder.path / name).string())), 1);
    }

    std::unique_ptr<CDlgFile> Open(bool openMode, std::u16string name = {},
                                   std::size_t capacity = 260) {
        request.openMode = openMode;
        request.folder = folder.Text();
        request.filter = kFilter;
        request.name = std::move(name);
        request.capacity = capacity;
        request.host = &profile;
        request.info = &info;
        auto dialog = std::make_unique<CDlgFile>(request, notifier, LoadPikmor(), places);
        dialog->resize(700, 480);
        dialog->show();
        QApplication::processEvents();
        Read(*dialog);
        return dialog;
    }

    std::vector<std::u16string> Labels(CDlgFile& dialog) {
        Read(dialog);
        std::vector<std::u16string> labels;
        for (int i = 0; i < dialog.List()->topLevelItemCount(); ++i) {
            labels.push_back(U(dialog.List()->topLevelItem(i)->text(0)));
        }
        return labels;
    }

    void Select(CDlgFile& dialog, const std::u16string& name) {
        Read(dialog);
        ASSERT_GE(dialog.List()->SelectByName(name), 0) << wedm::Utf16ToUtf8(name);
        QApplication::processEvents();
        ASSERT_TRUE(dialog.WaitForPreview());
    }

    QString Text(CDlgFile& dialog, int id) {
        QWidget* widget = dialog.findChild<QWidget*>(QString::number(id));
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            return edit->text();
        }
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            return combo->currentText();
        }
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            return label->text();
        }
        return {};
    }

    QString InfoText(CDlgFile& dialog, int id) {
        QWidget* widget = dialog.Info()->findChild<QWidget*>(QString::number(id));
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            return edit->text();
        }
        return qobject_cast<QComboBox*>(widget)->currentText();
    }

    void SetInfoText(CDlgFile& dialog, int id, const QString& text) {
        QWidget* widget = dialog.Info()->findChild<QWidget*>(QString::number(id));
        QLineEdit* edit = qobject_cast<QLineEdit*>(widget);
        if (edit == nullptr) {
            edit = qobject_cast<QComboBox*>(widget)->lineEdit();
        }
        edit->setText(text);
    }

    jq::testing::FakeWorkspace workspace;
    TempFolder folder{true};
    Places places;
    DialogRequest request;
    wedm::ScriptedNotifier notifier;
    wedm::MemoryProfile profile;
    wedm::DrawingInfoTexts info{u"图", u"王工", u"", u"", u""};
};

TEST_F(DialogTest, OpenNavigatesFiltersPreviewsAndReturnsThePath) {
    auto dialog = Open(true);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("打开"));
    // Folders first, then the drawings of the first type only.
    EXPECT_EQ(Labels(*dialog),
              (std::vector<std::u16string>{u"desk", u"sub", u"flange.jq", u"plate.jq"}));
    EXPECT_EQ(Text(*dialog, 3034), QStringLiteral(" 4个项目（包含2个文件夹和2个匹配文件）"));

    // Into the subfolder by the name field, up, and back.
    dialog->NameField()->setText(QStringLiteral("sub"));
    dialog->accept();
    Read(*dialog);
    EXPECT_EQ(dialog->Folder(), folder.Text() + u"/sub");
    EXPECT_EQ(Labels(*dialog), (std::vector<std::u16string>{u"inner.jq"}));
    EXPECT_TRUE(dialog->isVisible());
    QTest::mouseClick(dialog->Tools()->up, Qt::LeftButton);
    Read(*dialog);
    EXPECT_EQ(dialog->List()->Folder(), folder.Text());
    QTest::mouseClick(dialog->Tools()->back, Qt::LeftButton);
    Read(*dialog);
    EXPECT_EQ(dialog->List()->Folder(), folder.Text() + u"/sub");
    QTest::mouseClick(dialog->Tools()->back, Qt::LeftButton);
    Read(*dialog);
    EXPECT_EQ(dialog->List()->Folder(), folder.Text());
    EXPECT_FALSE(dialog->Tools()->back->isEnabled());

    // A double click on a folder opens it.
    dialog->List()->SelectByName(u"sub");
    QTreeWidgetItem* sub = dialog->List()->currentItem();
    const QPoint at = dialog->List()->EntryRect(sub).center();
    QTest::mouseClick(dialog->List()->ShownView()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    Read(*dialog);
    QTest::mouseDClick(dialog->List()->ShownView()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    Read(*dialog);
    EXPECT_EQ(dialog->Folder(), folder.Text() + u"/sub");
    EXPECT_EQ(dialog->FolderCombo()->currentText().trimmed(), QStringLiteral("sub"));
    dialog->FolderCombo()->showPopup();
    QApplication::processEvents();
    Screenshot(*dialog->FolderCombo()->view()->window(), "dorvel_folders.png");
    dialog->FolderCombo()->hidePopup();
    dialog->Back();
    Read(*dialog);

    // Another type lists its files only.
    dialog->TypeCombo()->setCurrentIndex(2);
    dialog->ChooseType(2);
    Read(*dialog);
    EXPECT_EQ(Labels(*dialog), (std::vector<std::u16string>{u"desk", u"sub", u"outline.dxf"}));
    dialog->TypeCombo()->setCurrentIndex(0);
    dialog->ChooseType(0);
    Read(*dialog);

    // Selecting a drawing previews it and shows its info; open mode edits nothing.
    Select(*dialog, u"flange.jq");
    EXPECT_EQ(dialog->NameField()->text(), QStringLiteral("flange.jq"));
    EXPECT_EQ(InfoText(*dialog, 3027), QStringLiteral("法兰"));
    EXPECT_EQ(InfoText(*dialog, 3019), QStringLiteral("张工"));
    EXPECT_EQ(InfoText(*dialog, 3020), QStringLiteral("客户甲"));
    EXPECT_EQ(InfoText(*dialog, 3022), QStringLiteral("45钢"));
    EXPECT_EQ(InfoText(*dialog, 3026), QStringLiteral("急件"));
    EXPECT_FALSE(Text(*dialog, 3035).isEmpty());
    EXPECT_TRUE(Text(*dialog, 3034).contains(QStringLiteral("30.00*15.00")));
    EXPECT_TRUE(dialog->Info()->findChild<QLineEdit*>(QStringLiteral("3027"))->isReadOnly());
    Screenshot(*dialog, "dorvel_open.png");

    dialog->accept();
    Read(*dialog);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->ChosenPath(), folder.Text() + u"/flange.jq");
    // Nothing goes back to the caller in open mode.
    EXPECT_EQ(info.writer, u"王工");
    EXPECT_TRUE(notifier.shown.empty());
}

TEST_F(DialogTest, TypedNamesAndCancel) {
    auto dialog = Open(true);
    // A missing file is refused with the message and the dialog stays.
    dialog->NameField()->setText(QStringLiteral("nothing"));
    dialog->accept();
    Read(*dialog);
    EXPECT_EQ(notifier.LastText(), u"文件不存在，请检查所给的文件名是否正确。");
    EXPECT_TRUE(dialog->isVisible());
    // The typed name without its extension finds the drawing.
    dialog->NameField()->setText(QStringLiteral("plate"));
    dialog->accept();
    Read(*dialog);
    EXPECT_EQ(dialog->ChosenPath(), folder.Text() + u"/plate.jq");

    auto cancelled = Open(true);
    Select(*cancelled, u"flange.jq");
    QTest::mouseClick(cancelled->findChild<QPushButton*>(QStringLiteral("2")), Qt::LeftButton);
    EXPECT_EQ(cancelled->result(), QDialog::Rejected);
    EXPECT_TRUE(cancelled->ChosenPath().empty());
}

// OK looks a typed name, or the chosen entry, up on a worker; what the operator does before its
// answer comes goes first: another name typed, another entry chosen (by a click or a key) or
// another folder shown leaves the answer at once, the dialog's pointer no longer busy, and the
// file named is not opened. A later OK, for a name not there, is answered as always.
TEST_F(DialogTest, AnOkGonePastIsLeftWhenItsAnswerComes) {
    struct Case {
        const char* name;
        bool entryChosen;  // plate.jq chosen in the list, else its name typed
        std::function<void(CDlgFile&)> act;
    };
    const auto clickFlange = [](CDlgFile& dialog) {
        CFileList& list = *dialog.List();
        QTest::mouseClick(
            list.ShownView()->viewport(), Qt::LeftButton, Qt::NoModifier,
            list.EntryRect(list.findItems("flange.jq", Qt::MatchExactly).first()).center());
    };
    const Case cases[] = {
        {"typed again", false,
         [](CDlgFile& dialog) { QTest::keyClicks(dialog.NameField(), QStringLiteral("x")); }},
        {"another entry chosen", false, clickFlange},
        {"another folder shown", false,
         [this](CDlgFile& dialog) { dialog.GoToFolder(folder.Text() + u"/sub", u"*.jq"); }},
        {"another entry clicked over the chosen one", true, clickFlange},
        {"another entry reached by a key", true,
         [](CDlgFile& dialog) { QTest::keyClick(dialog.List()->ShownView(), Qt::Key_Up); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notifier.shown.clear();
        auto dialog = Open(true);
        if (c.entryChosen) {
            Select(*dialog, u"plate.jq");
        } else {
            dialog->NameField()->setText(QStringLiteral("plate"));
        }
        // The answer may be on its way or here; it is taken only once the events run.
        dialog->accept();
        EXPECT_EQ(dialog->cursor().shape(), Qt::BusyCursor);
        c.act(*dialog);
        EXPECT_NE(dialog->cursor().shape(), Qt::BusyCursor) << "OK's answer is still awaited";
        // A later OK, whose answer the wait below takes: the first one's, asked first of the
        // same disk, has come by then.
        dialog->NameField()->setText(QStringLiteral("nosuch"));
        dialog->accept();
        Read(*dialog);
        QApplication::processEvents();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_NE(dialog->result(), QDialog::Accepted);
        EXPECT_TRUE(dialog->ChosenPath().empty());
        EXPECT_EQ(notifier.shown.size(), 1u);
        EXPECT_EQ(notifier.LastText(), u"文件不存在，请检查所给的文件名是否正确。");
    }
}

// The folder changes on disk while OK asks about the chosen drawing: the list is read again,
// chooses the drawing again, and OK opens it.
TEST_F(DialogTest, AnOkWhileTheFolderIsReadAgainOpensTheEntryChosenAgain) {
    for (const bool readFirst : {false, true}) {
        SCOPED_TRACE(readFirst ? "OK while the rows are still coming" : "read again after OK");
        auto dialog = Open(true);
        dialog->List()->SelectByName(u"plate.jq");
        QApplication::processEvents();
        if (readFirst) {
            dialog->RefreshList();
        }
        dialog->accept();
        if (!readFirst) {
            dialog->RefreshList();
        }
        Read(*dialog);
        QApplication::processEvents();
        EXPECT_EQ(dialog->ChosenPath(), folder.Text() + u"/plate.jq");
    }
}

TEST_F(DialogTest, NewestSelectionIsPreviewedWhenTheLoadEnds) {
    auto dialog = Open(true);
    // Three selections in a row: whatever finishes first, the last one's texts stay.
    dialog->List()->SelectByName(u"flange.jq");
    QApplication::processEvents();
    dialog->List()->SelectByName(u"plate.jq");
    QApplication::processEvents();
    ASSERT_TRUE(dialog->WaitForPreview());
    EXPECT_EQ(InfoText(*dialog, 3027), QStringLiteral("垫板"));
    EXPECT_EQ(dialog->NameField()->text(), QStringLiteral("plate.jq"));
}

TEST_F(DialogTest, SaveAsAsksOnceAndGivesBackTheEditedInfo) {
    profile.WriteProfileString(kProfileSection, u"Writer", u"A|B|C");
    auto dialog = Open(false);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("另存为"));
    EXPECT_EQ(dialog->NameField()->text(), QStringLiteral("无标题"));
    EXPECT_EQ(InfoText(*dialog, 3027), QStringLiteral("图"));
    auto* writer = dialog->Info()->findChild<QComboBox*>(QStringLiteral("3019"));
    ASSERT_EQ(writer->count(), 3);
    EXPECT_EQ(writer->itemText(2), QStringLiteral("C"));
    EXPECT_FALSE(dialog->Info()->findChild<QLineEdit*>(QStringLiteral("3027"))->isReadOnly());

    // Selecting another drawing does not overwrite the texts being saved.
    Select(*dialog, u"flange.jq");
    EXPECT_EQ(InfoText(*dialog, 3027), QStringLiteral("图"));
    SetInfoText(*dialog, 3019, QStringLiteral("D"));
    SetInfoText(*dialog, 3022, QStringLiteral("铜"));
    Screenshot(*dialog, "dorvel_save.png");

    // An existing file: one question; no keeps the dialog open.
    notifier.Answer({wedm::kIdNo});
    dialog->NameField()->setText(QStringLiteral("flange.JQ"));
    dialog->accept();
    Read(*dialog);
    ASSERT_EQ(notifier.shown.size(), 1u);
    EXPECT_EQ(notifier.LastText(), u"文件已存在，要覆盖原文件吗？");
    EXPECT_TRUE(dialog->ChosenPath().empty());
    dialog->NameField()->setText(QStringLiteral("part"));
    dialog->accept();
    Read(*dialog);
    EXPECT_EQ(notifier.shown.size(), 1u);
    EXPECT_EQ(dialog->ChosenPath(), folder.Text() + u"/part.jq");
    EXPECT_EQ(info.title, u"图");
    EXPECT_EQ(info.writer, u"D");
    EXPECT_EQ(info.material, u"铜");
    EXPECT_EQ(ReadProfileString(profile, u"Writer"), u"D|A|B|C");
    EXPECT_EQ(ReadProfileString(profile, u"Matter"), u"铜");
}

TEST_F(DialogTest, SaveWithoutEditsKeepsInfoAndHistories) {
    auto dialog = Open(false, u"part");
    EXPECT_EQ(dialog->NameField()->text(), QStringLiteral("part"));
    // A non-native type cannot carry drawing info.
    dialog->TypeCombo()->setCurrentIndex(1);
    dialog->ChooseType(1);
    Read(*dialog);
    EXPECT_TRUE(dialog->Info()->ReadOnly());
    dialog->TypeCombo()->setCurrentIndex(0);
    dialog->ChooseType(0);
    Read(*dialog);
    dialog->accept();
    Read(*dialog);
    EXPECT_EQ(dialog->ChosenPath(), folder.Text() + u"/part.jq");
    EXPECT_EQ(info.writer, u"王工");
    EXPECT_TRUE(ReadProfileString(profile, u"Writer").empty());
}

TEST_F(DialogTest, PathLongerThanTheCallersBufferIsRefused) {
    auto dialog = Open(false, u"part", 10);
    dialog->accept();
    Read(*dialog);
    EXPECT_EQ(notifier.LastText(), u"文件路径太长，请选择较短的文件夹或文件名。");
    EXPECT_TRUE(dialog->ChosenPath().empty());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(DialogTest, SearchTabListsMatchingDrawingsAsFound) {
    auto dialog = Open(true);
    dialog->Tabs()->setCurrentIndex(1);
    CDlgFind* find = dialog->Find();
    find->writer->setText(QStringLiteral("张工"));
    QTest::mouseClick(find->button, Qt::LeftButton);
    EXPECT_EQ(find->button->text(), QStringLiteral("停止搜索"));
    EXPECT_FALSE(dialog->FolderCombo()->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([find] { return !find->Searching(); }, 30000));
    ASSERT_FALSE(find->Searching());
    EXPECT_EQ(Labels(*dialog), (std::vector<std::u16string>{u"flange.jq"}));
    EXPECT_EQ(dialog->List()->topLevelItem(0)->text(1), Q(folder.Text()));
    EXPECT_EQ(Text(*dialog, 3034), QStringLiteral(" 搜索到1个匹配文件"));
    EXPECT_EQ(find->button->text(), QStringLiteral("开始搜索"));
    EXPECT_TRUE(dialog->FolderCombo()->isEnabled());
    Screenshot(*dialog, "dorvel_search.png");

    // An empty search lists every drawing of the type, in subfolders too.
    find->writer->clear();
    QTest::mouseClick(find->button, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([find] { return !find->Searching(); }, 30000));
    auto labels = Labels(*dialog);
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(labels, (std::vector<std::u16string>{u"flange.jq", u"inner.jq", u"plate.jq"}));
    // Native info fields only for the native type.
    dialog->ChooseType(2);
    Read(*dialog);
    EXPECT_FALSE(find->writer->isEnabled());
}

// A folder shows its names running down and on into further columns, each as wide as the
// widest name and its icon, with no header; search results show as the report of names and
// folders under their header; going up to a folder shows names again.
TEST_F(DialogTest, FolderShowsNamesInColumnsAndSearchResultsAsAReport) {
    for (int i = 0; i < 40; ++i) {
        std::ofstream(folder.path / ("part" + std::to_string(i) + ".jq")) << "x";
    }
    auto dialog = Open(true);
    CFileList* list = dialog->List();
    // What the operator sees at the list's top left corner.
    const auto seenAtTop = [&] {
        return dialog->childAt(list->Pages()->mapTo(dialog.get(), QPoint(8, 6)));
    };
    QAbstractItemView* names = list->ShownView();
    ASSERT_NE(names, static_cast<QAbstractItemView*>(list));
    EXPECT_TRUE(names->isAncestorOf(seenAtTop()));
    const int count = list->topLevelItemCount();
    ASSERT_EQ(count, 44);  // desk, sub, flange.jq, plate.jq and the 40 parts
    int widest = 0;
    for (int i = 0; i < count; ++i) {
        widest =
            std::max(widest, list->fontMetrics().horizontalAdvance(list->topLevelItem(i)->text(0)));
    }
    const QRect first = list->EntryRect(list->topLevelItem(0));
    const QRect last = list->EntryRect(list->topLevelItem(count - 1));
    EXPECT_TRUE(names->viewport()->rect().contains(first.center()));
    EXPECT_EQ(list->EntryRect(list->topLevelItem(1)).left(), first.left());
    EXPECT_GT(list->EntryRect(list->topLevelItem(1)).top(), first.top());
    EXPECT_GT(last.left(), first.left());
    EXPECT_EQ((last.left() - first.left()) % (widest + 64), 0) << widest;
    EXPECT_FALSE(list->topLevelItem(0)->icon(0).isNull());
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("desk"));
    Screenshot(*dialog, "dorvel_folder_names.png");

    dialog->Tabs()->setCurrentIndex(1);
    QTest::mouseClick(dialog->Find()->button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->Find()->Searching(); }, 30000));
    EXPECT_EQ(list->ShownView(), static_cast<QAbstractItemView*>(list));
    EXPECT_TRUE(list->header()->isAncestorOf(seenAtTop()) || seenAtTop() == list->header());
    EXPECT_FALSE(list->isColumnHidden(1));
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("名称"));
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("所在文件夹"));
    Screenshot(*dialog, "dorvel_search_report.png");

    QTest::mouseClick(dialog->Tools()->up, Qt::LeftButton);
    Read(*dialog);
    EXPECT_NE(list->ShownView(), static_cast<QAbstractItemView*>(list));
    EXPECT_TRUE(list->ShownView()->isAncestorOf(seenAtTop()));
    EXPECT_FALSE(list->ShowsSearchResults());
}

// What an assistive tool is offered of the file list is what the list shows: over a folder the
// names, over search results the report's names and folders, and over the folder again the
// names; the view not shown offers nothing. Each entry's middle, where the interfaces place
// it, hits that very entry on the screen.
TEST_F(DialogTest, AssistiveToolsAreOfferedTheEntriesShownWhereTheyAreDrawn) {
    auto dialog = Open(true);
    CFileList* list = dialog->List();
    // The texts the list shows, row by row.
    const auto shownTexts = [&] {
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            texts << list->topLevelItem(i)->text(0);
            if (list->ShowsSearchResults()) {
                texts << list->topLevelItem(i)->text(1);
            }
        }
        return texts;
    };
    const auto expectOffered = [&](const char* state) {
        SCOPED_TRACE(state);
        QAbstractItemView* shown = list->ShownView();
        for (auto* view : list->Pages()->findChildren<QAbstractItemView*>(
                 QString(), Qt::FindDirectChildrenOnly)) {
            EXPECT_EQ(bool(QAccessible::queryAccessibleInterface(view)->state().invisible),
                      view != shown);
        }
        // Rows added last are laid out at the view's next turn of the event loop, when a tool
        // sees them too.
        const auto entriesInList = [&] {
            qsizetype count = 0;
            for (const AccessibleEntry& entry : AccessibleEntries(dialog.get())) {
                count += entry.view != nullptr && list->Pages()->isAncestorOf(entry.view) ? 1 : 0;
            }
            return count;
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return entriesInList() == shownTexts().size(); }, 5000));
        QStringList offered;
        for (const AccessibleEntry& entry : AccessibleEntries(dialog.get())) {
            if (entry.view == nullptr || !list->Pages()->isAncestorOf(entry.view)) {
                continue;
            }
            EXPECT_FALSE(entry.hidden) << entry.name.toStdString();
            EXPECT_EQ(entry.view, shown) << entry.name.toStdString();
            if (entry.hidden || entry.view != shown) {
                continue;
            }
            offered << entry.name;
            const QModelIndex index = list->model()->index(entry.row, entry.column);
            const QRect drawn = shown->visualRect(index);
            EXPECT_EQ(entry.rect,
                      QRect(shown->viewport()->mapToGlobal(drawn.topLeft()), drawn.size()));
            const QPoint middle = dialog->mapFromGlobal(entry.rect.center());
            EXPECT_EQ(dialog->childAt(middle), shown->viewport()) << entry.name.toStdString();
            const QModelIndex hit =
                shown->indexAt(shown->viewport()->mapFrom(dialog.get(), middle));
            EXPECT_EQ(hit.row(), entry.row) << entry.name.toStdString();
            EXPECT_EQ(hit.column(), entry.column) << entry.name.toStdString();
            EXPECT_EQ(hit.data().toString(), entry.name);
        }
        EXPECT_EQ(offered, shownTexts());
    };
    expectOffered("a folder");
    EXPECT_EQ(shownTexts(), QStringList({"desk", "sub", "flange.jq", "plate.jq"}));

    dialog->Tabs()->setCurrentIndex(1);
    QTest::mouseClick(dialog->Find()->button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->Find()->Searching(); }, 30000));
    ASSERT_EQ(list->topLevelItemCount(), 3);
    expectOffered("search results");

    // The empty part of the report, below its rows.
    const QPoint below = list->EntryRect(list->topLevelItem(2)).center() + QPoint(0, 60);
    RightClick(*dialog, below, QStringLiteral("刷新(&E)"));
    ASSERT_FALSE(list->ShowsSearchResults());
    expectOffered("the folder again");
    EXPECT_EQ(shownTexts(), QStringList({"desk", "sub", "flange.jq", "plate.jq"}));
}

TEST_F(DialogTest, StopAndCancelEndARunningSearch) {
    GenerateDrawingTree(folder.path / "many", 2000);
    auto dialog = Open(true);
    CDlgFind* find = dialog->Find();
    QTest::mouseClick(find->button, Qt::LeftButton);
    ASSERT_TRUE(find->Searching());
    QTest::mouseClick(find->button, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([find] { return !find->Searching(); }, 30000));
    ASSERT_FALSE(find->Searching());
    EXPECT_EQ(find->button->text(), QStringLiteral("开始搜索"));
    EXPECT_EQ(Text(*dialog, 3034),
              QStringLiteral(" 搜索到%1个匹配文件").arg(dialog->List()->topLevelItemCount()));
    EXPECT_TRUE(dialog->FolderCombo()->isEnabled());

    // Cancel while searching ends the dialog without waiting for the search.
    QTest::mouseClick(find->button, Qt::LeftButton);
    ASSERT_TRUE(find->Searching());
    dialog->reject();
    Read(*dialog);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(find->Searching());
}

// No thread can be started (no memory left for its stack, or as many as may wait on drives
// wait): a chosen drawing is not previewed, a search does not begin and the folder is not read
// again, the status line saying why each time; nothing of it is done on the window's thread in
// the workers' place, and the form stays usable. With threads again the folder is read, the
// search runs and the drawing is previewed.
TEST_F(DialogTest, WithoutThreadsTheDialogSaysWhyItsWorkIsNotDone) {
    const QString notDone = QString::fromUtf16(kNotStarted);
    auto dialog = Open(true);
    CDlgFind* find = dialog->Find();
    for (const char* name : {"flange.jq", "plate.jq"}) {
        dialog->List()
            ->findItems(QString::fromUtf8(name), Qt::MatchExactly)
            .first()
            ->setSelected(true);
    }
    dialog->List()->CopySelectionToClipboard(false);
    {
        wedm::test::NoNewThreads noThreads;
        Select(*dialog, u"flange.jq");
        EXPECT_EQ(Text(*dialog, 3034), u' ' + notDone);
        EXPECT_EQ(InfoText(*dialog, 3027), QString());
        EXPECT_EQ(dialog->NameField()->text(), QStringLiteral("flange.jq"));

        dialog->Tabs()->setCurrentIndex(1);
        QTest::mouseClick(find->button, Qt::LeftButton);
        EXPECT_FALSE(find->Searching());
        EXPECT_EQ(find->button->text(), QStringLiteral("开始搜索"));
        EXPECT_TRUE(dialog->FolderCombo()->isEnabled());
        EXPECT_TRUE(dialog->TypeCombo()->isEnabled());
        EXPECT_EQ(Text(*dialog, 3034), u' ' + notDone);
        EXPECT_EQ(Labels(*dialog),
                  (std::vector<std::u16string>{u"desk", u"sub", u"flange.jq", u"plate.jq"}));

        dialog->RefreshList();
        EXPECT_EQ(Labels(*dialog), std::vector<std::u16string>());
        EXPECT_EQ(Text(*dialog, 3034), u' ' + notDone);

        // A paste of the two files is told once, and pastes neither.
        dialog->GoToFolder(folder.Text() + u"/sub", u"*.jq");
        Read(*dialog);
        const std::size_t told = notifier.shown.size();
        dialog->List()->Paste();
        Read(*dialog);
        EXPECT_EQ(notifier.shown.size(), told + 1);
        EXPECT_EQ(notifier.LastText(), kNotStarted);
        EXPECT_FALSE(fs::exists(folder.path / "sub" / "flange.jq"));
        EXPECT_FALSE(fs::exists(folder.path / "sub" / "plate.jq"));
    }
    dialog->GoToFolder(folder.Text(), u"*.jq");
    EXPECT_EQ(Labels(*dialog),
              (std::vector<std::u16string>{u"desk", u"sub", u"flange.jq", u"plate.jq"}));
    dialog->Tabs()->setCurrentIndex(1);
    QTest::mouseClick(find->button, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([find] { return !find->Searching(); }, 30000));
    auto labels = Labels(*dialog);
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(labels, (std::vector<std::u16string>{u"flange.jq", u"inner.jq", u"plate.jq"}));
    Select(*dialog, u"plate.jq");
    EXPECT_EQ(InfoText(*dialog, 3027), QStringLiteral("垫板"));
    dialog->accept();
    Read(*dialog);
    EXPECT_EQ(dialog->ChosenPath(), folder.Text() + u"/plate.jq");
}

// A refused 打开 stops a running search as the stop button does: the form, the combos and the
// status line show a search that ended, over the files found so far.
TEST_F(DialogTest, ARefusedOpenEndsARunningSearchAsAStop) {
    GenerateDrawingTree(folder.path / "many", 2000);
    auto dialog = Open(true);
    CDlgFind* find = dialog->Find();
    for (const char16_t* typed : {u"", u"nosuch.jq"}) {
        SCOPED_TRACE(Q(typed).toStdString());
        QTest::mouseClick(find->button, Qt::LeftButton);
        ASSERT_TRUE(find->Searching());
        dialog->NameField()->setText(Q(typed));
        dialog->accept();
        Read(*dialog);
        // What the stopped worker posted last changes nothing.
        QApplication::processEvents();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(find->Searching());
        EXPECT_EQ(find->button->text(), QStringLiteral("开始搜索"));
        EXPECT_TRUE(dialog->FolderCombo()->isEnabled());
        EXPECT_TRUE(dialog->TypeCombo()->isEnabled());
        EXPECT_EQ(Text(*dialog, 3034),
                  QStringLiteral(" 搜索到%1个匹配文件").arg(dialog->List()->topLevelItemCount()));
    }
}

TEST_F(DialogTest, PseudoFoldersSortingAndMounts) {
    places.shares = {{u"nas", folder.Text() + u"/sub"}};
    std::ofstream(folder.path / "desk" / "d.jq") << "x";
    auto dialog = Open(true);
    // The desktop shows the places among its folders (sorted by path), folders before files.
    dialog->GoToFolder(places.desktop, u"*.jq");
    Read(*dialog);
    EXPECT_EQ(Labels(*dialog),
              (std::vector<std::u16string>{u"我的文档", u"网上邻居", u"我的电脑", u"d.jq"}));
    EXPECT_FALSE(dialog->Tools()->up->isEnabled());
    // The computer lists its drives; a drive plugged in shows at once; the network its shares.
    dialog->GoToFolder(kComputerPath, u"*.jq");
    Read(*dialog);
    EXPECT_EQ(Labels(*dialog), (std::vector<std::u16string>{u"/"}));
    dialog->MountsChanged({{u"/", u"/"}, {u"usb", folder.Text()}}, places.shares);
    EXPECT_EQ(Labels(*dialog), (std::vector<std::u16string>{u"/", u"usb"}));
    dialog->GoToFolder(kNetworkPath, u"*.jq");
    Read(*dialog);
    EXPECT_EQ(Labels(*dialog), (std::vector<std::u16string>{u"nas"}));
    // A visit to a pseudo-folder is not recorded for the way back.
    dialog->GoToFolder(folder.Text() + u"/sub", u"*.jq");
    Read(*dialog);
    dialog->Back();
    Read(*dialog);
    EXPECT_EQ(dialog->Folder(), places.desktop);

    // By time: folders first and by name, then the newest file first.
    dialog->GoToFolder(folder.Text(), u"*.jq");
    Read(*dialog);
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(folder.path / "plate.jq", old - std::chrono::hours(1));
    fs::last_write_time(folder.path / "flange.jq", old);
    dialog->RefreshList();
    Read(*dialog);
    QTest::mouseClick(dialog->Tools()->byTime, Qt::LeftButton);
    Read(*dialog);
    EXPECT_EQ(Labels(*dialog),
              (std::vector<std::u16string>{u"desk", u"sub", u"flange.jq", u"plate.jq"}));
    EXPECT_TRUE(dialog->Tools()->byTime->isChecked());
    EXPECT_FALSE(dialog->Tools()->byName->isChecked());
    WriteRealDrawing("zz.jq", {}, 5);
    fs::last_write_time(folder.path / "zz.jq", old - std::chrono::hours(5));
    dialog->RefreshList();
    Read(*dialog);
    EXPECT_EQ(Labels(*dialog),
              (std::vector<std::u16string>{u"desk", u"sub", u"flange.jq", u"plate.jq", u"zz.jq"}));

    // The properties box tells size, dates, owner and the drawing's info, once the drive
    // answered.
    dialog->List()->SelectByName(u"flange.jq");
    dialog->List()->ShowProperties();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return notifier.LastText().find(u"所有者：") != std::u16string::npos; }, 10000));
    EXPECT_NE(notifier.LastText().find(u"大小："), std::u16string::npos);
    EXPECT_NE(notifier.LastText().find(u"所有者："), std::u16string::npos);
    EXPECT_NE(notifier.LastText().find(u"制图：张工"), std::u16string::npos);
}

TEST_F(DialogTest, FavouritesAddGoAndRemove) {
    auto dialog = Open(true);
    dialog->AddOrRemoveFavourite();
    dialog->GoToFolder(folder.Text() + u"/sub", u"*.jq");
    Read(*dialog);
    dialog->AddOrRemoveFavourite();
    EXPECT_EQ(dialog->Favourites(),
              (std::vector<std::u16string>{folder.Text() + u"/sub", folder.Text()}));
    dialog->GoToFavourite(1);
    Read(*dialog);
    EXPECT_EQ(dialog->Folder(), folder.Text());
    dialog->AddOrRemoveFavourite();
    EXPECT_EQ(dialog->Favourites(), (std::vector<std::u16string>{folder.Text() + u"/sub"}));
    // A favourite that is gone is dropped when chosen.
    fs::rename(folder.path / "sub", folder.path / "moved");
    dialog->GoToFavourite(0);
    Read(*dialog);
    EXPECT_TRUE(dialog->Favourites().empty());
    EXPECT_TRUE(dialog->FavouritesChanged());
}

TEST_F(DialogTest, ListOperationsAskBeforeReplacingAnything) {
    auto dialog = Open(true);
    CFileList* list = dialog->List();
    // A rename may not change the extension.
    list->SelectByName(u"plate.jq");
    list->StartRename();
    QApplication::processEvents();
    QWidget* editor = list->Pages()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    auto* edit = qobject_cast<QLineEdit*>(editor);
    edit->setText(QStringLiteral("plate.txt"));
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(notifier.LastText(), u"不允许改变文件扩展名");
    EXPECT_TRUE(fs::exists(folder.path / "plate.jq"));

    // Onto an existing name: asked, and no keeps both files.
    notifier.Answer({wedm::kIdNo});
    list->SelectByName(u"plate.jq");
    list->StartRename();
    QApplication::processEvents();
    edit = list->Pages()->findChild<QLineEdit*>();
    edit->setText(QStringLiteral("flange.jq"));
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    Read(*dialog);
    EXPECT_EQ(notifier.LastText(),
              u"目标文件" + folder.Text() + u"/flange.jq" + u"已存在，要覆盖它吗？");
    EXPECT_TRUE(fs::exists(folder.path / "plate.jq"));

    // Copy and paste into a subfolder, then again: the second paste asks.
    list->SelectByName(u"plate.jq");
    list->CopySelectionToClipboard(false);
    dialog->GoToFolder(folder.Text() + u"/sub", u"*.jq");
    Read(*dialog);
    list->Paste();
    Read(*dialog);
    EXPECT_TRUE(fs::exists(folder.path / "sub" / "plate.jq"));
    notifier.Answer({wedm::kIdNo});
    const std::size_t before = notifier.shown.size();
    list->Paste();
    Read(*dialog);
    EXPECT_EQ(notifier.shown.size(), before + 1);

    // Delete goes to the trash, not away for good.
    list->SelectByName(u"plate.jq");
    list->DeleteSelection();
    Read(*dialog);
    QApplication::processEvents();
    EXPECT_FALSE(fs::exists(folder.path / "sub" / "plate.jq"));
    const fs::path trash = fs::path(std::getenv("XDG_DATA_HOME")) / "Trash" / "files";
    EXPECT_TRUE(fs::exists(trash / "plate.jq"));
    EXPECT_TRUE(fs::exists(folder.path / "plate.jq"));

    // Cut and paste moves; onto an existing file "yes" puts it in the old one's place, as the
    // shell's paste overwrites: the old one is not kept in the trash.
    std::ofstream(folder.path / "sub" / "flange.jq") << "older";
    const auto trashed = [&trash] {
        std::set<fs::path> files;
        for (const auto& entry : fs::directory_iterator(trash)) {
            files.insert(entry.path());
        }
        return files;
    };
    const std::set<fs::path> trashedBefore = trashed();
    dialog->GoToFolder(folder.Text(), u"*.jq");
    Read(*dialog);
    list->SelectByName(u"flange.jq");
    list->CopySelectionToClipboard(true);
    dialog->GoToFolder(folder.Text() + u"/sub", u"*.jq");
    Read(*dialog);
    notifier.Answer({wedm::kIdYes});
    list->Paste();
    Read(*dialog);
    EXPECT_FALSE(fs::exists(folder.path / "flange.jq"));
    wedm::DrawingInfoTexts moved;
    ASSERT_TRUE(ReadDrawingHeader(folder.path / "sub" / "flange.jq", moved));
    EXPECT_EQ(moved.title, u"法兰");
    EXPECT_EQ(trashed(), trashedBefore);
    EXPECT_NE(dialog->List()->SelectByName(u"flange.jq"), -1);
}

TEST_F(DialogTest, RightClickActsOnTheRowUnderThePointer) {
    auto dialog = Open(true);
    CFileList* list = dialog->List();
    // Every row, the first one under the header too, is the one its menu is about.
    for (const QString label : {"desk", "sub", "flange.jq", "plate.jq"}) {
        const MenuSeen seen = RightClick(*dialog, list->EntryRect(Row(*list, label)).center());
        EXPECT_EQ(seen.selected, QStringList{label});
        EXPECT_TRUE(seen.entries.contains(QStringLiteral("删除"))) << label.toStdString();
    }
    // The menu key's menu is about the current entry.
    list->SelectByName(u"sub");
    // (The desktop's window system turns the key into this event; the test's does not.)
    const MenuSeen byKey = OpenMenu(*dialog, [&] {
        list->setFocus();
        QWidget* focused = list->ShownView();
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(),
                              focused->mapToGlobal(QPoint()));
        QApplication::sendEvent(focused, &key);
    });
    EXPECT_EQ(byKey.selected, QStringList{QStringLiteral("sub")});
    EXPECT_TRUE(byKey.entries.contains(QStringLiteral("删除")));
    // Below the last row: the folder's menu.
    const QPoint below = list->EntryRect(Row(*list, "plate.jq")).center() + QPoint(0, 60);
    EXPECT_TRUE(RightClick(*dialog, below).entries.contains(QStringLiteral("刷新(&E)")));

    // Delete sends the clicked file to the trash and leaves its neighbours.
    RightClick(*dialog, list->EntryRect(Row(*list, "flange.jq")).center(), QStringLiteral("删除"),
               "dorvel_menu_delete.png");
    EXPECT_FALSE(fs::exists(folder.path / "flange.jq"));
    EXPECT_TRUE(fs::exists(folder.path / "plate.jq"));
    EXPECT_TRUE(fs::exists(folder.path / "sub" / "inner.jq"));
    EXPECT_TRUE(fs::exists(fs::path(std::getenv("XDG_DATA_HOME")) / "Trash/files/flange.jq"));
    EXPECT_EQ(Labels(*dialog), (std::vector<std::u16string>{u"desk", u"sub", u"plate.jq"}));

    // The file now in the deleted one's row is the one named and previewed.
    RightClick(*dialog, list->EntryRect(Row(*list, "plate.jq")).center(),
               QStringLiteral("重命名(&M)"));
    EXPECT_EQ(dialog->NameField()->text(), QStringLiteral("plate.jq"));
    // Rename offers the name without its extension: typing a new name keeps the type.
    auto* edit = list->Pages()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("plate"));
    Screenshot(*dialog, "dorvel_rename.png");
    QTest::keyClicks(edit, QStringLiteral("bolt"));
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    Read(*dialog);
    EXPECT_TRUE(notifier.shown.empty()) << wedm::Utf16ToUtf8(notifier.LastText());
    EXPECT_TRUE(fs::exists(folder.path / "bolt.jq"));
    EXPECT_FALSE(fs::exists(folder.path / "plate.jq"));
    ASSERT_TRUE(dialog->WaitForPreview());
    EXPECT_EQ(dialog->NameField()->text(), QStringLiteral("bolt.jq"));
    EXPECT_EQ(InfoText(*dialog, 3027), QStringLiteral("垫板"));
}

TEST_F(DialogTest, FileRenamedBeforeItsPreviewIsReadIsPreviewedByItsNewName) {
    // A drawing of many lines keeps the preview worker busy while the next file waits.
    {
        jq::CLayerList drawing;
        jq::CLayer* layer = drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
        drawing.info.title = u"大件";
        for (int i = 0; i < 20000; ++i) {
            jq::NewLine(1, i % 200, i / 200, layer->lines, 0, 0);
        }
        ASSERT_EQ(drawing.WriteDrawingFile(wedm::Utf8ToUtf16((folder.path / "big.jq").string())),
                  1);
    }
    auto dialog = Open(true);
    CFileList* list = dialog->List();
    list->SelectByName(u"big.jq");
    QApplication::processEvents();
    list->SelectByName(u"plate.jq");
    QApplication::processEvents();
    list->StartRename();
    auto* edit = list->Pages()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("bolt.jq"));
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    Read(*dialog);
    ASSERT_TRUE(fs::exists(folder.path / "bolt.jq"));

    // The renamed file is named and previewed as the file it now is.
    ASSERT_TRUE(dialog->WaitForPreview());
    EXPECT_EQ(dialog->NameField()->text(), QStringLiteral("bolt.jq"));
    EXPECT_EQ(InfoText(*dialog, 3027), QStringLiteral("垫板"));
    EXPECT_EQ(InfoText(*dialog, 3019), QStringLiteral("李工"));
    EXPECT_FALSE(Text(*dialog, 3036).isEmpty());
    EXPECT_GT(DarkPixels(*dialog->Preview()), 20);
    Screenshot(*dialog, "dorvel_renamed_preview.png");
    // Open takes it by the new name.
    dialog->accept();
    Read(*dialog);
    EXPECT_EQ(dialog->ChosenPath(), folder.Text() + u"/bolt.jq")
        << "told: " << wedm::Utf16ToUtf8(notifier.LastText())
        << "; name: " << dialog->NameField()->text().toStdString()
        << "; status: " << Text(*dialog, 3034).toStdString();
}

TEST_F(DialogTest, DeepFolderShowsWholeInTheFolderCombo) {
    const fs::path deep =
        folder.path / "图纸" / "2024年" / "客户甲" / "模具" / "凸模" / "中文English零件图纸";
    fs::create_directories(deep);
    auto dialog = Open(true);
    const QSize size = dialog->size();
    dialog->NameField()->setText(QString::fromStdString(deep.string()));
    dialog->accept();
    Read(*dialog);
    ASSERT_EQ(dialog->Folder(), wedm::Utf8ToUtf16(deep.string()));
    QApplication::processEvents();
    EXPECT_EQ(dialog->size(), size);

    // The closed box: the folder's name without the indent of its place in the tree.
    CDirCB* combo = dialog->FolderCombo();
    const QString name = QStringLiteral("中文English零件图纸");
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.iconSize = combo->iconSize();
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                       QStyle::SC_ComboBoxEditField, combo);
    EXPECT_GE(field.width() - combo->iconSize().width() - 4,
              combo->fontMetrics().horizontalAdvance(name));
    Screenshot(*combo, "dorvel_deep_combo.png");

    // The open list: every entry of the chain whole, the deepest the widest.
    combo->showPopup();
    QApplication::processEvents();
    QWidget* popup = combo->view()->window();
    EXPECT_GE(
        combo->view()->viewport()->width(),
        combo->fontMetrics().horizontalAdvance(combo->currentText()) + combo->iconSize().width());
    Screenshot(*popup, "dorvel_deep_folders.png");
    combo->hidePopup();
}

TEST_F(DialogTest, FolderChangeClearsThePreviewAndInfo) {
    auto dialog = Open(true);
    CFileList* list = dialog->List();
    const auto click = [&](const QString& label, bool twice) {
        const QPoint at = list->EntryRect(Row(*list, label)).center();
        QTest::mouseClick(list->ShownView()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        if (twice) {
            QTest::mouseDClick(list->ShownView()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        }
        QApplication::processEvents();
    };
    click("flange.jq", false);
    ASSERT_TRUE(dialog->WaitForPreview());
    ASSERT_EQ(InfoText(*dialog, 3027), QStringLiteral("法兰"));
    ASSERT_GT(DarkPixels(*dialog->Preview()), 20);
    ASSERT_FALSE(Text(*dialog, 3036).isEmpty());

    // Into the subfolder: nothing of the file left behind stays on show.
    click("sub", true);
    ASSERT_TRUE(dialog->WaitForPreview());
    ASSERT_EQ(dialog->Folder(), folder.Text() + u"/sub");
    EXPECT_EQ(InfoText(*dialog, 3027), QString());
    EXPECT_EQ(InfoText(*dialog, 3019), QString());
    EXPECT_EQ(Text(*dialog, 3035), QString());
    EXPECT_EQ(Text(*dialog, 3036), QString());
    EXPECT_EQ(DarkPixels(*dialog->Preview()), 0);
    Screenshot(*dialog, "dorvel_folder_changed.png");

    // A preview still being drawn when the folder changes is not shown either.
    click("inner.jq", false);
    QTest::mouseClick(dialog->Tools()->up, Qt::LeftButton);
    Read(*dialog);
    ASSERT_TRUE(dialog->WaitForPreview());
    ASSERT_EQ(dialog->Folder(), folder.Text());
    EXPECT_EQ(InfoText(*dialog, 3027), QString());
    EXPECT_EQ(DarkPixels(*dialog->Preview()), 0);

    // The next file chosen is previewed as before.
    click("plate.jq", false);
    ASSERT_TRUE(dialog->WaitForPreview());
    EXPECT_EQ(InfoText(*dialog, 3027), QStringLiteral("垫板"));
    EXPECT_GT(DarkPixels(*dialog->Preview()), 20);
}

// A folder chosen shows no preview, however it comes to be chosen: by a click on its row or
// the arrow keys, or as the new folder the tool bar makes. A file chosen that leaves the list
// shows as much: when a refresh over search results no longer lists it, when it is deleted
// from its row's menu, among the folder's files or among search results, and when another
// program deletes it. The picture, the file's type, date and drawing info go, the name field
// is emptied (the new folder is named there) and the status line tells the list's count in
// place of the file's size. A file
// that such a refresh chooses again is previewed as choosing it previews it.
TEST_F(DialogTest, AFolderChosenAfterADrawingShowsNoPreview) {
    const auto refreshOverResultsAfterChoosing = [](const char* found) {
        return [found](CDlgFile& dialog) {
            dialog.Tabs()->setCurrentIndex(1);
            QTest::mouseClick(dialog.Find()->button, Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.Find()->Searching(); }, 30000));
            ClickRow(*dialog.List(), QString::fromUtf8(found));
            ASSERT_TRUE(dialog.WaitForPreview());
            ASSERT_EQ(dialog.NameField()->text(), QString::fromUtf8(found));
            CFileList& list = *dialog.List();
            const QPoint below = list.EntryRect(list.topLevelItem(2)).center() + QPoint(0, 60);
            RightClick(dialog, below, QStringLiteral("刷新(&E)"));
        };
    };
    const auto deleteFromTheRowsMenu = [](const char* file) {
        return [file](CDlgFile& dialog) {
            CFileList& list = *dialog.List();
            RightClick(dialog, list.EntryRect(Row(list, QString::fromUtf8(file))).center(),
                       QStringLiteral("删除"));
            ASSERT_EQ(Row(list, QString::fromUtf8(file)), nullptr);
        };
    };
    struct Case {
        const char* name;
        std::function<void(CDlgFile&)> choose;
        QString chosen;  // the row chosen afterwards; none when empty
        bool preview;
        // The name field: emptied for a folder and for a file no longer listed; a new folder's
        // name.
        QString nameField;
        // What the status line tells without a preview.
        QString status = QStringLiteral("个项目");
    };
    const Case cases[] = {
        {"a click on a folder row", [](CDlgFile& dialog) { ClickRow(*dialog.List(), "sub"); },
         QStringLiteral("sub"), false, QString()},
        {"the arrow keys onto a folder's row",
         [](CDlgFile& dialog) {
             QWidget* view = dialog.List()->ShownView();
             QTest::keyClick(view, Qt::Key_Up);
             QTest::keyClick(view, Qt::Key_Up);
             QApplication::processEvents();
         },
         QStringLiteral("sub"), false, QString()},
        {"the new folder",
         [](CDlgFile& dialog) {
             QTest::mouseClick(dialog.Tools()->newFolder, Qt::LeftButton);
             // The folder is made by a worker; the list is read again once it is there.
             ASSERT_TRUE(QTest::qWaitFor(
                 [&] { return dialog.NameField()->text() == QStringLiteral("新文件夹 (1)"); },
                 20000));
             Read(dialog);
             QApplication::processEvents();
         },
         QStringLiteral("新文件夹 (1)"), false, QStringLiteral("新文件夹 (1)")},
        {"a refresh over results no longer listing the file",
         refreshOverResultsAfterChoosing("inner.jq"), QString(), false, QString()},
        {"a refresh over results listing the file", refreshOverResultsAfterChoosing("flange.jq"),
         QStringLiteral("flange.jq"), true, QStringLiteral("flange.jq")},
        {"the file deleted from its row's menu", deleteFromTheRowsMenu("plate.jq"), QString(),
         false, QString()},
        {"a found file deleted from its row's menu",
         [&](CDlgFile& dialog) {
             dialog.Tabs()->setCurrentIndex(1);
             QTest::mouseClick(dialog.Find()->button, Qt::LeftButton);
             ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.Find()->Searching(); }, 30000));
             ClickRow(*dialog.List(), QStringLiteral("inner.jq"));
             ASSERT_TRUE(dialog.WaitForPreview());
             deleteFromTheRowsMenu("inner.jq")(dialog);
         },
         QString(), false, QString(), QStringLiteral("搜索到")},
        {"the file deleted by another program",
         [this](CDlgFile& dialog) {
             fs::remove(folder.path / "plate.jq");
             // The folder's watcher refreshes the list.
             ASSERT_TRUE(QTest::qWaitFor(
                 [&] { return Row(*dialog.List(), QStringLiteral("plate.jq")) == nullptr; },
                 10000));
         },
         QString(), false, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The drawings a case before deleted are there again.
        if (!fs::exists(folder.path / "plate.jq")) {
            WriteRealDrawing("plate.jq", {u"垫板", u"李工", u"客户乙", u"Cr12", u""}, 60);
        }
        if (!fs::exists(folder.path / "sub" / "inner.jq")) {
            WriteRealDrawing("sub/inner.jq", {u"内件", u"", u"", u"", u""}, 10);
        }
        auto dialog = Open(true);
        CFileList* list = dialog->List();
        ClickRow(*list, "plate.jq");
        ASSERT_TRUE(dialog->WaitForPreview());
        ASSERT_GT(DarkPixels(*dialog->Preview()), 20);
        ASSERT_TRUE(Text(*dialog, 3034).contains(QStringLiteral("尺寸:60.00*30.00")));

        c.choose(*dialog);
        ASSERT_TRUE(dialog->WaitForPreview());
        const auto selected = list->selectedItems();
        EXPECT_EQ(selected.size(), c.chosen.isEmpty() ? 0 : 1);
        EXPECT_EQ(selected.isEmpty() ? QString() : selected.first()->text(0), c.chosen);
        EXPECT_EQ(dialog->NameField()->text(), c.nameField);
        if (c.preview) {
            EXPECT_GT(DarkPixels(*dialog->Preview()), 20);
            EXPECT_TRUE(Text(*dialog, 3034).contains(QStringLiteral("尺寸:30.00*15.00")));
            EXPECT_EQ(InfoText(*dialog, 3027), QStringLiteral("法兰"));
        } else {
            EXPECT_EQ(DarkPixels(*dialog->Preview()), 0);
            EXPECT_EQ(Text(*dialog, 3034), u' ' + list->StatusText());
            EXPECT_TRUE(list->StatusText().contains(c.status)) << list->StatusText().toStdString();
            EXPECT_EQ(Text(*dialog, 3035), QString());
            EXPECT_EQ(Text(*dialog, 3036), QString());
            EXPECT_EQ(InfoText(*dialog, 3027), QString());
        }
        Screenshot(
            *dialog,
            (std::string("dorvel_chosen_after_") + std::to_string(&c - cases) + ".png").c_str());
        dialog->reject();
        Read(*dialog);
    }
}

// A name typed over the chosen entry, a file or a folder, is the operator's: the folder's
// changes made by another program refresh the list, which chooses the entry again, and the name
// field keeps what was typed. 创建新文件夹, the operator's own choice, names the new folder.
TEST_F(DialogTest, RefreshKeepsANameTypedOverTheChosenEntry) {
    for (const char* entry : {"plate.jq", "sub"}) {
        SCOPED_TRACE(entry);
        auto dialog = Open(true);
        ClickRow(*dialog->List(), QString::fromUtf8(entry));
        ASSERT_TRUE(dialog->WaitForPreview());
        QLineEdit* name = dialog->NameField();
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, QStringLiteral("typed"));
        for (const char* added : {"added.jq", "hidden.txt"}) {
            std::ofstream(folder.path / added) << "x";
            dialog->RefreshList();
            Read(*dialog);
            ASSERT_TRUE(dialog->WaitForPreview());
            EXPECT_EQ(name->text(), QStringLiteral("typed")) << added;
            const auto selected = dialog->List()->selectedItems();
            ASSERT_EQ(selected.size(), 1);
            EXPECT_EQ(selected.first()->text(0), QString::fromUtf8(entry));
            fs::remove(folder.path / added);
        }
        dialog->NewFolder();
        // The folder is made by a worker; the list is read again once it is there.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return name->text() == QStringLiteral("新文件夹 (1)"); }, 20000));
        Read(*dialog);
        fs::remove_all(folder.path / "新文件夹 (1)");
    }
}

// A click chooses an entry, also the one chosen already: a name typed over it gives way. A
// double click takes the entry double-clicked, never the typed name: opening, the file is
// chosen without a word; saving, after the question whether to overwrite it. A click on a
// folder, chosen already or not, empties the name field when opening, and leaves the name
// typed there when saving.
TEST_F(DialogTest, AClickOrADoubleClickTakesTheEntryOverATypedName) {
    for (const bool openMode : {true, false}) {
        SCOPED_TRACE(openMode ? "open" : "save");
        notifier.shown.clear();
        auto dialog = Open(openMode, u"proposed");
        CFileList& list = *dialog->List();
        QLineEdit* name = dialog->NameField();
        ClickRow(list, QStringLiteral("plate.jq"));
        ASSERT_TRUE(dialog->WaitForPreview());
        name->setText(QStringLiteral("typed.jq"));
        ClickRow(list, QStringLiteral("plate.jq"));
        EXPECT_EQ(name->text(), QStringLiteral("plate.jq"));
        ClickRow(list, QStringLiteral("sub"));
        name->clear();
        QTest::keyClicks(name, QStringLiteral("typed"));
        ClickRow(list, QStringLiteral("sub"));
        EXPECT_EQ(name->text(), openMode ? QString() : QStringLiteral("typed"));

        ClickRow(list, QStringLiteral("plate.jq"));
        ASSERT_TRUE(dialog->WaitForPreview());
        name->setText(QStringLiteral("typed.jq"));
        notifier.shown.clear();
        notifier.defaultAnswer = wedm::kIdYes;
        const QPoint at = list.EntryRect(Row(list, QStringLiteral("plate.jq"))).center();
        QTest::mouseClick(list.ShownView()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(list.ShownView()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        Read(*dialog);
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(dialog->ChosenPath(), folder.Text() + u"/plate.jq");
        if (openMode) {
            EXPECT_TRUE(notifier.shown.empty()) << wedm::Utf16ToUtf8(notifier.LastText());
        } else {
            ASSERT_EQ(notifier.shown.size(), 1u);
            EXPECT_EQ(notifier.LastText(), u"文件已存在，要覆盖原文件吗？");
        }
        notifier.defaultAnswer = wedm::kIdOk;
    }
}

// A drawing cut short is previewed as opening it keeps it: every element that came whole.
// The cut file and a whole file of what the import kept of it, each clicked at its row, give
// the same picture.
TEST_F(DialogTest, ACutDrawingPreviewsWhatOpeningItKeeps) {
    std::ifstream in(std::string(DORVEL_SAMPLES_DIR) + "/plate.jq", std::ios::binary);
    const std::string plate{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(plate.empty());
    std::ofstream(folder.path / "cut.jq", std::ios::binary)
        << plate.substr(0, plate.size() * 6 / 10);
    jq::testing::FakeWorkspace workspace;
    jq::CLayerList kept;
    ASSERT_EQ(kept.ReadDrawingFile(wedm::Utf8ToUtf16((folder.path / "cut.jq").string()), 0), 1);
    ASSERT_EQ(kept.WriteDrawingFile(wedm::Utf8ToUtf16((folder.path / "kept.jq").string())), 1);

    auto dialog = Open(true);
    CFileList* list = dialog->List();
    std::map<std::string, QImage> seen;
    for (const char* name : {"cut.jq", "kept.jq"}) {
        QTest::mouseClick(list->ShownView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->EntryRect(Row(*list, name)).center());
        QApplication::processEvents();
        ASSERT_TRUE(dialog->WaitForPreview());
        ASSERT_EQ(dialog->NameField()->text(), QString::fromUtf8(name));
        seen[name] = dialog->Preview()->grab().toImage();
        Screenshot(*dialog, (std::string("dorvel_native_") + name + ".png").c_str());
    }
    EXPECT_GT(DarkPixels(*dialog->Preview()), 100);
    EXPECT_EQ(seen["cut.jq"], seen["kept.jq"]);
}

// Damaged Autop drawings are previewed as the open reads them, each clicked at its row's pixel:
// of two marked files joined the circle and the arc after the second mark are drawn too; a YH
// element file without its point file, or whose point file is a folder, which the open refuses,
// shows nothing and says on the status line why, as the open says it.
TEST_F(DialogTest, DamagedAutopDrawingsPreviewWhatTheOpenReads) {
    std::ofstream(folder.path / "joined.dat", std::ios::binary)
        << jq::testing::AutopPlateJoinedMarked();
    std::ofstream(folder.path / "lonely.dat", std::ios::binary)
        << jq::testing::YhPlate().first + "\r\nC 1=0,0,5\r\n";
    std::ofstream(folder.path / "taken.dat", std::ios::binary) << jq::testing::YhPlate().first;
    std::filesystem::create_directory(folder.path / "taken.CRS");
    const std::map<std::string_view, QString> refusals = {
        {"lonely.dat", QStringLiteral("缺少点文件“lonely.CRS”，未读入任何内容！")},
        {"taken.dat", QStringLiteral("无法打开文件！")},
    };
    auto dialog = Open(true);
    dialog->TypeCombo()->setCurrentIndex(1);
    dialog->ChooseType(1);
    Read(*dialog);
    CFileList* list = dialog->List();
    for (const char* name : {"joined.dat", "lonely.dat", "taken.dat"}) {
        SCOPED_TRACE(name);
        QTreeWidgetItem* row = Row(*list, QString::fromUtf8(name));
        ASSERT_NE(row, nullptr);
        QTest::mouseClick(list->ShownView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->EntryRect(row).center());
        QApplication::processEvents();
        ASSERT_TRUE(dialog->WaitForPreview());
        EXPECT_EQ(dialog->NameField()->text(), QString::fromUtf8(name));
        Screenshot(*dialog, (std::string("dorvel_damaged_") + name + ".png").c_str());
        if (std::string_view(name) == "joined.dat") {
            // The frame, the circle of radius 25 and the quarter arc of radius 10.
            EXPECT_TRUE(Text(*dialog, 3034).contains(QStringLiteral("200.00*120.00;总长:812.79")))
                << Text(*dialog, 3034).toStdString();
        } else {
            EXPECT_EQ(DarkPixels(*dialog->Preview()), 0);
            EXPECT_EQ(Text(*dialog, 3034).trimmed(), refusals.at(name));
        }
    }
}

// DXF drawings are previewed as the import reads them. Each file is clicked at its row's
// pixel: a block defined after the entities and a layer named Entities add nothing to the
// circle the entities hold, and an ellipse seen from below lies the other way up.
TEST_F(DialogTest, DxfPreviewsShowWhatTheImportReads) {
    using Groups = std::vector<std::pair<const char*, const char*>>;
    const auto text = [](const Groups& groups) {
        std::string out;
        for (const auto& [code, value] : groups) {
            out += std::string(code) + "\r\n" + value + "\r\n";
        }
        return out;
    };
    const std::string circle = text({{"0", "SECTION"},
                                     {"2", "ENTITIES"},
                                     {"0", "CIRCLE"},
                                     {"8", "0"},
                                     {"10", "0.0"},
                                     {"20", "0.0"},
                                     {"40", "10.0"},
                                     {"0", "ENDSEC"}});
    // A block holding a long line and a small circle.
    const std::string blocks =
        text({{"0", "SECTION"}, {"2", "BLOCKS"}, {"0", "BLOCK"}, {"8", "0"},     {"2", "PART"},
              {"70", "0"},      {"10", "0.0"},   {"20", "0.0"},  {"0", "LINE"},  {"8", "0"},
              {"10", "0.0"},    {"20", "0.0"},   {"11", "0.0"},  {"21", "77.0"}, {"0", "CIRCLE"},
              {"8", "0"},       {"10", "0.0"},   {"20", "0.0"},  {"40", "3.0"},  {"0", "ENDBLK"},
              {"0", "ENDSEC"}});
    const std::string layers = text({{"0", "SECTION"},
                                     {"2", "TABLES"},
                                     {"0", "TABLE"},
                                     {"2", "LAYER"},
                                     {"0", "LAYER"},
                                     {"2", "Entities"},
                                     {"70", "0"},
                                     {"0", "ENDTAB"},
                                     {"0", "ENDSEC"}});
    const std::string eof = text({{"0", "EOF"}});
    const auto ellipse = [&](const char* z) {
        return text({{"0", "SECTION"},
                     {"2", "ENTITIES"},
                     {"0", "ELLIPSE"},
                     {"8", "0"},
                     {"10", "0.0"},
                     {"20", "0.0"},
                     {"11", "20.0"},
                     {"21", "0.0"},
                     {"230", z},
                     {"40", "0.5"},
                     {"41", "0.0"},
                     {"42", "3.141592653589793"},
                     {"0", "ENDSEC"}}) +
               eof;
    };
    const struct {
        const char* name;
        std::string dxf;
        const char* size;
    } files[] = {
        {"blocks_after.dxf", circle + blocks + eof, "20.00*20.00"},
        {"entities_layer.dxf", layers + blocks + circle + eof, "20.00*20.00"},
        {"ellipse_above.dxf", ellipse("1.0"), "40.00*10.00"},
        {"ellipse_below.dxf", ellipse("-1.0"), "40.00*10.00"},
    };
    for (const auto& file : files) {
        std::ofstream(folder.path / file.name, std::ios::binary) << file.dxf;
    }
    auto dialog = Open(true);
    dialog->TypeCombo()->setCurrentIndex(2);
    dialog->ChooseType(2);
    Read(*dialog);
    CFileList* list = dialog->List();
    // Dark pixels of the preview in the top and the bottom third of what is drawn.
    struct Thirds {
        int top = 0;
        int bottom = 0;
        int width = 0;
        int height = 0;
    };
    const auto thirds = [&] {
        const QImage image = dialog->Preview()->grab().toImage();
        int minX = image.width();
        int maxX = -1;
        int minY = image.height();
        int maxY = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) < 80) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
            }
        }
        Thirds seen;
        seen.width = maxX - minX + 1;
        seen.height = maxY - minY + 1;
        for (int y = minY; y <= maxY; ++y) {
            for (int x = minX; x <= maxX; ++x) {
                const bool dark = qGray(image.pixel(x, y)) < 80;
                seen.top += dark && y < minY + seen.height / 3 ? 1 : 0;
                seen.bottom += dark && y > maxY - seen.height / 3 ? 1 : 0;
            }
        }
        return seen;
    };
    std::map<std::string, Thirds> seen;
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        QTreeWidgetItem* row = Row(*list, QString::fromUtf8(file.name));
        ASSERT_NE(row, nullptr);
        QTest::mouseClick(list->ShownView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->EntryRect(row).center());
        QApplication::processEvents();
        ASSERT_TRUE(dialog->WaitForPreview());
        EXPECT_EQ(dialog->NameField()->text(), QString::fromUtf8(file.name));
        EXPECT_TRUE(Text(*dialog, 3034).contains(QString::fromUtf8(file.size)))
            << Text(*dialog, 3034).toStdString();
        seen[file.name] = thirds();
        Screenshot(*dialog, ("dorvel_dxf_" + std::string(file.name) + ".png").c_str());
    }
    // The circle alone: as high as it is wide.
    for (const char* name : {"blocks_after.dxf", "entities_layer.dxf"}) {
        EXPECT_GT(seen[name].height, 20) << name;
        EXPECT_LE(std::abs(seen[name].width - seen[name].height), 2) << name;
    }
    // Seen from above the half ellipse arches up, seen from below it hangs down.
    const Thirds& above = seen["ellipse_above.dxf"];
    const Thirds& below = seen["ellipse_below.dxf"];
    EXPECT_GT(above.width, 3 * above.height);
    EXPECT_GT(above.top, 2 * above.bottom);
    EXPECT_GT(below.bottom, 2 * below.top);
}

// DXF files as writers make them are previewed as the import draws them: each is clicked at
// its row's pixel, and the size the preview tells is that of what the import keeps (the paper
// space frame, a cut circle or a false closing side would make it larger; the end a spline keeps
// makes it longer). A binary file shows nothing.
TEST_F(DialogTest, DxfPreviewsOfWritersFilesMatchTheImport) {
    const struct {
        const char* name;
        const char* size;
    } files[] = {
        {"comments between sections and their names", "10.00*7.00"},
        {"frame and notes in paper space", "10.00*7.00"},
        {"polyline on its header's layer", "10.00*10.00"},
        {"vertices without their polyline", "10.00*0.00"},
        {"cut inside the next VERTEX word", "10.00*0.00"},
        {"cut before a mirrored circle's extrusion", "10.00*0.00"},
        {"cut before a closed polyline's last bulge", "10.00*0.00"},
        {"names and keywords with trailing blanks", "10.00*7.00"},
        {"extrusions of rounding noise", "62.50*35.00"},
        {"integer groups as whole decimals", "30.00*10.00"},
        {"long values", "33.00*6.00"},
        {"spline ending a rounding step after its last inner knot", "36.70*10.00"},
        {"binary DXF", nullptr},
    };
    const auto fileName = [](const char* name) {
        std::string stem = name;
        for (char& c : stem) {
            c = c == ' ' || c == '\'' ? '_' : c;
        }
        return stem + ".dxf";
    };
    for (const auto& file : files) {
        for (const auto& c : wedm::dxf::testing::DxfStructureCases()) {
            if (std::string_view(c.name) == file.name) {
                std::ofstream(folder.path / fileName(file.name), std::ios::binary) << c.dxf;
            }
        }
        ASSERT_TRUE(fs::exists(folder.path / fileName(file.name))) << file.name;
    }
    auto dialog = Open(true);
    dialog->TypeCombo()->setCurrentIndex(2);
    dialog->ChooseType(2);
    Read(*dialog);
    CFileList* list = dialog->List();
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const QString label = QString::fromStdString(fileName(file.name));
        QTreeWidgetItem* row = Row(*list, label);
        ASSERT_NE(row, nullptr);
        list->scrollToItem(row);
        QApplication::processEvents();
        QTest::mouseClick(list->ShownView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->EntryRect(row).center());
        QApplication::processEvents();
        ASSERT_TRUE(dialog->WaitForPreview());
        EXPECT_EQ(dialog->NameField()->text(), label);
        Screenshot(*dialog, ("dorvel_dxf_" + fileName(file.name) + ".png").c_str());
        if (file.size == nullptr) {
            EXPECT_EQ(DarkPixels(*dialog->Preview()), 0);
            continue;
        }
        EXPECT_GT(DarkPixels(*dialog->Preview()), 20);
        EXPECT_TRUE(Text(*dialog, 3034).contains(QString::fromUtf8(file.size)))
            << Text(*dialog, 3034).toStdString();
    }
}

}  // namespace
}  // namespace dorvel
