// The installer as a program: started as its main starts it, with the wizard driven through its
// real widgets, then the in-place install of a packed payload and the uninstall.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Calvex/tests/icon_picture.h"
#include "Harnel/harnel_app.h"
#include "Harnel/qt_services.h"
#include "Harnel/run_dialogs.h"
#include "Harnel/run_panel.h"
#include "Harnel/welcome_dlg.h"
#include "Harnel/wizard_dlg.h"
#include "harnel_fixture.h"
#include "platform/instance_lock.h"
#include "platform/qt/testing/event_loop.h"
#include "platform/qt/testing/folder_browser_driver.h"
#include "platform/qt/testing/test_application.h"
#include "platform/testing/fifo_guard.h"

namespace harnel {
namespace {

namespace fs = std::filesystem;
using namespace harnel::testing;
using wedm::test::EventLoopAnswers;

// Taken from WEDM_TEST_BIN_DIR. When it is unset the path is empty, so BinFolder() / "Harnel"
// names a file relative to the working directory.
fs::path BinFolder() {
    const char* bin = std::getenv("WEDM_TEST_BIN_DIR");
    return bin != nullptr ? fs::path(bin) : fs::path();
}

void Shot(QWidget* widget, const std::string& name) {
    // Saves the widget's picture under $HOME, and Qt picks the image format from the name's
    // extension.
    widget->grab().save(QString::fromStdString((fs::path(std::getenv("HOME")) / name).string()));
}

// Runs the step once a dialog of that kind is the visible modal one. Polling keeps the step out
// of any nested loop, so the step itself may open the next modal dialog.
template <typename Dialog>
void WhenModal(std::function<void(Dialog*)> step) {
    // Parented to qApp so it outlives the caller. It fires every 10 ms until a visible dialog of
    // that type is the active modal widget.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        auto* found = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
        if (found == nullptr || !found->isVisible())
            return;
        // The timer is stopped and scheduled for deletion before the step runs. A step that opens
        // a dialog spins a nested loop, where the timer would otherwise fire again and run the
        // step twice.
        timer->stop();
        timer->deleteLater();
        step(found);
    });
    timer->start(10);
}

QPushButton* Button(QWidget* dialog, int id) {
    // Buttons are found by object name, which is the decimal id, among direct children only. The
    // result is null when there is none.
    return dialog->findChild<QPushButton*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

void Click(QPushButton* button) {
    // On null this ASSERT returns only from Click, so the test goes on with the failure recorded.
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

// The sample list with an introduction, a restart asked for and the extra head lines, and a
// licence beside it.
fs::path MakeAppDistribution(const fs::path& root, const std::vector<std::u16string>& extra = {}) {
    // Both inserts go to position 2. So after the list's first two lines come the extra lines,
    // then the profile text and the restart request. The "%%" in the text shows as a line break on
    // the welcome page, as the first test checks.
    std::vector<std::u16string> list = SampleSetupList();
    list.insert(list.begin() + 2,
                {u"[PROFILE]", u"线切割编程系统。%%请关闭其它程序后继续。", u"[REBOOT]", u"yes"});
    list.insert(list.begin() + 2, extra.begin(), extra.end());
    // The installer is the built Harnel program's bytes. The uninstaller copied from it can later
    // be compared with it byte for byte.
    const fs::path dist = MakeDistribution(root, list, ReadBytes(BinFolder() / "Harnel"));
    WriteList(dist / "License.txt", {u"许可证协议正文", u"第二行"});
    return dist;
}

// Runs the step once the welcome dialog waits as the finish page, outside every handler of the
// wizard: the wizard has closed and the welcome dialog runs on by itself.
void WhenFinishPage(std::function<void(CWelcomeDlg*)> step) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        auto* welcome = dynamic_cast<CWelcomeDlg*>(QApplication::activeModalWidget());
        // The welcome dialog counts only once its OK button reads "完成" and is enabled. That tells
        // the finish page apart from the welcome page and from a finish page still being built.
        if (welcome == nullptr || !welcome->isVisible() ||
            Button(welcome, kIdOk)->text() != "完成" || !Button(welcome, kIdOk)->isEnabled())
            return;
        timer->stop();
        timer->deleteLater();
        // Checked when the step runs: no wizard remains as a child of the welcome dialog.
        EXPECT_TRUE(welcome->findChildren<CWizardDlg*>().isEmpty());
        step(welcome);
    });
    timer->start(10);
}

