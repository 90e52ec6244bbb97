// Two runs of JQ by one user side by side. Each is started as its main starts it, the runs of
// the process tests in processes of their own over one program folder and one profile. What
// one run keeps at its end (the recent files, the view's folder and snap word), what it stores
// while it runs (the code options) and the code it hands to the link program take nothing from
// the other: the other finds them, and its own end leaves what it did not change as it is.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "JQ/code/ui/code_options.h"
#include "JQ/code/ui/fee_dialog.h"
#include "JQ/settings/settings_profile.h"
#include "JQ/workspace/engine/command_ids.h"
#include "JQ/workspace/engine/commands/code_handoff_command.h"
#include "JQ/workspace/engine/commands/fee_commands.h"
#include "JQ/workspace/engine/snapping.h"
#include "JQ/workspace/jq_wedm_doc.h"
#include "JQ/workspace/menu_layout.h"
#include "JQ/workspace/tests/instance_process.h"
#include "JQ/workspace/tests/program_fixture.h"
#include "platform/folders.h"
#include "platform/qt/profile_store.h"
#include "platform/testing/fifo_guard.h"
#include "platform/testing/file_events.h"
#include "wedm/code_handoff.h"
#include "wedm/profile_values.h"

namespace jq {
namespace {

namespace fs = std::filesystem;
using testing::LetEventsRun;
using testing::Q;

constexpr char kRoleVariable[] = "WEDM_SIDE_BY_SIDE_RUN";
constexpr char kFolderVariable[] = "WEDM_SIDE_BY_SIDE_FOLDER";

std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names of the files without their extension, in their order, as "x y".
std::string Names(const QStringList& paths) {
    std::string names;
    for (const QString& path : paths) {
        names += (names.empty() ? "" : " ") + fs::path(path.toStdString()).stem().string();
    }
    return names;
}

// The recent-file list as the profile holds it now.
QStringList StoredRecentFiles(CProfileHost& profile) {
    return CJQWedmDoc(&profile).RecentFiles();
}

// The code options' gap and corner arcs as the profile holds them now; -1 where none is stored.
std::pair<double, double> StoredGapAndCorner() {
    wedm::ProfileStore profile("JQ");
    std::pair<double, double> stored{-1.0, -1.0};
    wedm::ReadProfileDouble(profile, u"Code", u"Offset", stored.first);
    wedm::ReadProfileDouble(profile, u"Code", u"Round", stored.second);
    return stored;
}

// Runs the event loop, which waits for events between its turns as it does in the program,
// until `done` holds; false when it did not within 10 seconds.
bool RunEventLoopUntil(const std::function<bool()>& done) {
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
        }
    });
    look.start(5);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// ---- the recent files of two runs, each with its document and profile store ----

// Steps of two runs "a" and "b": "a opens x" (written once the event loop waits), "a lists x y"
// (the list the run shows, newest first) and "a ends".
struct RecentCase {
    const char* name;
    std::vector<std::string> storedBefore;
    std::vector<std::string> steps;
    std::string storedAfter;
};

class RecentFilesOfTwoRuns : public ::testing::TestWithParam<RecentCase> {};

