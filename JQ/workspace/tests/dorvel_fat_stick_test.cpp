// In the suite's file dialog of JQ: a FAT stick mounted through FUSE, which ignores letter
// case, and one whose FUSE process stops answering.

#include <QMessageBox>

#include <optional>

#include "JQ/code/ui/system_setting.h"
#include "JQ/workspace/menu_layout.h"
#include "JQ/workspace/tests/dorvel_dialog_fixture.h"
#include "Pikmor/ui/pic_box.h"
#include "platform/testing/temp_folder.h"

namespace jq::testing {
namespace {

// One FAT image, mounted once for all the tests here (a mount takes seconds on a busy machine),
// emptied before each test.
class DorvelOnAStick : public DorvelDialogInProgram {
  protected:
    static void SetUpTestSuite() {
        place = std::make_unique<wedm::test::TempFolder>();
        stick = std::make_unique<wedm::FatImage>(place->path);
    }
    static void TearDownTestSuite() {
        stick.reset();
        place.reset();
    }
    void SetUp() override {
        if (!stick->Mounted()) {
            GTEST_SKIP() << "no FAT image mounted: " << stick->Why();
        }
        stick->Resume();
        // A worker an earlier test left waiting on the stick may still hold a folder of it
        // open, which the stick will not remove meanwhile.
        ASSERT_TRUE(QTest::qWaitFor([] { return Emptied(stick->Root()); }, 20000))
            << "the stick could not be emptied";
        DorvelDialogInProgram::SetUp();
    }

    // Removes what the folder holds; whether all of it went.
    static bool Emptied(const fs::path& folder) {
        std::error_code error;
        bool all = true;
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            std::error_code removing;
            fs::remove_all(entry.path(), removing);
            all = all && !removing;
        }
        return all && !error;
    }

    static inline std::unique_ptr<wedm::test::TempFolder> place;
    static inline std::unique_ptr<wedm::FatImage> stick;
};

// On a FAT stick, which ignores case: a.jq renamed A.jq and the folder sub renamed SUB from
// their rows' menus are renamed, asking nothing, with what they hold; nothing goes to the
// stick's trash. c.jq copied or cut, then pasted into its own folder reached as W for w, stays
// where it is, asking and telling nothing. The same paste on this system's disk, the folder
// reached through a link to it, does the same.
TEST_F(DorvelOnAStick, OnAFatStickOneFileUnderAnyCaseIsOneFile) {
    const fs::path m = stick->Root();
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
TEST_F(DorvelOnAStick, OnAFatStickAFolderReachedInAnotherCaseIsTheSameFolder) {
    const fs::path m = stick->Root();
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

// The stick stops answering, as one whose FUSE process hangs, while this lives. Should the
// program wait on it, a watch lets the stick answer again after a while, so that the test ends
// and tells it. The stick answers again at the end, whatever the outcome.
class StoppedStick {
  public:
    explicit StoppedStick(wedm::FatImage& stick) : stick_(stick) {
        stick_.Pause();
        watch_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            if (!wake_.wait_for(lock, std::chrono::seconds(30), [this] { return released_; })) {
                waited_ = true;
                stick_.Resume();
            }
        });
    }
    ~StoppedStick() { Release(); }
    StoppedStick(const StoppedStick&) = delete;
    StoppedStick& operator=(const StoppedStick&) = delete;

    // The stick answers again; whether the program had to be let go on by the watch first.
    bool Release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        wake_.notify_all();
        if (watch_.joinable()) {
            watch_.join();
        }
        stick_.Resume();
        return waited_;
    }

  private:
    wedm::FatImage& stick_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool released_ = false;
    bool waited_ = false;
    std::thread watch_;
};

const QString kReading = QStringLiteral("正在读取…");

// The list's word that its folder is being read, once it shows; empty when it never did.
QString ReadingShown(QWidget* dialog) {
    auto* page = dialog->findChild<QLabel*>(QStringLiteral("reading"));
    const bool shown =
        page != nullptr && QTest::qWaitFor([page] { return page->isVisible(); }, 10000);
    return shown ? page->text() : QString();
}

// 取消 clicked, or Escape pressed where the focus is; whether the dialog closed.
[[nodiscard]] bool Cancel(QWidget* dialog, bool escape) {
    if (escape) {
        QWidget* focused = dialog->focusWidget();
        QTest::keyClick(focused != nullptr ? focused : dialog, Qt::Key_Escape);
    } else {
        auto* cancel = dialog->findChild<QAbstractButton*>(QStringLiteral("2"));
        QTest::mouseClick(cancel, Qt::LeftButton, Qt::NoModifier, cancel->rect().center());
    }
    return QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, 10000);
}

// A stick whose FUSE process hangs holds nothing up: the dialog opens on the drawings, shows
// 我的电脑 with the system's drive, and closes.
TEST_F(DorvelOnAStick, AStickThatStopsAnsweringHoldsTheDialogNotUp) {
    FreshFolder(drawings, View(), [&] { WriteDrawing(drawings / "a.jq", 20, {}); });
    QStringList rows;
    QStringList drives;
    bool waited = true;
    {
        StoppedStick stopped(*stick);
        OpenFromTheFileMenu([&](QWidget* dialog) {
            waited = stopped.Release();
            rows = Rows(dialog);
            ChooseFromFolderCombo(dialog, QStringLiteral("\\^-PC"));
            drives = Rows(dialog);
            ClickButton(dialog, 2);
        });
    }
    EXPECT_FALSE(waited) << "the dialog waited on the stick";
    EXPECT_EQ(rows, QStringList({QStringLiteral("a.jq")}));
    EXPECT_TRUE(drives.contains(QStringLiteral("文件系统 (/)"))) << drives.join(u',').toStdString();
}