// The wizard passed with "/D:": at the folder page atFolderPage looks first, then "下一步";
// the finish page is closed with the program unchecked. False when no finish page came.
bool InstallWithWizard(
    HarnelContext& install, std::function<void(CWizardDlg*)> atFolderPage = [](CWizardDlg*) {}) {
    // Both watchers are set before InitInstance, which runs the dialogs modally and returns only
    // when the whole run is over.
    WhenModal<CWizardDlg>([atFolderPage](CWizardDlg* wizard) {
        atFolderPage(wizard);
        Click(Button(wizard, kIdOk));
    });
    bool finished = false;
    WhenFinishPage([&finished](CWelcomeDlg* welcome) {
        // The box that runs the program from the finish page (1017) is cleared, so finishing does
        // not start it.
        welcome->findChild<QCheckBox*>("1017")->setChecked(false);
        finished = true;
        Click(Button(welcome, kIdOk));
    });
    CHarnelApp(install).InitInstance();
    return finished;
}

// An environment variable unset for the scope, put back as it was.
class UnsetVariable {
  public:
    // Only the name pointer is kept, so it must outlive the object. A variable that was not set
    // before stays unset afterwards.
    explicit UnsetVariable(const char* name) : name_(name) {
        if (const char* value = std::getenv(name))
            value_ = value;
        unsetenv(name);
    }
    ~UnsetVariable() {
        if (value_)
            setenv(name_, value_->c_str(), 1);
    }
    UnsetVariable(const UnsetVariable&) = delete;
    UnsetVariable& operator=(const UnsetVariable&) = delete;

  private:
    const char* name_;
    std::optional<std::string> value_;
};

TEST(HarnelFolders, WithoutHomeTheUserDatabaseNamesTheHome) {
    // The expected home comes from the user database for the effective user, because HOME itself
    // is unset while DefaultFolders runs.
    const passwd* user = getpwuid(geteuid());
    ASSERT_NE(user, nullptr);
    const fs::path home = user->pw_dir;
    SystemFolders folders;
    {
        UnsetVariable noHome("HOME");
        UnsetVariable noDocuments("XDG_DOCUMENTS_DIR");
        UnsetVariable noDesktop("XDG_DESKTOP_DIR");
        // The three variables come back when the block ends, so only this call sees them missing.
        folders = DefaultFolders();
    }
    EXPECT_EQ(folders.documents, (home / "Documents").u16string());
    EXPECT_EQ(folders.desktop, (home / "Desktop").u16string());
    // programFiles is checked only for a per-user run; a system-wide one is not covered here.
    if (!folders.systemWide) {
        EXPECT_EQ(folders.programFiles, (home / ".local/opt").u16string());
    }
}

class HarnelApp : public ::testing::Test {
  protected:
    // Each test starts from the shared test application. The notifier records every message shown,
    // and the starter records every program started, in order.
    void SetUp() override { wedm::TestApplication(); }
    wedm::ScriptedNotifier notifier;
    RecordingStarter starter;
};