TEST_P(RecentFilesOfTwoRuns, HoldWhatBothOpenedNewestFirst) {
    const RecentCase& c = GetParam();
    testing::TestApp();
    const fs::path folder = testing::FreshFolder("recent_two_runs");
    const auto path = [&folder](const std::string& name) {
        const fs::path file = folder / (name + ".jq");
        if (!fs::exists(file)) {
            std::ofstream(file) << name;
        }
        return Q(file);
    };
    fs::remove(wedm::ProfileStore::FilePath("JQ"));
    {
        wedm::ProfileStore profile("JQ");
        for (std::size_t i = 0; i < c.storedBefore.size(); ++i) {
            const std::u16string entry = u"File" + QString::number(i + 1).toStdU16String();
            profile.WriteProfileString(u"Recent File List", entry.c_str(),
                                       path(c.storedBefore[i]).toStdU16String().c_str());
        }
    }
    struct Run {
        std::unique_ptr<wedm::ProfileStore> profile = std::make_unique<wedm::ProfileStore>("JQ");
        std::unique_ptr<CJQWedmDoc> document = std::make_unique<CJQWedmDoc>(profile.get());
    };
    std::map<std::string, Run> runs;
    runs["a"];
    runs["b"];
    for (const std::string& step : c.steps) {
        SCOPED_TRACE(step);
        std::istringstream words(step);
        std::string run;
        std::string verb;
        words >> run >> verb;
        CJQWedmDoc& document = *runs.at(run).document;
        if (verb == "opens") {
            std::string name;
            words >> name;
            document.SetTitle(path(name));
            ASSERT_EQ(document.RecentFiles().value(0), path(name));
            wedm::ProfileStore& profile = *runs.at(run).profile;
            EXPECT_TRUE(RunEventLoopUntil(
                [&] { return StoredRecentFiles(profile).value(0) == path(name); }));
        } else if (verb == "lists") {
            std::string shown;
            std::getline(words >> std::ws, shown);
            document.RefreshRecentFiles();
            EXPECT_EQ(Names(document.RecentFiles()), shown);
        } else {
            runs.at(run).document.reset();
            runs.at(run).profile.reset();
        }
    }
    runs.clear();
    wedm::ProfileStore profile("JQ");
    EXPECT_EQ(Names(StoredRecentFiles(profile)), c.storedAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, RecentFilesOfTwoRuns,
    ::testing::Values(
        RecentCase{"the_first_to_open_ends_first",
                   {"p"},
                   {"a opens x", "b opens y", "a lists y x p", "a ends", "b lists y x p", "b ends"},
                   "y x p"},
        RecentCase{"the_last_to_open_ends_first",
                   {},
                   {"a opens x", "b opens y", "b ends", "a ends"},
                   "y x"},
        RecentCase{"opened_again_goes_to_the_top",
                   {},
                   {"a opens x", "b opens y", "a opens x", "b lists x y", "b ends", "a ends"},
                   "x y"},
        RecentCase{"turns_past_the_lists_length",
                   {"p1", "p2", "p3"},
                   {"a opens a1", "b opens b1", "a opens a2", "b opens b2", "a ends", "b ends"},
                   "b2 a2 b1 a1 p1 p2"},
        RecentCase{"one_run_opens_nothing",
                   {"p1", "p2", "p3", "p4", "p5", "p6"},
                   {"b opens y", "a lists y p1 p2 p3 p4 p5", "a ends", "b ends"},
                   "y p1 p2 p3 p4 p5"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- two runs as processes ----

// One JQ in a process of its own over the program folder and profile its parent made for both
// runs, answering the lines its parent writes: "open <path>", "recent", "snap",
// "options <gap> <corner>" ("-" leaves a field), "send" and "exit". Run only by the tests below.
class SideBySideInstance : public testing::ProgramFixture {
  protected:
    SideBySideInstance() : ProgramFixture("side_by_side_") {}

    // Joins what the parent made, as it is: the other run may be using it.
    void SetUp() override {
        testing::TestApp();
        watchdog = std::make_unique<testing::ModalWatchdog>();
        const char* shared = std::getenv(kFolderVariable);
        ASSERT_NE(shared, nullptr);
        folder = shared;
        setenv("WEDM_PROGRAM_DIR", shared, 1);
        Start();
    }

    QString ActionText(std::int32_t id) {
        QAction* action = frame->Action(id);
        EXPECT_NE(action, nullptr) << id;
        return action != nullptr ? action->text() : QString();
    }

    // 文件 > 打开, answering the file dialog with the path; the event loop then waits, as it
    // does once the drawing is on the screen, and the recent-file list is written.
    std::string Open(const std::string& path) {
        testing::AnswerFileDialog(QString::fromStdString(path));
        ChooseFromMenu(QStringLiteral("文件(&F)"), ActionText(frame_command::kFileOpen));
        const QString title = frame->Document().Title();
        EXPECT_TRUE(
            RunEventLoopUntil([&] { return StoredRecentFiles(app->Profile()).value(0) == title; }));
        return title.toStdString();
    }

    // The paths the menu 文件 > 最近的文件 offers, as "path|path".
    std::string RecentMenu() {
        QMenuBar* bar = frame->menuBar();
        QAction* fileTitle = bar->actions().front();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(fileTitle).center());
        LetEventsRun();
        auto* recent = frame->findChild<QMenu*>(QStringLiteral("recentFiles"));
        std::string paths = recent != nullptr && recent->isEnabled() ? "" : "disabled";
        for (const QAction* entry : recent != nullptr ? recent->actions() : QList<QAction*>()) {
            // "&1 path"
            paths += (paths.empty() ? "" : "|") + entry->text().section(u' ', 1).toStdString();
        }
        fileTitle->menu()->close();
        LetEventsRun();
        return paths;
    }

    // The text typed over the field's as the operator types it; "-" leaves the field.
    static void TypeOver(QLineEdit* edit, const std::string& text) {
        if (text == "-") {
            return;
        }
        QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QString::fromStdString(text));
    }

    // What a dialog shows; with `held`, told to the parent while the dialog stays open until
    // the parent's next line, which is then the answer.
    static std::string HeldIfAsked(bool held, const std::string& shown) {
        if (!held) {
            return shown;
        }
        testing::ReplyToParent(shown);
        std::string go;
        std::getline(std::cin, go);
        return go;
    }

    // The code options of 生成加工代码 as the operator answers them: the gap and corner fields
    // of the general page show their texts, get the ones given and OK; Esc then ends the
    // command. The texts shown, as "gap corner". With `held`, the dialog stays open, once its
    // texts are told to the parent, until the parent's next line.
    std::string CodeOptions(const std::string& gap, const std::string& corner, bool held = false) {
        std::string shown = "no dialog";
        testing::WhenModal([&](QWidget* dialog) {
            auto* general = dialog->findChild<CDlgCut*>();
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            if (dialog->objectName() != QString::number(CDlgCodeInit::kIdd) || general == nullptr ||
                buttons == nullptr) {
                ADD_FAILURE() << "not the code options: " << testing::DialogTexts(dialog);
                dialog->close();
                return;
            }
            shown.clear();
            for (const auto& [id, text] :
                 {std::pair{CDlgCut::kIdcOffset, gap}, std::pair{CDlgCut::kIdcRound, corner}}) {
                auto* edit = general->findChild<QLineEdit*>(QString::number(id));
                if (edit == nullptr) {
                    ADD_FAILURE() << "no field " << id;
                    continue;
                }
                shown += (shown.empty() ? "" : " ") + edit->text().toStdString();
                TypeOver(edit, text);
            }
            shown = HeldIfAsked(held, shown);
            QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
            QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
        });
        ChooseFromMenu(QStringLiteral("加工(&M)"), ActionText(command_id::kGenerateCode));
        Press(Qt::Key_Escape);
        EXPECT_EQ(View().command, 0);
        return shown;
    }

    // 加工 → 计算加工费... as the operator answers it: the 工时价 its page shows once the dialog
    // has loaded the method's prices, with `price` typed over it ("-" leaves it), then 退出.
    // With `held`, the dialog stays open, once its price is told to the parent, until the
    // parent's next line.
    std::string Fee(const std::string& price, bool held = false) {
        std::string shown = "no dialog";
        testing::WhenModal([&](QWidget* dialog) {
            auto* unit = dialog->findChild<QLineEdit*>(QString::number(CDlgPrice::kIdcUnit));
            auto* exit = dialog->findChild<QPushButton*>(QStringLiteral("1"));
            if (qobject_cast<CDlgCost*>(dialog) == nullptr || unit == nullptr || exit == nullptr) {
                ADD_FAILURE() << "not the fee dialog: " << testing::DialogTexts(dialog);
                dialog->close();
                return;
            }
            // The dialog loads the method's prices again when its first timer runs; a timer as
            // long, started now, runs after it.
            bool loaded = false;
            QTimer::singleShot(CDlgCost::kThumbTimerMs, dialog, [&loaded] { loaded = true; });
            EXPECT_TRUE(QTest::qWaitFor([&loaded] { return loaded; }));
            const std::string before = unit->text().toStdString();
            TypeOver(unit, price);
            shown = HeldIfAsked(held, before);
            QTest::mouseClick(exit, Qt::LeftButton, {}, exit->rect().center());
        });
        ChooseFromMenu(QStringLiteral("加工(&M)"), ActionText(command_id::kFeeDialog));
        return shown;
    }

    // F8 with the code handed over through the runtime folder's file, as the code settings
    // page sets it; the parameter the link program (a stand-in that writes it down) was given.
    std::string Send() {
        app->settings.tmp = 1;
        const fs::path argv = folder / "argv.txt";
        fs::remove(argv);
        Press(Qt::Key_F8);
        if (!QTest::qWaitFor([&] { return fs::exists(argv); }, 20000)) {
            return "not started";
        }
        std::string parameter = FileText(argv);
        while (!parameter.empty() && parameter.back() == '\n') {
            parameter.pop_back();
        }
        return parameter;
    }

    // Ends the program as the operator does, from the 文件 menu.
    void Exit() {
        app->settings.modified = 0;
        ChooseFromMenu(QStringLiteral("文件(&F)"), ActionText(frame_command::kAppExit));
        frame = nullptr;
        app.reset();
    }
};

TEST_F(SideBySideInstance, DISABLED_AnswersItsParent) {
    testing::ReplyToParent("ready");
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "open") {
            std::string path;
            std::getline(words >> std::ws, path);
            testing::ReplyToParent(Open(path));
        } else if (command == "recent") {
            testing::ReplyToParent(RecentMenu());
        } else if (command == "snap") {
            ChooseFromMenu(QStringLiteral("捕捉(&C)"), QStringLiteral("捕捉圆心"));
            testing::ReplyToParent(std::to_string(View().snapMask));
        } else if (command == "options") {
            std::string gap;
            std::string corner;
            words >> gap >> corner;
            testing::ReplyToParent(CodeOptions(gap, corner));
        } else if (command == "held-options") {
            std::string gap;
            std::string corner;
            words >> gap >> corner;
            testing::ReplyToParent(CodeOptions(gap, corner, true));
        } else if (command == "fee" || command == "held-fee") {
            std::string price;
            words >> price;
            testing::ReplyToParent(Fee(price, command == "held-fee"));
        } else if (command == "send") {
            testing::ReplyToParent(Send());
        } else if (command == "exit") {
            Exit();
            testing::ReplyToParent(HasFailure() ? "trouble" : "bye");
            return;
        }
    }
}

