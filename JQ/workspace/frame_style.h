#pragma once
// The four looks of the main window and its panes that the settings name
// "界面风格": 蓝色, 深色, 银色 and 浅色. Dialogs keep the desktop's look.

#include <QPalette>

namespace jq {

inline constexpr int kFrameStyles = 4;
inline constexpr int kDarkStyle = 1;

// The colours of style `hd` (0 to 3; any other value is style 0).
QPalette FramePalette(int hd);
// The colours of the toolbars in that style.
QPalette ToolBarPalette(int hd);

}  // namespace jq
