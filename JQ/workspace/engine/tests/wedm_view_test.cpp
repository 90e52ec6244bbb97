// The view as an object: a new drawing, the world window under resizing and
// fitting, the context menu, the repeat-last-command item and the blink timer.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "JQ/model/layer.h"
#include "JQ/workspace/engine/testing/engine_harness.h"

namespace jq {
namespace {

using testing::EngineHarness;

// Id of the test-only command registered below; it stays at step 0 waiting for a point until a
// later step ends it.
constexpr std::int32_t kWaiting = 40201;

// The label carries an accelerator marker and a key after the tab. On step 0 the handler prompts
// for a start point and accepts any snap; on any later step it ends the command.
void RegisterWaiting(CommandRegistry& registry) {
    registry.Register({kWaiting, u"两点直线(&L)\tL", u"", "", CommandKind::kInteractive,
                       HandlerOf([](CJQWedmView& view) {
                           view.BeginCommand(kWaiting);
                           if (view.step == 0) {
                               view.ShowStepPrompt(u"起点");
                               view.inputMask = input_mask::kSnapAny;
                           } else {
                               view.EndCommand();
                           }
                       })});
}

// registry is declared before h, so it is already built when h is constructed from it. The
// framework and waiting commands are added in the constructor body, after both members exist.
class ViewTest : public ::testing::Test {
  protected:
    ViewTest() {
        RegisterFrameworkCommands(registry);
        RegisterWaiting(registry);
    }
    CommandRegistry registry;
    EngineHarness h{registry};
};

TEST_F(ViewTest, NewDrawingStartsFromOneLayerAndZeroCounters) {
    // Sets up a picked and blinking line, a second layer, non-zero undo counters, a code record,
    // hidden axes and a reference point, so every reset checked below can be observed.
    auto line = std::make_unique<CLine>();
    line->x2 = 10;
    h.view.pickedLine = h.view.currentLayer->lines.AddTail(std::move(line));
    h.view.blinkLine = h.view.pickedLine;
    h.view.layers.AddLayer(u"1", 1, 0xFF, 0);
    h.view.editStep = 7;
    h.view.undoPosition = 5;
    h.view.redoLimit = 7;
    h.view.afterUndo = 1;
    h.view.codeList.records.emplace_back();
    h.settings.showAxes = 0;
    h.view.SetReferencePoint(5, 5);

    h.view.NewDrawing();

    ASSERT_EQ(h.view.layers.GetCount(), 1u);
    CLayer* layer = h.view.layers.GetHead();
    EXPECT_EQ(h.view.currentLayer, layer);
    EXPECT_EQ(layer->name, u"0");
    EXPECT_EQ(layer->colour, 0xFFFFFF);
    EXPECT_EQ(layer->penWidth, 1);
    EXPECT_TRUE(layer->lines.IsEmpty());
    // Nothing points into the drawing that went away.
    EXPECT_EQ(h.view.pickedLine, nullptr);
    EXPECT_EQ(h.view.blinkLine, nullptr);
    EXPECT_TRUE(h.view.codeList.records.empty());
    EXPECT_EQ(h.view.editStep, 0);
    EXPECT_EQ(h.view.undoPosition, 0);
    EXPECT_EQ(h.view.redoLimit, 0);
    EXPECT_EQ(h.view.afterUndo, 0);
    EXPECT_EQ(h.view.axesShown, 0);
    EXPECT_EQ(h.view.layers.AxesShown, 0);
    EXPECT_DOUBLE_EQ(h.pane.referenceX, 0);
    EXPECT_DOUBLE_EQ(h.pane.referenceY, 0);
    // An empty drawing fits the box (-150, -100)-(150, 100): the 800 x 600
    // client limits by width, 6 pixels each side, centred vertically.
    const double scale = 788.0 / 300.0;
    EXPECT_DOUBLE_EQ(h.view.scale, scale);
    // 6 / scale is about 2.28 mm, so originX is about -152.28; the height alone would allow 588 /
    // 200 = 2.94, which is larger, so the width sets the scale.
    EXPECT_NEAR(h.view.originX, -150 - 6 / scale, 1e-9);
    // A sum of zero means the bottom and top of the window are symmetric about y = 0.
    EXPECT_NEAR(h.view.originY + h.view.farY, 0.0, 1e-9);
    // The shipped pick box is 6 pixels.
    EXPECT_DOUBLE_EQ(h.view.pickRadius, 6 / scale);
    EXPECT_EQ(h.view.command, 0);
    EXPECT_EQ(h.view.lastCommand, 0);
}

TEST_F(ViewTest, ReplacedDrawingIsFreedBySlicesOfTheTimerWithoutTouchingTheNewOne) {
    CLayer* second = h.view.layers.AddLayer(u"1", 1, 0xFF, 0);
    // Even values of i go to the current layer and odd ones to the second, 60,000 lines each,
    // enough to need several timer slices.
    for (int i = 0; i < 120000; ++i) {
        auto line = std::make_unique<CLine>();
        line->x2 = i;
        (i % 2 == 0 ? h.view.currentLayer : second)->lines.AddTail(std::move(line));
    }
    h.settings.modified = 0;
    // Cleared so the count below only sees timers started by NewDrawing.
    h.ui.timers.clear();

    h.view.NewDrawing();
    // As clearing the drawing always did: elements went, so it changed.
    EXPECT_EQ(h.settings.modified, 1);
    EXPECT_EQ(h.view.retiredLayers.size(), 2u);
    // Started with no wait (stops are recorded with 0 too).
    const auto freeTimer = [&] {
        // Counts records of the retired-layers timer with a 0 wait. A start and a later stop each
        // add one, so 1 means started and 2 means started then stopped.
        return std::count(h.ui.timers.begin(), h.ui.timers.end(),
                          std::make_pair(kRetiredLayersTimer, 0));
    };
    EXPECT_EQ(freeTimer(), 1);

    // The new drawing is opened and saved meanwhile; freeing the old one
    // marks nothing.
    h.settings.modified = 0;
    int ticks = 0;
    // Capped at 100 ticks so a freer that never finishes fails the test instead of looping
    // forever.
    while (!h.view.retiredLayers.empty() && ticks < 100) {
        h.view.OnTimer(kRetiredLayersTimer);
        ++ticks;
    }
    EXPECT_TRUE(h.view.retiredLayers.empty());
    EXPECT_GE(ticks, 3);        // 120,000 elements and the axes, in slices
    EXPECT_EQ(freeTimer(), 2);  // and stopped
    EXPECT_EQ(h.settings.modified, 0);
    EXPECT_EQ(h.view.layers.GetCount(), 1u);
}

struct ResizeCase {
    // Starting scale, then the new client size in pixels.
    double scale;
    int cx;
    int cy;
};

class ResizeTest : public ViewTest, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(ResizeTest, OriginMovesTwoPixelsAndTheFarCornerFollows) {
    const ResizeCase c = GetParam();
    // From origin (10, 20), the 2-pixel inset moves the origin by 2 / scale mm: 0.8 at scale 2.5
    // and 8 at scale 0.25. With 1024 x 700 at scale 2.5, farY is 20 + 698 / 2.5 = 299.2.
    h.SetWindow(10.0, 20.0, c.scale);
    h.view.OnSize(c.cx, c.cy);
    EXPECT_DOUBLE_EQ(h.view.originX, 10.0 + 2 / c.scale);
    EXPECT_DOUBLE_EQ(h.view.originY, 20.0 + 2 / c.scale);
    EXPECT_DOUBLE_EQ(h.view.farY, 20.0 + (c.cy - 2) / c.scale);
    EXPECT_DOUBLE_EQ(h.view.farX, h.view.originX + (c.cx - 2) / c.scale);
    EXPECT_EQ(h.view.clientHeight, c.cy);
    EXPECT_EQ(h.view.clientRect.right, c.cx);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResizeTest,
                         ::testing::Values(ResizeCase{1.0, 640, 480}, ResizeCase{2.5, 1024, 700},
                                           ResizeCase{0.25, 300, 900}));

TEST_F(ViewTest, FitWithoutRoomForTheMarginsKeepsTheWindow) {
    // A 10-pixel-wide client leaves no width once the two 6-pixel margins are taken, so fitting
    // has to keep the old, positive scale.
    h.view.OnSize(10, 400);
    const double scale = h.view.scale;
    h.view.ZoomToFit();
    EXPECT_DOUBLE_EQ(h.view.scale, scale);
    EXPECT_GT(h.view.scale, 0.0);
}

TEST_F(ViewTest, WheelZoomKeepsThePointUnderTheMouse) {
    h.Move(40, 30);
    const int px = h.view.mouseX;
    const int py = h.view.mouseY;
    const double wx = h.view.WorldX(px);
    const double wy = h.view.WorldY(py);
    // One 120-unit notch takes the scale from 1 to 1.15 and shifts the origin so the world point
    // under the mouse stays where it was.
    h.Wheel(120);
    EXPECT_DOUBLE_EQ(h.view.scale, 1.15);
    EXPECT_NEAR(h.view.WorldX(px), wx, 1e-9);
    EXPECT_NEAR(h.view.WorldY(py), wy, 1e-9);
}

TEST_F(ViewTest, RightClickWithoutCommandShowsTheQuickMenuOnlyWhenEnabled) {
    // With rm off a right-click gives no quick menu, and with rm on it gives one. While a command
    // runs, a right-click ends the command instead and adds no further menu.
    h.settings.rm = 0;
    h.RightClick();
    EXPECT_TRUE(h.ui.quickMenus.empty());
    h.settings.rm = 1;
    h.RightClick();
    EXPECT_EQ(h.ui.quickMenus.size(), 1u);
    h.Start(kWaiting);
    h.RightClick();
    EXPECT_EQ(h.view.command, 0);
    EXPECT_EQ(h.ui.quickMenus.size(), 1u);
}

TEST_F(ViewTest, RepeatLastCommandIsOffUntilACommandBegan) {
    bool enabled = true;
    // Before any command has begun, the item has nothing after the tab and is disabled. Afterwards
    // its text quotes the last command's label without the accelerator marker and key part, and
    // starting the item runs that command again from step 0.
    EXPECT_EQ(h.view.RepeatLastCommandText(enabled), u"重做上一命令\t");
    EXPECT_FALSE(enabled);
    h.Start(kWaiting);
    h.Esc();
    EXPECT_EQ(h.view.RepeatLastCommandText(enabled), u"重做 “两点直线”");
    EXPECT_TRUE(enabled);
    h.Start(command_id::kRepeatLastCommand);
    EXPECT_EQ(h.view.command, kWaiting);
    EXPECT_EQ(h.Prompt(), u"起点");
}

TEST_F(ViewTest, TimerBlinksTheBreakPointCrossOnlyInsideTheClient) {
    // Each tick toggles the cross at the break-point input, with phase 2 shown and phase 1 hidden.
    // At inputX 5000, outside the client, the next tick does not show it.
    h.view.pickKind = pick_kind::kBreakPoint;
    h.view.inputX = 10;
    h.view.inputY = 10;
    h.view.OnTimer(1);
    EXPECT_TRUE(h.view.overlays.inputCrossShown);
    EXPECT_EQ(h.view.blinkPhase, 2);
    h.view.OnTimer(1);
    EXPECT_FALSE(h.view.overlays.inputCrossShown);
    EXPECT_EQ(h.view.blinkPhase, 1);
    h.view.inputX = 5000;
    h.view.OnTimer(1);
    EXPECT_FALSE(h.view.overlays.inputCrossShown);
}

TEST_F(ViewTest, InstalledAsTheModelsWorkspace) {
    // Workspace() answers for this view. A held Control key reads as 4 and its release as 0, a new
    // layer raises a layer notice, and messages go to the harness's message box, returning 1.
    h.settings.ctrlHeld = 0;
    h.Hold(virtual_key::kControl);
    EXPECT_EQ(Workspace().CtrlKeyHeld(), 4);
    h.Release(virtual_key::kControl);
    EXPECT_EQ(Workspace().CtrlKeyHeld(), 0);
    h.view.layers.AddLayer(u"2", 1, 0xFF, 1);
    ASSERT_FALSE(h.ui.layerNotices.empty());
    EXPECT_EQ(Workspace().ShowMessage(u"注意", 0x30), 1);
    EXPECT_EQ(h.LastBox(), u"注意");
}

TEST_F(ViewTest, NewLayerProposesTheNextNameAndBecomesCurrentOnOk) {
    CLayer* first = h.view.currentLayer;
    // With no name from the dialog, the first start only proposes the next name, 1, and adds
    // nothing. The second start, given a name, pen width and colour, appends the layer and makes
    // it current.
    h.Start(command_id::kNewLayer);
    EXPECT_EQ(h.ui.proposedLayerName, u"1");
    EXPECT_EQ(h.view.currentLayer, first);
    EXPECT_EQ(h.view.layers.GetCount(), 1u);

    h.ui.newLayerName = u"轮廓";
    h.ui.newLayerPenWidth = 2;
    h.ui.newLayerColour = 0xFF;
    h.Start(command_id::kNewLayer);
    ASSERT_EQ(h.view.layers.GetCount(), 2u);
    CLayer* added = h.view.layers.GetTail();
    EXPECT_EQ(h.view.currentLayer, added);
    EXPECT_EQ(added->name, u"轮廓");
    EXPECT_EQ(added->penWidth, 2);
    EXPECT_EQ(added->colour, 0xFF);
    ASSERT_FALSE(h.ui.layerNotices.empty());
    EXPECT_EQ(h.ui.layerNotices.back().second, 1);  // added and selected

    // The layer-control choice switches the current layer back to the first one.
    h.ui.layerControlChoice = first;
    h.Start(command_id::kLayerControl);
    EXPECT_EQ(h.view.currentLayer, first);
}

TEST_F(ViewTest, SaveResultShowsOnThePaneOrWarns) {
    h.pane.SetMessageLine(u"旧");
    // A result of 1 clears the message line and shows the text as the prompt with no box. A result
    // of 0 raises a box with the text and style 0x30.
    Workspace().ShowSaveResult(1, u"已存盘");
    EXPECT_EQ(h.Message(), u"");
    EXPECT_EQ(h.Prompt(), u"已存盘");
    EXPECT_TRUE(h.ui.notifier.shown.empty());
    Workspace().ShowSaveResult(0, u"存盘失败");
    ASSERT_EQ(h.ui.notifier.shown.size(), 1u);
    EXPECT_EQ(h.LastBox(), u"存盘失败");
    EXPECT_EQ(h.ui.notifier.shown.back().second, 0x30);
}

}  // namespace
}  // namespace jq