// The parent's side: a JQ run over the folder and profile both share.
class JqRun : public testing::InstanceProcess {
  public:
    JqRun(const char* role, const fs::path& folder)
        : InstanceProcess(QStringLiteral("SideBySideInstance.*"),
                          {{QString::fromLatin1(kRoleVariable), QString::fromLatin1(role)},
                           {QString::fromLatin1(kFolderVariable), Q(folder)}}) {}
};

class SideBySideRuns : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::TestApp();
        folder = testing::PrepareProgramFolder(
            std::string("side_by_side_") +
                ::testing::UnitTest::GetInstance()->current_test_info()->name(),
            true);
        fs::remove(wedm::ProfileStore::FilePath("JQ"));
    }

    // A drawing in a folder of its own.
    fs::path Drawing(const std::string& subfolder, const std::string& name) {
        fs::create_directories(folder / subfolder);
        const fs::path file = folder / subfolder / name;
        testing::WriteDrawing(file, 2);
        return file;
    }

    fs::path folder;
};

// A opens x, B opens y, A changes the snap word and ends, B ends: the list holds both, newest
// first, and each run's menu offered the other's file; the snap word is A's, which B never
// changed; the folder is that of B, which changed it too and ended last.
TEST_F(SideBySideRuns, WhatEachKeptAtItsEndStays) {
    const fs::path x = Drawing("of_a", "x.jq");
    const fs::path y = Drawing("of_b", "y.jq");
    JqRun a("a", folder);
    JqRun b("b", folder);
    ASSERT_TRUE(a.ready() && b.ready());
    EXPECT_EQ(a.Ask("recent"), "disabled");
    EXPECT_EQ(a.Ask("open " + x.string()), x.string());
    EXPECT_EQ(b.Ask("open " + y.string()), y.string());
    EXPECT_EQ(b.Ask("recent"), y.string() + "|" + x.string());
    EXPECT_EQ(a.Ask("recent"), y.string() + "|" + x.string());
    const std::string snap = a.Ask("snap");
    EXPECT_EQ(snap, std::to_string(kDefaultCaptureWord ^ snap_mode::kCentre));
    EXPECT_TRUE(a.Exit());
    // The settings database is written only by a settings page's OK, never at the end.
    EXPECT_EQ(wedm::WritesDuring(folder / "info.mdb", [&] { EXPECT_TRUE(b.Exit()); }), 0);

    wedm::ProfileStore profile("JQ");
    EXPECT_EQ(Names(StoredRecentFiles(profile)), "y x");
    EXPECT_EQ(std::to_string(ReadCaptureWord(profile)), snap);
    EXPECT_EQ(ReadLastDir(profile), (folder / "of_b").u16string() + u"/");
}

