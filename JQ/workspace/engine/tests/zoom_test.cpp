// Zoom and pan of the world window: fit, about a point, by key, by click, by
// window, by ratio, the previous view, reset, the move command and key pan.

#include <gtest/gtest.h>

#include <cmath>

#include "JQ/model/element_factory.h"
#include "JQ/model/layer.h"
#include "JQ/workspace/engine/command_registry.h"
#include "JQ/workspace/engine/testing/engine_harness.h"
#include "JQ/workspace/engine/zoom.h"

namespace jq {
namespace {

// Built on the first call with the framework and zoom commands and never deleted, so every
// fixture's harness shares one registry for the whole test run.
CommandRegistry& Registry() {
    static CommandRegistry* registry = [] {
        auto* r = new CommandRegistry;
        RegisterFrameworkCommands(*r);
        RegisterZoomCommands(*r);
        return r;
    }();
    return *registry;
}

class ZoomTest : public ::testing::Test {
  protected:
    // Zoom keys are installed on each fresh view before the test body runs.
    ZoomTest() { InstallZoomKeys(h.view); }

    // The world point under a pixel.
    std::pair<double, double> World(int px, int py) const {
        return {h.view.WorldX(px), h.view.WorldY(py)};
    }

    testing::EngineHarness h{Registry()};
    CJQWedmView& v = h.view;
};

struct StepCase {
    // Modifier flags, then the factor they multiply the step by.
    bool tab, shift, ctrl;
    double up;
};

class StepZoomTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepZoomTest, ModifiersScaleTheStep) {
    const StepCase& c = GetParam();
    // PageUp gives up × 1.15 and PageDown gives 0.865 / up. The cases show Tab × 2, Shift × 1.5
    // and Ctrl × 1.2 multiplying together, so all three give 3.6 and PageUp zooms by 4.14.
    EXPECT_NEAR(StepZoomFactor(virtual_key::kPageUp, c.tab, c.shift, c.ctrl), c.up * 1.15, 1e-12);
    EXPECT_NEAR(StepZoomFactor(virtual_key::kPageDown, c.tab, c.shift, c.ctrl), 0.865 / c.up,
                1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Modifiers, StepZoomTest,
    ::testing::Values(StepCase{false, false, false, 1}, StepCase{true, false, false, 2},
                      StepCase{false, true, false, 1.5}, StepCase{true, true, false, 3},
                      StepCase{false, false, true, 1.2}, StepCase{true, false, true, 2.4},
                      StepCase{false, true, true, 1.8}, StepCase{true, true, true, 3.6}));

TEST_F(ZoomTest, PageKeysZoomAboutTheClientCentre) {
    const auto centre = World(400, 300);
    // Ctrl with Shift gives 1.8 × 1.15 = 2.07 from scale 1, about pixel (400, 300), the centre of
    // the 800 x 600 client. The pick radius stays 6 pixels, which is 6 / 2.07 mm.
    h.settings.ctrlHeld = 1;
    h.settings.shiftHeld = 1;
    h.Key(virtual_key::kPageUp);
    EXPECT_NEAR(v.scale, 2.07, 1e-12);
    EXPECT_NEAR(World(400, 300).first, centre.first, 1e-9);
    EXPECT_NEAR(World(400, 300).second, centre.second, 1e-9);
    EXPECT_NEAR(v.pickRadius, 6 / 2.07, 1e-12);
    h.settings.ctrlHeld = 0;
    h.settings.shiftHeld = 0;
    // A plain PageDown then multiplies the scale by 0.865.
    h.Key(virtual_key::kPageDown);
    EXPECT_NEAR(v.scale, 2.07 * 0.865, 1e-12);
}

TEST_F(ZoomTest, ScaleLimitsRefuseOnlyTheWayOut) {
    // At 19000, a PageUp that would reach 21850 is refused, yet at 30000, above that, a PageDown
    // still works. At 0.0011, a PageDown to about 0.00095 is refused, so only a step further out
    // of range is blocked.
    h.SetWindow(0, 0, 19000);
    h.Key(virtual_key::kPageUp);
    EXPECT_EQ(v.scale, 19000);
    h.SetWindow(0, 0, 30000);
    h.Key(virtual_key::kPageDown);
    EXPECT_NEAR(v.scale, 30000 * 0.865, 1e-6);
    h.SetWindow(0, 0, 0.0011);
    h.Key(virtual_key::kPageDown);
    EXPECT_EQ(v.scale, 0.0011);
}

TEST_F(ZoomTest, FitOfAnEmptyDrawingShowsTheDefaultBox) {
    v.ZoomToFit();
    // With no elements the fit box is 300 by 200 mm, and min(788 / 300, 588 / 200) picks the
    // width, about 2.627, so the window covers the whole box.
    EXPECT_NEAR(v.scale, std::min(788.0 / 300, 588.0 / 200), 1e-12);
    EXPECT_LE(v.originX, -150);
    EXPECT_LE(v.originY, -100);
    EXPECT_GE(v.farX, 150);
    EXPECT_GE(v.farY, 100);
}

TEST_F(ZoomTest, ZoomInAndOutByClickKeepTheClickedPointAndRepeat) {
    // Zoom-in sets cursor 1 and stays active, and each click multiplies the scale by 1.2 about the
    // clicked pixel: 1.2, then 1.44. Esc ends it and restores cursor 0, and a zoom-out click then
    // multiplies by 0.8, giving 1.152.
    h.Start(zoom_command::kZoomIn);
    EXPECT_EQ(h.ui.cursor, 1);
    const auto clicked = World(200, 100);
    v.OnLButtonDown(mouse_flag::kLeftButton, 200, 100);
    EXPECT_DOUBLE_EQ(v.scale, 1.2);
    EXPECT_NEAR(World(200, 100).first, clicked.first, 1e-9);
    EXPECT_NEAR(World(200, 100).second, clicked.second, 1e-9);
    v.OnLButtonDown(mouse_flag::kLeftButton, 200, 100);
    EXPECT_NEAR(v.scale, 1.44, 1e-12);
    h.Esc();
    EXPECT_EQ(v.command, 0);
    EXPECT_EQ(h.ui.cursor, 0);
    h.Start(zoom_command::kZoomOut);
    v.OnLButtonDown(mouse_flag::kLeftButton, 400, 300);
    EXPECT_NEAR(v.scale, 1.44 * 0.8, 1e-12);
}

struct WindowCase {
    // Pixel corners of the dragged window, given in either order.
    int x1, y1, x2, y2;
};

class WindowZoomTest : public ZoomTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(WindowZoomTest, EitherDragDirectionFramesTheSameWindow) {
    const WindowCase& c = GetParam();
    h.Start(zoom_command::kWindowZoom);
    EXPECT_EQ(h.Prompt(), u"请选定第一角点 ");
    v.OnLButtonDown(mouse_flag::kLeftButton, c.x1, c.y1);
    EXPECT_EQ(h.Prompt(), u"拖动鼠标选定窗口 ");
    EXPECT_TRUE(v.overlays.dragRectShown);
    v.OnMouseMove(mouse_flag::kLeftButton, c.x2, c.y2);
    v.OnLButtonDown(mouse_flag::kLeftButton, c.x2, c.y2);
    // 200 x 100 pixels around pixel (300, 250): 800 / 200 = 4, 600 / 100 = 6.
    EXPECT_DOUBLE_EQ(v.scale, 4);
    // At scale 1, pixel (300, 250) is world point (-100, 50), and after framing it sits at the
    // client centre (400, 300).
    EXPECT_NEAR(v.WorldX(400), -100, 1e-9);
    EXPECT_NEAR(v.WorldY(300), 50, 1e-9);
    EXPECT_NEAR(v.farX, v.WorldX(800), 1e-9);
    EXPECT_DOUBLE_EQ(v.pickRadius, 1.5);  // the 6-pixel pick box
    EXPECT_FALSE(v.overlays.dragRectShown);
    EXPECT_EQ(h.Prompt(), u"请选定第一角点 ");
    // The command stays active at its first prompt, ready for another window.
    EXPECT_EQ(v.command, zoom_command::kWindowZoom);
}

INSTANTIATE_TEST_SUITE_P(Directions, WindowZoomTest,
                         ::testing::Values(WindowCase{200, 200, 400, 300},
                                           WindowCase{400, 300, 200, 200},
                                           WindowCase{400, 200, 200, 300}));

TEST_F(ZoomTest, WindowOfZeroWidthIsIgnored) {
    h.Start(zoom_command::kWindowZoom);
    // Both corners share x = 200, so the width is zero. The zoom is skipped and the command
    // returns to step 0, waiting for a click.
    v.OnLButtonDown(mouse_flag::kLeftButton, 200, 200);
    v.OnLButtonDown(mouse_flag::kLeftButton, 200, 300);
    EXPECT_EQ(v.scale, 1);
    EXPECT_EQ(v.step, 0);
    EXPECT_EQ(v.inputMask, input_mask::kClick);
}

struct RatioCase {
    // base is the base ratio beforehand; scale and newBase are the expected results.
    const char* name;
    double base;
    const char16_t* typed;  // on the command line
    double scale;
    double newBase;
};

class RatioZoomTest : public ZoomTest, public ::testing::WithParamInterface<RatioCase> {};

TEST_P(RatioZoomTest, ScalesAgainstTheBaseRatio) {
    const RatioCase& c = GetParam();
    h.settings.baseRatio = c.base;
    h.Start(zoom_command::kRatioZoom);
    EXPECT_EQ(v.inputMask, input_mask::kTyped);
    // A plain 2 scales to base × 2 = 6 and keeps the base, while "=" or "//" also make 6 the new
    // base. "=0.5" on base 1 leaves both at 1. 30000 on base 3 is out of range, so the scale stays
    // 1.
    h.Type(c.typed);
    h.Enter();
    EXPECT_NEAR(v.scale, c.scale, 1e-12);
    EXPECT_DOUBLE_EQ(h.settings.baseRatio, c.newBase);
    EXPECT_EQ(v.command, 0);
}

INSTANTIATE_TEST_SUITE_P(Ratios, RatioZoomTest,
                         ::testing::Values(RatioCase{"twice_the_base", 3, u"2", 6, 3},
                                           RatioCase{"equals_doubles_the_base", 3, u"=2", 6, 6},
                                           RatioCase{"slashes_double_the_base", 3, u"//2", 6, 6},
                                           RatioCase{"equals_keeps_base_at_least_one", 1, u"=0.5",
                                                     1, 1},
                                           RatioCase{"out_of_range_ignored", 3, u"30000", 1, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZoomTest, PreviousViewReturnsToTheLastCommandThenWalksBack) {
    // Each Esc ends a zoom-in and records its scale, 1.2 and then 1.44, but the later wheel zoom
    // is not recorded. The first previous view therefore returns to 1.44 and the next to 1.2, with
    // pick radius 6 / 1.2 = 5.
    h.SetWindow(-400, -300, 1);
    h.Start(zoom_command::kZoomIn);
    v.OnLButtonDown(mouse_flag::kLeftButton, 400, 300);
    h.Esc();  // the command's end records scale 1.2
    const double first = v.scale;
    h.Start(zoom_command::kZoomIn);
    v.OnLButtonDown(mouse_flag::kLeftButton, 400, 300);
    h.Esc();
    const double second = v.scale;
    h.view.OnMouseWheel(0, 120, 400, 300);
    ASSERT_NE(v.scale, second);
    OnPreviousView(v);
    EXPECT_DOUBLE_EQ(v.scale, second);
    OnPreviousView(v);
    EXPECT_DOUBLE_EQ(v.scale, first);
    EXPECT_DOUBLE_EQ(v.pickRadius, 6 / first);
}

TEST_F(ZoomTest, ResetWindowFitsAndWaitsForAWindow) {
    // A 100 x 50 mm drawing fits at min(7.88, 11.76) = 7.88, and the reset then leaves window zoom
    // waiting for its first corner.
    NewLine(0, 100, 50, v.currentLayer->lines, 0, 0);
    h.Start(zoom_command::kResetWindow);
    EXPECT_NEAR(v.scale, std::min(788.0 / 100, 588.0 / 50), 1e-9);
    EXPECT_EQ(v.command, zoom_command::kWindowZoom);
    EXPECT_EQ(h.Prompt(), u"请选定第一角点 ");
}

TEST_F(ZoomTest, MoveCommandPansByTheDraggedOffset) {
    // The move command shows cursor 3, then cursor 4 once a base point is clicked and panning
    // begins.
    h.Start(zoom_command::kMoveView);
    EXPECT_EQ(h.ui.cursor, 3);
    EXPECT_EQ(h.Prompt(), u"请选定移动基点 ");
    v.OnLButtonDown(mouse_flag::kLeftButton, 400, 300);
    EXPECT_EQ(h.ui.cursor, 4);
    EXPECT_EQ(v.inputMask, input_mask::kPan);
    // Dragging 50 pixels right and 20 up at scale 1 moves the origin from (-400, -300) to (-450,
    // -320), so the drawing follows the mouse.
    v.OnMouseMove(0, 450, 280);
    EXPECT_DOUBLE_EQ(v.originX, -450);
    EXPECT_DOUBLE_EQ(v.originY, -320);
    v.OnLButtonDown(mouse_flag::kLeftButton, 450, 280);
    EXPECT_EQ(v.step, 0);
    EXPECT_EQ(v.inputMask, input_mask::kClick);
    h.Esc();
    EXPECT_EQ(h.ui.cursor, 0);
}

struct PanCase {
    int key;
    double dx, dy;
};

class PanTest : public ZoomTest, public ::testing::WithParamInterface<PanCase> {};

TEST_P(PanTest, ArrowKeysMoveByPickRadii) {
    const PanCase& c = GetParam();
    // With all three modifiers held the step is 1620 pick radii. At scale 1 a pick radius is 6 mm,
    // so Left moves the origin by +9720 while the window stays 800 wide.
    h.settings.ctrlHeld = 1;
    h.settings.shiftHeld = 1;
    h.settings.tabHeld = 1;
    h.ui.Clear();
    h.Key(c.key);
    // 1620 pick radii of 6 millimetres at this scale.
    EXPECT_DOUBLE_EQ(v.originX, -400 + c.dx * 1620 * 6);
    EXPECT_DOUBLE_EQ(v.originY, -300 + c.dy * 1620 * 6);
    EXPECT_DOUBLE_EQ(v.farX - v.originX, 800);
    EXPECT_EQ(h.ui.repaints, 1);
}

INSTANTIATE_TEST_SUITE_P(Keys, PanTest,
                         ::testing::Values(PanCase{virtual_key::kLeft, 1, 0},
                                           PanCase{virtual_key::kUp, 0, -1},
                                           PanCase{virtual_key::kRight, -1, 0},
                                           PanCase{virtual_key::kDown, 0, 1}));

TEST_F(ZoomTest, KeyPanStopsAtTheWorldLimitButStillRepaints) {
    // At an origin of 2e10, Left leaves the origin unchanged but still repaints once.
    h.SetWindow(2e10, 0, 1);
    h.ui.Clear();
    h.Key(virtual_key::kLeft);
    EXPECT_EQ(v.originX, 2e10);
    EXPECT_EQ(h.ui.repaints, 1);
}

}  // namespace
}  // namespace jq
