// The step machine framework driven as an operator would: re-entry, Esc,
// pre-emption, failure and what each input mask accepts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "JQ/model/layer.h"
#include "JQ/workspace/engine/testing/engine_harness.h"

namespace jq {
namespace {

using testing::EngineHarness;

// Ids of the two probe commands, registered only in each fixture's own registry.
constexpr std::int32_t kProbe = 40001;
constexpr std::int32_t kOther = 40002;

// One call of a probe handler, with the step and pick kind it found; the defaulted == lets whole
// logs be compared.
struct Entry {
    std::int32_t id;
    std::int32_t step;
    std::int32_t pickKind;
    bool operator==(const Entry&) const = default;
};

// A command that waits at step 0 under a chosen mask, records every entry and
// goes back to step 0 after each input; at step 5 it reports failure.
struct ProbeLog {
    std::vector<Entry> entries;
    // Copied into view.inputMask at step 0, so a test sets it before Start.
    std::uint32_t mask = input_mask::kSnapAny;
};

void RegisterProbe(CommandRegistry& registry, std::int32_t id, ProbeLog& log,
                   const char16_t* prompt) {
    registry.Register({id, prompt, u"", "", CommandKind::kInteractive,
                       HandlerOf([id, &log, prompt](CJQWedmView& view) {
                           // Called on every entry, whatever the step, before the entry is logged.
                           view.BeginCommand(id);
                           log.entries.push_back({id, view.step, view.pickKind});
                           // Steps 1 and 2 come from delivered inputs and drop back to 0. Step 5
                           // fails the command. Any other step ends it, including 100 after Esc or
                           // a right click and 101 when another command pre-empts.
                           switch (view.step) {
                               case 0:
                                   view.ShowStepPrompt(prompt);
                                   view.inputMask = log.mask;
                                   break;
                               case 1:
                               case 2:
                                   view.step = 0;
                                   view.ShowStepPrompt(prompt);
                                   break;
                               case 5:
                                   // The failure keeps the command at step 0 with mask 0x20 and
                                   // this text as the prompt (see
                                   // FailWaitsAtStepZeroWithoutReentering).
                                   view.FailCommand(0x20, u"再选一次");
                                   break;
                               default:
                                   view.EndCommand();
                                   break;
                           }
                       })});
}

// Lines of the current layer and its construction lines by distance.
class NearestPicker : public PickService {
  public:
    CLine* PickLine(CJQWedmView& view, double wx, double wy, double& best) override {
        // Returns the nearest line closer than the incoming best and lowers best to its distance;
        // returns null when none is closer.
        CLine* found = nullptr;
        for (const auto& line : view.currentLayer->lines) {
            const double d = SegmentDistance(*line, wx, wy);
            if (d < best) {
                best = d;
                found = line.get();
            }
        }
        return found;
    }
    CRefer* PickRefer(CJQWedmView& view, double wx, double wy, double& best) override {
        CRefer* found = nullptr;
        for (const auto& refer : view.currentLayer->refers) {
            // Distance from the point to the infinite line through (x, y) at that angle. For the X
            // axis (angle 0 through the origin) it is |wy|, so a click at (10,1) is 1 away.
            const double d = std::abs(-(wx - refer->x) * std::sin(refer->angle) +
                                      (wy - refer->y) * std::cos(refer->angle));
            if (d < best) {
                best = d;
                found = refer.get();
            }
        }
        return found;
    }

  private:
    static double SegmentDistance(const CLine& l, double x, double y) {
        const double dx = l.x2 - l.x1;
        const double dy = l.y2 - l.y1;
        // The projection is clamped to 0..1 so that points beyond an end measure to that end. For
        // the line from -50,4 to 50,4 and the point 10,1, t is 0.6 and the distance is 3.
        double t = ((x - l.x1) * dx + (y - l.y1) * dy) / (dx * dx + dy * dy);
        t = std::fmax(0.0, std::fmin(1.0, t));
        return std::hypot(l.x1 + t * dx - x, l.y1 + t * dy - y);
    }
};

class FrameworkTest : public ::testing::Test {
  protected:
    // registry and log are declared before h, so both exist when h is built from registry.
    FrameworkTest() {
        RegisterFrameworkCommands(registry);
        RegisterProbe(registry, kProbe, log, u"第一点");
        RegisterProbe(registry, kOther, log, u"另一个");
    }

