// Every command the program registers can be reached by its user: JQ started
// as `main` starts it, and every way in gathered from the running window: the
// menu bar, the toolbars, the screen menu's buttons and pages, the accelerators
// and the keys of the view and of the screen menu, and the right-click menu.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "JQ/workspace/engine/command_registry.h"
#include "JQ/settings/quick_menu.h"
#include "JQ/workspace/screen_menu_layout.h"
#include "JQ/workspace/screen_menu_pane.h"
#include "JQ/workspace/tests/program_fixture.h"

namespace jq {
namespace {

using testing::LetEventsRun;

// Registered commands that no menu, toolbar, screen-menu page, key or
// right-click menu of the program offers, each with the reason.
const std::map<std::int32_t, const char*> kPlacedNowhere = {
    {29615, "a point command without a text that begins and ends at once without effect"},
    {32738, "a curve command id mapped to a handler that does nothing"},
};

class Reachability : public testing::ProgramFixture {
  protected:
    Reachability() : ProgramFixture("reachability_") {}

    void AddAction(const QAction* action) {
        bool number = false;
        const std::int32_t id = action->objectName().toInt(&number);
        if (number && action->isEnabled()) {
            reached.insert(id);
        }
        if (action->menu() != nullptr) {
            AddMenu(action->menu());
        }
    }
    void AddMenu(QMenu* menu) {
        // A menu fills its items as it opens.
        emit menu->aboutToShow();
        for (const QAction* action : menu->actions()) {
            AddAction(action);
        }
    }

    std::set<std::int32_t> reached;
};

TEST_F(Reachability, EveryRegisteredCommandCanBeReachedByTheUser) {
    // The menu bar with every menu and sub-menu.
    for (const QAction* top : frame->menuBar()->actions()) {
        AddAction(top);
    }
    // The toolbars.
    for (const QToolBar* bar : frame->findChildren<QToolBar*>()) {
        for (const QAction* action : bar->actions()) {
            AddAction(action);
        }
    }
    // The screen menu: its fixed buttons, and every page as its button shows it.
    CJQMenuPane& pane = frame->MenuPane();
    for (CButtonEx* button : pane.FixedButtons()) {
        reached.insert(button->Id());
        if (screen_menu::ClickGoesToPane(button->Position())) {
            QTest::mouseClick(button, Qt::LeftButton);
            LetEventsRun();
            for (const CButtonEx* slot : pane.Slots()) {
                reached.insert(slot->Id());
            }
        }
    }
    // The screen menu's letters while no command runs.
    for (char16_t character = 0x20; character < 0x7F; ++character) {
        const screen_menu::KeyAction key = screen_menu::MenuKey(character);
        if (key.kind == screen_menu::KeyAction::Kind::kCommand ||
            key.kind == screen_menu::KeyAction::Kind::kSubMenu) {
            reached.insert(key.value);
        }
    }
    // The view's keys: the accelerators it looks up as it receives them.
    const CommandRegistry& registry = View().registry;
    for (int key = 0; key < 256; ++key) {
        if (const CommandInfo* entry = registry.FindByKey(VirtualKeyName(key))) {
            reached.insert(entry->id);
        }
    }
    // The right-click menu with every item its settings page offers, after
    // its own first item.
    reached.insert(command_id::kRepeatLastCommand);
    for (const QuickMenuItem& item : QuickMenuItems(u"ABCDEFGHIJ")) {
        if (item.id != 0) {
            reached.insert(item.id);
        }
    }

    std::string unreachable;
    for (const CommandInfo& entry : registry.Entries()) {
        if (!reached.contains(entry.id) && !kPlacedNowhere.contains(entry.id)) {
            unreachable += std::to_string(entry.id) + " " +
                           QString::fromStdU16String(PlainMenuText(entry.text)).toStdString() +
                           "\n";
        }
    }
    EXPECT_EQ(unreachable, "");
    // Each exception is registered and really out of the user's reach.
    for (const auto& [id, reason] : kPlacedNowhere) {
        EXPECT_NE(registry.Find(id), nullptr) << id << " " << reason;
        EXPECT_FALSE(reached.contains(id)) << id << " " << reason;
    }
}

}  // namespace
}  // namespace jq
