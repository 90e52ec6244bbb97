// JQ started as its main does: the point, block and dimension menus and the
// edit entries are there and can be chosen, the points along a contour are
// chosen from the drawing menu, blocks go through the clipboard
// by keys, and a text mark takes its text from the input method.

#include <gtest/gtest.h>

#include <QAction>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "JQ/model/block_clipboard.h"
#include "JQ/model/element_factory.h"
#include "JQ/model/layer.h"
#include "JQ/workspace/engine/commands/edit_commands.h"
#include "JQ/workspace/engine/commands/wire_cut_commands.h"
#include "JQ/workspace/jq_wedm_app.h"
#include "JQ/workspace/main_frame.h"
#include "JQ/workspace/talk_pane_widget.h"
#include "JQ/workspace/tests/program_fixture.h"
#include "JQ/workspace/tests/qt_test_support.h"
#include "JQ/workspace/wedm_view_widget.h"
#include "platform/shared_memory.h"
#include "wedm/entity_stream.h"

namespace jq {
namespace {

namespace fs = std::filesystem;
using testing::LetEventsRun;
using testing::Q;

// Tests get the running frame and view from ProgramFixture; both helpers below compare the bar
// entry's whole text, so a title must be given with its "(&X)" mnemonic part wherever the menu has
// one.
class EditMenus : public testing::ProgramFixture {
  protected:
    EditMenus() : ProgramFixture("edit_menus_") {}

    // Returns the submenu of the first bar entry whose text equals the title exactly, or null when
    // no entry matches or the matching entry has no submenu.
    QMenu* Menu(const QString& title) {
        for (QAction* action : frame->menuBar()->actions()) {
            if (action->text() == title) {
                return action->menu();
            }
        }
        return nullptr;
    }

    // Opens a menu of the bar by a click on its title; the window with the open menu is
    // kept as a picture.
    QMenu* OpenByClick(const QString& title, const char* shot) {
        QMenuBar* bar = frame->menuBar();
        for (QAction* entry : bar->actions()) {
            if (entry->text() == title) {
                // The entry is clicked at the centre of its geometry, as the operator would click
                // it, instead of triggering the action, so that the bar itself has to open the
                // menu.
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(entry).center());
                LetEventsRun();
                QMenu* menu = entry->menu();
                // Null is returned both when the entry has no menu and when the click did not show
                // it, so a test that asserts non-null also checks that the menu really opened.
                if (menu == nullptr || !menu->isVisible()) {
                    return nullptr;
                }
                // The open menu is its own top-level window and does not appear in the frame's
                // grab, so it is painted onto the picture at its offset from the frame, with both
                // positions taken in global coordinates.
                QPixmap picture = frame->grab();
                {
                    // The painter lives only in this scope, so painting has finished before the
                    // picture is saved.
                    QPainter painter(&picture);
                    painter.drawPixmap(menu->mapToGlobal(QPoint()) - frame->mapToGlobal(QPoint()),
                                       menu->grab());
                }
                // The pictures go to a screenshots folder beside the folder named by
                // WEDM_TEST_BIN_DIR, so that variable must be set whenever the tests run.
                const fs::path shots =
                    fs::path(std::getenv("WEDM_TEST_BIN_DIR")).parent_path() / "screenshots";
                fs::create_directories(shots);
                picture.save(Q(shots / shot));
                return menu;
            }
        }
        return nullptr;
    }
};

TEST_F(EditMenus, ContourPointsSitWithTheCurvesOfTheDrawMenuAndAreChosenThere) {
    // The machining menu must hold neither contour-point command; the two commands belong to the
    // draw menu only.
    QMenu* code = Menu(QStringLiteral("加工(&M)"));
    ASSERT_NE(code, nullptr);
    for (QAction* action : code->actions()) {
        EXPECT_NE(action, frame->Action(command_id::kPathPoint));
        EXPECT_NE(action, frame->Action(command_id::kPathDivide));
    }

    // Choosing an entry closes the menu, so each command is chosen in a fresh opening of the draw
    // menu.
    for (const std::int32_t id : {command_id::kPathDivide, command_id::kPathPoint}) {
        QMenu* draw = OpenByClick(QStringLiteral("绘图(&D)"), "draw_menu.png");
        ASSERT_NE(draw, nullptr);
        // Right after the last curve command, in its section.
        const QList<QAction*> entries = draw->actions();
        const qsizetype last = entries.indexOf(frame->Action(32740));
        ASSERT_GE(last, 0);
        // At least two entries must follow action 32740, so the two indexings below stay in range.
        ASSERT_GE(entries.size(), last + 3);
        EXPECT_EQ(entries[last + 1], frame->Action(command_id::kPathPoint));
        EXPECT_EQ(entries[last + 2], frame->Action(command_id::kPathDivide));
        QAction* item = frame->Action(id);
        ASSERT_TRUE(draw->actions().contains(item));
        EXPECT_EQ(item->text(), id == command_id::kPathPoint ? QStringLiteral("轨迹点")
                                                             : QStringLiteral("轨迹等分点"));
        // After the click the menu must close and the view's current command must become the
        // chosen id.
        QTest::mouseClick(draw, Qt::LeftButton, {}, draw->actionGeometry(item).center());
        LetEventsRun();
        EXPECT_FALSE(draw->isVisible());
        EXPECT_EQ(View().command, id);
        // Both commands begin by asking for the starting end point.
        EXPECT_EQ(frame->TalkPane().Pane().promptLabel.text, u"起始端点 <X,Y> = ");
        // Escape ends the command and leaves no command (0) in the view for the next round.
        QTest::keyClick(&Widget(), Qt::Key_Escape);
        LetEventsRun();
        EXPECT_EQ(View().command, 0);
    }
}

TEST_F(EditMenus, BlockMenuIsTitledAndItsEntriesChosenByTheMouse) {
    // Only the titled block menu may exist; a bar entry titled with the bare word must not.
    EXPECT_EQ(Menu(QStringLiteral("块")), nullptr);
    QMenu* block = OpenByClick(QStringLiteral("图块(&L)"), "block_menu.png");
    ASSERT_NE(block, nullptr);
    QAction* window = frame->Action(29400);
    ASSERT_TRUE(block->actions().contains(window));
    // The entry is clicked where the menu lays out that action, so the test checks both its place
    // in the menu and its command.
    QTest::mouseClick(block, Qt::LeftButton, {}, block->actionGeometry(window).center());
    LetEventsRun();
    EXPECT_EQ(View().command, 29400);
}

TEST_F(EditMenus, PointBlockAndDimensionMenusAndTheEditEntriesCanBeChosen) {
    const std::pair<QString, int> menus[] = {
        {QStringLiteral("点"), 16}, {QStringLiteral("图块(&L)"), 15}, {QStringLiteral("标注"), 9}};
    // Separators are skipped; every other entry counts toward 16, 15 or 9 and must be enabled and
    // have a text.
    for (const auto& [title, count] : menus) {
        QMenu* menu = Menu(title);
        ASSERT_NE(menu, nullptr) << title.toStdString();
        int entries = 0;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator()) {
                ++entries;
                EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
                EXPECT_FALSE(action->text().isEmpty());
            }
        }
        EXPECT_EQ(entries, count) << title.toStdString();
    }
    for (const std::int32_t id : {57634, 57637, 29502, 32701, 32700, 32864, 33000}) {
        // The ASSERT stops the loop before the enabled check could use a null action.
        ASSERT_NE(frame->Action(id), nullptr) << id;
        EXPECT_TRUE(frame->Action(id)->isEnabled()) << id;
    }
    // Cut has no handler.
    ASSERT_NE(frame->Action(57635), nullptr);
    EXPECT_FALSE(frame->Action(57635)->isEnabled());
    frame->grab().save(Q(folder / "menus.png"));
}

