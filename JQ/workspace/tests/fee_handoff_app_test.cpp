// "添加记录" in the running program. Where another user has taken the fee hand-off's name first,
// the fee program is started all the same and stores the job, never what was planted; where the
// hand-off or its lock file was removed from outside, the next job is stored all the same. Two
// runs of JQ of one user, each its own process, hand their jobs over, and the one left after the
// other ended still does, through the object it held. Where there is no room for the hand-off a
// box says so, the program goes on, and once there is room the job is stored. A run killed after
// it handed code to the link program leaves its hand-off to the next run to start, which
// removes it.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Fendra/fee_store.h"
#include "JQ/code/tests/fee_code_fixture.h"
#include "JQ/code/ui/fee_dialog.h"
#include "JQ/workspace/engine/commands/code_handoff_command.h"
#include "JQ/workspace/engine/commands/fee_commands.h"
#include "JQ/workspace/menu_layout.h"
#include "JQ/workspace/tests/program_fixture.h"
#include "platform/folders.h"
#include "platform/qt/testing/test_application.h"
#include "platform/shared_memory.h"
#include "platform/testing/display_process.h"
#include "platform/testing/full_folders.h"
#include "platform/testing/planted_name.h"
#include "wedm/code_handoff.h"
#include "wedm/fee_handoff.h"

namespace jq {
namespace {

namespace fs = std::filesystem;

class FeeHandoffInTheProgram : public testing::ProgramFixture {
  protected:
    FeeHandoffInTheProgram() : ProgramFixture("fee_handoff_") {}

    void SetUp() override {
        PrepareFolder();
        // The fee program beside JQ, keeping its User.mdb in this program folder.
        fs::create_symlink(fs::path(std::getenv("WEDM_TEST_BIN_DIR")) / "Fendra",
                           folder / "Fendra");
        Start();
    }

    // 添加记录 in the fee dialog of 加工 → 计算加工费... for the customer, then 退出: the texts of
    // the boxes shown meanwhile, which would say the job could not be handed over. The fee
    // program started for the job has stored it and ended by then.
    std::vector<QString> AddJob(const std::u16string& text) {
        std::vector<QString> shown;
        testing::WhenModal([&shown, text](QWidget* dialog) {
            ASSERT_NE(qobject_cast<CDlgCost*>(dialog), nullptr) << testing::DialogTexts(dialog);
            auto* customer = dialog->findChild<QLineEdit*>(QString::number(CDlgCost::kIdcCustomer));
            QTest::mouseClick(customer, Qt::LeftButton, {}, customer->rect().center());
            customer->selectAll();
            // Typed as an input method gives Chinese text: no key of its own.
            for (const QChar c : QString::fromStdU16String(text))
                QTest::sendKeyEvent(QTest::Click, customer, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
            wedm::MessageBoxes boxes;
            auto* add = dialog->findChild<QPushButton*>(QString::number(CDlgCost::kIdcAdd));
            QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center());
            shown = boxes.texts;
            auto* exit = dialog->findChild<QPushButton*>(QStringLiteral("1"));
            QTest::mouseClick(exit, Qt::LeftButton, {}, exit->rect().center());
        });
        ChooseFromMenu(QStringLiteral("加工(&M)"), QStringLiteral("计算加工费..."));
        EXPECT_TRUE(wedm::LeftRunning("WEDM_PROGRAM_DIR=" + folder.string()).empty());
        return shown;
    }

