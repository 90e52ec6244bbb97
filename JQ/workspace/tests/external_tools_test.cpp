// External tools: the table, the dialog, the menu ids, the macros and the
// launch of a real program that records the arguments it received.

#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "JQ/workspace/external_tools.h"
#include "JQ/workspace/menu_layout.h"
#include "JQ/workspace/tests/frame_fixture.h"
#include "JQ/workspace/tests/program_fixture.h"
#include "JQ/workspace/tool_dialog.h"
#include "platform/qt/url_opener.h"

namespace jq {
namespace {

namespace fs = std::filesystem;
using testing::LetEventsRun;
using testing::Q;

// The lines the recorder wrote in `folder`, once it has written them.
std::vector<std::string> RecordedArguments(const fs::path& folder) {
    // Polls for argv.txt up to 500 times at 10 ms, about five seconds, because the recorder runs
    // as another process. If the file never appears, the stream fails to open and the empty result
    // fails the caller's comparison.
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

// Every tool built here is titled 记录, the text the menu tests later look for.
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
    // The folder name holds a space and a semicolon. RecordedArguments reads argv.txt from the
    // tool's working folder, so this checks that the folder reaches the program whole.
    const fs::path folder = testing::FreshFolder("tool run; with spaces");
    const std::u16string code = u"/tmp/代码 目录;x/outer plate.3b";
    const std::u16string programs = u"/opt/j q;1/";
    wedm::ScriptedNotifier notifier;
    // Arguments are split outside quotes before macros expand, so spaces from expansions stay
    // inside one argument. Traced: $(CodeName) stays one argument despite its space. The quoted
    // --out=$(ExePath)sub dir becomes --out=/opt/j q;1/sub dir, since ExePath is `programs` with
    // its trailing slash. The quoted ; rm -rf x arrives as one literal argument.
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
    // Any of the three fields holding $(CodeName) refuses when no code file is saved. The last row
    // uses only $(ExePath), which expands from /opt/jq/ and needs no code file.
    for (const auto& c : cases) {
        // Cleared per case so the count below holds only this case's boxes.
        notifier.shown.clear();
        const auto launch = PrepareToolLaunch(c.tool, u"", u"/opt/jq/", notifier);
        EXPECT_EQ(!launch.has_value(), c.refused);
        EXPECT_EQ(notifier.shown.size(), c.refused ? 1u : 0u);
        if (c.refused) {
            EXPECT_EQ(notifier.LastText(), u"代码未存盘!");
        } else {
            EXPECT_EQ(launch->command, QStringLiteral("/opt/jq/viewer"));
            // -a $(ExePath) is split before expansion, giving -a and /opt/jq/.
            EXPECT_EQ(launch->arguments,
                      (QStringList{QStringLiteral("-a"), QStringLiteral("/opt/jq/")}));
            EXPECT_EQ(launch->folder, QStringLiteral("/opt/jq/"));
        }
    }
    // Expanding with an empty value returns true yet leaves every occurrence in place, so the
    // refusal above comes from PrepareToolLaunch, not from expansion.
    std::u16string text = u"$(CodeName)|$(CodeName)";
    EXPECT_TRUE(ExpandToolText(text, u"$(CodeName)", u""));
    EXPECT_EQ(text, u"$(CodeName)|$(CodeName)");
}

TEST(ExternalTools, ADocumentIsOpenedWithTheDesktopsViewer) {
    testing::TestApp();
    const fs::path folder = testing::FreshFolder("tool document");
    std::ofstream(folder / "说明 书.txt") << "text";
    std::vector<QUrl> opened;
    // The opener records the URL and reports success, so no desktop viewer starts.
    wedm::SetUrlOpener([&opened](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    // A command naming a document, with no arguments or folder, goes to the URL opener as a local
    // file; its space and Chinese text must survive the conversion.
    EXPECT_TRUE(LaunchTool({Q(folder / "说明 书.txt"), {}, {}}));
    // Reset before the assertions, so a failing ASSERT cannot leave later launches calling a
    // lambda that refers to this test's local vector.
    wedm::SetUrlOpener(nullptr);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toLocalFile(), Q(folder / "说明 书.txt"));
    EXPECT_FALSE(LaunchTool({QStringLiteral("  "), {}, {}}));
}

// Non-deleted tools take ids in list order from 2000 up to 2100, 101 in all. With tools[1]
// deleted, tools[k] for k ≥ 2 gets 2000 + k − 1, so tools[101] takes 2100, and tools[102] onward
// keep 0 and are not shown.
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
        // Open returns 1 on success; the tools' table lives in this info.mdb.
        ASSERT_EQ(TheDatabase().Open((folder / "info.mdb").u16string().c_str(), u""), 1);
    }
    void TearDown() override {
        TheDatabase().Close();
        // Cleared so this fixture's program folder does not carry into later tests.
        unsetenv("WEDM_PROGRAM_DIR");
    }
    static std::vector<std::u16string> Titles(const ToolList& tools) {
        std::vector<std::u16string> titles;
        for (const auto& tool : tools) {
            titles.push_back(tool->title);
        }
        return titles;
    }
    // Fields are found by object name, the dialog's control id: 1285 is the title, 1249 the
    // command and 1250 the arguments.
    static void Type(CDlgTool& dialog, const char* name, const QString& text) {
        dialog.findChild<QLineEdit*>(QString::fromLatin1(name))->setText(text);
    }
    static void AddTool(CDlgTool& dialog, const QString& title, const QString& command) {
        // OnAdd first, so OnApply stores the typed fields as a new tool; every tool added here
        // gets "$(CodeName)" as arguments.
        dialog.OnAdd();
        Type(dialog, "1285", title);
        Type(dialog, "1249", command);
        Type(dialog, "1250", QStringLiteral("\"$(CodeName)\""));
        dialog.OnApply();
    }
};

TEST_F(ToolDialog, ToolsAddedMovedAndDeletedReachTheTableAndTheMenuList) {
    // The dialog edits this same list in place and writes changes to the table, so both are
    // compared.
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
        // Moving up swaps the rows, and the selection follows 传送 to row 0.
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
    // Deleting marks 传送 deleted but keeps its row, so only the table and the menu ids drop it.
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
    // $(CodeName) expands from this saved name; its space and semicolon must reach the program as
    // one argument.
    settings.codeFileName = u"/data/件 1;a.3b";

    QMenu* tools = MenuHolding(frame_command::kExternalTools);
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(frame->Action(frame_command::kExternalTools)->isEnabled());
    // Shown twice: rebuilding on each showing must not keep the first showing's entries.
    emit tools->aboutToShow();
    emit tools->aboutToShow();
    QAction* entry = nullptr;
    for (QAction* each : tools->actions()) {
        // An entry's object name is its command id; the first shown tool takes 2000.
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

// The picture of a label's text, as far as a reader sees it: which columns hold ink, and
// which of them have ink below the line the letters stand on.
struct RenderedLabel {
    int left = 0;      // where the text starts
    int baseline = 0;  // the row the letters stand on
    // Rightmost column holding ink; it stays -1 when the label has none.
    int inkRight = -1;
    std::vector<bool> inkBelow;  // per column

    explicit RenderedLabel(QLabel& label) {
        // RGB32 so pixelColor reads every pixel the same way, whatever format grab returns.
        const QImage picture = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QFontMetrics metrics(label.font());
        const QRect area = label.contentsRect();
        left = area.left() + label.margin();
        // Assumes text centred vertically in the contents. Example: top 2, height 30, font height
        // 18 and ascent 14 give 2 + 6 + 14 = 22.
        baseline = area.top() + (area.height() - metrics.height()) / 2 + metrics.ascent();
        const QColor ground = label.palette().color(label.backgroundRole());
        inkBelow.assign(static_cast<std::size_t>(picture.width()), false);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                const int distance = std::abs(c.red() - ground.red()) +
                                     std::abs(c.green() - ground.green()) +
                                     std::abs(c.blue() - ground.blue());
                // Ink means the channel differences from the background sum to 120 or more. A grey
                // of 200 on white sums to 165 and counts; a grey of 230 sums to 75 and does not.
                if (distance < 120) {
                    continue;
                }
                inkRight = std::max(inkRight, x);
                // Only rows strictly below the baseline count, so letters standing on it add
                // nothing unless they descend.
                if (y > baseline) {
                    inkBelow[static_cast<std::size_t>(x)] = true;
                }
            }
        }
    }
    // The share of the columns from..to (excluded) with ink below the line: a letter without
    // a descender has it only when underlined.
    double UnderlinedShare(int from, int to) const {
        int inked = 0;
        for (int x = from; x < to; ++x) {
            inked += inkBelow.at(static_cast<std::size_t>(x)) ? 1 : 0;
        }
        // Zero for an empty range. Example: columns 10 to 15 with four inked give 4 / 5 = 0.8.
        return to > from ? static_cast<double>(inked) / (to - from) : 0.0;
    }
};

class ExternalToolsInTheProgram : public testing::ProgramFixture {
  protected:
    ExternalToolsInTheProgram() : ProgramFixture("tools_") {}