TEST_F(HarnelApp, WizardInstallsPackedPayloadUnpacksAndUninstallLeavesNothing) {
    const fs::path root = FreshFolder("app_user");
    const fs::path dist = MakeAppDistribution(root, {u"[HELPFILE]", u"Grand\\bill.txt"});
    // installFolder is cleared so the wizard proposes its own folder, which the test expects to be
    // root/opt/JQ.
    SystemFolders folders = FoldersIn(root, false);
    folders.installFolder.clear();
    const fs::path prefix = root / "opt/JQ";

    bool finished = false;
    HarnelContext install = MakeContext(dist / "Harnel", {}, folders, notifier, starter);
    // The wizard watcher is set inside the welcome step, before its OK click. That click opens the
    // wizard modally and returns only once the wizard has closed.
    WhenModal<CWelcomeDlg>([&](CWelcomeDlg* welcome) {
        EXPECT_EQ(welcome->windowTitle(), "安装 JQ");
        EXPECT_EQ(welcome->findChild<QLabel*>("1001")->text(),
                  "线切割编程系统。\n请关闭其它程序后继续。");
        Shot(welcome, "welcome.png");
        WhenModal<CWizardDlg>([&, welcome](CWizardDlg* wizard) {
            EXPECT_FALSE(welcome->isVisible());
            EXPECT_TRUE(wizard->findChild<QWidget*>("1010")
                            ->property("plainText")
                            .toString()
                            .startsWith("许可证协议正文"));
            Shot(wizard, "wizard_licence.png");
            Click(Button(wizard, kIdOk));
            EXPECT_EQ(wizard->Step(), 1);
            auto* folder = wizard->findChild<QLineEdit*>("1011");
            EXPECT_EQ(folder->text().toStdString(), prefix.string());
            Shot(wizard, "wizard_folder.png");
            // "/ab" is refused with a message, and the edit is put back to the proposed folder.
            folder->setText("/ab");
            Click(Button(wizard, kIdOk));
            EXPECT_EQ(notifier.LastText(), u"非法安装文件夹! ");
            EXPECT_EQ(folder->text().toStdString(), prefix.string());
            folder->setText(QString::fromStdString((prefix.parent_path() / ".." / "JQ").string()));
            Click(Button(wizard, kIdOk));
            EXPECT_EQ(wizard->Step(), 1);  // ".." is refused too
            folder->setText(QString::fromStdString(prefix.string()));
            // Cleared so that the check after InitInstance sees only messages from the valid
            // folder onwards.
            notifier.shown.clear();
            Click(Button(wizard, kIdOk));
            EXPECT_EQ(wizard->Step(), 2);
            // The progress page shows while the sequence runs.
            auto* progress = wizard->findChild<QWidget*>("133");
            ASSERT_NE(progress, nullptr);
            EXPECT_TRUE(progress->isVisible());
            // No restart here: the log says the request was passed over.
            auto* log = wizard->findChild<QListWidget*>("1016");
            ASSERT_NE(log, nullptr);
            // Waits up to 30 s for the log entry reporting the upper-cased restart request as
            // skipped.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    return !log->findItems("跳过（本系统无此项）：[REBOOT] YES", Qt::MatchExactly)
                                .isEmpty();
                },
                30000));
            Shot(wizard, "wizard_progress.png");
        });
        // Set in the same welcome step, so it is already polling when the wizard closes. The
        // finish page is the same welcome object.
        WhenFinishPage([&, welcome](CWelcomeDlg* finish) {
            EXPECT_EQ(finish, welcome);
            EXPECT_EQ(finish->findChild<QLabel*>("1000")->text(), "安装已完成");
            EXPECT_EQ(finish->findChild<QCheckBox*>("1017")->text(), "运行JQ");
            EXPECT_TRUE(finish->findChild<QCheckBox*>("1017")->isChecked());
            // With both boxes left checked, OK starts the help file and then the program: the last
            // two entries expected after InitInstance.
            EXPECT_TRUE(finish->findChild<QCheckBox*>("1018")->isVisible());
            EXPECT_TRUE(finish->findChild<QCheckBox*>("1018")->isChecked());
            EXPECT_FALSE(Button(finish, kIdCancel)->isEnabled());
            // The page waits: nothing was started from it yet.
            EXPECT_TRUE(EventLoopAnswers());
            EXPECT_TRUE(finish->isVisible());
            EXPECT_EQ(starter.started.size(), 1u);
            Shot(finish, "finish.png");
            finished = true;
            Click(Button(finish, kIdOk));
        });
        Click(Button(welcome, kIdOk));
    });
    CHarnelApp(install).InitInstance();
    EXPECT_TRUE(finished);

    EXPECT_TRUE(notifier.shown.empty())
        << std::string(QString::fromStdU16String(notifier.LastText()).toUtf8());
    // The list's last program, then from the finish page the help and the program.
    EXPECT_EQ(starter.started, (std::vector<std::u16string>{(prefix / "JQ").u16string(),
                                                            (prefix / "Grand/bill.txt").u16string(),
                                                            (prefix / "JQ").u16string()}));
    // The installed program's contents, then the uninstaller, an executable (0755) copy of the
    // installer.
    EXPECT_EQ(ReadBytes(prefix / "JQ"), "#!/bin/sh\nexit 0\n");
    EXPECT_EQ(ReadBytes(prefix / "Uninstall/Uninstall.exe"), ReadBytes(dist / "Harnel"));
    EXPECT_EQ(ModeOf(prefix / "Uninstall/Uninstall.exe"), 0755u);
    const fs::path menuEntry = root / "share/applications/线切割 JQ.desktop";
    const fs::path desktopEntry = root / "Desktop/JQ.desktop";
    EXPECT_EQ(ValidateDesktopFile(menuEntry), 0);
    EXPECT_EQ(ValidateDesktopFile(desktopEntry), 0);
    EXPECT_NE(ReadBytes(root / "profiles/JQ.ini").find("Capture=31"), std::string::npos);
    EXPECT_NE(ReadBytes(root / "profiles/Harnel.ini").find("and=5"), std::string::npos);

    // The packer tool builds the payload the installed uninstaller unpacks in place.
    const fs::path payload = root / "payload";
    WriteList(payload / "Setup2.LST", {u"[FILELINK]", u"SRC=$$$\\Plug\\tool", u"DES=$M$\\Tool.lnk",
                                       u"EXPLAIN=tool", u"###", u"[UNDIR]", u"$$$\\Plug", u"###"});
    WriteBytes(payload / "Plug/tool", "#!/bin/sh\n");
    ASSERT_EQ(RunCommand({(BinFolder() / "harnel_pack").string(), payload.string(),
                          (prefix / "Uninstall/PlugDat.bin").string()}),
              0);
    std::vector<std::u16string> record;
    std::u16string error;
    ASSERT_TRUE(ReadAllLines(prefix / "Uninstall/Setup.LST", record, error));
    const auto files = std::find(record.begin(), record.end(), u"[FILES]");
    // Inserted after "[FILES]" in the install record. "$#$\PlugDat.bin" expands to
    // prefix/Uninstall/PlugDat.bin, since "$#$" stands for the install folder plus "/Uninstall".
    record.insert(files + 1, u"$#$\\PlugDat.bin");
    WriteList(prefix / "Uninstall/Setup.LST", record);
    HarnelContext unpack =
        MakeContext(prefix / "Uninstall/Uninstall.exe", {"/I:JQ"}, folders, notifier, starter);
    CHarnelApp(unpack).InitInstance();
    EXPECT_EQ(notifier.LastText(), u"已成功安装《JQ》。  ");
    EXPECT_EQ(ModeOf(prefix / "Plug/tool"), 0755u);
    // The in-place install leaves the tool executable and removes the archive. It also turns the
    // payload's "$M$\Tool.lnk" into a desktop entry in the menu folder.
    EXPECT_FALSE(fs::exists(prefix / "Uninstall/PlugDat.bin"));
    EXPECT_EQ(ValidateDesktopFile(root / "share/applications/Tool.desktop"), 0);

    HarnelContext uninstall =
        MakeContext(prefix / "Uninstall/Uninstall.exe", {}, folders, notifier, starter);
    // Started without arguments, the installed uninstaller opens the welcome dialog in uninstall
    // mode, with "开始" on its OK button.
    WhenModal<CWelcomeDlg>([&](CWelcomeDlg* welcome) {
        EXPECT_TRUE(welcome->UninstallMode());
        EXPECT_EQ(welcome->windowTitle(), "卸载 JQ");
        EXPECT_EQ(Button(welcome, kIdOk)->text(), "开始");
        Shot(welcome, "uninstall.png");
        Click(Button(welcome, kIdOk));
    });
    CHarnelApp(uninstall).InitInstance();
    EXPECT_EQ(notifier.LastText(), u"已成功卸载《JQ》。  ");
    EXPECT_FALSE(fs::exists(prefix));
    // The uninstall also takes away the link the payload added, so the menu folder ends empty.
    EXPECT_TRUE(Contents(root / "share/applications").empty());
    EXPECT_TRUE(Contents(root / "Desktop").empty());
    EXPECT_FALSE(fs::exists(root / "profiles/JQ.ini"));
}