    // The jobs the program folder's User.mdb keeps for the customer; -1 when it cannot be read.
    std::int64_t Stored(const std::u16string& customer) {
        auto store = fendra::FeeStore::Open(folder / fendra::kDatabaseName, u"");
        if (store == nullptr)
            return -1;
        const auto found = store->FindCustomer(customer);
        return found ? store->CountFees(found->id) : 0;
    }
};

// The first hand-off of the run meets the plant: as root another user's file holding a block
// of another customer; as any other user a folder, which is all such a user can plant.
TEST_F(FeeHandoffInTheProgram, APlantAtTheNameChangesNothingForTheUser) {
    const wedm::Plant plant = geteuid() == 0 ? wedm::Plant::kFile : wedm::Plant::kFolder;
    wedm::fee::Block planted;
    planted.customer = u"乙公司";
    const wedm::PlantedName planting(wedm::fee::kFeeMappingName, plant,
                                     wedm::fee::WriteBlock(planted));
    ASSERT_EQ(planting.why(), "");
    testing::AddSquare(View().codeList, 0.0, 10.0);
    const std::vector<QString> shown = AddJob(u"甲公司");
    EXPECT_TRUE(shown.empty()) << shown.front().toStdString();

    // The fee program started for the job stored it and ended by itself.
    auto store = fendra::FeeStore::Open(folder / fendra::kDatabaseName, u"");
    ASSERT_NE(store, nullptr);
    const auto customer = store->FindCustomer(u"甲公司");
    ASSERT_TRUE(customer);
    EXPECT_EQ(store->CountFees(customer->id), 1);
    EXPECT_FALSE(store->FindCustomer(u"乙公司"));
}

// The hand-off's lock file, or the object, alone removed from outside after a job was handed
// over: the next 添加记录 stores its job all the same, and says nothing.
TEST_F(FeeHandoffInTheProgram, AfterItsLockFileOrObjectWasRemovedTheNextJobIsStored) {
    testing::AddSquare(View().codeList, 0.0, 10.0);
    std::vector<QString> shown = AddJob(u"甲公司");
    ASSERT_TRUE(shown.empty()) << shown.front().toStdString();
    ASSERT_EQ(Stored(u"甲公司"), 1);
    // Where the run's hand-off lives: at its system-wide name, or in the runtime folder where
    // another user took that name.
    const fs::path system =
        fs::path("/dev/shm") / wedm::SharedMemory::SystemName(wedm::fee::kFeeMappingName).substr(1);
    const fs::path object =
        fs::exists(system) ? system : wedm::SharedMemory::FilePath(wedm::fee::kFeeMappingName);
    const struct {
        std::u16string customer;
        fs::path removed;
    } cases[] = {{u"乙公司", object.string() + wedm::SharedMemory::kHoldersSuffix},
                 {u"丙公司", object}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.removed.string());
        ASSERT_TRUE(fs::remove(c.removed));
        shown = AddJob(c.customer);
        EXPECT_TRUE(shown.empty()) << shown.front().toStdString();
        EXPECT_EQ(Stored(c.customer), 1);
    }
}

using wedm::DisplayWindows;
using wedm::Eventually;
using wedm::VirtualDisplay;

constexpr char kUntitled[] = "无标题 - JQ线切割编程系统";
constexpr char kFeeTitle[] = "计算加工费";
// The fee program's window while it adds a job.
constexpr char kAddTitle[] = "添加记录";
// Marks the processes a test started.
constexpr char kMarkerName[] = "JQ_FEE_TEST_RUN";

// What a user presses in JQ to reach the fee dialog's controls and the menus' entries.
struct Keys {
    int toFee = -1;       // Down presses in the 加工 menu, which opens on its first entry
    int toExit = -1;      // the same in the 文件 menu to 退出
    int toCustomer = -1;  // Tab presses from the fee dialog's first focus to 用户单位
    int toAdd = -1;       // and on from there to 添加记录
};

// JQ started with no drawing as its own process on a display of its own, typed into as its
// user types; with full folders, where those have no room left (full_folders.h). `skipped` says
// why when the display or the folders cannot be had. Each step that fails says why.
class JqProcess {
  public:
    JqProcess(const std::map<std::string, std::string>& changes, const Keys& keys,
              const std::vector<fs::path>& fullFolders = {})
        : keys_(keys) {
        if (display_.Name().empty()) {
            skipped = "Xvfb did not start";
            return;
        }
        windows_ = std::make_unique<DisplayWindows>(display_.Name());
        if (!windows_->Connected()) {
            skipped = "no connection to Xvfb";
            return;
        }
        program_ = std::make_unique<wedm::StartedProgram>(
            std::vector<std::string>{(fs::path(std::getenv("WEDM_TEST_BIN_DIR")) / "JQ").string()},
            wedm::DisplayEnvironment(display_.Name(), changes), fullFolders);
        if (!program_->skipped.empty())
            skipped = "no folder can be made full here: " + program_->skipped;
    }
    JqProcess(const JqProcess&) = delete;
    JqProcess& operator=(const JqProcess&) = delete;

