// What every drawing command shares: Esc and a right click end it at any
// step, and end a candidate preview with it.

#include <gtest/gtest.h>

#include "JQ/workspace/engine/commands/tests/drawing_harness.h"
#include "JQ/workspace/engine/previews.h"

namespace jq {
namespace {

using testing::DrawingHarness;
namespace id = command_id;

// Every interactive drawing command; "清除辅助线" runs to its end at once.
constexpr std::int32_t kCommands[] = {
    id::kCircleCentreRadius,
    id::kCircleCentreTangent,
    id::kCirclePointTangent,
    id::kCircleTwoPointsRadius,
    id::kCircleCentreLineTangent,
    id::kCircleTwoTangentsRadius,
    id::kCircleConcentric,
    id::kCircleThreeTangents,
    id::kArcExtend,
    id::kCircleMirror,
    id::kCircleToArc,
    id::kArcToCircle,
    id::kCornerToArc,
    id::kSplitToArcs,
    id::kTwoPointLine,
    id::kReferBisector,
    id::kReferPointAngle,
    id::kReferTangentAngle,
    id::kLinePointLineAngle,
    id::kLinePointTangent,
    id::kLineCommonTangent,
    id::kLineExtend,
    id::kLineOffset,
    id::kLineMirror,
    id::kLinePointRay,
    id::kLineCircleRay,
    id::kLineEndPerpendicular,
    id::kLineCircleAngle,
    id::kReferCross,
    id::kQueryEntityDistance,
    id::kQueryRadius,
    id::kQueryLineAngle,
    id::kExtendToMeet,
};

// Each listed command is started on a fresh harness once per ending. Starting must set
// view.command, show a prompt and set a non-zero input mask; Esc or a right click must clear both
// the command and the mask.
TEST(DrawingCommands, EachAsksAndEndsOnEscOrRightClick) {
    for (const std::int32_t command : kCommands) {
        for (const bool rightClick : {false, true}) {
            DrawingHarness h;
            h.Start(command);
            EXPECT_EQ(h.view.command, command);
            EXPECT_FALSE(h.Prompt().empty()) << command;
            EXPECT_NE(h.view.inputMask, 0u) << command;
            if (rightClick) {
                h.RightClick();
            } else {
                h.Esc();
            }
            EXPECT_EQ(h.view.command, 0) << command;
            EXPECT_EQ(h.view.inputMask, 0u) << command;
        }
    }
}

// Typing (20,0) gives kCircleCentreTangent its centre, and the pick at (-10,0) on the radius-10
// circle brings up a candidate circle preview. Ending the command at that point must hide the
// preview and leave only the original circle.
TEST(DrawingCommands, EscDuringAChoiceTakesThePreviewAwayAndAddsNothing) {
    for (const bool rightClick : {false, true}) {
        DrawingHarness h;
        h.AddCircle(0, 0, 10);
        h.Start(id::kCircleCentreTangent);
        h.Point(20, 0);
        h.Pick(-10, 0);
        // ASSERT stops the test here, because if no preview was shown, checking that Esc hid it
        // would prove nothing.
        ASSERT_TRUE(h.view.overlays.circlePreviewShown);
        if (rightClick) {
            h.RightClick();
        } else {
            h.Esc();
        }
        EXPECT_FALSE(h.view.overlays.circlePreviewShown);
        EXPECT_EQ(h.view.command, 0);
        EXPECT_EQ(h.Circles().size(), 1u);
    }
}

}  // namespace
}  // namespace jq