// The drawing open is on the stick when it stops answering: 文件 → 打开 shows the dialog at once
// on the drawing's folder, whose list says it is being read; 取消, or Escape, closes it at once.
TEST_F(DorvelOnAStick, OpenOnAStoppedStickOpensAtOnceAndCancelAnswers) {
    const fs::path jobs = stick->Root() / "jobs";
    fs::create_directories(jobs);
    FreshFolder(drawings, View(), [&] { WriteDrawing(drawings / "a.jq", 20, {}); });
    std::ofstream(jobs / "a.jq", std::ios::binary) << Bytes(drawings / "a.jq");
    app->settings.modified = 0;
    Widget().OpenDrawingFile(Q(jobs / "a.jq"));
    LetEventsRun();
    ASSERT_EQ(View().layers.path, (jobs / "a.jq").u16string());
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "取消");
        QString reading;
        QString combo;
        bool closed = false;
        bool waited = true;
        {
            StoppedStick stopped(*stick);
            app->settings.modified = 0;
            WhenModal([&](QWidget* dialog) {
                reading = ReadingShown(dialog);
                combo =
                    dialog->findChild<QComboBox*>(QStringLiteral("3025"))->currentData().toString();
                dialog->grab().save(ShotPath(escape ? "dorvel_stopped_stick_open_escape.png"
                                                    : "dorvel_stopped_stick_open.png"));
                closed = Cancel(dialog, escape);
            });
            ChooseFromMenu(QStringLiteral("文件(&F)"), kOpen);
            waited = stopped.Release();
        }
        EXPECT_FALSE(waited) << "the program waited on the stick";
        EXPECT_EQ(reading, kReading);
        EXPECT_EQ(combo, Q(jobs));
        EXPECT_TRUE(closed);
        EXPECT_EQ(View().layers.path, (jobs / "a.jq").u16string());
    }
}

// In the dialog showing a folder on the stick, the stick stops answering and the folder above it
// is chosen in 查找范围: the list says it is being read, and 取消 or Escape closes the dialog at
// once; or the stick answers again, and the list fills with the folder's entries.
TEST_F(DorvelOnAStick, AStoppedStickChosenInTheFolderComboIsReadWhenItAnswers) {
    const fs::path jobs = stick->Root() / "jobs";
    fs::create_directories(jobs / "sub");
    FreshFolder(drawings, View(), [&] { WriteDrawing(drawings / "a.jq", 20, {}); });
    std::ofstream(jobs / "a.jq", std::ios::binary) << Bytes(drawings / "a.jq");
    std::ofstream(jobs / "sub" / "b.jq", std::ios::binary) << Bytes(drawings / "a.jq");
    struct Case {
        const char* name;
        bool answers;  // the stick answers again while the dialog is open
        bool escape;
    };
    const Case cases[] = {
        {"取消", false, false}, {"Escape", false, true}, {"answers", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View().currentFolder = (jobs / "sub").u16string() + u"/";
        QStringList before;
        QString reading;
        bool closed = false;
        bool listed = false;
        QStringList after;
        bool waited = true;
        OpenFromTheFileMenu([&](QWidget* dialog) {
            before = Rows(dialog);
            StoppedStick stopped(*stick);
            ChooseFromFolderCombo(dialog, Q(jobs));
            reading = ReadingShown(dialog);
            dialog->grab().save(ShotPath("dorvel_stopped_stick_combo.png"));
            if (c.answers) {
                waited = stopped.Release();
                listed = ListShows(dialog, Q(jobs));
                after = Rows(dialog);
                ClickButton(dialog, 2);
            } else {
                closed = Cancel(dialog, c.escape);
                waited = stopped.Release();
            }
        });
        EXPECT_FALSE(waited) << "the program waited on the stick";
        EXPECT_EQ(before, QStringList({QStringLiteral("b.jq")}));
        EXPECT_EQ(reading, kReading);
        if (c.answers) {
            EXPECT_TRUE(listed);
            EXPECT_EQ(after, QStringList({QStringLiteral("sub"), QStringLiteral("a.jq")}));
        } else {
            EXPECT_TRUE(closed);
        }
    }
}

// The preview box in the dialog's preview place; null when there is none.
wedm::PicBoxHead* PreviewBox(QWidget* dialog) {
    for (QWidget* place : dialog->findChildren<QWidget*>(QStringLiteral("3022"))) {
        if (place->metaObject() == &QWidget::staticMetaObject) {
            if (auto* box = place->findChild<QWidget*>(); box != nullptr) {
                return static_cast<pikmor::CPicBox*>(box);
            }
        }
    }
    return nullptr;
}

// The stick stops answering while the dialog shows its folder, and a drawing there is clicked:
// its preview starts reading it and waits on the stick. 取消, or Escape, closes the dialog at
// once all the same, and the drawing, read once the stick answers, is not shown in the next
// dialog.
TEST_F(DorvelOnAStick, APreviewWaitingOnAStoppedStickHoldsNotUpCancel) {
    const fs::path jobs = stick->Root() / "jobs";
    fs::create_directories(jobs);
    FreshFolder(drawings, View(), [&] { WriteDrawing(drawings / "a.jq", 20, {}); });
    std::ofstream(jobs / "a.jq", std::ios::binary) << Bytes(drawings / "a.jq");
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "取消");
        View().currentFolder = jobs.u16string() + u"/";
        QStringList rows;
        bool reading = false;
        bool closed = false;
        bool waited = true;
        // The stick answers again once the dialog has gone.
        std::optional<StoppedStick> stopped;
        OpenFromTheFileMenu([&](QWidget* dialog) {
            rows = Rows(dialog);
            wedm::PicBoxHead* box = PreviewBox(dialog);
            ASSERT_NE(box, nullptr);
            stopped.emplace(*stick);
            ClickRow(dialog, QStringLiteral("a.jq"));
            reading = QTest::qWaitFor([box] { return box->idle == 0; }, 10000);
            closed = Cancel(dialog, escape);
        });
        // The next dialog opens on the drawings here; the stick answers, and the drawing read
        // for the closed dialog is not shown in it.
        View().currentFolder = drawings.u16string() + u"/";
        int blank = -1;
        int after = -1;
        bool ended = false;
        OpenFromTheFileMenu([&](QWidget* dialog) {
            wedm::PicBoxHead* box = PreviewBox(dialog);
            ASSERT_NE(box, nullptr);
            blank = LookBeside(dialog).ink;
            waited = stopped.has_value() && stopped->Release();
            ended = QTest::qWaitFor([box] { return box->idle == 1; }, 10000);
            LetEventsRun();
            after = LookBeside(dialog).ink;
            ClickButton(dialog, 2);
        });
        EXPECT_FALSE(waited) << "the program waited on the stick";
        EXPECT_EQ(rows, QStringList({QStringLiteral("a.jq")}));
        EXPECT_TRUE(reading);
        EXPECT_TRUE(closed);
        EXPECT_TRUE(ended);
        EXPECT_EQ(after, blank);
    }
}

