#pragma once
// The pictures of commands: one set of 20 x 20 SVG images in the program's
// resources (icons/<command id>.svg), drawn crisp for 1x and 2x screens and
// used by the toolbars, the menus and the screen menu.

#include <QIcon>

#include <cstdint>

namespace jq {

// Null when the command has no picture.
QIcon CommandIcon(std::int32_t id);

}  // namespace jq
