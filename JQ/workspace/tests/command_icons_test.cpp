// The commands' pictures: every toolbar button and the menu-image commands
// have one, drawn at 1x and 2x from the vectors.

#include <QAction>
#include <QPainter>
#include <QToolBar>

#include "JQ/workspace/command_icons.h"
#include "JQ/workspace/engine/workspace_assembly.h"
#include "JQ/workspace/menu_layout.h"
#include "JQ/workspace/tests/frame_fixture.h"

namespace jq {
namespace {

// Checks that each command shown with a picture has one, and that the toolbars use them. The
// commands are taken from both toolbar layouts, leaving out empty slots (id 0) and the layer
// selector, plus a fixed list of menu and screen-menu ids. The first test asks each command's icon
// for 20 and 40 pixel sizes and checks how much of the 2x picture is inked. It lays every picture
// out on a saved sheet and checks that id 1 gives a null icon. The second test checks that every
// named toolbar action in the running window has an icon and a tooltip.
std::vector<std::int32_t> PicturedCommands() {
    std::vector<std::int32_t> ids;
    for (const auto layout : {MainToolBarLayout(), SecondToolBarLayout()}) {
        for (const std::int32_t id : layout) {
            if (id != 0 && id != frame_command::kLayerSelector) {
                ids.push_back(id);
            }
        }
    }
    // Menu commands with pictures, and the screen menu's fixed buttons.
    for (const std::int32_t id :
         {57607, 57609, 57670, 32962, 32796, 57634, 57637, 29501, 29500, 33817, 57643, 57644, 29502,
          29681, 29682, 29320, 29321, 29326, 29327}) {
        ids.push_back(id);
    }
    return ids;
}

TEST(CommandIcons, EveryPicturedCommandHasOneCrispAtBothScales) {
    testing::TestApp();
    const std::vector<std::int32_t> ids = PicturedCommands();
    // A sheet to look at: rows of ten, each picture at 1x and beside it at 2x.
    const int rows = (static_cast<int>(ids.size()) + 9) / 10;
    QImage sheet(10 * 68, rows * 46, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int cell = 0;
    for (const std::int32_t id : ids) {
        const QIcon icon = CommandIcon(id);
        ASSERT_FALSE(icon.isNull()) << id;
        EXPECT_TRUE(icon.availableSizes().contains(QSize(20, 20))) << id;
        EXPECT_TRUE(icon.availableSizes().contains(QSize(40, 40))) << id;
        const QImage single = icon.pixmap(QSize(20, 20), 1.0).toImage();
        const QImage twice = icon.pixmap(QSize(20, 20), 2.0).toImage();
        EXPECT_EQ(single.size(), QSize(20, 20)) << id;
        EXPECT_EQ(twice.size(), QSize(40, 40)) << id;
        // Something is drawn, and not the whole square.
        int inked = 0;
        for (int py = 0; py < 40; ++py) {
            for (int px = 0; px < 40; ++px) {
                inked += qAlpha(twice.pixel(px, py)) > 128 ? 1 : 0;
            }
        }
        EXPECT_GT(inked, 40) << id;
        EXPECT_LT(inked, 1600) << id;
        // Cell 13 lands at x = 3 * 68 + 3 = 207 and y = 46 + 3 = 49; the 1x picture sits 10 lower
        // so it centres beside the 40-high 2x one at x + 24.
        const int x = (cell % 10) * 68 + 3;
        const int y = (cell / 10) * 46 + 3;
        painter.drawImage(x, y + 10, single);
        painter.drawImage(x + 24, y, twice);
        ++cell;
    }
    painter.end();
    sheet.save(testing::Q(testing::FreshFolder("command icons") / "sheet.png"));
    EXPECT_TRUE(CommandIcon(1).isNull());
}

class Toolbars : public testing::FrameFixture {};

TEST_F(Toolbars, ButtonsShowPicturesWithTheTextAsTooltip) {
    for (QToolBar* bar : frame->findChildren<QToolBar*>()) {
        for (QAction* action : bar->actions()) {
            // Only named actions that are not separators must carry a picture and a tooltip.
            if (action->isSeparator() || action->objectName().isEmpty()) {
                continue;
            }
            EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
            EXPECT_FALSE(action->toolTip().isEmpty()) << action->objectName().toStdString();
        }
    }
    QAction* newLayer = frame->Action(command_id::kNewLayer);
    ASSERT_NE(newLayer, nullptr);
    EXPECT_EQ(newLayer->toolTip(), QStringLiteral("新建图层"));
    frame->grab().save(testing::Q(folder / "frame.png"));
}

}  // namespace
}  // namespace jq