// A preview still waiting on a stopped stick after its dialog closed holds up no other window
// that shows the process's preview box: 系统设置 opens with its pick-box sample and closes at
// once, from 取消.
TEST_F(DorvelOnAStick, APreviewLeftWaitingOnAStoppedStickHoldsNotUpTheSettings) {
    const fs::path jobs = stick->Root() / "jobs";
    fs::create_directories(jobs);
    FreshFolder(drawings, View(), [&] { WriteDrawing(drawings / "a.jq", 20, {}); });
    std::ofstream(jobs / "a.jq", std::ios::binary) << Bytes(drawings / "a.jq");
    View().currentFolder = jobs.u16string() + u"/";
    std::optional<StoppedStick> stopped;
    bool reading = false;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        wedm::PicBoxHead* box = PreviewBox(dialog);
        ASSERT_NE(box, nullptr);
        stopped.emplace(*stick);
        ClickRow(dialog, QStringLiteral("a.jq"));
        reading = QTest::qWaitFor([box] { return box->idle == 0; }, 10000);
        EXPECT_TRUE(Cancel(dialog, false));
    });
    ASSERT_TRUE(reading);
    bool sample = false;
    bool waited = true;
    wedm::WhenModal([&](QWidget* dialog) {
        auto* page = dialog->findChild<QWidget*>(QString::number(CStdSetting::kIdcPickBoxSample));
        sample = page != nullptr && page->findChild<pikmor::CPicBox*>() != nullptr;
        ClickButton(dialog, CSetting::kIdCancel);
    });
    FromMenu(frame_command::kSettings);
    // Closed by now, unless its end waited for the stick.
    waited = stopped->Release();
    EXPECT_TRUE(sample);
    EXPECT_FALSE(waited) << "the settings dialog waited on the stick";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// 属性 of a drawing on a stick that has stopped answering holds nothing up: 取消 closes the
// dialog at once, and the answer that comes later is left.
TEST_F(DorvelOnAStick, PropertiesOfADrawingOnAStoppedStickHoldNotUpCancel) {
    const fs::path jobs = stick->Root() / "jobs";
    fs::create_directories(jobs);
    FreshFolder(drawings, View(), [&] { WriteDrawing(drawings / "a.jq", 20, {}); });
    std::ofstream(jobs / "a.jq", std::ios::binary) << Bytes(drawings / "a.jq");
    View().currentFolder = jobs.u16string() + u"/";
    std::optional<StoppedStick> stopped;
    bool closed = false;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        wedm::PicBoxHead* box = PreviewBox(dialog);
        ASSERT_NE(box, nullptr);
        ClickRow(dialog, QStringLiteral("a.jq"));
        ASSERT_TRUE(QTest::qWaitFor([box] { return box->idle == 1; }, 10000));
        stopped.emplace(*stick);
        ChooseFromRowMenu(dialog, QStringLiteral("a.jq"), QStringLiteral("属性(&R)"), {});
        closed = Cancel(dialog, false);
    });
    const bool waited = stopped.has_value() && stopped->Release();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(waited) << "the window waited on the stick";
}