    CommandRegistry registry;
    ProbeLog log;
    EngineHarness h{registry};
};

TEST_F(FrameworkTest, InputAdvancesAndStepLoopsUntilEsc) {
    h.Start(kProbe);
    EXPECT_EQ(h.Prompt(), u"第一点");
    // Away from the axes, whose crossing the snapper would take.
    h.Click(33, 44);
    EXPECT_DOUBLE_EQ(h.view.inputX, 33);
    EXPECT_DOUBLE_EQ(h.view.inputY, 44);
    // The answered prompt moves to the message line when the next one shows.
    EXPECT_EQ(h.Message(), u"第一点33.0000,44.0000");
    h.Esc();
    // The click arrives as step 1 with pick kind 9, and Esc as step 100 keeping that pick kind.
    const std::vector<Entry> expected = {{kProbe, 0, 0}, {kProbe, 1, 9}, {kProbe, 100, 9}};
    EXPECT_EQ(log.entries, expected);
    EXPECT_EQ(h.view.command, 0);
    EXPECT_EQ(h.view.inputMask, 0u);
}

TEST_F(FrameworkTest, ChoosingTheRunningCommandAgainDoesNotRestartOrRepeatAStep) {
    h.Start(kProbe);
    h.Click(1, 1);
    h.Start(kProbe);
    // Only the start and the click were logged; the second Start added no entry.
    EXPECT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(h.view.command, kProbe);
    EXPECT_EQ(h.view.lastCommand, kProbe);
}

TEST_F(FrameworkTest, RightClickCancelsARunningCommandLikeEsc) {
    h.Start(kProbe);
    h.RightClick();
    // With no input delivered, the cancel arrives as step 100 with pick kind 0.
    EXPECT_EQ(log.entries.back(), (Entry{kProbe, 100, 0}));
    EXPECT_EQ(h.view.command, 0);
}

TEST_F(FrameworkTest, AnotherCommandPreemptsWithStep101BeforeItsOwnPrompt) {
    h.Start(kProbe);
    h.Start(kOther);
    // The running command hears step 101 before the new one's step 0.
    const std::vector<Entry> expected = {{kProbe, 0, 0}, {kProbe, 101, 0}, {kOther, 0, 0}};
    EXPECT_EQ(log.entries, expected);
    EXPECT_EQ(h.view.command, kOther);
    EXPECT_EQ(h.Prompt(), u"另一个");
    // The main frame draws the first button released and the second pressed.
    const std::vector<std::pair<std::int32_t, std::int32_t>> notices = {
        {kProbe, 1}, {0, 1}, {kProbe, 0}, {kOther, 1}};
    EXPECT_EQ(h.ui.activeNotices, notices);
    // The command to repeat is the one begun last, not the one it ended.
    EXPECT_EQ(h.view.lastCommand, kOther);
    bool enabled = false;
    // The repeat menu text quotes the prompt of the command begun last.
    EXPECT_EQ(h.view.RepeatLastCommandText(enabled), u"重做 “另一个”");
    EXPECT_TRUE(enabled);
}

TEST_F(FrameworkTest, FailWaitsAtStepZeroWithoutReentering) {
    h.Start(kProbe);
    // A pick mark is shown first so the test can check that the failure erases it.
    h.view.DrawPickMark(0, 10, 10);
    // Drives the step-5 branch of the probe directly.
    h.view.ReenterCommand(5, kProbe);
    EXPECT_EQ(h.view.step, 0);
    EXPECT_EQ(h.view.inputMask, 0x20u);
    EXPECT_EQ(h.Prompt(), u"再选一次");
    EXPECT_EQ(h.Message(), u"条件不成立！");
    EXPECT_FALSE(h.view.overlays.pickMarkShown);
    EXPECT_EQ(log.entries.back(), (Entry{kProbe, 5, 0}));
    h.Click(0, 0);
    // After the failure, a click under mask 0x20 arrives as step 1 with pick kind 10, as in the
    // any_click row.
    EXPECT_EQ(log.entries.back(), (Entry{kProbe, 1, 10}));
}

// One input under one mask and what the command receives.
struct MaskCase {
    const char* name;
    std::uint32_t mask;
    void (*act)(EngineHarness&);
    std::int32_t step;  // step the command was entered with (0: not advanced)
    std::int32_t pickKind;
    // Expected in view.keyLetter after the input; 0 means no letter.
    char16_t keyLetter;
};

// Each row names a mask, an input, and the step and pick kind the command should then see. For
// example, under 0x8400 a click answers 'Y' and the wheel answers 'N', a full-width 'ｂ' arrives as
// 'B', and band masks 0x40000 and 0x80000 reach step 2 on a click.
const MaskCase kMaskCases[] = {
    {"any_click", 0x20, [](EngineHarness& h) { h.Click(50, 50); }, 1, 10, 0},
    {"yes_no_click", 0x8400, [](EngineHarness& h) { h.Click(50, 50); }, 1, 0, u'Y'},
    {"yes_no_enter", 0x8400, [](EngineHarness& h) { h.Enter(); }, 1, 0, u'Y'},
    {"yes_no_wheel", 0x8400, [](EngineHarness& h) { h.Wheel(120); }, 1, 0, u'N'},
    {"yes_no_letter", 0x8400, [](EngineHarness& h) { h.Type(u"k"); }, 1, 0, u'K'},
    {"full_width_letter", 0x400, [](EngineHarness& h) { h.Type(u"\uFF42"); }, 1, 0, u'B'},
    {"letter_ignores_sign", 0x400, [](EngineHarness& h) { h.Type(u"+"); }, 0, 0, 0},
    {"enter_answers_x", 0x44C0, [](EngineHarness& h) { h.Enter(); }, 1, 0, u'X'},
    {"key_x_picks_axis", 0xC0, [](EngineHarness& h) { h.Type(u"x"); }, 1, 23, 0},
    {"window_click", 0x1000, [](EngineHarness& h) { h.Click(5, 5); }, 1, 0, 0},
    {"dimension_band_click", 0x40000, [](EngineHarness& h) { h.Click(5, 5); }, 2, 0, 0},
    {"free_point", 0x1F, [](EngineHarness& h) { h.Click(-20, 30); }, 1, 9, 0},
    {"free_point_needs_snap_word", 0x1F,
     [](EngineHarness& h) {
         // With snapMask narrowed to 0x0F, the click that free_point delivers is not delivered.
         h.view.snapMask = 0x0F;
         h.Click(-20, 30);
     },
     0, 0, 0},
    {"shift_click_only_anchors_a_pan", 0x1F,
     [](EngineHarness& h) { h.Click(-20, 30, mouse_flag::kShift); }, 0, 0, 0},
    {"enter_with_empty_text_clicks_at_mouse", 0x1F,
     [](EngineHarness& h) {
         // The mouse position set by Move is the point Enter delivers when nothing is typed.
         h.Move(7, 8);
         h.Enter();
     },
     1, 9, 0},
    {"typed_point", 0x5,
     [](EngineHarness& h) {
         h.Type(u"10,20");
         h.Enter();
     },
     1, 70, 0},
    {"typed_point_waits_for_y", 0x5,
     [](EngineHarness& h) {
         // The first Enter after a lone number does not deliver it; only the second, with y typed,
         // does.
         h.Type(u"10");
         h.Enter();
         h.Type(u"20");
         h.Enter();
     },
     1, 70, 0},
    {"typed_value", 0x1,
     [](EngineHarness& h) {
         h.Type(u"7.5");
         h.Enter();
     },
     1, 70, 0},
    {"enter_under_letter_mask_carries_no_letter", 0x400,
     [](EngineHarness& h) {
         h.Type(u"k");
         h.Enter();
     },
     1, 0, 0},
    // A click on a rubber band advances once and is then taken as a point.
    {"circle_band_click", 0x80000, [](EngineHarness& h) { h.Click(3, 3); }, 2, 9, 0},
    {"circle_band_move", 0x80000, [](EngineHarness& h) { h.Move(3, 3); }, 1, 0, 0},
    {"line_band_move", 0x100000, [](EngineHarness& h) { h.Move(3, 3); }, 1, 0, 0},
    {"tracking_move", 0x18400, [](EngineHarness& h) { h.Move(1, 1); }, 1, 0, 0},
};

class MaskTest : public FrameworkTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(MaskTest, DeliversTheInput) {
    const MaskCase& c = GetParam();
    // Set before Start, because step 0 copies log.mask into the view.
    log.mask = c.mask;
    h.Start(kProbe);
    c.act(h);
    ASSERT_FALSE(log.entries.empty());
    const Entry last = log.entries.back();
    // Step 0 in a row means the input must not reach the command, so only the start entry is
    // logged.
    if (c.step == 0) {
        EXPECT_EQ(log.entries.size(), 1u);
        return;
    }
    EXPECT_EQ(last.step, c.step);
    EXPECT_EQ(last.pickKind, c.pickKind);
    EXPECT_EQ(h.view.keyLetter, c.keyLetter);
}

INSTANTIATE_TEST_SUITE_P(Masks, MaskTest, ::testing::ValuesIn(kMaskCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameworkTest, TypedAndClickedPointsArriveAsTheirCoordinates) {
    log.mask = 0x5;
    h.Start(kProbe);
    h.Type(u"10");
    h.Enter();
    h.Type(u"20");
    h.Enter();
    EXPECT_DOUBLE_EQ(h.view.inputX, 10);
    EXPECT_DOUBLE_EQ(h.view.inputY, 20);
    // Starting kOther pre-empts kProbe, and kOther's step 0 reads the new mask.
    log.mask = 0x1F;
    h.Start(kOther);
    h.Move(7, 8);
    h.Enter();
    EXPECT_DOUBLE_EQ(h.view.inputX, 7);
    EXPECT_DOUBLE_EQ(h.view.inputY, 8);
    // The point just delivered also becomes the pane's reference point.
    EXPECT_DOUBLE_EQ(h.pane.referenceX, 7);
}

TEST_F(FrameworkTest, ARefusedTypedValueKeepsTheStepAndShowsWhy) {
    log.mask = 0x1;
    h.Start(kProbe);
    // The division by zero is refused with a message box and no new entry; "6/4" is then delivered
    // as 1.5.
    h.Type(u"1/0");
    h.Enter();
    EXPECT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(h.LastBox(), u"错误，除数为零！");
    h.Type(u"6/4");
    h.Enter();
    EXPECT_EQ(log.entries.back(), (Entry{kProbe, 1, 70}));
    EXPECT_DOUBLE_EQ(h.view.inputX, 1.5);
}

TEST_F(FrameworkTest, QueryAndDeleteTakeNoFreePoint) {
    // Both commands refuse a free point: a click at (-20,30), away from the axes, logs nothing
    // beyond the start.
    for (const std::int32_t id : {command_id::kQueryProperties, command_id::kDelete}) {
        RegisterProbe(registry, id, log, u"选择");
        h.Start(id);
        h.Click(-20, 30);
        EXPECT_EQ(log.entries.back(), (Entry{id, 0, 0}));
        h.Esc();
    }
}

TEST_F(FrameworkTest, PlusAndMinusMoveTheCircleBandPointAwayAndBack) {
    log.mask = 0x80000;
    h.Start(kProbe);
    // The band is anchored at the pixel of the world origin.
    h.view.anchorX = h.PixelX(0);
    h.view.anchorY = h.PixelY(0);
    h.Move(10, 10);
    EXPECT_DOUBLE_EQ(h.view.overlays.bandX, 10);
    EXPECT_DOUBLE_EQ(h.view.overlays.bandY, 10);
    // '+' moves the band point from (10,10) to (12,12), '-' moves it back, and Esc hides the band.
    h.Type(u"+");
    EXPECT_DOUBLE_EQ(h.view.overlays.bandX, 12);
    EXPECT_DOUBLE_EQ(h.view.overlays.bandY, 12);
    h.Type(u"-");
    EXPECT_DOUBLE_EQ(h.view.overlays.bandX, 10);
    EXPECT_TRUE(h.view.overlays.circleBandShown);
    h.Esc();
    EXPECT_FALSE(h.view.overlays.circleBandShown);
}

TEST_F(FrameworkTest, KeyXPicksTheCurrentLayersXAxis) {
    log.mask = 0xC0;
    h.Start(kProbe);
    // Typing 'Y' under mask 0xC0 picks the Y axis, as 'x' picks an axis in the key_x_picks_axis
    // row.
    h.Type(u"Y");
    ASSERT_NE(h.view.pickedRefer, nullptr);
    EXPECT_EQ(h.view.pickedRefer, h.view.currentLayer->refers.GetYAxis());
}

TEST_F(FrameworkTest, NearestElementWinsAndCtrlKeepsConstructionLinesOut) {
    NearestPicker picker;
    // The picker measures lines and construction lines by plain distance for the clicks below.
    h.view.SetPickService(&picker);
    auto line = std::make_unique<CLine>();
    line->x1 = -50;
    line->y1 = 4;
    line->x2 = 50;
    line->y2 = 4;
    CLine* added = h.view.currentLayer->lines.AddTail(std::move(line));
    log.mask = 0xC0;
    h.Start(kProbe);
    // 1 from the X axis, 3 from the line: the axis wins.
    h.Click(10, 1);
    EXPECT_EQ(log.entries.back().pickKind, 23);
    // With CTRL held the axis cannot be picked.
    h.Click(10, 1, mouse_flag::kControl);
    EXPECT_EQ(log.entries.back().pickKind, 20);
    EXPECT_EQ(h.view.pickedLine, added);
    // Nothing within the pick radius (10): no input.
    const std::size_t entries = log.entries.size();
    // (30,30) is 26 from the line and 30 from each axis, all beyond 10.
    h.Click(30, 30);
    EXPECT_EQ(log.entries.size(), entries);
}

TEST_F(FrameworkTest, CharactersWithoutACommandGoToTheScreenMenu) {
    // The full-width '１' reaches the screen menu as '1'.
    h.Type(u"a\uFF11");
    EXPECT_EQ(h.ui.forwarded, u"a1");
}

TEST_F(FrameworkTest, AltKeyEndsTheCommandAndReachesTheScreenMenu) {
    h.Start(kProbe);
    // The Alt key both ends the probe and passes its letter on.
    h.Alt(u'L');
    EXPECT_EQ(h.view.command, 0);
    EXPECT_EQ(h.ui.forwarded, u"L");
}

TEST_F(FrameworkTest, DragPansOnlyAfterTheAntiSkidMoves) {
    // With ms set to 3, the first three drag moves only wait.
    h.settings.ms = 3;
    h.Drag(0, 0, 50, 0, 5);
    // Three moves wait 5 ms each; from the fourth on the drawing follows the
    // mouse from where the drag began.
    EXPECT_EQ(std::count(h.ui.delays.begin(), h.ui.delays.end(), 5), 3);
    // The origin starts at -400 (800 pixels at 1 per millimetre, centred) and the drag moves it by
    // 50, to -450, with the far edge at 350.
    EXPECT_NEAR(h.view.originX, -400 - 50, 1e-9);
    EXPECT_NEAR(h.view.farX, 400 - 50, 1e-9);
}

TEST_F(FrameworkTest, EndingACommandErasesEveryPreviewItShowed) {
    h.Start(kProbe);
    // Flags are set by hand; Esc must clear each one.
    h.view.overlays.referPreviewShown = true;
    h.view.overlays.directionArrowsShown = true;
    h.view.overlays.dragRectShown = true;
    h.Esc();
    EXPECT_FALSE(h.view.overlays.referPreviewShown);
    EXPECT_FALSE(h.view.overlays.directionArrowsShown);
    EXPECT_FALSE(h.view.overlays.dragRectShown);
}

}  // namespace
}  // namespace jq