    bool Running() { return program_ && program_->Running(); }
    pid_t Pid() const { return program_ ? program_->Pid() : -1; }

    // Waits until its main window is up and has dealt with all that came before.
    bool Up() {
        if (!Shown(kUntitled, 1))
            return Failed("no main window");
        main_ = windows_->Named(kUntitled).front();
        return windows_->Answers(main_) || Failed("the main window does not answer");
    }

    // Opens the fee dialog from the 加工 menu, types the customer over the one shown and
    // presses 添加记录: the dialog's window, empty when a step failed.
    std::string Add(const std::string& customer) {
        if (!Choose("alt+m", keys_.toFee) || !Shown(kFeeTitle, 1)) {
            Failed("no fee dialog");
            return {};
        }
        const std::string dialog = windows_->Named(kFeeTitle).front();
        bool typed = Press(dialog, "Tab", keys_.toCustomer);
        for (const char c : customer)
            typed = typed && Press(dialog, std::string(1, c), 1);
        if (!typed || !Press(dialog, "Tab", keys_.toAdd) || !Press(dialog, "space", 1)) {
            Failed("the keys did not reach the fee dialog");
            return {};
        }
        return dialog;
    }

    // Answers with Return the box the dialog shows over itself, titled as the dialog is; whether
    // the box came and went while the dialog stayed.
    bool AnswerBox() {
        if (!Shown(kFeeTitle, 2))
            return Failed("no box over the fee dialog");
        return (windows_->Press(windows_->Named(kFeeTitle).back(), "Return") &&
                Shown(kFeeTitle, 1)) ||
               Failed("the box stays");
    }

    // Waits until the fee program's window, which says whether the job was added, comes and
    // goes: the fee program has stored the job and ends.
    bool FeeProgramCameAndWent() {
        return (Shown(kAddTitle, 1) || Failed("no window of the fee program")) &&
               (Shown(kAddTitle, 0) || Failed("the fee program's window stays"));
    }

    // Closes the fee dialog with Esc.
    bool Close(const std::string& dialog) {
        return (windows_->Press(dialog, "Escape") && Shown(kFeeTitle, 0)) ||
               Failed("the fee dialog stays");
    }

    // F8 on the main window: the code, none here, goes to the link program.
    bool SendCode() { return windows_->Press(main_, "F8") || Failed("F8 did not reach JQ"); }

    // Ends it by SIGKILL, as a crash or the system's out-of-memory killer does.
    bool Kill() {
        return (kill(Pid(), SIGKILL) == 0 && Eventually([this] { return !Running(); })) ||
               Failed("not killed");
    }

    // 文件 → 退出: whether the program ended by itself, and well.
    bool Exit() {
        if (!Choose("alt+f", keys_.toExit))
            return Failed("退出 not reached");
        if (!Eventually([this] { return !Running(); }))
            return Failed("still running after 退出");
        const int status = program_->Status();
        return (WIFEXITED(status) && WEXITSTATUS(status) == 0) ||
               Failed("ended with status " + std::to_string(status));
    }

    std::string skipped;

  private:
    bool Failed(const std::string& why) {
        ADD_FAILURE() << "JQ on " << display_.Name() << ": " << why;
        return false;
    }

    // Waits until `count` windows whose names hold `name` are on the screen while the program
    // runs.
    bool Shown(const std::string& name, std::size_t count) {
        return Eventually([&] { return !Running() || windows_->Named(name).size() == count; }) &&
               Running();
    }

    bool Press(const std::string& window, const std::string& key, int times) {
        for (int i = 0; i < times; ++i) {
            if (!windows_->Press(window, key))
                return false;
        }
        return true;
    }

    // Opens a menu by its key on the main window and chooses the entry that many Down presses
    // away from its first.
    bool Choose(const std::string& menu, int downs) {
        return Press(main_, menu, 1) && Press(main_, "Down", downs) && Press(main_, "Return", 1);
    }