// A drawing found on the stick is clicked after the stick stopped answering: whether it is still
// there is asked off the window, and 取消 closes the dialog at once.
TEST_F(DorvelOnAStick, AFoundDrawingClickedOnAStoppedStickHoldsNotUpCancel) {
    const fs::path jobs = stick->Root() / "jobs";
    fs::create_directories(jobs);
    FreshFolder(drawings, View(), [&] { WriteDrawing(drawings / "a.jq", 20, {}); });
    std::ofstream(jobs / "f.jq", std::ios::binary) << Bytes(drawings / "a.jq");
    View().currentFolder = jobs.u16string() + u"/";
    std::optional<StoppedStick> stopped;
    QStringList found;
    bool closed = false;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        SearchFromTheTab(dialog);
        found = Rows(dialog);
        stopped.emplace(*stick);
        ClickRow(dialog, QStringLiteral("f.jq"));
        closed = Cancel(dialog, false);
    });
    const bool waited = stopped.has_value() && stopped->Release();
    EXPECT_EQ(found, QStringList({QStringLiteral("f.jq")}));
    EXPECT_TRUE(closed);
    EXPECT_FALSE(waited) << "the window waited on the stick";
}

// The dialog shows a folder of the stick, and the stick stops answering: OK with nothing named
// leaves the dialog as it was, and 取消 closes it at once.
TEST_F(DorvelOnAStick, OkWithNothingNamedOnAStoppedStickHoldsNotUpCancel) {
    const fs::path jobs = stick->Root() / "jobs";
    fs::create_directories(jobs / "sub");
    View().currentFolder = jobs.u16string() + u"/";
    std::optional<StoppedStick> stopped;
    bool stayed = false;
    bool closed = false;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        ASSERT_TRUE(ListRead(dialog));
        stopped.emplace(*stick);
        auto* ok = dialog->findChild<QAbstractButton*>(QStringLiteral("1"));
        QTest::mouseClick(ok, Qt::LeftButton, Qt::NoModifier, ok->rect().center());
        QApplication::processEvents();
        stayed = dialog->isVisible();
        closed = Cancel(dialog, false);
    });
    const bool waited = stopped.has_value() && stopped->Release();
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(waited) << "the window waited on the stick";
}

// The stick stops answering while the dialog shows its folder, and a search of it is started:
// the search waits on the stick. 取消 closes the dialog at once all the same.
TEST_F(DorvelOnAStick, ASearchWaitingOnAStoppedStickHoldsNotUpCancel) {
    const fs::path jobs = stick->Root() / "jobs";
    fs::create_directories(jobs / "sub");
    View().currentFolder = jobs.u16string() + u"/";
    QStringList rows;
    bool searching = false;
    bool closed = false;
    // The stick answers again once the dialog has gone.
    std::optional<StoppedStick> stopped;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        rows = Rows(dialog);
        stopped.emplace(*stick);
        auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("3013"));
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
        auto* start = dialog->findChild<QWidget*>(QStringLiteral("3002"))
                          ->findChild<QPushButton*>(QStringLiteral("1"));
        QTest::mouseClick(start, Qt::LeftButton, {}, start->rect().center());
        searching = start->text() == QStringLiteral("停止搜索");
        closed = Cancel(dialog, false);
    });
    const bool waited = stopped.has_value() && stopped->Release();
    EXPECT_FALSE(waited) << "the program waited on the stick";
    EXPECT_EQ(rows, QStringList({QStringLiteral("sub")}));
    EXPECT_TRUE(searching);
    EXPECT_TRUE(closed);
}

// The labels of the list's rows as they are now, however busy it is.
QStringList RowsNow(QWidget* dialog) {
    QStringList rows;
    auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("3026"));
    for (int i = 0; list != nullptr && i < list->topLevelItemCount(); ++i) {
        rows.append(list->topLevelItem(i)->text(0));
    }
    return rows;
}

