// The main frame's own commands and menu states.

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QTimer>

#include <fstream>

#include "JQ/workspace/menu_layout.h"
#include "JQ/workspace/tests/frame_fixture.h"
#include "platform/qt/url_opener.h"

namespace jq {
namespace {

namespace fs = std::filesystem;
using testing::FrameFixture;

class MainFrame : public FrameFixture {};

// Triggers a command and cancels the modal dialog it opens: the dialog's
// caption, or empty when none came up.
QString CaptionOfDialogOf(QAction* action) {
    // The zero timer is set before the trigger so that it runs inside the modal dialog's event
    // loop. When no dialog opens, processEvents runs it afterwards with no modal widget, and the
    // caption stays empty. It assumes the modal widget is a QDialog.
    QString caption;
    QTimer::singleShot(0, [&caption] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            caption = dialog->windowTitle();
            static_cast<QDialog*>(dialog)->reject();
        }
    });
    action->trigger();
    QApplication::processEvents();
    return caption;
}

// Each command is triggered and its dialog's caption compared; a command that opens nothing must
// give an empty caption.
TEST_F(MainFrame, CommandsWithDialogsRunThem) {
    struct Case {
        std::int32_t id;
        const char* caption;
    };
    const Case cases[] = {
        {frame_command::kSettings, "系统设置"},
        {frame_command::kAppAbout, "关于 JQ线切割编程系统"},
        {frame_command::kExternalTools, "外部工具"},
        {command_id::kNewLayer, "新建图层"},
        {command_id::kLayerControl, "图层控制"},
        {command_id::kGenerateCode, "生成加工代码"},
        // Without code the listing has nothing to show.
        {frame_command::kShowCode, ""},
    };
    for (const Case& c : cases) {
        QAction* action = frame->Action(c.id);
        ASSERT_NE(action, nullptr) << c.id;
        EXPECT_EQ(CaptionOfDialogOf(action), QString::fromUtf8(c.caption)) << c.id;
    }
}

TEST_F(MainFrame, MenuTextsAndKeysComeFromTheRegistryOnly) {
    const CommandRegistry& registry = CommandRegistry::Global();
    for (const MenuDefinition& menu : MenuBarLayout()) {
        for (const MenuItem& item : menu.items) {
            // A menu text must not carry a tab-separated key of its own.
            EXPECT_EQ(item.text.find(u'\t'), std::u16string_view::npos) << item.id;
            if (const CommandInfo* entry = registry.Find(item.id)) {
                // A registered item must not repeat the text, and its action needs one shortcut
                // per ';'-separated key, so "Ctrl+O" gives one. The ternary is needed because
                // splitting an empty string yields one empty part, not zero.
                EXPECT_TRUE(item.text.empty()) << "a second text for " << item.id;
                QAction* action = frame->Action(item.id);
                ASSERT_NE(action, nullptr) << item.id;
                EXPECT_EQ(action->shortcuts().size(),
                          entry->key.empty()
                              ? 0
                              : QString::fromStdU16String(entry->key).split(u';').size())
                    << item.id;
            }
        }
    }
    // The frame's own commands are in the registry, with their keys.
    const CommandInfo* open = registry.Find(frame_command::kFileOpen);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(frame->Action(frame_command::kFileOpen)->shortcuts(),
              QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+O"))});
    // Every accelerator of the registry is a key Qt knows.
    for (const CommandInfo& entry : registry.Entries()) {
        for (const QString& key :
             QString::fromStdU16String(entry.key).split(u';', Qt::SkipEmptyParts)) {
            EXPECT_FALSE(QKeySequence::fromString(key, QKeySequence::PortableText).isEmpty())
                << entry.id << " " << key.toStdString();
        }
    }
}

TEST_F(MainFrame, RepeatLastCommandNamesTheCommandOnceOneHasRun) {
    QMenu* edit = MenuHolding(command_id::kRepeatLastCommand);
    ASSERT_NE(edit, nullptr);
    QAction* repeat = frame->Action(command_id::kRepeatLastCommand);

    // aboutToShow is emitted directly to run the menu's update without showing the menu.
    emit edit->aboutToShow();
    EXPECT_FALSE(repeat->isEnabled());
    EXPECT_EQ(repeat->text(), QStringLiteral("重做上一命令"));

    // Once a last command is set, the action is enabled and its text names that command in quotes.
    View().lastCommand = command_id::kUndo;
    emit edit->aboutToShow();
    EXPECT_TRUE(repeat->isEnabled());
    EXPECT_EQ(repeat->text(), QStringLiteral("重做 “取消”"));
}

// The command state checks the action while it is 1 and unchecks it at 0, which also leaves
// `runningCommand` at 0.
TEST_F(MainFrame, RunningCommandsCheckTheirButtonsUntilTheyEnd) {
    QAction* zoomIn = frame->Action(32882);
    ASSERT_NE(zoomIn, nullptr);
    frame->View().CommandActivity(32882, 1);
    EXPECT_TRUE(zoomIn->isChecked());
    frame->View().CommandActivity(32882, 0);
    EXPECT_FALSE(zoomIn->isChecked());
    EXPECT_EQ(frame->runningCommand, 0);
}

TEST_F(MainFrame, LayerSelectorFollowsTheDrawingsLayersAndChoosesTheCurrentOne) {
    const fs::path file = folder / "layers.jq";
    {
        CLayerList drawing;
        NewLine(0, 10, 0, drawing.AddLayer(u"0", 1, 0xFFFFFF, 0)->lines, 0, 0);
        NewLine(0, 10, 5, drawing.AddLayer(u"CUT", 1, 0x00FF00, 0)->lines, 0, 5);
        // The drawing saves two layers with one line each; 1 is the success result this test
        // requires.
        ASSERT_EQ(drawing.SaveDrawingByType(file.u16string()), 1);
    }
    settings.modified = 0;
    frame->View().OpenDrawingFile(testing::Q(file));
    auto* selector = frame->findChild<QComboBox*>(QString::number(frame_command::kLayerSelector));
    ASSERT_NE(selector, nullptr);
    QStringList names;
    for (int i = 0; i < selector->count(); ++i) {
        names << selector->itemText(i);
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("0"), QStringLiteral("CUT")}));
    // After the open, the selector's current text is the view's current layer.
    EXPECT_EQ(selector->currentText(), QString::fromStdU16String(View().currentLayer->name));
    // The signal is emitted with CUT's index found by name, so the test does not rely on its
    // position.
    emit selector->activated(names.indexOf(QStringLiteral("CUT")));
    EXPECT_EQ(View().currentLayer->name, u"CUT");
}

