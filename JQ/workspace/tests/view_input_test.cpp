// A command driven through real mouse, key and wheel events on the view, and
// the translation of Qt keys into the engine's key codes.

#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QTest>
#include <QWheelEvent>

#include <array>

#include "JQ/settings/quick_menu.h"
#include "JQ/settings/sys_settings.h"
#include "JQ/workspace/engine/command_registry.h"
#include "JQ/workspace/key_translation.h"
#include "JQ/workspace/main_frame.h"
#include "JQ/workspace/talk_pane_widget.h"
#include "JQ/workspace/tests/qt_test_support.h"
#include "JQ/workspace/wedm_view_widget.h"
#include "platform/qt/profile_store.h"
#include "platform/testing/scripted_notifier.h"

namespace jq {
namespace {

// Under the two-point line's id: two points make a line, then it asks again.
void RegisterLineCommand(CommandRegistry& registry) {
    constexpr std::int32_t id = command_id::kTwoPointLine;
    registry.Register(
        {id, u"两点直线", u"", "", CommandKind::kInteractive, HandlerOf([](CJQWedmView& view) {
             // The start point must outlive one call of the handler, because each point re-enters
             // the lambda at the next step. Being static, x1 and y1 are shared by every view
             // running this command.
             static double x1 = 0.0;
             static double y1 = 0.0;
             view.BeginCommand(id);
             // view.step picks the stage: 0 asks for the start, 1 keeps the start and asks for the
             // end, 2 makes the line. Any other step ends the command. One click is enough to
             // bring the step from 0 to 1, as the first test checks.
             switch (view.step) {
                 case 0:
                     view.ShowStepPrompt(u"起点");
                     // The mask is set again at every stage that waits for a point.
                     view.inputMask = input_mask::kSnapAny;
                     break;
                 case 1:
                     x1 = view.inputX;
                     y1 = view.inputY;
                     view.ShowStepPrompt(u"终点");
                     view.inputMask = input_mask::kSnapAny;
                     break;
                 case 2:
                     // The new end point comes first and the kept start x1, y1 last. This gives a
                     // line from x1, y1 to x2, y2, which the first test checks field by field. It
                     // is made in view.editStep and committed as one undo step.
                     NewLine(view.editStep, view.inputX, view.inputY, view.currentLayer->lines, x1,
                             y1);
                     view.CommitEditStep();
                     // Going back to step 0 keeps the command running, so each further pair of
                     // points makes another line without choosing the command again.
                     view.step = 0;
                     view.ShowStepPrompt(u"起点");
                     view.inputMask = input_mask::kSnapAny;
                     break;
                 default:
                     view.EndCommand();
                     break;
             }
         })});
}

// Each test builds its own registry, frame, settings and profile, so no command or view state
// carries over from one test to the next.
class ViewInput : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::TestApp();
        RegisterFrameworkCommands(registry);
        RegisterLineCommand(registry);
        // Both registrations come before the frame is built from the registry, so the two-point
        // line's action exists when the tests trigger it.
        frame = std::make_unique<CMainFrame>(settings, notifier, profile, registry);
        frame->show();
        // Mouse clicks and the PixelX/PixelY mapping need a window that is shown at its real size.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        frame->activateWindow();
        frame->View().OnInitialUpdate(profile, u"");
        // Key clicks are sent to the view widget, so it takes the focus after its initial update.
        frame->View().setFocus();
    }

    CJQWedmView& View() { return frame->View().View(); }
    const std::u16string& Prompt() { return frame->TalkPane().Pane().promptLabel.text; }

