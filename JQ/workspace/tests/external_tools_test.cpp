// External tools: the table, the dialog, the menu ids, the macros and the
// launch of a real program that records the arguments it received.

#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "JQ/workspace/external_tools.h"
#include "JQ/workspace/menu_layout.h"
#include "JQ/workspace/tests/frame_fixture.h"
#include "JQ/workspace/tool_dialog.h"
#include "platform/qt/url_opener.h"

namespace jq {
namespace {

namespace fs = std::filesystem;
using testing::Q;

// The lines the recorder wrote in `folder`, once it has written them.
std::vector<std::string> RecordedArguments(const fs::path& folder) {
    const fs::path file = folder / "argv.txt";
    for (int i = 0; i < 500 && !fs::exists(file); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

CGrandTool Tool(std::u16string command, std::u16string arguments, std::u16string folder) {
    CGrandTool tool;
    tool.title = u"记录";
    tool.command = std::move(command);
    tool.arguments = std::move(arguments);
    tool.folder = std::move(folder);
    return tool;
}

TEST(ExternalTools, ArgumentsAreSplitBeforeTheMacrosAreExpanded) {
    testing::TestApp();
    const fs::path folder = testing::FreshFolder("tool run; with spaces");
    const std::u16string code = u"/tmp/代码 目录;x/outer plate.3b";
    const std::u16string programs = u"/opt/j q;1/";
    wedm::ScriptedNotifier notifier;
    const CGrandTool tool =
        Tool(QString::fromUtf8(JQ_ARGV_RECORDER).toStdU16String(),
             u"$(CodeName) \"--out=$(ExePath)sub dir\" \"; rm -rf x\" plain", folder.u16string());
    const auto launch = PrepareToolLaunch(tool, code, programs, notifier);
    ASSERT_TRUE(launch);
    ASSERT_TRUE(LaunchTool(*launch));
    const std::vector<std::string> expected = {"/tmp/代码 目录;x/outer plate.3b",
                                               "--out=/opt/j q;1/sub dir", "; rm -rf x", "plain"};
    EXPECT_EQ(RecordedArguments(folder), expected);
    EXPECT_TRUE(notifier.shown.empty());
}

TEST(ExternalTools, TheCodeMacroWithoutASavedCodeFileRefusesTheTool) {
    testing::TestApp();
    wedm::ScriptedNotifier notifier;
    const struct {
        CGrandTool tool;
        bool refused;
    } cases[] = {
        {Tool(u"viewer", u"$(CodeName)", u""), true},
        {Tool(u"$(CodeName)", u"", u""), true},
        {Tool(u"viewer", u"", u"$(CodeName)"), true},
        {Tool(u"$(ExePath)viewer", u"-a $(ExePath)", u"$(ExePath)"), false},
    };
    for (const auto& c : cases) {
        notifier.shown.clear();
        const auto launch = PrepareToolLaunch(c.tool, u"", u"/opt/jq/", notifier);
        EXPECT_EQ(!launch.has_value(), c.refused);
        EXPECT_EQ(notifier.shown.size(), c.refused ? 1u : 0u);
        if (c.refused) {
            EXPECT_EQ(notifier.LastText(), u"代码未存盘!");
        } else {
            EXPECT_EQ(launch->command, QStringLiteral("/opt/jq/viewer"));
            EXPECT_EQ(launch->arguments,
                      (QStringList{QStringLiteral("-a"), QStringLiteral("/opt/jq/")}));
            EXPECT_EQ(launch->folder, QStringLiteral("/opt/jq/"));
        }
    }
    std::u16string text = u"$(CodeName)|$(CodeName)";
    EXPECT_TRUE(ExpandToolText(text, u"$(CodeName)", u""));
    EXPECT_EQ(text, u"$(CodeName)|$(CodeName)");
}

TEST(ExternalTools, ADocumentIsOpenedWithTheDesktopsViewer) {
    testing::TestApp();
    const fs::path folder = testing::FreshFolder("tool document");
    std::ofstream(folder / "说明 书.txt") << "text";
    std::vector<QUrl> opened;
    wedm::SetUrlOpener([&opened](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_TRUE(LaunchTool({Q(folder / "说明 书.txt"), {}, {}}));
    wedm::SetUrlOpener(nullptr);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toLocalFile(), Q(folder / "说明 书.txt"));
    EXPECT_FALSE(LaunchTool({QStringLiteral("  "), {}, {}}));
}

TEST(ExternalTools, MenuIdsRunFrom2000To2100SkippingDeletedTools) {
    ToolList tools;
    for (int i = 0; i < 105; ++i) {
        tools.push_back(std::make_shared<CGrandTool>());
    }
    tools[1]->deleted = true;
    const std::vector<CGrandTool*> shown = AssignToolIds(tools);
    ASSERT_EQ(shown.size(), 101u);
    EXPECT_EQ(shown.front(), tools[0].get());
    EXPECT_EQ(tools[0]->commandId, 2000);
    EXPECT_EQ(tools[2]->commandId, 2001);
    EXPECT_EQ(shown.back()->commandId, 2100);
    EXPECT_EQ(shown.back(), tools[101].get());
    EXPECT_EQ(tools[102]->commandId, 0);
}

class ToolDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::TestApp();
        const fs::path folder = testing::PrepareProgramFolder("tool dialog", true);
        ASSERT_EQ(TheDatabase().Open((folder / "info.mdb").u16string().c_str(), u""), 1);
    }
    void TearDown() override {
        TheDatabase().Close();
        unsetenv("WEDM_PROGRAM_DIR");
    }
    static std::vector<std::u16string> Titles(const ToolList& tools) {
        std::vector<std::u16string> titles;
        for (const auto& tool : tools) {
            titles.push_back(tool->title);
        }
        return titles;
    }
    static void Type(CDlgTool& dialog, const char* name, const QString& text) {
        dialog.findChild<QLineEdit*>(QString::fromLatin1(name))->setText(text);
    }
    static void AddTool(CDlgTool& dialog, const QString& title, const QString& command) {
        dialog.OnAdd();
        Type(dialog, "1285", title);
        Type(dialog, "1249", command);
        Type(dialog, "1250", QStringLiteral("\"$(CodeName)\""));
        dialog.OnApply();
    }
};

TEST_F(ToolDialog, ToolsAddedMovedAndDeletedReachTheTableAndTheMenuList) {
    ToolList tools = LoadTools(TheDatabase());
    EXPECT_TRUE(tools.empty());
    {
        CDlgTool dialog(TheDatabase(), tools);
        AddTool(dialog, QStringLiteral("查看"), QStringLiteral("viewer"));
        AddTool(dialog, QStringLiteral("传送"), QStringLiteral("sender"));
        // A title already in the table adds nothing; neither does a missing command.
        AddTool(dialog, QStringLiteral("查看"), QStringLiteral("other"));
        AddTool(dialog, QStringLiteral("空"), QString());
        EXPECT_EQ(Titles(tools), (std::vector<std::u16string>{u"查看", u"传送"}));
        EXPECT_EQ(Titles(LoadTools(TheDatabase())), Titles(tools));
        EXPECT_EQ(LoadTools(TheDatabase())[0]->arguments, u"\"$(CodeName)\"");

        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("1001"));
        ASSERT_EQ(list->count(), 2);
        list->setCurrentRow(1);
        // Selecting alone changes nothing to apply.
        dialog.OnApply();
        EXPECT_EQ(Titles(LoadTools(TheDatabase())),
                  (std::vector<std::u16string>{u"查看", u"传送"}));
        dialog.OnMoveUp();
        EXPECT_EQ(list->item(0)->text(), QStringLiteral("传送"));
        EXPECT_EQ(list->currentRow(), 0);
        // An edit of the selected tool is applied with the order.
        Type(dialog, "1250", QStringLiteral("-v"));
        dialog.accept();
    }
    EXPECT_EQ(Titles(tools), (std::vector<std::u16string>{u"传送", u"查看"}));
    ToolList stored = LoadTools(TheDatabase());
    EXPECT_EQ(Titles(stored), Titles(tools));
    EXPECT_EQ(stored[0]->arguments, u"-v");
    EXPECT_EQ(stored[1]->arguments, u"\"$(CodeName)\"");

    CDlgTool again(TheDatabase(), tools);
    auto* list = again.findChild<QListWidget*>(QStringLiteral("1001"));
    list->setCurrentRow(0);
    again.OnDelete();
    // Still listed, gone from the table and from the menu.
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(Titles(LoadTools(TheDatabase())), std::vector<std::u16string>{u"查看"});
    const std::vector<CGrandTool*> shown = AssignToolIds(tools);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->title, u"查看");
    // A later rewrite keeps the deleted tool out of the table.
    list->setCurrentRow(1);
    again.OnMoveUp();
    again.OnApply();
    EXPECT_EQ(Titles(LoadTools(TheDatabase())), std::vector<std::u16string>{u"查看"});
}

class ToolsMenu : public testing::FrameFixture {};

TEST_F(ToolsMenu, AToolOfTheMenuStartsWithTheSavedCodeFile) {
    const fs::path run = testing::FreshFolder("tools menu run");
    auto tool = std::make_shared<CGrandTool>(Tool(
        QString::fromUtf8(JQ_ARGV_RECORDER).toStdU16String(), u"$(CodeName)", run.u16string()));
    frame->Tools().push_back(tool);
    settings.codeFileName = u"/data/件 1;a.3b";

    QMenu* tools = MenuHolding(frame_command::kExternalTools);
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(frame->Action(frame_command::kExternalTools)->isEnabled());
    emit tools->aboutToShow();
    emit tools->aboutToShow();
    QAction* entry = nullptr;
    for (QAction* each : tools->actions()) {
        if (each->objectName() == QStringLiteral("2000")) {
            EXPECT_EQ(entry, nullptr) << "listed twice";
            entry = each;
        }
    }
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), QStringLiteral("记录"));
    entry->trigger();
    EXPECT_EQ(RecordedArguments(run), std::vector<std::string>{"/data/件 1;a.3b"});
}

}  // namespace
}  // namespace jq