TEST_F(EditMenus, CopyAndPasteKeysExchangeTheBlock) {
    // A single line is added and committed as one edit step, so the block chosen next holds
    // exactly one element.
    NewLine(View().editStep, 40, 10, View().currentLayer->lines, 0, 10);
    View().CommitEditStep();
    Choose(command_id::kBlockAll);
    QTest::keyClick(&Widget(), Qt::Key_C, Qt::ControlModifier);
    LetEventsRun();
    QTest::keyClick(&Widget(), Qt::Key_V, Qt::ControlModifier);
    LetEventsRun();
    // Only lines with hidden == 0 are counted as shown; after the paste this gives 1 original plus
    // 1 pasted, which is 2.
    int shown = 0;
    for (const auto& line : View().currentLayer->lines) {
        shown += line->hidden == 0 ? 1 : 0;
    }
    EXPECT_EQ(shown, 2);
    // One undo takes the pasted block back.
    Choose(command_id::kUndo);
    // The shown lines are counted again after the undo, and only the original may remain.
    shown = 0;
    for (const auto& line : View().currentLayer->lines) {
        shown += line->hidden == 0 ? 1 : 0;
    }
    EXPECT_EQ(shown, 1);
}

// A block in the clipboard with numbers no drawing holds, as another program may leave it:
// the paste adds the rest, says once what it left out, and the window goes on answering.
TEST_F(EditMenus, AHostileBlockIsToldAndThePasteAddsTheRest) {
    NewLine(View().editStep, 40, 10, View().currentLayer->lines, 0, 10);
    View().CommitEditStep();
    // Held as the other program holds it.
    auto memory = wedm::SharedMemory::Hold(kClipboardName, kClipboardSize,
                                           wedm::SharedMemory::Where::kRuntimeFolder);
    ASSERT_NE(memory, nullptr);
    // Four elements are written: one ordinary line and three whose values are out of reach of any
    // drawing, so the paste should keep 1 and report 3.
    wedm::EntityWriter w;
    w.Line(0, 0, 30, 0);
    w.Line(-1e307, -1e307, 1e307, 1e307);
    w.Circle(0, 0, 1e307);
    w.ArcByAngles(0, 0, 1e20, 1.0, 1.0 + 1e-15);
    w.Finish();
    // The writer's bytes are copied to the start of the shared block, so they must fit within
    // kClipboardSize.
    std::memcpy(memory->data(), w.bytes().data(), w.bytes().size());
    std::string shown;
    // The message box is closed as soon as it comes up and its texts are kept, so the paste never
    // waits on the operator.
    testing::WhenModal([&shown](QWidget* dialog) {
        shown = testing::DialogTexts(dialog);
        dialog->close();
    });
    QTest::keyClick(&Widget(), Qt::Key_V, Qt::ControlModifier);
    LetEventsRun();
    EXPECT_NE(shown.find("有3个图元不完整、倾斜或数值无效，未能读入。"), std::string::npos)
        << shown;
    // The original line plus the one ordinary pasted line gives 2 lines, and neither a circle nor
    // an arc is added.
    EXPECT_EQ(View().currentLayer->lines.GetCount(), 2u);
    EXPECT_TRUE(View().currentLayer->circles.IsEmpty());
    EXPECT_TRUE(View().currentLayer->arcs.IsEmpty());
    // One undo takes the paste back; the view zooms and paints as ever.
    Choose(command_id::kUndo);
    // After the undo the original line at the head stays shown and the pasted line at the tail is
    // hidden.
    EXPECT_EQ(View().currentLayer->lines.GetHead()->hidden, 0);
    EXPECT_EQ(View().currentLayer->lines.GetTail()->hidden, 1);
    Choose(command_id::kZoomToFit);
    Widget().repaint();
}

