/*
 * Translates Qt keys and mouse state into the virtual key codes and mouse flags the workspace
 * engine reads. Letters, digits and function keys are handled by ranges, and every other key by a
 * table lookup.
 */
#include "JQ/workspace/key_translation.h"

#include <array>

#include "JQ/workspace/engine/command_ids.h"

namespace jq {

namespace {

struct KeyPair {
    int qt;
    int virtualKey;
};

// Several Qt keys share one code: Tab and Backtab, Return and Enter, Plus and Equal.
constexpr std::array<KeyPair, 26> kKeys = {{
    {Qt::Key_Backspace, 0x08},
    {Qt::Key_Tab, virtual_key::kTab},
    {Qt::Key_Backtab, virtual_key::kTab},
    {Qt::Key_Return, virtual_key::kReturn},
    {Qt::Key_Enter, virtual_key::kReturn},
    {Qt::Key_Shift, virtual_key::kShift},
    {Qt::Key_Control, virtual_key::kControl},
    {Qt::Key_Alt, 0x12},
    {Qt::Key_Escape, virtual_key::kEscape},
    {Qt::Key_Space, 0x20},
    {Qt::Key_PageUp, virtual_key::kPageUp},
    {Qt::Key_PageDown, virtual_key::kPageDown},
    {Qt::Key_End, 0x23},
    {Qt::Key_Home, 0x24},
    {Qt::Key_Left, virtual_key::kLeft},
    {Qt::Key_Up, virtual_key::kUp},
    {Qt::Key_Right, virtual_key::kRight},
    {Qt::Key_Down, virtual_key::kDown},
    {Qt::Key_Insert, virtual_key::kInsert},
    {Qt::Key_Delete, virtual_key::kDelete},
    {Qt::Key_Plus, 0xBB},
    {Qt::Key_Minus, 0xBD},
    {Qt::Key_Comma, 0xBC},
    {Qt::Key_Period, 0xBE},
    {Qt::Key_Slash, 0xBF},
    {Qt::Key_Equal, 0xBB},
}};

}  // namespace

int VirtualKeyOf(int qtKey) {
    // Letters and digits share their codes with ASCII upper case.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) {
        return qtKey;
    }
    // Qt numbers F1 to F24 consecutively, so F3 gives 0x70 + 2 = 0x72.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
        return 0x70 + (qtKey - Qt::Key_F1);
    }
    for (const KeyPair& pair : kKeys) {
        if (pair.qt == qtKey) {
            return pair.virtualKey;
        }
    }
    // Any key that falls in no range and is not in the table gives 0.
    return 0;
}

// Only the left and right buttons and Shift and Control are carried over; a middle button or Alt
// adds no flag.
std::uint32_t MouseFlagsOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    std::uint32_t flags = 0;
    if (buttons & Qt::LeftButton) {
        flags |= mouse_flag::kLeftButton;
    }
    if (buttons & Qt::RightButton) {
        flags |= mouse_flag::kRightButton;
    }
    if (modifiers & Qt::ShiftModifier) {
        flags |= mouse_flag::kShift;
    }
    if (modifiers & Qt::ControlModifier) {
        flags |= mouse_flag::kControl;
    }
    return flags;
}

}  // namespace jq