// Where the page (the whole dialog when none is named) shows the program's icon, in the
// dialog's rendered pixels; null when nowhere.
QRect IconOnPage(QDialog* dialog, const char* page, const std::string& shot) {
    // The page is looked up by object name. If it is missing or hidden, the result is an empty
    // rect, as it is when the icon found lies outside the page.
    QWidget* shown = page != nullptr ? dialog->findChild<QWidget*>(page) : dialog;
    if (shown == nullptr || !shown->isVisible())
        return {};
    const QImage picture = dialog->grab().toImage();
    // The grab is saved under $HOME for inspection before the icon is searched for in it.
    picture.save(QString::fromStdString((fs::path(std::getenv("HOME")) / shot).string()));
    const QRect icon = wedm::testing::FindIcon(picture, InstallerIcon());
    // The page's place in dialog coordinates, the same coordinates as the grabbed picture, so the
    // two rects compare directly.
    const QRect place(shown->mapTo(dialog, QPoint()), shown->size());
    return place.contains(icon) ? icon : QRect();
}

// The licence, folder and progress pages and the uninstall show the program's icon at their
// top right; "浏览(&B)..." asks with the folder chooser, which opens at the desktop, speaks
// Chinese, shows the selected folder's path, and the chosen folder lands whole in the edit.
TEST_F(HarnelApp, PagesShowTheIconAndBrowseChoosesWithTheFolderChooser) {
    const fs::path root = FreshFolder("app_pages");
    const fs::path dist = MakeAppDistribution(root);
    SystemFolders folders = FoldersIn(root, false);
    folders.installFolder.clear();
    // The chooser opens at the user's desktop, so that folder must exist. chosen is created so its
    // row can be clicked.
    const fs::path desktop = fs::path(std::getenv("HOME")) / "Desktop";
    fs::create_directories(desktop);
    const fs::path chosen = root / "programs" / "JQ";
    fs::create_directories(chosen);

    std::map<std::string, QRect> icons;
    QString caption;
    QString title;
    QString startStatus;
    QString clickedStatus;
    QStringList buttons;
    bool clicked = false;
    HarnelContext install = MakeContext(dist / "Harnel", {}, folders, notifier, starter);
    std::function<void(CWizardDlg*)> atWizard = [&](CWizardDlg* wizard) {
        icons["licence"] = IconOnPage(wizard, "129", "page_licence.png");
        Click(Button(wizard, kIdOk));
        ASSERT_EQ(wizard->Step(), 1);
        icons["folder"] = IconOnPage(wizard, "130", "page_folder.png");
        // Set before the browse click, which opens the chooser modally and returns once it is
        // closed.
        WhenModal<QDialog>([&](QDialog* dialog) {
            const wedm::testing::FolderBrowserParts parts =
                wedm::testing::PartsOfFolderBrowser(dialog);
            ASSERT_TRUE(parts.Complete());
            // Values are kept in the outer variables and compared only after InitInstance has
            // returned.
            caption = dialog->windowTitle();
            title = parts.title->text();
            startStatus = parts.status->text();
            for (QPushButton* b : dialog->findChildren<QPushButton*>())
                buttons << b->text();
            clicked = wedm::testing::ClickFolderRow(parts, QString::fromStdString(chosen));
            clickedStatus = parts.status->text();
            Shot(dialog, "install_folder_chooser.png");
            QTest::mouseClick(parts.ok, Qt::LeftButton);
        });
        QTest::mouseClick(wizard->findChild<QPushButton*>(QString::number(kIdBrowse)),
                          Qt::LeftButton);
        EXPECT_EQ(wizard->findChild<QLineEdit*>("1011")->text().toStdString(), chosen.string());
        Click(Button(wizard, kIdOk));
        ASSERT_EQ(wizard->Step(), 2);
        icons["progress"] = IconOnPage(wizard, "133", "page_progress.png");
    };
    WhenModal<CWelcomeDlg>([&](CWelcomeDlg* welcome) {
        WhenModal<CWizardDlg>(atWizard);
        Click(Button(welcome, kIdOk));
    });
    // Both boxes are cleared so finishing starts nothing at all.
    WhenFinishPage([](CWelcomeDlg* welcome) {
        welcome->findChild<QCheckBox*>("1017")->setChecked(false);
        welcome->findChild<QCheckBox*>("1018")->setChecked(false);
        Click(Button(welcome, kIdOk));
    });
    CHarnelApp(install).InitInstance();
    EXPECT_EQ(caption, "浏览文件夹");
    EXPECT_EQ(title, "选择安装文件夹");
    EXPECT_EQ(buttons, (QStringList{"确定", "取消"}));
    // The chooser's status line first shows the desktop, then the clicked folder.
    EXPECT_EQ(startStatus.toStdString(), desktop.string());
    EXPECT_TRUE(clicked);
    EXPECT_EQ(clickedStatus.toStdString(), chosen.string());
    ASSERT_TRUE(fs::exists(chosen / "Uninstall/Uninstall.exe"));

    HarnelContext uninstall =
        MakeContext(chosen / "Uninstall/Uninstall.exe", {}, folders, notifier, starter);
    // The removal starts by itself: its button waits disabled.
    bool startEnabled = true;
    WhenModal<CWelcomeDlg>([&](CWelcomeDlg* welcome) {
        // Set before the welcome's OK click. It reads the uninstall dialog's OK state as soon as
        // that dialog is the visible modal one.
        WhenModal<CUninstallDlg>([&](CUninstallDlg* dialog) {
            startEnabled = Button(dialog, kIdOk)->isEnabled();
            icons["uninstall"] = IconOnPage(dialog, nullptr, "page_uninstall.png");
        });
        Click(Button(welcome, kIdOk));
    });
    CHarnelApp(uninstall).InitInstance();
    for (const char* page : {"licence", "folder", "progress", "uninstall"}) {
        const QRect icon = icons[page];
        // Every page must have shown the icon. The bounds are pixels in its dialog's grab: within
        // 40 px of the top and past 400 px from the left.
        EXPECT_FALSE(icon.isNull()) << page;
        // At the top right of its page.
        EXPECT_LT(icon.top(), 40) << page;
        EXPECT_GT(icon.left(), 400) << page;
    }
    EXPECT_FALSE(startEnabled);
    EXPECT_FALSE(fs::exists(chosen));
}