    VirtualDisplay display_;
    std::unique_ptr<DisplayWindows> windows_;
    Keys keys_;
    // Declared after the display: the program ends before its display goes.
    std::unique_ptr<wedm::StartedProgram> program_;
    std::string main_;
};

// Runs of JQ as processes of their own beside the JQ of this process, all in one program
// folder, whose User.mdb the fee program keeps, and one runtime folder and shared-memory scope:
// the same user's. This process's JQ shows the same menus and fee dialog and counts the keys.
class FeeHandoffBetweenPrograms : public FeeHandoffInTheProgram {
  protected:
    void SetUp() override {
        FeeHandoffInTheProgram::SetUp();
        if (HasFatalFailure())
            return;
        if (!wedm::OnPath("Xvfb"))
            GTEST_SKIP() << "no Xvfb";
        // The runs share a profile of their own, a first start as this process's JQ is.
        fs::create_directories(folder / "config");
        keys.toFee = DownsTo(Qt::Key_M, command_id::kFeeDialog);
        keys.toExit = DownsTo(Qt::Key_F, frame_command::kAppExit);
        CountTabs();
        ASSERT_GE(keys.toFee, 0);
        ASSERT_GE(keys.toExit, 0);
        ASSERT_GE(keys.toCustomer, 0);
        ASSERT_GE(keys.toAdd, 1);
        before_ = Objects();
    }
    void TearDown() override {
        // What a failed run left: the fee programs it started, and the objects of runs ended
        // by a signal.
        wedm::EndProcessesWith(Marker());
        for (const fs::path& left : Left()) {
            std::error_code ignored;
            fs::remove(left, ignored);
        }
        FeeHandoffInTheProgram::TearDown();
    }

    // The runs' environment; the marker, which the fee programs they start inherit, is in
    // no other process's, Xvfb's and this one's included.
    std::map<std::string, std::string> Changes() const {
        return {{"WEDM_PROGRAM_DIR", folder.string()},
                {"XDG_CONFIG_HOME", (folder / "config").string()},
                {kMarkerName, folder.string()}};
    }
    std::string Marker() const { return std::string(kMarkerName) + "=" + folder.string(); }

    // 添加记录 for the customer in the run's fee dialog, closed once the job is stored.
    void HandOver(JqProcess& jq, const std::string& customer) {
        const std::string dialog = jq.Add(customer);
        ASSERT_FALSE(dialog.empty());
        const std::u16string name(customer.begin(), customer.end());
        ASSERT_TRUE(jq.FeeProgramCameAndWent());
        EXPECT_EQ(Stored(name), 1) << customer;
        ASSERT_TRUE(jq.Close(dialog));
    }

    // What came into /dev/shm (of this run's scope) and the runtime folder since the start.
    std::vector<fs::path> Left() const {
        std::vector<fs::path> left;
        for (const fs::path& object : Objects()) {
            if (before_.count(object) == 0)
                left.push_back(object);
        }
        return left;
    }

    Keys keys;

  private:
    std::set<fs::path> Objects() const {
        std::set<fs::path> objects;
        // Every system-wide object of this user and scope ends so, its holders' file after it.
        const std::string ours = wedm::SharedMemory::SystemName("");
        std::error_code error;
        for (const auto& entry : fs::directory_iterator("/dev/shm", error)) {
            if (entry.path().filename().string().find(ours.substr(1)) != std::string::npos)
                objects.insert(entry.path());
        }
        for (const auto& entry : fs::directory_iterator(wedm::RuntimeFolder(), error))
            objects.insert(entry.path());
        return objects;
    }

    // Down presses from the first entry of the menu its Alt key opens to the command's, pressed
    // on this process's menu until they reach it; -1 when they do not.
    int DownsTo(Qt::Key menuKey, std::int32_t command) {
        QAction* target = frame->Action(command);
        // A menu's key works in the active window, typed where the user types. The platform
        // here leaves a closed menu the active window.
        frame->activateWindow();
        if (!QTest::qWaitFor([this] { return QApplication::activeWindow() == frame; }))
            return -1;
        Widget().setFocus();
        QTest::keyClick(&Widget(), menuKey, Qt::AltModifier);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr || target == nullptr)
            return -1;
        int downs = 0;
        for (const int most = static_cast<int>(menu->actions().size());
             menu->activeAction() != target && downs <= most; ++downs) {
            QTest::keyClick(menu, Qt::Key_Down);
        }
        const bool reached = menu->activeAction() == target;
        QTest::keyClick(menu, Qt::Key_Escape);
        QTest::keyClick(frame->menuBar(), Qt::Key_Escape);
        testing::LetEventsRun();
        return reached ? downs : -1;
    }

