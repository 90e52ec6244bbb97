// Every command of the link program's dialog is in the operator's reach, as the program
// starts: on a button or a control of a page, in the presets menu under its button, in the
// code list's menu under the right button, or on a key.

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>

#include <set>

#include "Vostel/ui/link_pages.h"
#include "Vostel/ui/port_dialog.h"
#include "Vostel/ui/tests/app_harness.h"

namespace vostel {
namespace {

using namespace apptest;

// The dialog's commands: its buttons and controls, the code list's commands, the presets
// menu's commands and the first preset.
const std::vector<std::pair<int, const char16_t*>> kCommands = {
    {2, u"退出"},
    {1000, u"选项卡"},
    {1018, u"开始传送(&S)"},
    {1019, u"握手标准"},
    {1021, u">>  选择通讯方式  <<"},
    {1034, u"检测应答握手信号"},
    {32773, u"传输时跳过"},
    {32774, u"恢复传输"},
    {32792, u"保存当前配置设置为..."},
    {32793, u"删除配置项"},
    {32794, u"隐藏暂停码条号"},
    {32795, u"显示暂停码条号"},
    {32900, u"编辑"},
    {32901, u"插入暂停"},
    {32902, u"插入新代码"},
    {32904, u"从本条开始传输"},
    {32905, u"传输到本条终止"},
    {33000, u"标准应答(慢)"},
};

// The numbers of the enabled items of a menu.
void Collect(QMenu& menu, std::set<int>& reached) {
    for (QAction* action : menu.actions())
        if (action->isEnabled() && action->isVisible() && !action->isSeparator())
            reached.insert(action->objectName().toInt());
}

TEST(ReachabilityTest, EveryCommandOfTheDialogIsReachable) {
    MainProgram jq(3);
    Link link;
    auto program = StartVostel({"Vostel", jq.parameter}, link.services);
    ASSERT_NE(program, nullptr);
    CVostelDlg& dialog = *program->dialog;
    ShowActive(dialog);
    std::set<int> reached;

    // Buttons and controls, page by page as the tabs show them.
    for (int tab = kAnswerTab; tab <= kAboutTab; ++tab) {
        ClickTab(dialog, tab);
        for (QWidget* w : dialog.findChildren<QWidget*>()) {
            const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                                 qobject_cast<QTabBar*>(w);
            bool numbered = false;
            const int id = w->objectName().toInt(&numbered);
            if (control && numbered && w->isVisible() && w->isEnabled())
                reached.insert(id);
        }
    }
    ClickTab(dialog, kAnswerTab);

    // The presets menu under its button.
    OnMenu([&](QMenu& menu) { Collect(menu, reached); });
    QTest::mouseClick(dialog.presetsButton, Qt::LeftButton);

    // The code list's menu under the right button, before and after a line is switched off
    // and the pause numbers hidden; the menu key and Shift+F10 open the same menu.
    RightClickLine(dialog, 2, [&](QMenu& menu) {
        Collect(menu, reached);
        ClickMenuItem(menu, command::kSkip);
    });
    RightClickLine(dialog, 2, [&](QMenu& menu) {
        Collect(menu, reached);
        ClickMenuItem(menu, command::kHidePauseNumbers);
    });
    std::set<int> byKey;
    OnMenu([&](QMenu& menu) { Collect(menu, byKey); });
    ClickLine(dialog, 2);
    QTest::keyClick(dialog.codeListBox, Qt::Key_F10, Qt::ShiftModifier);
    reached.insert(byKey.begin(), byKey.end());
    EXPECT_TRUE(byKey.count(command::kShowPauseNumbers) && byKey.count(command::kResume));

    for (const auto& [id, text] : kCommands)
        EXPECT_TRUE(reached.count(id)) << id << " " << QString::fromUtf16(text).toStdString();

    // Enter on a link page starts the transfer (the port choice comes up; without the
    // search, it waits for the operator), Esc leaves.
    dialog.Parameters().autoPort = false;
    bool chose = false;
    OnModal([&chose](QWidget& box) {
        chose = dynamic_cast<CDlgPorts*>(&box) != nullptr;
        box.close();
    });
    dialog.answerPage->count->setFocus();
    QTest::keyClick(dialog.answerPage->count, Qt::Key_Return);
    EXPECT_TRUE(chose);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
}  // namespace vostel