// The in-place install of a payload, started as the installed uninstaller with "/I:" and with
// the program's own message boxes: its first button reads "完成" while its success is told.
TEST_F(HarnelApp, PayloadInstallReadsDoneOnItsFirstButtonWhileItsSuccessIsShown) {
    const fs::path root = FreshFolder("app_payload_done");
    const fs::path dist = MakeAppDistribution(root);
    SystemFolders folders = FoldersIn(root, false);
    folders.installFolder.clear();
    HarnelContext install = MakeContext(dist / "Harnel", {"/D:"}, folders, notifier, starter);
    ASSERT_TRUE(InstallWithWizard(install));
    const fs::path prefix = root / "opt/JQ";
    const fs::path payload = root / "payload";
    WriteList(payload / "Setup2.LST", {u"[UNDIR]", u"$$$\\Plug", u"###"});
    WriteBytes(payload / "Plug/tool", "tool");
    ASSERT_EQ(RunCommand({(BinFolder() / "harnel_pack").string(), payload.string(),
                          (prefix / "Uninstall/PlugDat.bin").string()}),
              0);

    // Real message boxes here, so the watcher can read the success text and press the box's first
    // button.
    MessageBoxNotifier boxes;
    QString told;
    QString buttonWhileTold;
    bool dialogWhileTold = false;
    WhenModal<QMessageBox>([&](QMessageBox* box) {
        told = box->text();
        // Looks among the top-level windows for a visible CUnpackDlg while the box is up. It reads
        // that dialog's OK text and pictures the dialog with the box painted at its offset.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* unpack = dynamic_cast<CUnpackDlg*>(window);
            if (unpack == nullptr || !unpack->isVisible())
                continue;
            dialogWhileTold = true;
            buttonWhileTold = Button(unpack, kIdOk)->text();
            QPixmap picture = unpack->grab();
            QPainter painter(&picture);
            painter.drawPixmap(box->mapToGlobal(QPoint()) - unpack->mapToGlobal(QPoint()),
                               box->grab());
            painter.end();
            picture.save(QString::fromStdString(
                (fs::path(std::getenv("HOME")) / "unpack_done.png").string()));
        }
        // Pressing the first button closes the box. Without it InitInstance would wait on the
        // modal box.
        Click(qobject_cast<QPushButton*>(box->buttons().front()));
    });
    HarnelContext unpack =
        MakeContext(prefix / "Uninstall/Uninstall.exe", {"/I:JQ"}, folders, boxes, starter);
    CHarnelApp(unpack).InitInstance();
    EXPECT_EQ(told, "已成功安装《JQ》。  ");
    EXPECT_TRUE(dialogWhileTold);
    EXPECT_EQ(buttonWhileTold, "完成");
    EXPECT_EQ(ReadBytes(prefix / "Plug/tool"), "tool");
}