// The code options A stores while B runs are what B's dialog shows; B's OK, after a change of
// the corner arcs only, keeps A's gap.
TEST_F(SideBySideRuns, CodeOptionsOneRunStoresAreWhatTheOtherShows) {
    JqRun a("a", folder);
    JqRun b("b", folder);
    ASSERT_TRUE(a.ready() && b.ready());
    const std::string before = a.Ask("options 0.15 -");
    EXPECT_EQ(b.Ask("options - 0.3"), "0.15 " + before.substr(before.find(' ') + 1));
    // Neither changed what a run keeps at its end: the ends write nothing.
    const fs::path profileFile = wedm::ProfileStore::FilePath("JQ");
    EXPECT_EQ(wedm::WritesDuring(profileFile, [&] { EXPECT_TRUE(a.Exit()); }), 0);
    EXPECT_EQ(wedm::WritesDuring(profileFile, [&] { EXPECT_TRUE(b.Exit()); }), 0);

    EXPECT_EQ(StoredGapAndCorner(), std::make_pair(0.15, 0.3));
}

// B's dialog is open when A stores a gap of 0.37; B then changes only the corner arcs and
// presses OK: both values are kept.
TEST_F(SideBySideRuns, CodeOptionsOfDialogsOpenInBothRunsAreBothKept) {
    JqRun a("a", folder);
    JqRun b("b", folder);
    ASSERT_TRUE(a.ready() && b.ready());
    const std::string shownByB = b.Ask("held-options - 0.12");
    EXPECT_EQ(shownByB, "0.1 0");
    EXPECT_EQ(a.Ask("options 0.37 -"), shownByB);
    EXPECT_EQ(b.Ask("ok"), "ok");
    EXPECT_TRUE(a.Exit());
    EXPECT_TRUE(b.Exit());

    EXPECT_EQ(StoredGapAndCorner(), std::make_pair(0.37, 0.12));
}