TEST_F(MainFrame, ProgressShowsWhileAnOperationRuns) {
    auto* bar = frame->findChild<QProgressBar*>(QStringLiteral("progress"));
    ASSERT_NE(bar, nullptr);
    // 25 of 100 puts 250 in the bar, ten times the percentage; reaching the total hides the bar.
    View().ShowProgress(25, 100);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->value(), 250);
    View().ShowProgress(100, 100);
    EXPECT_FALSE(bar->isVisible());
}

// `shown` holds text and icon pairs. The last one must name the program and carry the exclamation
// icon.
TEST_F(MainFrame, AMissingLinkProgramIsReported) {
    frame->View().StartProgram(u"NoSuchLinkProgram", u"##");
    ASSERT_FALSE(notifier.shown.empty());
    EXPECT_NE(notifier.shown.back().first.find(u"NoSuchLinkProgram"), std::u16string::npos);
    EXPECT_EQ(notifier.shown.back().second, wedm::kMbIconExclamation);
}

}  // namespace
}  // namespace jq

namespace jq {
namespace {

class HelpCommands : public testing::FrameFixture {
  protected:
    void SetUp() override {
        FrameFixture::SetUp();
        // The opener is replaced by a recorder that answers true, so the help commands only append
        // to `opened`.
        wedm::SetUrlOpener([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
    }
    // Clears the opener and the program-folder variable set by the first test.
    void TearDown() override {
        wedm::SetUrlOpener(nullptr);
        unsetenv("WEDM_PROGRAM_DIR");
    }
    std::vector<QUrl> opened;
};

TEST_F(HelpCommands, HelpTopicsOpenTheHelpFileOfTheProgramFolderOrSaySoWithoutOne) {
    const std::filesystem::path programs = testing::FreshFolder("help program folder");
    // The third argument of setenv overwrites any earlier value, so the help file is looked for in
    // the fresh folder.
    setenv("WEDM_PROGRAM_DIR", programs.c_str(), 1);
    frame->Action(frame_command::kHelpTopics)->trigger();
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(notifier.LastText(),
              u"本系统不附带帮助文件，程序文件夹中没有 " + (programs / "JQ.chm").u16string());

    // Once the file exists, the next trigger opens exactly that local file and shows no message.
    std::ofstream(programs / "JQ.chm") << "help";
    frame->Action(frame_command::kHelpTopics)->trigger();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toLocalFile(), testing::Q(programs / "JQ.chm"));
}

TEST_F(HelpCommands, TheSupportPageIsOpenedOnlyAsAWebAddress) {
    // A file: address in the profile is refused with a message naming it, and nothing is opened.
    profile.WriteProfileString(u"Settings", u"SupportPage", u"file:///etc/passwd");
    frame->Action(frame_command::kSupportPage)->trigger();
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(notifier.LastText(), u"技术支持站点的地址无效：file:///etc/passwd");

    // An https address is passed to the opener unchanged.
    profile.WriteProfileString(u"Settings", u"SupportPage", u"https://support.example.cn/jq");
    frame->Action(frame_command::kSupportPage)->trigger();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString(), QStringLiteral("https://support.example.cn/jq"));
    profile.WriteProfileString(u"Settings", u"SupportPage", nullptr);
}

}  // namespace
}  // namespace jq
