/*
 * Updates LockKeys from one key press. Each lock key flips its own flag. An unmodified letter sets
 * Caps Lock from its case compared with Shift. Keypad digits and the period set Num Lock on, and
 * keypad movement keys pressed without Shift set it off. Any other key leaves the state as it was.
 */
#include "JQ/workspace/lock_keys.h"

namespace jq {

void ObserveKey(LockKeys& state, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    switch (key) {
        case Qt::Key_CapsLock:
            state.caps = !state.caps;
            return;
        case Qt::Key_NumLock:
            state.num = !state.num;
            return;
        case Qt::Key_ScrollLock:
            state.scroll = !state.scroll;
            return;
        default:
            break;
    }
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    // Ctrl and Alt are excluded, and the text must be one letter, so only presses whose text shows
    // the letter's case are used.
    if (key >= Qt::Key_A && key <= Qt::Key_Z && text.size() == 1 && text[0].isLetter() &&
        !modifiers.testFlag(Qt::ControlModifier) && !modifiers.testFlag(Qt::AltModifier)) {
        // For example, 'A' without Shift means Caps Lock is on; 'a' with Shift also means it is
        // on, because the case is the opposite of what Shift alone would give.
        state.caps = text[0].isUpper() != shift;
        return;
    }
    // Keys from outside the keypad say nothing about Num Lock.
    if (!modifiers.testFlag(Qt::KeypadModifier)) {
        return;
    }
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Period) {
        state.num = true;
        return;
    }
    switch (key) {
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Insert:
        case Qt::Key_Delete:
        case Qt::Key_Clear:
            // With Shift held the keypad moves even while Num Lock is on.
            if (!shift) {
                state.num = false;
            }
            break;
        default:
            break;
    }
}

}  // namespace jq