TEST_F(HarnelApp, SystemWideInstallPassesWelcomeAndLicenceByItself) {
    const fs::path root = FreshFolder("app_system");
    const fs::path dist = MakeAppDistribution(root);
    SystemFolders folders = FoldersIn(root, true);
    folders.installFolder.clear();
    HarnelContext install = MakeContext(dist / "Harnel", {"/D:"}, folders, notifier, starter);
    // An earlier install is there, and the main program runs (its instance lock is held).
    WriteBytes(root / "opt/JQ/Uninstall/Setup.LST", "");
    wedm::InstanceLock mainProgram;
    ASSERT_TRUE(mainProgram.TryAcquire("JQ"));
    EXPECT_TRUE(InstallWithWizard(install, [](CWizardDlg* wizard) {
        // The licence is accepted by itself; the folder page still waits.
        EXPECT_TRUE(QTest::qWaitFor([wizard] { return wizard->Step() == 1; }, 60000));
        EXPECT_TRUE(EventLoopAnswers());
        EXPECT_EQ(wizard->Step(), 1);
    }));
    EXPECT_EQ(starter.started.size(), 1u);  // the list's last program only
    // The held lock brings a warning that an old instance is running, yet the install still
    // reaches its finish page.
    EXPECT_TRUE(ShownStarting(notifier, u"一个旧的安装实例正在运行"));
    // The warning about the existing install, raised by the Setup.LST written earlier, appears
    // exactly once with the flags value checked here.
    EXPECT_EQ(std::count(
                  notifier.shown.begin(), notifier.shown.end(),
                  std::make_pair(
                      std::u16string(u"目标安装已经存在，建议先卸载或删除目标文件夹后再继续安装! "),
                      int32_t{0x1030})),
              1);
    EXPECT_TRUE(fs::exists(root / "opt/JQ/JQ"));
    // After the system-wide run, Harnel.ini carries an UninstallString entry.
    EXPECT_NE(ReadBytes(root / "profiles/Harnel.ini").find("UninstallString"), std::string::npos);
}

// Enter while the finish page is still being made, its button not yet alive, ends nothing: the
// page comes and waits for "完成".
TEST_F(HarnelApp, EnterBeforeTheFinishPageIsReadyEndsNothing) {
    const fs::path root = FreshFolder("app_early_enter");
    const fs::path dist = MakeAppDistribution(root);
    SystemFolders folders = FoldersIn(root, false);
    folders.installFolder.clear();
    HarnelContext install = MakeContext(dist / "Harnel", {"/D:"}, folders, notifier, starter);
    bool pressed = false;
    // Polls every 1 ms for a visible welcome dialog whose OK button is still disabled, then
    // presses Return on it once.
    auto* early = new QTimer(qApp);
    QObject::connect(early, &QTimer::timeout, [early, &pressed] {
        auto* welcome = dynamic_cast<CWelcomeDlg*>(QApplication::activeModalWidget());
        if (welcome == nullptr || !welcome->isVisible() || Button(welcome, kIdOk)->isEnabled())
            return;
        early->stop();
        early->deleteLater();
        pressed = true;
        QTest::keyClick(welcome, Qt::Key_Return);
    });
    early->start(1);
    // The early Return must have closed nothing: the finish page still comes and InstallWithWizard
    // sees it.
    EXPECT_TRUE(InstallWithWizard(install));
    EXPECT_TRUE(pressed);
}