    // Tab presses in the fee dialog from its first focus to the customer and on to 添加记录,
    // pressed on this process's dialog until they reach them.
    void CountTabs() {
        testing::WhenModal([this](QWidget* dialog) {
            // The first focus comes with the dialog's activation.
            if (!QTest::qWaitFor([dialog] { return dialog->focusWidget() != nullptr; })) {
                ADD_FAILURE() << "the fee dialog has no focus";
                QTest::keyClick(dialog, Qt::Key_Escape);
                return;
            }
            const auto tabsTo = [dialog](QWidget* control) {
                int tabs = 0;
                for (const int most = static_cast<int>(dialog->findChildren<QWidget*>().size());
                     control != nullptr && dialog->focusWidget() != control && tabs <= most;
                     ++tabs) {
                    QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
                }
                return control != nullptr && dialog->focusWidget() == control ? tabs : -1;
            };
            keys.toCustomer =
                tabsTo(dialog->findChild<QLineEdit*>(QString::number(CDlgCost::kIdcCustomer)));
            keys.toAdd =
                tabsTo(dialog->findChild<QPushButton*>(QString::number(CDlgCost::kIdcAdd)));
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        Choose(command_id::kFeeDialog);
    }

    std::set<fs::path> before_;
};

// The file's number, while a file stands at the path.
std::optional<ino_t> Inode(const fs::path& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return std::nullopt;
    return st.st_ino;
}

// The customer of the job in the fee hand-off as the fee program copies it; empty for none.
std::u16string HandedOver() {
    std::vector<std::uint8_t> bytes;
    wedm::fee::Block block;
    if (wedm::SharedMemory::CopyWhole(wedm::fee::kFeeMappingName, wedm::fee::kFeeMappingSize, bytes,
                                      wedm::SharedMemory::Where::kSystem) !=
            wedm::SharedMemory::CopyResult::kCopied ||
        !wedm::fee::BlockReader(bytes.data(), bytes.size()).Read(block))
        return {};
    return block.customer;
}

// Two runs of JQ hand their jobs over, then one of them ends with 文件 → 退出: the object both
// held stays with the other, holding the last job until the next, which reaches the fee program
// all the same. Rows: the first started ends first; the second does.
class TwoRunsOfJq : public FeeHandoffBetweenPrograms, public ::testing::WithParamInterface<bool> {};

TEST_P(TwoRunsOfJq, TheRunLeftHandsOverAfterTheOtherEnded) {
    const bool firstEndsFirst = GetParam();
    JqProcess first(Changes(), keys);
    if (!first.skipped.empty())
        GTEST_SKIP() << first.skipped;
    ASSERT_TRUE(first.Up());
    JqProcess second(Changes(), keys);
    if (!second.skipped.empty())
        GTEST_SKIP() << second.skipped;
    ASSERT_TRUE(second.Up());
    ASSERT_NO_FATAL_FAILURE(HandOver(first, "ann"));
    ASSERT_NO_FATAL_FAILURE(HandOver(second, "bob"));
    const fs::path object =
        fs::path("/dev/shm") / wedm::SharedMemory::SystemName(wedm::fee::kFeeMappingName).substr(1);
    const std::optional<ino_t> held = Inode(object);
    ASSERT_TRUE(held);

    JqProcess& ending = firstEndsFirst ? first : second;
    JqProcess& staying = firstEndsFirst ? second : first;
    ASSERT_TRUE(ending.Exit());
    // The run left holds the object both held, which a reader still finds with the last job.
    EXPECT_EQ(Inode(object), held);
    EXPECT_EQ(HandedOver(), u"bob");
    ASSERT_NO_FATAL_FAILURE(HandOver(staying, "cid"));
    EXPECT_EQ(Inode(object), held);
    ASSERT_TRUE(staying.Exit());

    // Each job once, nothing running and nothing left behind.
    EXPECT_TRUE(wedm::LeftRunning(Marker()).empty());
    for (const std::u16string customer : {u"ann", u"bob", u"cid"})
        EXPECT_EQ(Stored(customer), 1) << std::string(customer.begin(), customer.end());
    EXPECT_EQ(Left(), std::vector<fs::path>{});
}

INSTANTIATE_TEST_SUITE_P(WhichEndsFirst, TwoRunsOfJq, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "TheFirstStartedEndsFirst" : "TheSecondEndsFirst");
});