// The stick stops answering while the dialog shows a folder on it, and 粘贴, 删除 or 重命名 is
// chosen there: the worker doing it waits on the stick, the pointer over the list busy. The
// dialog answers meanwhile: 取消 or Escape closes it, 我的电脑 is shown, a name is typed; a
// renamed row shows its new name, and 重命名 from its menu opens no editor on it. Once the stick
// answers, the work is done, and the list that still shows the folder shows it so; a dialog
// closed meanwhile ends with the entry under way.
TEST_F(DorvelOnAStick, FileOperationsWaitingOnAStoppedStickHoldNotUpTheDialog) {
    const fs::path jobs = stick->Root() / "jobs";
    enum Operation { kPaste, kDelete, kRename };
    enum Meanwhile { kCancel, kEscape, kComputer, kType };
    struct Case {
        const char* name;
        Operation operation;
        Meanwhile meanwhile;
        QStringList after;  // the rows once the stick answers, when the dialog stays
    };
    // A copy under way when the dialog closed would still be writing when the next case
    // begins: the closing cases are those whose work on the stick is one step.
    const Case cases[] = {
        {"粘贴, 我的电脑 shown", kPaste, kComputer, {}},
        {"粘贴, a name typed", kPaste, kType, {QStringLiteral("a.jq"), QStringLiteral("p.jq")}},
        {"删除, 取消", kDelete, kCancel, {}},
        {"删除, 我的电脑 shown", kDelete, kComputer, {}},
        {"重命名, Escape", kRename, kEscape, {}},
        {"重命名, a name typed", kRename, kType, {QStringLiteral("b.jq")}},
        {"重命名, 我的电脑 shown", kRename, kComputer, {}},
    };
    FreshFolder(drawings, View(), [&] { WriteDrawing(drawings / "p.jq", 20, {}); });
    const std::string bytes = Bytes(drawings / "p.jq");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Emptied(stick->Root()); }, 20000));
        fs::create_directories(jobs);
        std::ofstream(jobs / "a.jq", std::ios::binary) << bytes;
        View().currentFolder = drawings.u16string() + u"/";
        bool busy = false;
        QStringList rowsMeanwhile;
        bool renamedAgain = false;
        bool answered = false;
        bool waited = true;
        QStringList after;
        OpenFromTheFileMenu([&](QWidget* dialog) {
            ChooseFromRowMenu(dialog, QStringLiteral("p.jq"), QStringLiteral("复制(&C)"),
                              fs::path(ShotPath("dorvel_stopped_stick_copy.png").toStdString()));
            TypeName(dialog, Q(jobs));
            ClickButton(dialog, 1);
            ASSERT_TRUE(ListShows(dialog, Q(jobs)));
            QLineEdit* editor = nullptr;
            if (c.operation == kRename) {
                editor = OpenRowEditor(
                    dialog, QStringLiteral("a.jq"),
                    fs::path(ShotPath("dorvel_stopped_stick_rename.png").toStdString()));
                ASSERT_NE(editor, nullptr);
            }
            StoppedStick stopped(*stick);
            if (c.operation == kPaste) {
                PasteIntoShownFolder(dialog, "dorvel_stopped_stick_paste.png");
            } else if (c.operation == kDelete) {
                ChooseFromRowMenu(
                    dialog, QStringLiteral("a.jq"), QStringLiteral("删除"),
                    fs::path(ShotPath("dorvel_stopped_stick_delete.png").toStdString()));
            } else {
                QTest::keyClicks(editor, QStringLiteral("b"));
                EnterInEditor(editor);
            }
            busy = dialog->findChild<QTreeWidget*>(QStringLiteral("3026"))
                       ->parentWidget()
                       ->cursor()
                       .shape() == Qt::BusyCursor;
            rowsMeanwhile = RowsNow(dialog);
            if (c.operation == kRename) {
                auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("3026"));
                const auto rows = list->findItems(QStringLiteral("b.jq"), Qt::MatchExactly);
                ASSERT_EQ(rows.size(), 1);
                ChooseFromMenuAt(
                    dialog, list, EntryMiddle(list, rows.first()), QStringLiteral("重命名(&M)"),
                    fs::path(ShotPath("dorvel_stopped_stick_rename_again.png").toStdString()));
                renamedAgain = RowEditor(dialog, QStringLiteral("b.jq")) != nullptr;
            }
            if (c.meanwhile == kCancel || c.meanwhile == kEscape) {
                answered = Cancel(dialog, c.meanwhile == kEscape);
                waited = stopped.Release();
                return;
            }
            if (c.meanwhile == kComputer) {
                ChooseFromFolderCombo(dialog, QStringLiteral("\\^-PC"));
                answered = RowsNow(dialog).contains(QStringLiteral("文件系统 (/)"));
            } else {
                TypeName(dialog, QStringLiteral("x.jq"));
                answered = true;
            }
            waited = stopped.Release();
            EXPECT_TRUE(ListRead(dialog));
            after = RowsNow(dialog);
            ClickButton(dialog, 2);
        });
        EXPECT_FALSE(waited) << "the program waited on the stick";
        EXPECT_TRUE(busy);
        EXPECT_TRUE(answered);
        // What the worker was doing when the dialog closed is done once the stick answers.
        if (c.operation == kPaste) {
            EXPECT_EQ(rowsMeanwhile, QStringList({QStringLiteral("a.jq")}));
            EXPECT_EQ(Bytes(jobs / "p.jq"), bytes);
        } else {
            std::error_code error;
            EXPECT_TRUE(QTest::qWaitFor([&] { return !fs::exists(jobs / "a.jq", error) && !error; },
                                        10000));
        }
        if (c.operation == kRename) {
            EXPECT_EQ(rowsMeanwhile, QStringList({QStringLiteral("b.jq")}));
            EXPECT_FALSE(renamedAgain);
            EXPECT_EQ(Listed(jobs), QStringList({QStringLiteral("b.jq")}));
        }
        if (c.meanwhile == kType) {
            EXPECT_EQ(after, c.after);
        }
    }
}

// The threads of this program now.
int Threads() {
    std::error_code error;
    int count = 0;
    for (fs::directory_iterator it("/proc/self/task", error), end; !error && it != end;
         it.increment(error)) {
        ++count;
    }
    return count;
}

// 刷新 from the list's menu, opened by a right click where the list shows, below its entries:
// over its entries, or over its word that the folder is being read.
void Refresh(QWidget* dialog) {
    auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("3026"));
    const QWidget* shown = ShownSurface(list);
    ChooseFromMenuAt(dialog, list, QPoint(shown->width() / 2, shown->height() - 4),
                     QStringLiteral("刷新(&E)"), {});
}

