#pragma once
// Qt keys and buttons in the platform's terms that the workspace engine uses:
// virtual key codes and mouse message flags.

#include <cstdint>

#include <Qt>

namespace jq {

// The virtual key code of a Qt key; 0 for keys the engine has no code for.
int VirtualKeyOf(int qtKey);
// Mouse message flags of the held buttons and modifiers.
std::uint32_t MouseFlagsOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

}  // namespace jq