TEST_F(HarnelApp, BackOnTheLicencePageReturnsToTheWelcomePage) {
    const fs::path root = FreshFolder("app_back");
    const fs::path dist = MakeAppDistribution(root);
    SystemFolders folders = FoldersIn(root, false);
    folders.installFolder.clear();
    HarnelContext install = MakeContext(dist / "Harnel", {}, folders, notifier, starter);
    int wizards = 0;
    bool cancelled = false;
    // Kept in a std::function captured by reference, so the welcome step can set itself up again
    // after the wizard goes back.
    std::function<void(CWelcomeDlg*)> atWelcome = [&](CWelcomeDlg* welcome) {
        EXPECT_EQ(Button(welcome, kIdOk)->text(), "下一步(&N) >>");
        EXPECT_TRUE(welcome->findChildren<CWizardDlg*>().isEmpty());
        WhenModal<CWizardDlg>([&, welcome](CWizardDlg* wizard) {
            EXPECT_FALSE(welcome->isVisible());
            // The first wizard goes forward once, then back twice to the welcome page. The second
            // wizard is cancelled, which ends the run.
            if (++wizards == 2) {
                cancelled = true;
                Click(Button(wizard, kIdCancel));
                return;
            }
            Click(Button(wizard, kIdOk));
            EXPECT_EQ(wizard->Step(), 1);
            Click(Button(wizard, kIdBack));
            EXPECT_EQ(wizard->Step(), 0);
            Click(Button(wizard, kIdBack));
            // Back at the welcome page, which waits for its button again.
            WhenModal<CWelcomeDlg>([&, welcome](CWelcomeDlg* again) {
                EXPECT_EQ(again, welcome);
                EXPECT_TRUE(EventLoopAnswers());
                EXPECT_TRUE(welcome->isVisible());
                Shot(welcome, "welcome_again.png");
                atWelcome(welcome);
            });
        });
        Click(Button(welcome, kIdOk));
    };
    WhenModal<CWelcomeDlg>(atWelcome);
    CHarnelApp(install).InitInstance();
    EXPECT_EQ(wizards, 2);
    EXPECT_TRUE(cancelled);
    // After the cancel nothing is installed and nothing is started.
    EXPECT_FALSE(fs::exists(root / "opt/JQ"));
    EXPECT_TRUE(starter.started.empty());
}

TEST_F(HarnelApp, MissingListOrArchiveEndsAtOnce) {
    const fs::path root = FreshFolder("app_missing");
    // An empty installer with no Setup.LST beside it. The run refuses at once with the
    // missing-record message and returns false.
    WriteBytes(root / "dist/Harnel", "");
    SystemFolders folders = FoldersIn(root, false);
    HarnelContext install = MakeContext(root / "dist/Harnel", {}, folders, notifier, starter);
    EXPECT_FALSE(CHarnelApp(install).InitInstance());
    EXPECT_EQ(notifier.LastText(), u"丢失安装记录文件，操作无法进行！");
    notifier.shown.clear();
    // With "/I:JQ" and no archive the start-up also fails, but shows no message.
    HarnelContext unpack = MakeContext(root / "dist/Harnel", {"/I:JQ"}, folders, notifier, starter);
    EXPECT_FALSE(CHarnelApp(unpack).InitInstance());
    EXPECT_TRUE(notifier.shown.empty());
}