// The stick stops answering while the dialog shows a folder on it, and the folder is refreshed a
// hundred times: the list says it is being read, the window answers, and the program holds no
// more than a few threads more than before, not one per 刷新. Once the stick answers, the list
// shows the folder's entries.
TEST_F(DorvelOnAStick, ManyRefreshesOfAStoppedStickCostAFewThreads) {
    const fs::path jobs = stick->Root() / "jobs";
    fs::create_directories(jobs);
    FreshFolder(drawings, View(), [&] { WriteDrawing(drawings / "a.jq", 20, {}); });
    std::ofstream(jobs / "a.jq", std::ios::binary) << Bytes(drawings / "a.jq");
    View().currentFolder = jobs.u16string() + u"/";
    int before = 0;
    int during = 0;
    QString reading;
    QStringList after;
    bool waited = true;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        before = Threads();
        StoppedStick stopped(*stick);
        for (int i = 0; i < 100; ++i) {
            Refresh(dialog);
        }
        reading = ReadingShown(dialog);
        during = Threads();
        dialog->grab().save(ShotPath("dorvel_stopped_stick_refreshed.png"));
        waited = stopped.Release();
        EXPECT_TRUE(ListShows(dialog, Q(jobs)));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Rows(dialog).isEmpty(); }, 20000));
        after = Rows(dialog);
        ClickButton(dialog, 2);
    });
    EXPECT_FALSE(waited) << "the program waited on the stick";
    EXPECT_EQ(reading, kReading);
    EXPECT_LE(during - before, 4) << before << " threads before, " << during << " after";
    EXPECT_EQ(after, QStringList({QStringLiteral("a.jq")}));
}