// On a profile that holds no fee values yet, B's 计算加工费 is open showing the default 工时价
// when A sets 12 and presses 退出; B then presses 退出 having changed nothing: that writes
// nothing, and A's price stays.
TEST_F(SideBySideRuns, AFeeDialogThatChangedNothingKeepsThePriceAnotherRunStored) {
    JqRun a("a", folder);
    JqRun b("b", folder);
    ASSERT_TRUE(a.ready() && b.ready());
    EXPECT_EQ(b.Ask("held-fee -"), "9");
    EXPECT_EQ(a.Ask("fee 12"), "9");
    EXPECT_EQ(wedm::WritesDuring(wedm::ProfileStore::FilePath("JQ"),
                                 [&] { EXPECT_EQ(b.Ask("ok"), "ok"); }),
              0);
    EXPECT_TRUE(a.Exit());
    EXPECT_TRUE(b.Exit());

    wedm::ProfileStore profile("JQ");
    double price = -1.0;
    EXPECT_TRUE(wedm::ReadProfileDouble(profile, u"Code", u"TPrice", price));
    EXPECT_EQ(price, 12.0);
    // A stored only what it changed: the threading price it showed was the default.
    EXPECT_TRUE(wedm::ReadProfileBytes(profile, u"Code", u"HPrice").empty());
}

