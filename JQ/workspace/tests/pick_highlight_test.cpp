// What the view shows of a picked element, in the program as it starts: the red highlight
// of a pick lasts until the next input or the step's own repaint, and a deleted or broken
// element is gone from the screen. Read from the view's pixels.

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <functional>

#include "JQ/workspace/engine/commands/edit_commands.h"
#include "JQ/workspace/main_frame.h"
#include "JQ/workspace/tests/program_fixture.h"
#include "JQ/workspace/tests/qt_test_support.h"
#include "JQ/workspace/wedm_view_widget.h"

namespace jq {
namespace {

using testing::LetEventsRun;
using testing::Q;

struct Ink {
    int red = 0;
    int white = 0;
};

class PickHighlight : public testing::ProgramFixture {
  protected:
    PickHighlight() : ProgramFixture("pick_highlight_") {}

    void SetUp() override {
        ProgramFixture::SetUp();
        // Two lines drawn with typed points: one along the x axis, one slanting above it.
        Choose(command_id::kTwoPointLine);
        for (const char* point : {"0,0", "60,0"}) {
            Type(point);
        }
        Press(Qt::Key_Escape);
        Choose(command_id::kTwoPointLine);
        for (const char* point : {"0,20", "60,40"}) {
            Type(point);
        }
        Press(Qt::Key_Escape);
        Choose(command_id::kZoomToFit);
        ASSERT_EQ(testing::VisibleLines(View().layers), 2);
    }

    // Red and white pixels of the view along the line from (x1, y1) to (x2, y2), two
    // pixels to either side.
    Ink InkAlong(double x1, double y1, double x2, double y2) {
        LetEventsRun();
        const QImage image = Widget().grab().toImage();
        Ink ink;
        for (int i = 0; i <= 100; ++i) {
            const double t = i / 100.0;
            const QPoint at = Pixel(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t);
            for (int dy = -2; dy <= 2; ++dy) {
                const QRgb p = image.pixel(at.x(), at.y() + dy);
                ink.red += qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80 ? 1 : 0;
                ink.white += qGray(p) > 200 ? 1 : 0;
            }
        }
        return ink;
    }
    // The stretch of each line away from its snap points.
    Ink OnFirst() { return InkAlong(8, 0, 24, 0); }
    Ink OnSecond() { return InkAlong(8, 22 + 2.0 / 3, 24, 28); }
};

TEST_F(PickHighlight, AWaitingStepShowsItUntilTheNextInput) {
    struct Case {
        const char* name;
        std::function<void()> input;
    };
    const Case cases[] = {
        {"Esc", [this] { Press(Qt::Key_Escape); }},
        {"刷新", [this] { Press(Qt::Key_F5); }},
        {"empty space", [this] { ClickView(Pixel(30, -15)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The angle dimension waits for its second line after the first.
        if (View().command != 0) {
            Press(Qt::Key_Escape);
        }
        Choose(command_id::kDimensionAngle);
        View().pickedLine = nullptr;
        ClickView(Pixel(15, 0));
        ASSERT_EQ(View().pickedLine, View().currentLayer->lines.GetHead());
        ASSERT_EQ(View().command, command_id::kDimensionAngle);
        EXPECT_GT(OnFirst().red, 50);
        c.input();
        EXPECT_EQ(OnFirst().red, 0);
        EXPECT_GT(OnFirst().white, 50);
    }
    Press(Qt::Key_Escape);
}

TEST_F(PickHighlight, ADeletedOrBrokenLineIsGoneFromTheScreen) {
    Choose(command_id::kDelete);
    ClickView(Pixel(15, 0));
    EXPECT_EQ(testing::VisibleLines(View().layers), 1);
    // Still deleting: the next pick is awaited, and the deleted line is nowhere.
    EXPECT_EQ(View().command, command_id::kDelete);
    EXPECT_EQ(OnFirst().red, 0);
    EXPECT_EQ(OnFirst().white, 0);
    Widget().grab().save(Q(folder / "deleted_line_gone.png"));
    Press(Qt::Key_F5);
    EXPECT_EQ(OnFirst().red, 0);
    EXPECT_EQ(OnFirst().white, 0);
    Press(Qt::Key_Escape);

    // Broken where it was clicked: the picked line is replaced, never drawn red again.
    Choose(command_id::kBreak);
    const CLine* picked = View().currentLayer->lines.GetTail();
    ClickView(Pixel(40, 20 + 40.0 / 3));
    EXPECT_NE(picked->hidden, 0);
    EXPECT_EQ(OnSecond().red, 0);
    Press(Qt::Key_Escape);
    EXPECT_EQ(OnSecond().red, 0);
}

}  // namespace
}  // namespace jq
