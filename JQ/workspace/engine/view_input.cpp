// Mouse and keyboard events turned into the running command's inputs.

#include <chrono>
#include <cstdlib>

#include "JQ/model/layer.h"
#include "JQ/workspace/engine/wedm_view.h"

namespace jq {

namespace {

namespace mask = input_mask;

// True when any one of the given bits is set, not only when all of them are.
bool Has(std::uint32_t value, std::uint32_t bits) {
    return (value & bits) != 0;
}

bool IsLetterOrDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

char16_t Upper(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

}  // namespace

// Rebuilds mouse flags from the stored SHIFT and CTRL state, so that a click made from Enter picks
// the same way a real click would.
std::uint32_t CJQWedmView::HeldKeyFlags() const {
    return (settings.shiftHeld != 0 ? mouse_flag::kShift : 0u) |
           (settings.ctrlHeld != 0 ? mouse_flag::kControl : 0u);
}

// Repaints only when a highlight was actually shown, which lets every input handler call this
// first at no cost.
void CJQWedmView::ErasePickHighlight() {
    if (overlays.pickHighlightShown) {
        overlays.pickHighlightShown = false;
        ui.RepaintOverlays();
    }
}

// A point accepted from the mouse becomes the input point, the snap square and the new reference
// point, and is echoed to the talk pane before the command moves on one step.
void CJQWedmView::AcceptPoint(double x, double y) {
    inputX = x;
    inputY = y;
    overlays.snapSquareShown = true;
    overlays.snapX = x;
    overlays.snapY = y;
    SetReferencePoint(x, y);
    talkPane.SetAnsweredPoint(x, y);
    pickKind = pick_kind::kPoint;
    AdvanceStep(1);
}

// Searches arcs, circles, lines and construction lines in that order, each only when its bit is in
// inputMask. When several families return an element, the last one in this order is reported,
// although every pointer that was found stays set.
bool CJQWedmView::PickAt(std::uint32_t flags, double wx, double wy) {
    double best = pickRadius;
    std::int32_t found = pick_kind::kNone;
    if (Has(inputMask, mask::kArc)) {
        if (CArc* arc = pickService_->PickArc(*this, wx, wy, best)) {
            pickedArc = arc;
            found = pick_kind::kArc;
        }
    }
    if (Has(inputMask, mask::kCircle)) {
        if (CCircle* circle = pickService_->PickCircle(*this, wx, wy, best)) {
            pickedCircle = circle;
            found = pick_kind::kCircle;
        }
    }
    if (Has(inputMask, mask::kLine)) {
        if (CLine* line = pickService_->PickLine(*this, wx, wy, best)) {
            pickedLine = line;
            found = pick_kind::kLine;
        }
    }
    if (Has(inputMask, mask::kRefer) && !Has(flags, mouse_flag::kControl)) {
        // Construction lines run through everything: they win only when
        // clearly nearer.
        best *= 0.9;
        if (CRefer* refer = pickService_->PickRefer(*this, wx, wy, best)) {
            pickedRefer = refer;
            found = pick_kind::kRefer;
        }
    }
    if (found == pick_kind::kNone) {
        return false;
    }
    // The kind is written only on a hit, so a miss leaves pickKind as OnLButtonDown cleared it.
    pickKind = found;
    overlays.pickHighlightShown = true;
    ui.RepaintOverlays();
    AdvanceStep(1);
    return true;
}

void CJQWedmView::OnLButtonDown(std::uint32_t flags, int x, int y) {
    ErasePickHighlight();
    const bool shift = Has(flags, mouse_flag::kShift);
    mouseX = x;
    mouseY = y;
    dragMoves = 0;
    // A drag anchor is taken only when no drag is running. It needs SHIFT or an input that is not
    // a window. A SHIFT press then stops here, so it picks nothing.
    if (dragging == 0 && (shift || !Has(inputMask, mask::kWindow))) {
        anchorX = x;
        anchorY = y;
        dragging = 1;
        if (shift) {
            return;  // a SHIFT drag pans
        }
    }
    pickKind = pick_kind::kNone;
    // This is an exact match, not a bit test: only a mask that is nothing but kClick answers any
    // click.
    if (inputMask == mask::kClick) {
        pickKind = pick_kind::kClick;
        AdvanceStep(1);
        return;
    }
    // The step is reset before the mask dispatch below, so the same click becomes the first point
    // of the new chain.
    if (Has(flags, mouse_flag::kControl) && command == command_id::kTwoPointLine) {
        step = 0;  // a CTRL click starts a new chain
    }
    if (inputMask == mask::kWindow || inputMask == mask::kPan) {
        AdvanceStep(1);
        return;
    }
    if (inputMask == mask::kDimensionBand) {
        // A click on a dimension band moves the command on by two steps, not one.
        AdvanceStep(2);
        return;
    }
    if (inputMask == mask::kCircleBand || inputMask == mask::kLineBand) {
        // A click ends the band. The step moves on and the mask becomes kSnapAny, so this same
        // click is snapped or picked by the code below.
        step += 1;
        inputMask = mask::kSnapAny;
    }
    // In a yes/no question a left click means Y when letters are accepted. Otherwise, when typed
    // input is accepted, it simply moves the step on.
    if (Has(inputMask, mask::kYesNo)) {
        if (Has(inputMask, mask::kLetter)) {
            keyLetter = u'Y';
            AdvanceStep(1);
            return;
        }
        if (Has(inputMask, mask::kTyped)) {
            AdvanceStep(1);
            return;
        }
    }
    // The world position is computed once and shared by the mark, snap, pick and free-point tests,
    // which run in that order of priority.
    const double wx = WorldX(x);
    const double wy = WorldY(y);
    if (Has(inputMask, mask::kMark)) {
        if (CMark* mark = pickService_->PickMark(*this, wx, wy)) {
            pickedMark = mark;
            pickKind = pick_kind::kMark;
            AdvanceStep(1);
            return;
        }
    }
    // SHIFT turns snapping off for this click.
    if (Has(inputMask, mask::kSnapAny) && !shift) {
        double sx = 0.0;
        double sy = 0.0;
        if (pickService_->SnapSearch(*this, wx, wy, sx, sy)) {
            AcceptPoint(sx, sy);
            return;
        }
    }
    if (PickAt(flags, wx, wy)) {
        return;
    }
    // The unsnapped world position is accepted only when nothing was snapped or picked and
    // snapMask has bit 0x10. It is refused outright for the query and delete commands.
    if (!shift && Has(inputMask, mask::kFreePoint) && Has(snapMask, 0x10) &&
        command != command_id::kQueryProperties && command != command_id::kDelete) {
        AcceptPoint(wx, wy);
    }
}

// Releasing the button always ends the drag and its move count.
void CJQWedmView::OnLButtonUp(std::uint32_t /*flags*/, int /*x*/, int /*y*/) {
    dragMoves = 0;
    dragging = 0;
}

// Pans by the pixel distance since the anchor, converted to world units. Moving the mouse 10
// pixels right at scale 2 lowers originX and farX by 5, so the drawing follows the mouse. The y
// sign is flipped because pixel y grows downward.
void CJQWedmView::PanByDrag() {
    if (mouseX == anchorX && mouseY == anchorY) {
        return;
    }
    ui.Delay(1);
    const double dx = -(mouseX - anchorX) / scale;
    const double dy = -(anchorY - mouseY) / scale;
    originX += dx;
    farX += dx;
    originY += dy;
    farY += dy;
    ui.Repaint();
    // The anchor moves to the mouse, so the next call pans only by the new distance.
    anchorX = mouseX;
    anchorY = mouseY;
}

void CJQWedmView::OnMouseMove(std::uint32_t flags, int x, int y) {
    mouseX = x;
    mouseY = y;
    // When moves are tracked, every move is an input of its own and carries no letter.
    if (Has(inputMask, mask::kTrackMoves)) {
        keyLetter = 0;
        AdvanceStep(1);
        return;
    }
    if (Has(flags, mouse_flag::kLeftButton) && !Has(inputMask, mask::kWindow)) {
        // With the left button down outside a window input, the first settings.ms moves are only
        // counted, each after a short delay. Only after that do moves pan, so small jitter during
        // a click does not move the view.
        if (dragMoves >= settings.ms) {
            PanByDrag();
            return;
        }
        ui.Delay(5);
        ++dragMoves;
    }
    // The pan mask pans on every move. A SHIFT move pans only while OnLButtonDown has a drag
    // running.
    if (inputMask == mask::kPan || (Has(flags, mouse_flag::kShift) && dragging != 0)) {
        PanByDrag();
        return;
    }
    // The command's step runs while the band is hidden; the band is shown again and the overlays
    // repainted afterward.
    if (inputMask == mask::kDimensionBand) {
        overlays.dimensionBandShown = false;
        AdvanceStep(1);
        overlays.dimensionBandShown = true;
        ui.RepaintOverlays();
        return;
    }
    if (overlays.dragRectShown) {
        overlays.dragX2 = x;
        overlays.dragY2 = y;
        ui.RepaintOverlays();
    }
    // A window input only updates the dragged rectangle: no snap mark and no cursor readout.
    if (inputMask == mask::kWindow) {
        return;
    }
    const double wx = WorldX(x);
    const double wy = WorldY(y);
    if (Has(inputMask, mask::kSnapAny)) {
        double sx = 0.0;
        double sy = 0.0;
        if (pickService_->SnapSearch(*this, wx, wy, sx, sy)) {
            // The pick mark goes to the snapped pixel when something snaps; otherwise it is drawn
            // with mode 2 and no position.
            DrawPickMark(0, PixelX(sx), PixelY(sy));
        } else {
            DrawPickMark(2, 0, 0);
        }
    }
    if (inputMask == mask::kCircleBand || inputMask == mask::kLineBand) {
        // A reference to the matching shown flag lets one path serve both kinds of band.
        bool& shown =
            inputMask == mask::kCircleBand ? overlays.circleBandShown : overlays.lineBandShown;
        overlays.bandX = wx;
        overlays.bandY = wy;
        shown = false;
        AdvanceStep(1);
        shown = true;
        ui.RepaintOverlays();
        return;
    }
    // Only reached when no band or pan returned earlier.
    talkPane.ShowCursorPosition(wx, wy);
}

void CJQWedmView::OnMouseWheel(std::uint32_t flags, int delta, int x, int y) {
    ErasePickHighlight();
    // In a yes/no question, a wheel turn of more than 2 in either direction without SHIFT answers
    // N instead of zooming.
    if (Has(inputMask, mask::kYesNo) && !Has(flags, mouse_flag::kShift) && std::abs(delta) > 2) {
        keyLetter = u'N';
        AdvanceStep(1);
        return;
    }
    if (delta > 0) {
        // The two factors are near reciprocals (1.15 × 0.865 ≈ 0.995), so one notch in and one out
        // leave the scale almost unchanged.
        ZoomAbout(1.15, x, y);
    } else if (delta < 0) {
        ZoomAbout(0.865, x, y);
    }
}

void CJQWedmView::OnChar(char16_t character) {
    ErasePickHighlight();
    // Full-width forms map onto ASCII: U+FF21 (full-width A) minus 0xFEE0 is 0x41, A.
    if (character >= 0xFF00) {
        character = static_cast<char16_t>(character - 0xFEE0);  // full-width forms
    }
    // Without a running command, the character belongs to the UI and not to any input.
    if (command == 0) {
        ui.ForwardCharacter(character);
        return;
    }
    // 27 is ESC.
    if (character == 27) {
        CancelCommand();
        return;
    }
    if ((character == u'+' || character == u'-') && inputMask == mask::kCircleBand) {
        // '+' moves the band end 2 pixels away from the anchor on each axis and '-' moves it 2
        // pixels toward it. From mouse (110,100) with anchor (100,100), '+' gives (112,102).
        const int away = character == u'+' ? 2 : -2;
        mouseX += mouseX >= anchorX ? away : -away;
        mouseY += mouseY >= anchorY ? away : -away;
        overlays.bandX = WorldX(mouseX);
        overlays.bandY = WorldY(mouseY);
        overlays.circleBandShown = false;
        AdvanceStep(1);
        overlays.circleBandShown = true;
        ui.RepaintOverlays();
        return;
    }
    const char16_t upper = Upper(character);
    // X and Y pick the current layer's axis construction lines. Without a layer or an axis, the
    // key is dropped.
    if ((upper == u'X' || upper == u'Y') && Has(inputMask, mask::kRefer)) {
        if (currentLayer == nullptr) {
            return;
        }
        CRefer* axis =
            upper == u'X' ? currentLayer->refers.GetXAxis() : currentLayer->refers.GetYAxis();
        if (axis == nullptr) {
            return;
        }
        pickedRefer = axis;
        pickKind = pick_kind::kRefer;
        AdvanceStep(1);
        return;
    }
    // A letter input swallows every other character. Characters that are not letters or digits are
    // dropped without moving the step on.
    if (Has(inputMask, mask::kLetter)) {
        if (IsLetterOrDigit(character)) {
            keyLetter = upper;
            AdvanceStep(1);
        }
        return;
    }
    if (Has(inputMask, mask::kTyped)) {
        talkPane.TypeCharacter(character);
    }
}

void CJQWedmView::OnEnter() {
    if (Has(inputMask, mask::kTyped)) {
        if (!talkPane.HasTypedInput()) {
            // An empty text is an answer of its own where nothing but text is asked for.
            if (inputMask == (mask::kTyped | mask::kText)) {
                pickKind = pick_kind::kTyped;
                AdvanceStep(1);
                return;
            }
            // An empty Enter otherwise acts as a left click at the last mouse position, with the
            // held modifiers.
            OnLButtonDown(HeldKeyFlags(), mouseX, mouseY);
            return;
        }
        // CheckInput is told whether a point is expected. A 0 return leaves the input open and the
        // step unchanged.
        if (talkPane.CheckInput(Has(inputMask, mask::kTypedPoint) ? 1 : 0) == 0) {
            return;
        }
        if (Has(inputMask, mask::kTypedPoint)) {
            if (talkPane.ParsePoint(inputX, inputY) == 0) {
                return;
            }
            if (Has(inputMask, mask::kFreePoint)) {
                // A typed free point also becomes the reference point for the next relative or
                // polar input.
                SetReferencePoint(inputX, inputY);
            }
        } else if (!Has(inputMask, mask::kText)) {
            if (talkPane.ParseValue(inputX) == 0) {
                return;
            }
        }
        pickKind = pick_kind::kTyped;
    } else if (Has(inputMask, mask::kLetter)) {
        // Without an answer of its own Enter carries no letter, never the
        // previous one.
        keyLetter = Has(inputMask, mask::kEnterAnswersX) ? u'X'
                    : Has(inputMask, mask::kYesNo)       ? u'Y'
                                                         : 0;
    } else {
        // Under any other mask, Enter is a click only while a command runs and the last mouse
        // position lies inside the client area.
        if (command != 0 && InClient(mouseX, mouseY)) {
            OnLButtonDown(HeldKeyFlags(), mouseX, mouseY);
        }
        return;
    }
    AdvanceStep(1);
}

void CJQWedmView::OnKeyDown(int key) {
    // A non-zero return means the key was taken as a modifier and goes no further.
    if (talkPane.TrackModifier(key, 0) != 0) {
        return;
    }
    ErasePickHighlight();
    namespace vk = virtual_key;
    switch (key) {
        case vk::kReturn:
            OnEnter();
            break;
        case vk::kEscape:
            CancelCommand();
            break;
        case vk::kF3:
            talkPane.ToggleEndPoints();
            ui.Repaint();
            break;
        case vk::kF4:
            talkPane.ToggleAxes();
            ui.Repaint();
            break;
        default:
            // Any other key is looked up as a command shortcut first, then in keyActions_.
            if (const CommandInfo* entry = registry.FindByKey(VirtualKeyName(key))) {
                OnCommand(entry->id);
            } else if (const auto action = keyActions_.find(key); action != keyActions_.end()) {
                action->second(*this);
            }
            break;
    }
}

void CJQWedmView::OnKeyUp(int key) {
    talkPane.TrackModifier(key, 1);
}

void CJQWedmView::OnSysKeyDown(int key, std::uint32_t keyFlags) {
    // Only keys pressed with Alt held count. A running command is ended before the key is handled
    // as a character.
    if (!Has(keyFlags, kKeyFlagAltHeld)) {
        return;
    }
    if (command != 0) {
        EndCommand();
    }
    OnChar(static_cast<char16_t>(key));
}

}  // namespace jq
