#include "JQ/workspace/frame_style.h"

#include <QColor>

#include <array>

namespace jq {

namespace {

struct Look {
    QColor window;     // frame, menu bar, status bar and panes
    QColor button;     // buttons and the screen menu's faces
    QColor text;       // captions and texts on them
    QColor base;       // fields and lists
    QColor highlight;  // the chosen item
    QColor highlightedText;
};

// The toolbars of the dark style stay light, as its command bars do, so the
// pictures drawn for a light face keep their contrast.
const Look& DarkToolBars() {
    static const Look look{QColor(200, 203, 207), QColor(221, 223, 226), QColor(20, 20, 20),
                           QColor(255, 255, 255), QColor(255, 189, 105), QColor(0, 0, 0)};
    return look;
}

const std::array<Look, kFrameStyles>& Looks() {
    static const std::array<Look, kFrameStyles> looks = {{
        // 蓝色
        {QColor(191, 219, 255), QColor(215, 232, 255), QColor(21, 66, 139), QColor(255, 255, 255),
         QColor(255, 213, 140), QColor(0, 0, 0)},
        // 深色
        {QColor(68, 68, 68), QColor(92, 92, 92), QColor(236, 236, 236), QColor(48, 48, 48),
         QColor(255, 189, 105), QColor(0, 0, 0)},
        // 银色
        {QColor(208, 212, 221), QColor(228, 231, 237), QColor(50, 56, 66), QColor(255, 255, 255),
         QColor(255, 213, 140), QColor(0, 0, 0)},
        // 浅色
        {QColor(239, 244, 249), QColor(250, 252, 254), QColor(40, 48, 58), QColor(255, 255, 255),
         QColor(179, 215, 243), QColor(0, 0, 0)},
    }};
    return looks;
}

int StyleOf(int hd) {
    return hd >= 0 && hd < kFrameStyles ? hd : 0;
}

QPalette PaletteOf(const Look& look) {
    // Light, mid, dark and shadow follow from the button and window colours.
    QPalette palette(look.button, look.window);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, look.text);
        palette.setColor(group, QPalette::ButtonText, look.text);
        palette.setColor(group, QPalette::Text, look.text);
        palette.setColor(group, QPalette::Base, look.base);
        palette.setColor(group, QPalette::AlternateBase, look.window);
        palette.setColor(group, QPalette::Highlight, look.highlight);
        palette.setColor(group, QPalette::HighlightedText, look.highlightedText);
        palette.setColor(group, QPalette::ToolTipBase, look.button);
        palette.setColor(group, QPalette::ToolTipText, look.text);
    }
    // Disabled texts halfway between the text and the face they stand on.
    const QColor faded((look.text.red() + look.button.red()) / 2,
                       (look.text.green() + look.button.green()) / 2,
                       (look.text.blue() + look.button.blue()) / 2);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        palette.setColor(QPalette::Disabled, role, faded);
    }
    palette.setColor(QPalette::Disabled, QPalette::Base, look.window);
    return palette;
}

}  // namespace

QPalette FramePalette(int hd) {
    return PaletteOf(Looks()[StyleOf(hd)]);
}

QPalette ToolBarPalette(int hd) {
    return StyleOf(hd) == kDarkStyle ? PaletteOf(DarkToolBars()) : FramePalette(hd);
}

}  // namespace jq