TEST_F(HarnelApp, HostilePayloadIsRefusedWholeAndTheUninstallRemovesEverything) {
    const fs::path root = FreshFolder("app_hostile_payload");
    const fs::path dist = MakeAppDistribution(root);
    SystemFolders folders = FoldersIn(root, false);
    folders.installFolder.clear();
    const fs::path prefix = root / "opt/JQ";
    MessageBoxNotifier boxes;
    int shots = 0;
    // Each message box shown is passed to this callback, which saves its picture under $HOME.
    // answers.texts collects the boxes' texts.
    wedm::MessageBoxes answers([&shots](QWidget* box) {
        Shot(box, "hostile_payload_" + std::to_string(++shots) + ".png");
    });
    HarnelContext install = MakeContext(dist / "Harnel", {"/D:"}, folders, boxes, starter);
    ASSERT_TRUE(InstallWithWizard(install));
    ASSERT_TRUE(fs::exists(prefix / "JQ"));
    const std::string record = ReadBytes(prefix / "Uninstall/Setup.LST");

    // A payload whose second file would replace the install record with one naming nothing.
    const fs::path payload = root / "payload";
    WriteList(payload / "Setup2.LST", {u"[UNDIR]", u"$$$\\Plug", u"###"});
    WriteBytes(payload / "Plug/tool", "#!/bin/sh\n");
    WriteList(payload / "Uninstall/Setup.LST", {u"[APPNAME]", u"JQ"});
    ASSERT_EQ(RunCommand({(BinFolder() / "harnel_pack").string(), payload.string(),
                          (prefix / "Uninstall/PlugDat.bin").string()}),
              0);
    answers.texts.clear();
    HarnelContext unpack =
        MakeContext(prefix / "Uninstall/Uninstall.exe", {"/I:JQ"}, folders, boxes, starter);
    CHarnelApp(unpack).InitInstance();
    ASSERT_EQ(answers.texts.size(), 1u);
    // The single message names the refused item by number and path, and says the record folder is
    // written only by the installer.
    EXPECT_EQ(answers.texts[0].toStdU16String(),
              u"安装包PlugDat.bin的第3项“Uninstall\\Setup.LST”不能安装：安装记录文件夹" +
                  (prefix / "Uninstall").u16string() +
                  u"只由安装程序写入。安装没有完成，安装包已保留！");
    // Refused whole: the record is unchanged, no payload file was unpacked, and the archive is
    // kept.
    EXPECT_EQ(ReadBytes(prefix / "Uninstall/Setup.LST"), record);
    EXPECT_FALSE(fs::exists(prefix / "Plug"));
    EXPECT_TRUE(fs::exists(prefix / "Uninstall/PlugDat.bin"));

    // The archive was kept for someone to look at; the uninstall takes the whole install.
    fs::remove(prefix / "Uninstall/PlugDat.bin");
    answers.texts.clear();
    HarnelContext uninstall =
        MakeContext(prefix / "Uninstall/Uninstall.exe", {}, folders, boxes, starter);
    WhenModal<CWelcomeDlg>([](CWelcomeDlg* welcome) { Click(Button(welcome, kIdOk)); });
    CHarnelApp(uninstall).InitInstance();
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_EQ(answers.texts[0], "已成功卸载《JQ》。  ");
    EXPECT_FALSE(fs::exists(prefix));
    EXPECT_TRUE(Contents(root / "share/applications").empty());
    EXPECT_TRUE(Contents(root / "Desktop").empty());

    // Installed again, with a file of the user's own in the install folder: it is named.
    HarnelContext again = MakeContext(dist / "Harnel", {"/D:"}, folders, boxes, starter);
    ASSERT_TRUE(InstallWithWizard(again));
    // A file the install did not create. The uninstall leaves it, names it and its folder, and
    // removes the rest.
    WriteBytes(prefix / "User.mdb", "records");
    answers.texts.clear();
    HarnelContext uninstallAgain =
        MakeContext(prefix / "Uninstall/Uninstall.exe", {}, folders, boxes, starter);
    WhenModal<CWelcomeDlg>([](CWelcomeDlg* welcome) { Click(Button(welcome, kIdOk)); });
    CHarnelApp(uninstallAgain).InitInstance();
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_EQ(answers.texts[0].toStdU16String(),
              u"《JQ》没有完全卸载，以下文件或文件夹未能删除：\n" +
                  (prefix / "User.mdb").u16string() + u"\n" + prefix.u16string() + u"\n");
    // Only User.mdb remains in the install folder, while the desktop link is gone.
    EXPECT_EQ(Contents(prefix), (std::vector<fs::path>{"User.mdb"}));
    EXPECT_TRUE(Contents(root / "Desktop").empty());
}

// Runs the start-up; a blocking start-up fails instead of hanging.
bool StartsWithoutBlocking(HarnelContext& context, const fs::path& fifo) {
    return wedm::test::EndsWithoutBlockingOn(fifo, [&] { CHarnelApp(context).InitInstance(); });
}

TEST_F(HarnelApp, AFifoForTheListOrTheArchiveEndsWithAMessageAtOnce) {
    const fs::path root = FreshFolder("app_fifo");
    SystemFolders folders = FoldersIn(root, false);
    WriteBytes(root / "dist/Harnel", "");
    // Setup.LST is a fifo, and opening one for reading would block with no writer. The start-up
    // must still report the missing record at once.
    ASSERT_EQ(mkfifo((root / "dist/Setup.LST").c_str(), 0600), 0);
    HarnelContext install = MakeContext(root / "dist/Harnel", {}, folders, notifier, starter);
    EXPECT_TRUE(StartsWithoutBlocking(install, root / "dist/Setup.LST"));
    EXPECT_EQ(notifier.LastText(), u"丢失安装记录文件，操作无法进行！");

    notifier.shown.clear();
    ASSERT_EQ(mkfifo((root / "dist/PlugDat.bin").c_str(), 0600), 0);
    HarnelContext unpack = MakeContext(root / "dist/Harnel", {"/I:JQ"}, folders, notifier, starter);
    EXPECT_TRUE(StartsWithoutBlocking(unpack, root / "dist/PlugDat.bin"));
    // The archive as a fifo is refused as not a regular file, with exactly one message, and it is
    // left in place.
    EXPECT_EQ(notifier.LastText(),
              u"无法读取安装包PlugDat.bin：它不是普通文件。安装没有完成，安装包已保留！");
    EXPECT_EQ(notifier.shown.size(), 1u);
    EXPECT_TRUE(fs::exists(root / "dist/PlugDat.bin"));
}

}  // namespace
}  // namespace harnel