TEST_F(EditMenus, TextMarkTakesChineseFromTheInputMethod) {
    // The input method is on only while the text command runs: off before it, on once it is
    // chosen, and off again after Return ends it.
    EXPECT_FALSE(Widget().testAttribute(Qt::WA_InputMethodEnabled));
    Choose(command_id::kDimensionText);
    EXPECT_TRUE(Widget().testAttribute(Qt::WA_InputMethodEnabled));
    const QPoint at = Pixel(10, 20);
    // The cursor is moved before the click so the view sees the position at which the mark is
    // placed.
    QTest::mouseMove(&Widget(), at);
    QTest::mouseClick(&Widget(), Qt::LeftButton, Qt::NoModifier, at);
    LetEventsRun();
    // A preedit string is sent first and must not become the text; only the commit string may, so
    // the mark reads the committed Chinese.
    QInputMethodEvent composing(QStringLiteral("kongwei"), {});
    QApplication::sendEvent(&Widget(), &composing);
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("孔位一"));
    QApplication::sendEvent(&Widget(), &committed);
    QTest::keyClick(&Widget(), Qt::Key_Return);
    LetEventsRun();
    ASSERT_EQ(View().layers.marks.GetCount(), 1u);
    EXPECT_EQ(View().layers.marks.GetHead()->text, u"孔位一");
    EXPECT_FALSE(Widget().testAttribute(Qt::WA_InputMethodEnabled));
    frame->grab().save(Q(folder / "text_mark.png"));
}

TEST_F(EditMenus, DistanceDimensionPlacedByClicks) {
    // The two lines differ only in y, 10 against 30, so a dimension between them measures 20.
    NewLine(View().editStep, 40, 10, View().currentLayer->lines, -40, 10);
    NewLine(View().editStep, 40, 30, View().currentLayer->lines, -40, 30);
    View().CommitEditStep();
    Widget().Repaint();
    LetEventsRun();
    Choose(command_id::kDimensionDistance);
    // Three clicks: one on the first line, one on the second, then where the dimension sits; each
    // is preceded by a move and an event run so the view tracks the cursor.
    for (const QPoint at : {Pixel(-20, 10), Pixel(25, 30), Pixel(55, 0)}) {
        QTest::mouseMove(&Widget(), at);
        LetEventsRun();
        QTest::mouseClick(&Widget(), Qt::LeftButton, Qt::NoModifier, at);
        LetEventsRun();
    }
    ASSERT_EQ(View().layers.marks.GetCount(), 1u);
    const CMark& mark = *View().layers.marks.GetHead();
    // The points held in value[2], value[3] and value[4], value[5] must lie 20 apart, the gap of
    // 30 minus 10 between the lines.
    EXPECT_NEAR(std::hypot(mark.value[4] - mark.value[2], mark.value[5] - mark.value[3]), 20, 1e-9);
    frame->grab().save(Q(folder / "distance.png"));
}

}  // namespace
}  // namespace jq