// On a FAT stick, searched from its top: the recycle bin Windows made there is passed over,
// though the list shows it, and a folder of that kind of name below the top is searched.
TEST_F(DorvelOnAStick, OnAFatStickTheSearchPassesOverTheBinAtItsTopOnly) {
    const fs::path m = stick->Root();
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

// ---- 新建文件夹 and 打开 on a stick that stops answering ----

// 新建文件夹 in a folder of the stick when it stops answering: the window answers, and 取消 or
// Escape closes the dialog at once. Or the stick answers again and refuses the folder, which
// is told: this stick's FUSE driver takes no name outside ASCII, and "新文件夹 (1)" is not.
TEST_F(DorvelOnAStick, ANewFolderOnAStoppedStickHoldsNotUpTheWindow) {
    const fs::path jobs = stick->Root() / "jobs";
    fs::create_directories(jobs);
    struct Case {
        const char* name;
        bool answers;  // the stick answers again while the dialog is open
        bool escape;
    };
    const Case cases[] = {
        {"取消", false, false}, {"Escape", false, true}, {"answers", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View().currentFolder = jobs.u16string() + u"/";
        bool closed = false;
        QString told = QStringLiteral("(not answered)");
        bool waited = true;
        OpenFromTheFileMenu([&](QWidget* dialog) {
            StoppedStick stopped(*stick);
            ClickButton(dialog, 3030);  // 创建新文件夹
            dialog->grab().save(ShotPath("dorvel_stopped_stick_new_folder.png"));
            if (c.answers) {
                told = ActAndAnswer(
                    dialog, [&] { waited = stopped.Release(); }, wedm::kIdOk);
                closed = Cancel(dialog, false);
            } else {
                closed = Cancel(dialog, c.escape);
                waited = stopped.Release();
            }
        });
        EXPECT_FALSE(waited) << "the program waited on the stick";
        EXPECT_TRUE(closed);
        EXPECT_EQ(told, c.answers ? QStringLiteral("无法在此创建新文件夹。")
                                  : QStringLiteral("(not answered)"));
        EXPECT_EQ(Listed(jobs), QStringList());
    }
}

// 打开 with a name typed, in a folder of the stick when it stops answering: the window answers,
// the status line says the file is being opened, and 取消 or Escape closes the dialog at once,
// opening nothing. Or the stick answers again, and the drawing named is opened; when 打开 was
// pressed and Enter given meanwhile, it is opened once.
TEST_F(DorvelOnAStick, OpenWithATypedNameOnAStoppedStickAnswersAndOpensOnceItAnswers) {
    const fs::path jobs = stick->Root() / "jobs";
    fs::create_directories(jobs);
    FreshFolder(drawings, View(), [&] {
        WriteDrawing(drawings / "a.jq", 20, {u"甲", u"", u"", u"", u""});
        WriteDrawing(drawings / "b.jq", 30, {u"乙", u"", u"", u"", u""});
    });
    for (const char* name : {"a.jq", "b.jq"}) {
        std::ofstream(jobs / name, std::ios::binary) << Bytes(drawings / name);
    }
    struct Case {
        const char* name;
        const char* typed;
        bool answers;  // the stick answers again while the dialog is open
        bool escape;
        bool twice;  // Enter given after 打开
    };
    const Case cases[] = {{"取消", "a", false, false, false},
                          {"Escape", "a", false, true, false},
                          {"answers", "a", true, false, false},
                          {"pressed twice", "b", true, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View().currentFolder = jobs.u16string() + u"/";
        const std::u16string before = View().layers.path;
        QString status;
        bool closed = false;
        int finished = 0;
        bool waited = true;
        OpenFromTheFileMenu([&](QWidget* dialog) {
            QObject::connect(qobject_cast<QDialog*>(dialog), &QDialog::finished, dialog,
                             [&finished] { ++finished; });
            TypeName(dialog, QString::fromUtf8(c.typed));
            StoppedStick stopped(*stick);
            // Not ClickButton: it would wait for the busy pointer, which stays while the stick
            // does not answer.
            auto* ok = dialog->findChild<QAbstractButton*>(QStringLiteral("1"));
            QTest::mouseClick(ok, Qt::LeftButton, Qt::NoModifier, ok->rect().center());
            if (c.twice) {
                QTest::keyClick(dialog->findChild<QLineEdit*>(QStringLiteral("3037")),
                                Qt::Key_Return);
            }
            auto* line = dialog->findChild<QLabel*>(QStringLiteral("3034"));
            const QString opening = QStringLiteral(" 正在打开文件,请稍等...");
            if (QTest::qWaitFor([&] { return line->text() == opening; }, 10000)) {
                status = line->text();
            }
            dialog->grab().save(ShotPath("dorvel_stopped_stick_ok.png"));
            if (c.answers) {
                waited = stopped.Release();
                closed = QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, 20000);
                if (!closed) {
                    static_cast<void>(Cancel(dialog, false));  // told as not closed
                }
            } else {
                closed = Cancel(dialog, c.escape);
                waited = stopped.Release();
            }
        });
        EXPECT_FALSE(waited) << "the program waited on the stick";
        EXPECT_EQ(status, QStringLiteral(" 正在打开文件,请稍等..."));
        EXPECT_TRUE(closed);
        EXPECT_EQ(finished, 1);
        if (c.answers) {
            EXPECT_EQ(View().layers.path, (jobs / (std::string(c.typed) + ".jq")).u16string());
        } else {
            EXPECT_EQ(View().layers.path, before);
        }
    }
}

// ---- file jobs that take their turn, and leaving the program while one runs ----

// The shown folder's menu, 粘贴 chosen at once: the list may be busy with a job already.
void PasteNow(QWidget* dialog, const char* shot) {
    auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("3026"));
    ChooseFromMenuAt(dialog, list, ShownView(list)->viewport()->rect().center(),
                     QStringLiteral("粘贴(&P)"), fs::path(ShotPath(shot).toStdString()));
}

// The dialog shows a folder of the stick, with p.jq of the drawings folder copied.
void CopyAndShow(QWidget* dialog, const fs::path& folder) {
    ChooseFromRowMenu(dialog, QStringLiteral("p.jq"), QStringLiteral("复制(&C)"),
                      fs::path(ShotPath("dorvel_turns_copy.png").toStdString()));
    TypeName(dialog, Q(folder));
    ClickButton(dialog, 1);
    ASSERT_TRUE(ListShows(dialog, Q(folder)));
}

// p.jq, a drawing of some megabytes, pasted twice into a folder of the stick, the second time
// while the first paste waits on the stick: the second waits its turn, then finds the drawing
// there, whole, and asks before replacing it; 否 keeps it whole, and nothing else is told.
TEST_F(DorvelOnAStick, TwoPastesAtOnceTakeTheirTurn) {
    const fs::path jobs = stick->Root() / "jobs";
    fs::create_directories(jobs);
    FreshFolder(drawings, View(), [&] {
        CLayerList drawing;
        CLayer* layer = drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
        for (int i = 0; i < 40000; ++i) {
            NewLine(0, i % 200, i / 200, layer->lines, 0, 0);
        }
        ASSERT_EQ(drawing.SaveDrawingByType((drawings / "p.jq").u16string()), 1);
    });
    const std::string bytes = Bytes(drawings / "p.jq");
    ASSERT_GT(bytes.size(), 1000000u);
    QString asked = QStringLiteral("(not asked)");
    bool wholeWhenAsked = false;
    bool waited = true;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        CopyAndShow(dialog, jobs);
        StoppedStick stopped(*stick);
        PasteNow(dialog, "dorvel_turns_paste.png");
        PasteNow(dialog, "dorvel_turns_paste_again.png");
        asked = ActAndAnswer(
            dialog, [&] { waited = stopped.Release(); }, wedm::kIdNo,
            [&] { wholeWhenAsked = Bytes(jobs / "p.jq") == bytes; });
        EXPECT_TRUE(ListRead(dialog));
        ClickButton(dialog, 2);
    });
    EXPECT_FALSE(waited) << "the program waited on the stick";
    EXPECT_EQ(asked, QStringLiteral("目标文件%1已存在，要覆盖它吗？").arg(Q(jobs / "p.jq")));
    EXPECT_TRUE(wholeWhenAsked) << "the second paste did not wait for the first";
    EXPECT_EQ(Listed(jobs), QStringList({QStringLiteral("p.jq")}));
    EXPECT_EQ(Bytes(jobs / "p.jq"), bytes);
}

// JQ while a paste into a folder of the stick waits on the stick, its dialog closed by 取消.
class QuittingWhileAPasteWaits : public DorvelOnAStick {
  protected:
    void SetUp() override {
        DorvelOnAStick::SetUp();
        if (IsSkipped()) {
            return;
        }
        jobs = stick->Root() / "jobs";
        fs::create_directories(jobs);
        FreshFolder(drawings, View(), [&] { WriteDrawing(drawings / "p.jq", 20, {}); });
        bytes = Bytes(drawings / "p.jq");
        bool cancelled = false;
        OpenFromTheFileMenu([&](QWidget* dialog) {
            CopyAndShow(dialog, jobs);
            stopped.emplace(*stick);
            PasteIntoShownFolder(dialog, "dorvel_turns_paste.png");
            cancelled = Cancel(dialog, false);
        });
        ASSERT_TRUE(cancelled);
    }

