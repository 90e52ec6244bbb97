#pragma once
// The help of a program: a help file in the program folder, opened with the desktop's viewer.
// The suite ships none; an operator may put one there.

#include <string_view>

#include "wedm/notifier.h"

namespace wedm {

// Opens the program folder's help file of that name; without one, or without a viewer for
// it, the notifier says so and where the file would be.
void OpenHelpFile(std::string_view fileName, Notifier& notifier);

}  // namespace wedm
