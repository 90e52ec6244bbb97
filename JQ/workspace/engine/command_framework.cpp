/*
 * Dispatches the view's commands by id. Handlers come from the registry's factories on first use
 * and are kept in handlers_. A handler's Run reads the view's step to know where it is, and
 * command 0 means no command is active. BeginCommand replaces the active command after running it
 * once more with kPreempted. AdvanceStep and ReenterCommand move it on, CancelCommand runs it with
 * kCancelled, and EndCommand clears its overlays and marks it inactive.
 */
#include <utility>

#include "JQ/workspace/engine/wedm_view.h"

namespace jq {

// A handler is created once per id and reused; ids the registry does not know give null.
InteractiveCommand* CJQWedmView::HandlerFor(std::int32_t id) {
    const auto found = handlers_.find(id);
    if (found != handlers_.end()) {
        return found->second.get();
    }
    const CommandInfo* info = registry.Find(id);
    if (info == nullptr) {
        return nullptr;
    }
    return handlers_.emplace(id, info->factory()).first->second.get();
}

// Id 0 does nothing. An id with no handler is reported through ui.UnknownCommand.
void CJQWedmView::SendCommand(std::int32_t id) {
    if (id == 0) {
        return;
    }
    if (InteractiveCommand* handler = HandlerFor(id)) {
        handler->Run(*this);
    } else {
        ui.UnknownCommand(id);
    }
}

void CJQWedmView::OnCommand(std::int32_t id) {
    // Running the handler again would repeat its current step on an input
    // that never came.
    if (id != 0 && id == command) {
        lastCommand = id;
        return;
    }
    SendCommand(id);
}

// savedStep keeps the step of the command being replaced before kPreempted overwrites it. The
// replaced command runs while command still holds its own id. The new command then starts at step
// 0 with no input mask and no pick kind. Passing the active id changes none of that.
void CJQWedmView::BeginCommand(std::int32_t id) {
    if (id != command) {
        savedStep = step;
        if (command != 0) {
            step = command_step::kPreempted;
            SendCommand(command);
        }
        SetActiveCommand(id);
        step = 0;
        inputMask = 0;
        pickKind = pick_kind::kNone;
    }
    // Set after the pre-empted command has ended: its own re-entry would
    // otherwise leave its id as the command to repeat.
    lastCommand = id;
    ui.TakeFocus();
}

// The new id is marked active before the previously shown id is switched off. Passing 0 therefore
// only clears the old mark.
void CJQWedmView::SetActiveCommand(std::int32_t id) {
    command = id;
    ui.ActiveCommand(id, 1);
    talkPane.ResetTypedInput();
    talkPane.ShowPrompt(2, u"请输入->");
    talkPane.SetMessageLine(u"");
    if (activeCommandShown != 0) {
        ui.ActiveCommand(activeCommandShown, 0);
    }
    activeCommandShown = id;
}

// Starting at step 2, a count of 1 runs the active handler at step 3.
void CJQWedmView::AdvanceStep(std::int32_t count) {
    step += count;
    SendCommand(command);
}

// Clearing lastCommand and savedStep leaves nothing to repeat or restore after this run.
void CJQWedmView::ReenterCommand(std::int32_t newStep, std::int32_t id) {
    command = id;
    step = newStep;
    lastCommand = 0;
    savedStep = 0;
    SendCommand(id);
}

void CJQWedmView::CancelCommand() {
    if (command != 0) {
        step = command_step::kCancelled;
        SendCommand(command);
    }
}

// Failure restarts the command at step 0 under the new mask. The pick mark is erased unless the
// mask expects a pick.
void CJQWedmView::FailCommand(std::uint32_t mask, std::u16string_view prompt) {
    step = 0;
    if ((mask & input_mask::kPickBits) == 0) {
        DrawPickMark(2, 0, 0);
    }
    talkPane.SetPrompt(prompt);
    talkPane.SetMessageLine(u"条件不成立！");
    inputMask = mask;
}

// Only the band that matches the current mask is hidden, so this must run before inputMask is
// reset.
void CJQWedmView::EraseBandOfMask() {
    if (inputMask == input_mask::kDimensionBand) {
        overlays.dimensionBandShown = false;
    } else if (inputMask == input_mask::kCircleBand) {
        overlays.circleBandShown = false;
    } else if (inputMask == input_mask::kLineBand) {
        overlays.lineBandShown = false;
    }
}

void CJQWedmView::EndCommand() {
    EraseBandOfMask();
    inputMask = 0;
    SetActiveCommand(0);
    if (cursorKind != 0) {
        cursorKind = 0;
        ui.SetCursor(0);
    }
    DrawPickMark(2, 0, 0);
    overlays.pickHighlightShown = false;
    overlays.dragRectShown = false;
    // The mark of the last accepted point belongs to the command that took it.
    overlays.snapSquareShown = false;
    // Each preview that was shown also clears the text appended to the prompt.
    for (bool* preview : {&overlays.circlePreviewShown, &overlays.arcPreviewShown,
                          &overlays.linePreviewShown, &overlays.readoutCirclePreviewShown}) {
        if (*preview) {
            *preview = false;
            talkPane.ShowPromptWith(u"");
        }
    }
    overlays.arrowsCycling = false;
    overlays.referPreviewShown = false;
    overlays.directionArrowsShown = false;
    // Every command end records the view's position and scale in the history.
    viewHistory.AddPos(originX, originY, scale);
    dragging = 0;
    ui.RepaintOverlays();
}

void CJQWedmView::ShowStepPrompt(std::u16string_view text) {
    talkPane.ShowPrompt(inputMask == 0 ? 1 : 0, text);
}

// Mode -1 toggles the cross and leaves its point alone. Any other mode moves the cross and shows
// it only when the point falls in the client area.
void CJQWedmView::SetReferencePoint(double x, double y, int mode) {
    if (mode == -1) {
        overlays.referenceCrossShown = !overlays.referenceCrossShown;
        ui.RepaintOverlays();
        return;
    }
    overlays.referenceX = x;
    overlays.referenceY = y;
    overlays.referenceCrossShown = InClient(PixelX(x), PixelY(y));
    talkPane.ShowReferencePoint(x, y);
    ui.RepaintOverlays();
}

// Mode 2 hides the mark; any other mode shows it at the given pixel.
void CJQWedmView::DrawPickMark(int mode, int x, int y) {
    if (mode == 2) {
        overlays.pickMarkShown = false;
    } else {
        overlays.pickMarkShown = true;
        overlays.pickMarkX = x;
        overlays.pickMarkY = y;
    }
    ui.RepaintOverlays();
}

void CJQWedmView::SetKeyAction(int key, std::function<void(CJQWedmView&)> action) {
    keyActions_[key] = std::move(action);
}

}  // namespace jq
