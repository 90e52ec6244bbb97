// The screen menu: its layout and keys as data, and the pane on the real main
// frame with the program's commands.

#include <QDockWidget>
#include <QSignalSpy>
#include <QTest>

#include <set>
#include <utility>
#include <vector>

#include "JQ/workspace/engine/workspace_assembly.h"
#include "JQ/workspace/menu_layout.h"
#include "JQ/workspace/screen_menu_layout.h"
#include "JQ/workspace/screen_menu_pane.h"
#include "JQ/workspace/talk_pane_widget.h"
#include "JQ/workspace/tests/frame_fixture.h"

namespace jq {
namespace {

namespace sm = screen_menu;
using testing::Q;
using Kind = sm::KeyAction::Kind;

// Fixed buttons come in position order: indices 0 to 7 hold positions 100 to 107 and indices 8 to
// 15 hold 200 to 207, so fixed[8 + i] sits at position 200 + i.
TEST(ScreenMenuLayout, SixteenFixedButtonsInTwoColumnsOfEight) {
    const auto fixed = sm::FixedButtons();
    ASSERT_EQ(fixed.size(), 16u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(fixed[i].position, 100 + i);
        EXPECT_EQ(fixed[8 + i].position, 200 + i);
    }
    EXPECT_EQ(fixed[3].id, 29501);
    EXPECT_EQ(fixed[3].caption, u"打断");
    EXPECT_EQ(fixed[1].shortcut, u"Delete");
    EXPECT_EQ(fixed[15].id, 29321);
    // Sub-menu buttons and arrows switch the pane; the others go to the window.
    for (const int pane : {105, 106, 107, 204, 205, 206, 207, 400, 401}) {
        EXPECT_TRUE(sm::ClickGoesToPane(pane)) << pane;
    }
    // Positions other than the sub-menu buttons and the arrows stay with the window, including 0,
    // 15 and the first column's 100 to 104.
    for (const int window : {0, 15, 100, 104, 200, 203, 300}) {
        EXPECT_FALSE(sm::ClickGoesToPane(window)) << window;
    }
}

// Each case names a sub-menu by its command and checks its title, its entry count and the ids of
// its first and last entries; ids within a menu are not sorted, as the last case shows (first
// 29578, last 29577).
TEST(ScreenMenuLayout, SevenSubMenusWithTheirEntries) {
    struct Case {
        std::int32_t command;
        const char16_t* title;
        std::size_t entries;
        std::int32_t first;
        std::int32_t last;
    };
    const Case cases[] = {
        {29323, u"点菜单", 13, 29605, 29607},  {29324, u"直线菜单", 15, 29532, 29543},
        {29325, u"圆菜单", 14, 29430, 29442},  {29326, u"相对菜单", 7, 29470, 29474},
        {29327, u"块菜单", 15, 29400, 29411},  {29320, u"查询菜单", 8, 29650, 29652},
        {29321, u"标注菜单", 8, 29578, 29577},
    };
    ASSERT_EQ(sm::SubMenus().size(), 7u);
    for (const Case& c : cases) {
        const sm::SubMenu* menu = sm::FindSubMenu(c.command);
        ASSERT_NE(menu, nullptr) << c.command;
        EXPECT_EQ(menu->title, c.title);
        ASSERT_EQ(menu->entries.size(), c.entries) << c.command;
        EXPECT_EQ(menu->entries.front().id, c.first);
        EXPECT_EQ(menu->entries.back().id, c.last);
    }
    // 29322 lies among the seven sub-menu commands yet has no sub-menu, so the lookup gives null.
    EXPECT_EQ(sm::FindSubMenu(29322), nullptr);
    EXPECT_EQ(sm::HelpOf(29580), u"标注文字说明");
    // 57643 is also the command the U key runs below.
    EXPECT_EQ(sm::HelpOf(57643), u"撤消最后一步操作");
}

// Slot keys are the ten digits, then + - * / . and `, one per slot 0 to 15; SlotShortcut gives the
// same key back as a one-character string, and hover prompts show it, as in "快捷键 -> 1" for slot 0.
TEST(ScreenMenuLayout, ThirtyTwoKeys) {
    const std::u16string slotKeys = u"1234567890+-*/.`";
    for (int slot = 0; slot < 16; ++slot) {
        const sm::KeyAction action = sm::MenuKey(slotKeys[slot]);
        EXPECT_EQ(action.kind, Kind::kSlot) << slot;
        EXPECT_EQ(action.value, slot);
        EXPECT_EQ(sm::SlotShortcut(slot), slotKeys.substr(slot, 1));
    }
    const struct {
        char16_t key;
        Kind kind;
        int id;
    } letters[] = {
        {u'a', Kind::kCommand, 29681}, {u'D', Kind::kCommand, 29502}, {u'i', Kind::kCommand, 29500},
        {u'M', Kind::kCommand, 29700}, {u'r', Kind::kCommand, 57644}, {u'U', Kind::kCommand, 57643},
        {u'v', Kind::kCommand, 29680}, {u'X', Kind::kCommand, 29501}, {u'z', Kind::kCommand, 29682},
        {u'B', Kind::kSubMenu, 29327}, {u'c', Kind::kSubMenu, 29325}, {u'E', Kind::kSubMenu, 29326},
        {u'l', Kind::kSubMenu, 29324}, {u'P', Kind::kSubMenu, 29323}, {u'q', Kind::kSubMenu, 29320},
        {u'Q', Kind::kSubMenu, 29320}, {u't', Kind::kSubMenu, 29321},
    };
    // Both q and Q open 29320; the other letters are checked in one case only.
    for (const auto& letter : letters) {
        const sm::KeyAction action = sm::MenuKey(letter.key);
        EXPECT_EQ(action.kind, letter.kind) << char(letter.key);
        EXPECT_EQ(action.value, letter.id) << char(letter.key);
    }
    for (const char16_t other : {u'F', u'n', u' ', u'=', u'#', u'\r'}) {
        EXPECT_EQ(sm::MenuKey(other).kind, Kind::kNone) << int(other);
    }
}

TEST(ScreenMenuLayout, ButtonsPlacedAndScrolledByPage) {
    // A pane 100 wide and 600 high: rows of 26 from 28 down to 345 hold 13 entries.
    sm::Layout all = sm::LayoutButtons(100, 600, 13, 0);
    // Entries start at y 28 and step 26 with height 25, so entry 12 sits at 28 + 12 × 26 = 340;
    // the fixed buttons, 45 wide at x 4 and 51, start at the bottom (600 − 26 = 574) and climb 26
    // per row, so fixed[7] is at 574 − 7 × 26 = 392.
    EXPECT_EQ(all.title, (sm::Rect{4, 1, 92, 26}));
    EXPECT_EQ(all.fixed[0], (sm::Rect{4, 574, 45, 25}));
    EXPECT_EQ(all.fixed[8], (sm::Rect{51, 574, 45, 25}));
    EXPECT_EQ(all.fixed[7], (sm::Rect{4, 392, 45, 25}));
    EXPECT_EQ(all.entries[12], (sm::Rect{4, 340, 92, 25}));
    EXPECT_FALSE(all.upArrow);
    EXPECT_FALSE(all.downArrow);

    // With 15 entries only 13 rows fit, so entries[13] gets no rectangle and the down arrow
    // appears, 30 by 20 at the right edge (100 − 4 − 30 = 66), just above the top fixed row (392 −
    // 21 = 371).
    sm::Layout more = sm::LayoutButtons(100, 600, 15, 0);
    EXPECT_FALSE(more.entries[13]);
    ASSERT_TRUE(more.downArrow);
    EXPECT_EQ(*more.downArrow, (sm::Rect{66, 371, 30, 20}));

    // A page is one row less than the rows shown, and never reaches the last entry.
    EXPECT_EQ(sm::ScrollDown(0, 15, 600), 12);
    // Rows fit while 28 + 26 × (n − 1) ≤ height − 255, which gives 13 rows at 600 and a page of
    // 12; from offset 0 with 15 entries a scroll gives 12, a second scroll stays at 12, and with
    // 13 entries everything fits and the offset stays 0.
    EXPECT_EQ(sm::ScrollDown(12, 15, 600), 12);
    EXPECT_EQ(sm::ScrollDown(0, 14, 600), 12);
    EXPECT_EQ(sm::ScrollDown(0, 13, 600), 0);
    // At offset 12 the remaining entries start again at the top row (entries[12] at y 28,
    // entries[14] at 28 + 2 × 26 = 80), earlier entries lose their rectangles and the up arrow
    // takes the left edge.
    sm::Layout scrolled = sm::LayoutButtons(100, 600, 15, 12);
    ASSERT_TRUE(scrolled.upArrow);
    EXPECT_EQ(*scrolled.upArrow, (sm::Rect{4, 371, 30, 20}));
    EXPECT_FALSE(scrolled.entries[11]);
    EXPECT_EQ(scrolled.entries[12], (sm::Rect{4, 28, 92, 25}));
    EXPECT_EQ(scrolled.entries[14], (sm::Rect{4, 80, 92, 25}));
    EXPECT_FALSE(scrolled.downArrow);
    // Scrolling up subtracts a page of the current height: 12 − 12 = 0 at 600; at 470, 215 leaves
    // room for 8 rows (28 + 7 × 26 = 210), so the page is 7 and 12 − 7 = 5.
    EXPECT_EQ(sm::ScrollUp(12, 600), 0);
    EXPECT_EQ(sm::ScrollUp(12, 470), 5);

    // Below 283 pixels no entry fits.
    sm::Layout low = sm::LayoutButtons(100, 282, 3, 0);
    // 282 − 255 = 27 is less than the first row's 28, so no entry gets a rectangle, yet the down
    // arrow is still given.
    EXPECT_FALSE(low.entries[0]);
    EXPECT_TRUE(low.downArrow);
}

// Tests here run against the main frame FrameFixture builds; they reach the pane through Pane()
// and judge commands by their kind in the global registry.
class ScreenMenu : public testing::FrameFixture {
  protected:
    const CommandRegistry& registry = CommandRegistry::Global();
    CJQMenuPane& Pane() { return frame->MenuPane(); }
    // The texts of the current slot buttons, in slot order.
    QStringList Captions() {
        QStringList captions;
        for (CButtonEx* slot : Pane().Slots()) {
            captions << slot->text();
        }
        return captions;
    }
};

TEST_F(ScreenMenu, FixedButtonsSendTheirCommandsAndRegisteredOnesRun) {
    // Records each Command emission so that every click can be checked for exactly one signal
    // carrying the button's own id.
    QSignalSpy sent(&Pane(), &CJQMenuPane::Command);
    for (CButtonEx* button : Pane().FixedButtons()) {
        const std::int32_t id = button->Id();
        sent.clear();
        button->click();
        // Sub-menu buttons and arrows only switch the shown page to the button's id and emit
        // nothing; every other fixed button emits once.
        if (sm::ClickGoesToPane(button->Position())) {
            EXPECT_EQ(Pane().ShownSubMenu(), id);
            EXPECT_TRUE(sent.isEmpty());
            continue;
        }
        ASSERT_EQ(sent.size(), 1) << id;
        EXPECT_EQ(sent.front().front().toInt(), id);
        const CommandInfo* info = registry.Find(id);
        // Interactive commands keep running in the view, so each is cancelled and the next button
        // starts from an idle view.
        if (info != nullptr && info->kind == CommandKind::kInteractive) {
            EXPECT_EQ(View().command, id) << id;
            View().CancelCommand();
        }
    }
    // After all the buttons, the view has counted no command it did not know.
    EXPECT_EQ(frame->View().unknownCommands, 0);
}

TEST_F(ScreenMenu, SubMenusShowTheRegisteredCommandsWithRegistryCaptions) {
    // The point sub-menu is the one shown when the frame opens.
    EXPECT_EQ(Pane().ShownSubMenu(), sm::sub_menu::kPoint);
    frame->Action(sm::sub_menu::kLine)->trigger();
    EXPECT_EQ(Pane().ShownSubMenu(), sm::sub_menu::kLine);
    ASSERT_FALSE(Pane().Slots().empty());
    EXPECT_EQ(Pane().Slots().front()->text(), QStringLiteral("两点直线"));
    EXPECT_EQ(Pane().Slots().front()->Id(), 29532);
    // Entries the registry does not know get no slot, so the slot count matches the registered
    // entries of the line sub-menu rather than all of its entries.
    std::size_t registered = 0;
    for (const sm::Entry& entry : sm::FindSubMenu(sm::sub_menu::kLine)->entries) {
        registered += registry.Find(entry.id) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(Pane().Slots().size(), registered);

    // Clicking an entry runs it.
    Pane().Slots().front()->click();
    EXPECT_EQ(View().command, 29532);
    View().CancelCommand();
}

// One page: the index of the fixed button that shows it and its entries in slot order, each with
// the caption the pane is expected to show.
struct PageCase {
    int fixedButton;  // the index of the button that shows the page
    std::vector<std::pair<std::int32_t, const char16_t*>> entries;
};

// Every page as the screen menu shows it, with its own captions.
const PageCase kPages[] = {
    {7,
     {{29605, u"坐标点"},
      {29606, u"极坐标点"},
      {29608, u"圆心点"},
      {29609, u"圆上点"},
      {29610, u"等分点"},
      {29621, u"中点"},
      {29612, u"两点中点"},
      {29613, u"点阵"},
      {29614, u"CL交点"},
      {29616, u"点旋转"},
      {29617, u"点对称"},
      {29618, u"清除孤立点"},
      {29607, u"光标任意点"}}},
    {6,
     {{29532, u"两点直线"},
      {29533, u"角平分线"},
      {29534, u"点+角度"},
      {29535, u"切+角度"},
      {29536, u"点线夹角"},
      {29537, u"点切于圆"},
      {29547, u"线圆夹角"},
      {29538, u"二圆公切线"},
      {29539, u"直线延长"},
      {29540, u"直线平移"},
      {29545, u"直线对称"},
      {29541, u"点射线"},
      {29542, u"圆射线"},
      {29546, u"尾垂直线"},
      {29543, u"清除辅助线"}}},
    {5,
     {{29430, u"圆心+半径"},
      {29431, u"圆心+切"},
      {29443, u"心线+切"},
      {29432, u"过点+切"},
      {29433, u"两点+半径"},
      {29434, u"双切+半径"},
      {29435, u"同心圆"},
      {29436, u"三切圆"},
      {29437, u"圆弧延长"},
      {29438, u"圆对称"},
      {29441, u"圆变圆弧"},
      {29440, u"圆弧变圆"},
      {29439, u"尖点变圆弧"},
      {29442, u"分解到圆弧"}}},
    {14,
     {{29470, u"相对平移"},
      {29471, u"相对旋转"},
      {29472, u"对称处理"},
      {29473, u"重定原点"},
      {29475, u"旋转到水平"},
      {29476, u"旋转到垂直"},
      {29474, u"取消相对"}}},
    {13,
     {{29400, u"窗口选定"},
      {29409, u"沿轨迹选定"},
      {29401, u"增加元素"},
      {29402, u"减少元素"},
      {29403, u"取消块"},
      {29404, u"删除块"},
      {29405, u"块平移"},
      {29406, u"块旋转"},
      {29407, u"块对称"},
      {29408, u"块缩放"},
      {29412, u"点到点平移"},
      {57634, u"复制块"},
      {57637, u"粘贴块"},
      {29410, u"反向选择"},
      {29411, u"全部选定"}}},
    {12,
     {{29650, u"查询属性"},
      {29651, u"查线弧长度"},
      {29654, u"查圆弧半径"},
      {29544, u"查两线夹角"},
      {29619, u"查两点距离"},
      {29620, u"查点线距离"},
      {29376, u"查线圆距离"},
      {29652, u"查下料尺寸"}}},
    {15,
     {{29578, u"标注坐标"},
      {29573, u"标注距离"},
      {29579, u"标注长度"},
      {29574, u"标注半径"},
      {29575, u"标注直径"},
      {29576, u"标注夹角"},
      {29580, u"标注文字"},
      {29577, u"清除标注"}}},
};

TEST_F(ScreenMenu, EveryPageShowsTheScreenMenusOwnCaptions) {
    // Tall enough for the longest page, each kept as a picture.
    frame->resize(1024, 960);
    // By the row rule, a 15-entry page needs a pane at least 28 + 14 × 26 + 255 = 647 high to show
    // every entry without scrolling; processing events lets the resize reach the pane.
    QApplication::processEvents();
    for (const PageCase& page : kPages) {
        CButtonEx* button = Pane().FixedButtons()[static_cast<std::size_t>(page.fixedButton)];
        // A real mouse click must show the sub-menu of the button's id; the page is then saved and
        // its slots compared by id and caption, in order.
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(Pane().ShownSubMenu(), button->Id());
        Pane().grab().save(Q(folder / ("page_" + std::to_string(button->Id()) + ".png")));
        std::vector<std::pair<std::int32_t, QString>> shown;
        for (CButtonEx* slot : Pane().Slots()) {
            shown.emplace_back(slot->Id(), slot->text());
        }
        std::vector<std::pair<std::int32_t, QString>> expected;
        for (const auto& [id, caption] : page.entries) {
            expected.emplace_back(id, QString::fromUtf16(caption));
        }
        EXPECT_EQ(shown, expected) << button->text().toStdString();
    }
    // The menus keep their own captions of the same commands.
    const std::pair<std::int32_t, const char16_t*> menuCaptions[] = {
        {29434, u"过渡圆弧"}, {57634, u"复制(&C)"}, {57637, u"粘贴(&P)"}, {29577, u"清除所有标注"}};
    // Menu actions keep their own wording for some of the same ids; only the part of the action's
    // text before the first tab is compared.
    for (const auto& [id, caption] : menuCaptions) {
        ASSERT_NE(frame->Action(id), nullptr) << id;
        EXPECT_EQ(frame->Action(id)->text().section(u'\t', 0, 0), QString::fromUtf16(caption))
            << id;
    }
}

TEST_F(ScreenMenu, WithAutomaticStartASubMenuStartsItsFirstEntry) {
    // With settings.rm1 set, opening a sub-menu starts its first slot's command, but only once
    // pending events run, not inside the click.
    settings.rm1 = 1;
    Pane().FixedButtons()[6]->click();  // "直线"
    EXPECT_EQ(View().command, 0);
    QApplication::processEvents();
    EXPECT_EQ(View().command, Pane().Slots().front()->Id());
    View().CancelCommand();
    // With rm1 cleared, the circle button only shows its page and no command starts.
    settings.rm1 = 0;
    Pane().FixedButtons()[5]->click();  // "圆"
    QApplication::processEvents();
    EXPECT_EQ(View().command, 0);
}

TEST_F(ScreenMenu, KeysTypedInTheViewSwitchAndStart) {
    // Keys reach the pane through the view, so the view takes focus first.
    frame->View().setFocus();
    QTest::keyClick(&frame->View(), Qt::Key_Q, Qt::NoModifier);
    EXPECT_EQ(Pane().ShownSubMenu(), sm::sub_menu::kQuery);
    QTest::keyClicks(&frame->View(), QStringLiteral("T"));
    EXPECT_EQ(Pane().ShownSubMenu(), sm::sub_menu::kDimension);
    QTest::keyClicks(&frame->View(), QStringLiteral("l"));
    EXPECT_EQ(Pane().ShownSubMenu(), sm::sub_menu::kLine);
    const auto& shown = Pane().Slots();
    ASSERT_GE(shown.size(), 2u);
    // A slot key starts the slot's command once the event is over.
    QTest::keyClicks(&frame->View(), QStringLiteral("2"));
    // "2" is slot 1, so once events run the view runs the second shown slot's command.
    QApplication::processEvents();
    EXPECT_EQ(View().command, shown[1]->Id());
    // While a command runs the keys are its own.
    QTest::keyClicks(&frame->View(), QStringLiteral("c"));
    // When no command runs, c opens the circle sub-menu; here the line page stays because the
    // running command takes the key.
    EXPECT_EQ(Pane().ShownSubMenu(), sm::sub_menu::kLine);
    View().CancelCommand();
    // A slot beyond the entries does nothing; a letter command runs.
    QTest::keyClicks(&frame->View(), QStringLiteral("`"));
    // ` is slot 15, and the line sub-menu has at most 15 entries (slots 0 to 14), so nothing
    // starts.
    QApplication::processEvents();
    EXPECT_EQ(View().command, 0);
    QTest::keyClicks(&frame->View(), QStringLiteral("v"));
    // A letter command starts at once, without waiting for events.
    EXPECT_EQ(View().command, 29680);
    View().CancelCommand();
    EXPECT_EQ(frame->View().unknownCommands, 0);
}

TEST_F(ScreenMenu, HoverShowsHelpAndShortcutUntilACommandRuns) {
    CJQTalkPane& talk = frame->TalkPane().Pane();
    // SetHover takes a position for a fixed button (103 is fixed[3]) and a slot index for an entry
    // (0 is the first slot); hovering writes the help into the message line and the shortcut into
    // the prompt.
    Pane().OnCommand(sm::sub_menu::kLine);
    Pane().SetHover(103);
    EXPECT_EQ(talk.messageLine.text, u"打断直线、圆、圆弧两点间的部分（按住Ctrl键执行反向打断）");
    EXPECT_EQ(talk.promptLabel.text, u"快捷键 -> X");
    EXPECT_TRUE(Pane().FixedButtons()[3]->hover);
    Pane().SetHover(0);
    EXPECT_EQ(talk.promptLabel.text, u"快捷键 -> 1");
    EXPECT_FALSE(Pane().FixedButtons()[3]->hover);
    // The pane's background removes the highlight and keeps the lines.
    Pane().SetHover(sm::kNoHover);
    EXPECT_FALSE(Pane().Slots().front()->hover);
    EXPECT_EQ(talk.promptLabel.text, u"快捷键 -> 1");

    // While a command runs, hovering still highlights but leaves the command's prompt alone.
    frame->Action(29532)->trigger();
    const std::u16string prompt = talk.promptLabel.text;
    Pane().SetHover(200);
    EXPECT_TRUE(Pane().FixedButtons()[8]->hover);
    EXPECT_EQ(talk.promptLabel.text, prompt);
    View().CancelCommand();
}

TEST_F(ScreenMenu, AShortPaneScrollsItsEntries) {
    frame->Action(sm::sub_menu::kLine)->trigger();
    const int count = static_cast<int>(Pane().Slots().size());
    ASSERT_GT(count, 3);
    // Room for three rows: 28 + 2 * 26 <= cy - 255.
    Pane().resize(Pane().width(), 335);
    // At 335 high three rows fit and a page is 2: the down arrow moves the offset to 2 and hides
    // slot 0, and the up arrow brings it back to 0.
    EXPECT_TRUE(Pane().DownArrow()->isVisible());
    EXPECT_FALSE(Pane().UpArrow()->isVisible());
    Pane().DownArrow()->click();
    EXPECT_EQ(Pane().ScrollOffset(), 2);
    EXPECT_FALSE(Pane().Slots()[0]->isVisible());
    EXPECT_TRUE(Pane().Slots()[2]->isVisible());
    Pane().UpArrow()->click();
    EXPECT_EQ(Pane().ScrollOffset(), 0);
}

TEST_F(ScreenMenu, TheMenuToggleHidesAndShowsThePane) {
    QAction* toggle = frame->Action(frame_command::kMenuPane);
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isEnabled());
    EXPECT_TRUE(Pane().isVisible());
    // Each trigger hides or shows the pane and sets the action's check to match.
    toggle->trigger();
    EXPECT_FALSE(Pane().isVisible());
    EXPECT_FALSE(toggle->isChecked());
    toggle->trigger();
    EXPECT_TRUE(Pane().isVisible());
    EXPECT_TRUE(toggle->isChecked());
}

TEST_F(ScreenMenu, Screenshots) {
    frame->resize(1024, 720);
    QApplication::processEvents();
    frame->grab().save(Q(folder / "frame.png"));
    for (const std::int32_t menu : {sm::sub_menu::kCircle, sm::sub_menu::kLine}) {
        // OnCommand switches the pane straight to a sub-menu, and SetHover(2) highlights the third
        // slot, so each picture shows a hovered entry.
        Pane().OnCommand(menu);
        Pane().SetHover(2);
        QApplication::processEvents();
        const QImage shot = Pane().grab().toImage();
        EXPECT_GT(shot.height(), 400);
        shot.save(Q(folder / ("pane_" + std::to_string(menu) + ".png")));
    }
    // A wider pane has room for the fixed buttons' pictures.
    EXPECT_FALSE(Pane().FixedPictures());
    // At the pane's starting width the fixed buttons show no pictures; at a width of 200 they do.
    Pane().resize(200, Pane().height());
    EXPECT_TRUE(Pane().FixedPictures());
    Pane().OnCommand(sm::sub_menu::kBlock);
    Pane().grab().save(Q(folder / "pane_wide.png"));
}

}  // namespace
}  // namespace jq