    // These are declared before frame, so they are destroyed after the frame that was built from
    // them.
    CommandRegistry registry;
    CSysSettings settings;
    wedm::ScriptedNotifier notifier;
    wedm::ProfileStore profile{"JQ"};
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(ViewInput, ClickAndTypedPointMakeALineThatUndoTakesBack) {
    CJQWedmViewWidget& widget = frame->View();
    frame->Action(command_id::kTwoPointLine)->trigger();
    EXPECT_EQ(frame->runningCommand, command_id::kTwoPointLine);
    EXPECT_EQ(Prompt(), u"起点");

    // The click lands on whole pixels, so the start point only matches (-20, 10) to within one
    // pixel. The typed end point is exact, which is why x2 and y2 are compared exactly.
    const QPoint at(View().PixelX(-20.0), View().PixelY(10.0));
    QTest::mouseMove(&widget, at);
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_EQ(View().step, 1);
    QTest::keyClicks(&widget, "30,40");
    QTest::keyClick(&widget, Qt::Key_Return);

    ASSERT_EQ(testing::VisibleLines(View().layers), 1);
    const CLine& line = *View().currentLayer->lines.begin()->get();
    // World units per pixel: at a scale of 4 pixels per unit this is 0.25.
    const double pixel = 1.0 / View().scale;
    EXPECT_NEAR(line.x1, -20.0, pixel);
    EXPECT_NEAR(line.y1, 10.0, pixel);
    EXPECT_DOUBLE_EQ(line.x2, 30.0);
    EXPECT_DOUBLE_EQ(line.y2, 40.0);
    EXPECT_EQ(Prompt(), u"起点");

    // A second line from typed points alone; the first edit of a new drawing
    // is never undone, the second is.
    QTest::keyClicks(&widget, "0,0");
    QTest::keyClick(&widget, Qt::Key_Return);
    QTest::keyClicks(&widget, "5,5");
    QTest::keyClick(&widget, Qt::Key_Return);
    EXPECT_EQ(testing::VisibleLines(View().layers), 2);

    // Escape clears both the view's command and the frame's running command.
    QTest::keyClick(&widget, Qt::Key_Escape);
    EXPECT_EQ(View().command, 0);
    EXPECT_EQ(frame->runningCommand, 0);

    // Ctrl+Z is a window shortcut, so the frame must be active before it is sent. After the undo,
    // only the first line is left.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    QTest::keyClick(&widget, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(testing::VisibleLines(View().layers), 1);
}

TEST_F(ViewInput, WheelZoomsAboutTheCursor) {
    CJQWedmViewWidget& widget = frame->View();
    // A point a third of the way in, not the centre, so zooming about the centre would move it and
    // fail the check.
    const QPoint at(widget.width() / 3, widget.height() / 3);
    const double wx = View().WorldX(at.x());
    const double wy = View().WorldY(at.y());
    const double scale = View().scale;
    // An angle delta of (0, 120) is one wheel notch forward, which multiplies the scale by 1.15.
    // The world point under the cursor must then stay within one pixel.
    QWheelEvent wheel(QPointF(at), QPointF(widget.mapToGlobal(at)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &wheel);
    EXPECT_DOUBLE_EQ(View().scale, scale * 1.15);
    EXPECT_NEAR(View().WorldX(at.x()), wx, 1.0 / View().scale);
    EXPECT_NEAR(View().WorldY(at.y()), wy, 1.0 / View().scale);
}

TEST(KeyTranslation, QtKeysBecomeVirtualKeys) {
    struct Case {
        int qt;
        int virtualKey;
    };
    // Letters and digits map to their own character codes. Key_Return and Key_Enter both give
    // kReturn, and a key with no mapping, such as Key_Launch0, gives 0.
    constexpr std::array<Case, 10> cases = {{
        {Qt::Key_A, 'A'},
        {Qt::Key_7, '7'},
        {Qt::Key_Return, virtual_key::kReturn},
        {Qt::Key_Enter, virtual_key::kReturn},
        {Qt::Key_Escape, virtual_key::kEscape},
        {Qt::Key_F3, virtual_key::kF3},
        {Qt::Key_F12, virtual_key::kF12},
        {Qt::Key_PageDown, virtual_key::kPageDown},
        {Qt::Key_Control, virtual_key::kControl},
        {Qt::Key_Launch0, 0},
    }};
    for (const Case& c : cases) {
        EXPECT_EQ(VirtualKeyOf(c.qt), c.virtualKey) << c.qt;
    }
    // The mouse flags are the button flag OR-ed with one flag for each modifier held.
    EXPECT_EQ(MouseFlagsOf(Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier),
              mouse_flag::kLeftButton | mouse_flag::kShift | mouse_flag::kControl);
    EXPECT_EQ(MouseFlagsOf(Qt::RightButton, Qt::NoModifier), mouse_flag::kRightButton);
}

}  // namespace
}  // namespace jq

namespace jq {
namespace {

TEST_F(ViewInput, PollingForAStopSwallowsInputAndReportsEsc) {
    CJQWedmViewWidget& widget = frame->View();
    frame->Action(command_id::kTwoPointLine)->trigger();
    // Posted events wait in the queue until PollStop handles them. A digit is swallowed: it
    // neither stops the command nor reaches the typed input.
    QCoreApplication::postEvent(&widget,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, "5"));
    EXPECT_FALSE(widget.PollStop());
    EXPECT_EQ(frame->TalkPane().Pane().typedInput, u"");

    QCoreApplication::postEvent(&widget,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    // Polls come at most every 30 ms; the event waits for the next one.
    bool stopped = false;
    QElapsedTimer waited;
    waited.start();
    // The loop keeps polling until the Escape is seen or 5 s have passed, so a slow machine does
    // not fail the test.
    while (!stopped && waited.elapsed() < 5000) {
        stopped = widget.PollStop();
    }
    EXPECT_TRUE(stopped);
    // PollStop only reports the Escape; the command is still running afterwards.
    EXPECT_EQ(View().command, command_id::kTwoPointLine);
}

}  // namespace
}  // namespace jq

namespace jq {
namespace {

TEST(QuickMenu, LettersGiveTheirCommandsInOrder) {
    struct Case {
        const char16_t* letters;
        std::vector<std::int32_t> ids;
    };
    // Each letter gives its own item, and every A in the first case gives id 0. An empty string
    // gives no items, and "JZb" gives a single id, so a letter does not always give an item.
    const Case cases[] = {
        {u"BCDAEAIFAGAH", {29500, 29501, 29502, 0, 29439, 0, 29540, 33050, 0, 32304, 0, 32886}},
        {u"", {}},
        {u"JZb", {32701}},
    };
    for (const Case& c : cases) {
        std::vector<std::int32_t> ids;
        for (const QuickMenuItem& item : QuickMenuItems(c.letters)) {
            ids.push_back(item.id);
        }
        EXPECT_EQ(ids, c.ids);
    }
}

}  // namespace
}  // namespace jq