// A FIFO takes the profile's place while JQ runs: the code options it stores at once and what
// it keeps at its end are refused, and the program goes on and ends without waiting on it.
TEST_F(SideBySideRuns, AFifoInTheProfilesPlaceHoldsUpNeitherASettingNorTheEnd) {
    JqRun a("a", folder);
    ASSERT_TRUE(a.ready());
    const fs::path profileFile = wedm::ProfileStore::FilePath("JQ");
    fs::remove(profileFile);
    ASSERT_EQ(mkfifo(profileFile.c_str(), 0600), 0);
    EXPECT_TRUE(wedm::test::EndsWithoutBlockingOn(profileFile, [&] {
        EXPECT_EQ(a.Ask("options 0.2 -"), "0.1 0");
        EXPECT_EQ(a.Ask("snap"), std::to_string(kDefaultCaptureWord ^ snap_mode::kCentre));
        EXPECT_TRUE(a.Exit());
    }));
    EXPECT_TRUE(fs::is_fifo(profileFile));
    fs::remove(profileFile);
}

// Each run's code goes to the link program through its own file of the runtime folder: the
// file of a run that ended is gone, that of the run still running is whole and takes its next
// job, and goes when that run ends.
TEST_F(SideBySideRuns, EachRunsHandedOverCodeStaysUntilItEnds) {
    fs::create_symlink(JQ_ARGV_RECORDER, folder / fs::path(std::u16string(kLinkProgram)));
    JqRun a("a", folder);
    JqRun b("b", folder);
    ASSERT_TRUE(a.ready() && b.ready());
    const auto fileOf = [](const std::string& parameter) {
        const wedm::handoff::Parameter given =
            wedm::handoff::ParseParameter(std::u16string(parameter.begin(), parameter.end()));
        EXPECT_EQ(given.source, wedm::handoff::Source::kFile) << parameter;
        return wedm::RuntimeFolder() / wedm::handoff::CodeTempFileName(given.key);
    };
    const auto handedOver = [](const fs::path& file) {
        const std::string bytes = FileText(file);
        wedm::handoff::Block block;
        std::string error;
        wedm::handoff::BlockReader reader(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                          bytes.size());
        return !bytes.empty() && reader.Read(wedm::handoff::Form::kFile, block, error);
    };
    const fs::path ofA = fileOf(a.Ask("send"));
    const fs::path ofB = fileOf(b.Ask("send"));
    EXPECT_NE(ofA, ofB);
    EXPECT_TRUE(handedOver(ofA));
    EXPECT_TRUE(handedOver(ofB));
    EXPECT_TRUE(a.Exit());
    EXPECT_FALSE(fs::exists(ofA));
    EXPECT_TRUE(handedOver(ofB));
    EXPECT_EQ(fileOf(b.Ask("send")), ofB);
    EXPECT_TRUE(handedOver(ofB));
    EXPECT_TRUE(b.Exit());
    EXPECT_FALSE(fs::exists(ofB));
}

}  // namespace
}  // namespace jq
