// Edit steps: every edit stamps its elements with `editStep`; undo and redo
// flip one step at a time.

#include "JQ/workspace/engine/wedm_view.h"

namespace jq {

void CJQWedmView::CommitEditStep() {
    if (afterUndo != 0) {
        // What was undone cannot come back once a new edit is made.
        layers.PurgeStep(editStep);
        editStep = 2;
        undoPosition = 2;
        redoLimit = 2;
    } else {
        ++editStep;
        undoPosition = editStep;
        redoLimit = editStep;
    }
    afterUndo = 0;
    ui.Repaint();
}

void CJQWedmView::OnUndo() {
    BeginCommand(command_id::kUndo);
    if (undoPosition > 1) {
        --undoPosition;
        layers.ToggleStep(undoPosition);
        ui.Repaint();
    }
    afterUndo = 1;
    EndCommand();
}

void CJQWedmView::OnRedo() {
    BeginCommand(command_id::kRedo);
    if (undoPosition < redoLimit) {
        layers.ToggleStep(undoPosition);
        ++undoPosition;
        ui.Repaint();
    }
    afterUndo = 2;
    EndCommand();
}

}  // namespace jq