    // 退出 from the File menu; `answer` runs on the box that says the program waits, and the
    // box's text is kept in `told`.
    void Quit(const std::function<void(QWidget*)>& answer) {
        told.clear();
        WhenModal(
            [&](QWidget* box) {
                auto* message = qobject_cast<QMessageBox*>(box);
                told = message != nullptr ? message->text() : QStringLiteral("(no message box)");
                answer(box);
            },
            QStringLiteral("FileJobsWait"));
        ChooseFromMenu(QStringLiteral("文件(&F)"), QStringLiteral("退出(&X)"));
    }

    static void Click(QWidget* box, const QString& text) {
        for (auto* button : box->findChildren<QPushButton*>()) {
            if (button->text() == text) {
                QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            }
        }
    }

    fs::path jobs;
    std::string bytes;
    std::optional<StoppedStick> stopped;
    QString told;
};

const QString kJobsWaitText =
    QStringLiteral("文件正在复制、移动或删除，请稍候。完成后程序将自动退出。");

// 退出: the program says that files are still being copied and waits, its window open; 取消
// there keeps it open. 退出 again, and the stick answers: the box goes by itself once the paste
// is done, the window closes, and the drawing on the stick is whole.
TEST_F(QuittingWhileAPasteWaits, ItSaysSoAndWaits) {
    bool openMeanwhile = false;
    Quit([&](QWidget* box) {
        openMeanwhile = frame->isVisible();
        box->grab().save(ShotPath("dorvel_quit_while_pasting.png"));
        Click(box, QStringLiteral("取消"));
    });
    EXPECT_EQ(told, kJobsWaitText);
    EXPECT_TRUE(openMeanwhile);
    EXPECT_TRUE(frame->isVisible());
    bool waited = true;
    bool wentByItself = false;
    Quit([&](QWidget* box) {
        waited = stopped->Release();
        const QPointer<QWidget> shown(box);
        wentByItself =
            QTest::qWaitFor([&] { return shown.isNull() || !shown->isVisible(); }, 20000);
    });
    EXPECT_EQ(told, kJobsWaitText);
    EXPECT_FALSE(waited) << "the program waited on the stick";
    EXPECT_TRUE(wentByItself);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(Bytes(jobs / "p.jq"), bytes);
}

// A stick that does not answer may hold the paste for good: 立即退出 closes the window at once.
TEST_F(QuittingWhileAPasteWaits, ItQuitsAtOnceWhenTold) {
    Quit([&](QWidget* box) { Click(box, QStringLiteral("立即退出")); });
    EXPECT_EQ(told, kJobsWaitText);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_FALSE(stopped->Release()) << "the program waited on the stick";
}

// The dialog shows a folder of the stick, a.jq chosen; the stick stops answering, and 打开 asks
// it about a.jq. A click on b.jq before the answer leaves that OK at once, the pointer no longer
// busy; once the stick answers, nothing is opened, and b.jq stays chosen.
TEST_F(DorvelOnAStick, AnOkGonePastByAClickOnAStoppedStickIsLeft) {
    const fs::path jobs = stick->Root() / "jobs";
    fs::create_directories(jobs);
    FreshFolder(drawings, View(), [&] {
        WriteDrawing(drawings / "a.jq", 20, {});
        WriteDrawing(drawings / "b.jq", 30, {});
    });
    for (const char* name : {"a.jq", "b.jq"}) {
        std::ofstream(jobs / name, std::ios::binary) << Bytes(drawings / name);
    }
    View().currentFolder = jobs.u16string() + u"/";
    const std::u16string before = View().layers.path;
    bool busyAfterOk = false;
    bool busyAfterClick = true;
    bool waited = true;
    bool open = false;
    QString chosen;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        ClickRow(dialog, QStringLiteral("a.jq"));
        auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("3026"));
        QTreeWidgetItem* b = list->findItems(QStringLiteral("b.jq"), Qt::MatchExactly).first();
        StoppedStick stopped(*stick);
        // Not ClickButton: it would wait for the busy pointer, which stays while the stick does
        // not answer.
        auto* ok = dialog->findChild<QAbstractButton*>(QStringLiteral("1"));
        QTest::mouseClick(ok, Qt::LeftButton, Qt::NoModifier, ok->rect().center());
        busyAfterOk = dialog->cursor().shape() == Qt::BusyCursor;
        QTest::mouseClick(ShownView(list)->viewport(), Qt::LeftButton, Qt::NoModifier,
                          EntryMiddle(list, b));
        busyAfterClick = dialog->cursor().shape() == Qt::BusyCursor;
        waited = stopped.Release();
        // The preview of b.jq, asked of the stick after OK's question, has its answer.
        EXPECT_TRUE(Previewed(dialog, QStringLiteral("30.00")));
        QApplication::processEvents();
        open = dialog->isVisible();
        chosen = SelectedLabel(dialog);
        if (open) {
            ClickButton(dialog, 2);
        }
    });
    EXPECT_FALSE(waited) << "the program waited on the stick";
    EXPECT_TRUE(busyAfterOk);
    EXPECT_FALSE(busyAfterClick) << "OK's answer is still awaited";
    EXPECT_TRUE(open);
    EXPECT_EQ(chosen, QStringLiteral("b.jq"));
    EXPECT_EQ(View().layers.path, before);
}

}  // namespace
}  // namespace jq::testing