    // Opens the 外部工具 menu by a click on the menu bar; its entries as shown.
    QMenu* OpenToolsMenu() {
        QMenuBar* bar = frame->menuBar();
        for (QAction* heading : bar->actions()) {
            // The heading text includes the ampersand of its Alt key.
            if (heading->text() == QStringLiteral("外部工具(&G)")) {
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(heading).center());
                // The click only starts the popup; events must run before the menu is visible.
                LetEventsRun();
                return heading->menu();
            }
        }
        return nullptr;
    }
    static void Click(QWidget* widget) {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
};

// The menu's first entry opens the dialog; each label of the dialog shows its key letter
// underlined, and Alt with that letter goes to its field; a tool added there is appended to
// the menu.
TEST_F(ExternalToolsInTheProgram, TheMenuOpensTheDialogWhoseLabelsLeadToTheirFields) {
    QMenu* menu = OpenToolsMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isVisible());
    const QList<QAction*> entries = menu->actions();
    ASSERT_GE(entries.size(), 4);
    EXPECT_EQ(entries[0]->text(), QStringLiteral("整理外部工具..."));
    EXPECT_EQ(entries[1]->text(), QStringLiteral("系统设置..."));
    // The first entry ends above where the second begins, so they do not overlap.
    EXPECT_LT(menu->actionGeometry(entries[0]).bottom(), menu->actionGeometry(entries[1]).top());
    EXPECT_TRUE(entries[2]->isSeparator());
    EXPECT_EQ(entries[3]->text(), QStringLiteral("加工费数据库管理..."));