// The code hand-off objects of a run, the object and its holders' lock file, as /dev/shm shows
// them.
std::set<fs::path> CodeObjectsOf(pid_t run) {
    const std::string begins =
        std::string(wedm::handoff::kCodeMappingName) + "." + std::to_string(run) + ".";
    // Every name of this user and scope bears this, its lock file's before the suffix.
    const std::string ours = wedm::SharedMemory::SystemName("").substr(1);
    std::set<fs::path> objects;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/dev/shm", error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(begins) && name.find(ours) != std::string::npos)
            objects.insert(entry.path());
    }
    return objects;
}

// Two runs hand code to the link program (a stand-in here) with F8; one of them is killed and
// leaves its code object and lock file. The next run to start removes them, whatever process
// id their name bears, and keeps those of the run still running, which go when it ends.
TEST_F(FeeHandoffBetweenPrograms,
       TheNextRunRemovesTheCodeHandOffOfAKilledRunAndKeepsThoseOfALiveOne) {
    fs::create_symlink(JQ_ARGV_RECORDER, folder / fs::path(std::u16string(kLinkProgram)));
    JqProcess live(Changes(), keys);
    if (!live.skipped.empty())
        GTEST_SKIP() << live.skipped;
    ASSERT_TRUE(live.Up());
    JqProcess killed(Changes(), keys);
    if (!killed.skipped.empty())
        GTEST_SKIP() << killed.skipped;
    ASSERT_TRUE(killed.Up());
    const pid_t killedPid = killed.Pid();
    for (JqProcess* run : {&live, &killed}) {
        ASSERT_TRUE(run->SendCode());
        const pid_t pid = run->Pid();
        ASSERT_TRUE(Eventually([pid] { return CodeObjectsOf(pid).size() == 2; }))
            << "no code object of " << pid;
    }
    const std::set<fs::path> liveObjects = CodeObjectsOf(live.Pid());
    ASSERT_TRUE(killed.Kill());
    ASSERT_EQ(CodeObjectsOf(killedPid).size(), 2u);

    JqProcess next(Changes(), keys);
    if (!next.skipped.empty())
        GTEST_SKIP() << next.skipped;
    ASSERT_TRUE(next.Up());
    EXPECT_EQ(CodeObjectsOf(killedPid), std::set<fs::path>{});
    EXPECT_EQ(CodeObjectsOf(live.Pid()), liveObjects);
    ASSERT_TRUE(live.Exit());
    ASSERT_TRUE(next.Exit());
    EXPECT_EQ(Left(), std::vector<fs::path>{});
}

// Where /dev/shm and the runtime folder have no room, 添加记录 shows a box over the fee dialog,
// stores nothing and the program goes on; once there is room the next one stores the job.
TEST_F(FeeHandoffBetweenPrograms, WithoutRoomABoxSaysSoAndTheJobIsStoredOnceThereIsRoom) {
    const fs::path runtime = wedm::RuntimeFolder();
    ASSERT_FALSE(runtime.empty());
    JqProcess jq(Changes(), keys, {"/dev/shm", runtime});
    if (!jq.skipped.empty())
        GTEST_SKIP() << jq.skipped;
    ASSERT_TRUE(jq.Up());
    const std::string dialog = jq.Add("dan");
    ASSERT_FALSE(dialog.empty());
    ASSERT_TRUE(jq.AnswerBox());
    ASSERT_TRUE(jq.Close(dialog));
    EXPECT_EQ(Stored(u"dan"), 0);

    ASSERT_TRUE(wedm::MakeRoom(jq.Pid(), "/dev/shm"));
    ASSERT_TRUE(wedm::MakeRoom(jq.Pid(), runtime));
    ASSERT_NO_FATAL_FAILURE(HandOver(jq, "dan"));
    ASSERT_TRUE(jq.Exit());
    EXPECT_TRUE(wedm::LeftRunning(Marker()).empty());
    EXPECT_EQ(Stored(u"dan"), 1);
    EXPECT_EQ(Left(), std::vector<fs::path>{});
}

}  // namespace
}  // namespace jq