    bool seen = false;
    testing::WhenModal([&seen](QWidget* dialog) {
        seen = true;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("外部工具"));
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("1001"));
        ASSERT_NE(list, nullptr);
        // Alt keys reach the dialog only once it is the active window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        QLabel* listLabel = nullptr;
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->buddy() == list) {
                listLabel = label;
            }
        }
        ASSERT_NE(listLabel, nullptr) << "the list has no label leading to it";
        // "菜单内容 (N)": no ampersand printed, and a line under the N alone.
        const RenderedLabel shown(*listLabel);
        const QFontMetrics metrics(listLabel->font());
        // Where N begins: the text start plus the width of everything before it.
        const int n = shown.left + metrics.horizontalAdvance(QStringLiteral("菜单内容 ("));
        const int nWidth = metrics.horizontalAdvance(QStringLiteral("N"));
        const int end = shown.left + metrics.horizontalAdvance(QStringLiteral("菜单内容 (N)"));
        // Ink ends within one pixel of the full text's width, so no ampersand is drawn, and it
        // reaches at least where ) begins.
        EXPECT_LE(shown.inkRight, end + 1);
        EXPECT_GE(shown.inkRight, end - metrics.horizontalAdvance(QStringLiteral(")")));
        // One pixel at each side of N is left out, where neighbouring ink may blur. At least 80%
        // of N's columns need ink below the baseline, which N, having no descender, gets only from
        // an underline.
        EXPECT_GE(shown.UnderlinedShare(n + 1, n + nWidth - 1), 0.8);

        const struct {
            Qt::Key key;
            const char* field;
        } keys[] = {
            {Qt::Key_N, "1001"}, {Qt::Key_T, "1285"}, {Qt::Key_C, "1249"},
            {Qt::Key_R, "1250"}, {Qt::Key_P, "1106"}, {Qt::Key_N, "1001"},
        };
        // The list's key comes again last, to check that it leads back from another field.
        for (const auto& k : keys) {
            QTest::keyClick(QApplication::focusWidget(), k.key, Qt::AltModifier);
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(k.field))
                << k.field;
        }

        // 1031 adds a tool; the text committed next goes to the focused field, which the menu
        // entry 记录 later shows was the title.
        Click(dialog->findChild<QPushButton*>(QStringLiteral("1031")));
        // The title comes from the input method, as Chinese is typed.
        QInputMethodEvent typed;
        // Chinese characters have no key of their own, so they arrive as an input method's commit
        // string.
        typed.setCommitString(QStringLiteral("记录"));
        QApplication::sendEvent(QApplication::focusWidget(), &typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("recorder"));
        Click(dialog->findChild<QPushButton*>(QStringLiteral("1")));
    });
    // Clicking 整理外部工具... opens the dialog, during which the callback above runs.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entries[0]).center());
    LetEventsRun();
    EXPECT_TRUE(seen);
    ASSERT_EQ(frame->Tools().size(), 1u);
    EXPECT_EQ(frame->Tools()[0]->command, u"recorder");

    menu = OpenToolsMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("整理外部工具..."));
    // The new tool comes after the fixed entries, named by the first tool id, 2000.
    EXPECT_EQ(menu->actions().back()->text(), QStringLiteral("记录"));
    EXPECT_EQ(menu->actions().back()->objectName(), QStringLiteral("2000"));
    menu->close();
}

}  // namespace
}  // namespace jq
