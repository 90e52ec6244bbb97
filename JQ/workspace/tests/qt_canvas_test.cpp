// The view's Qt canvas: end-point marks are stamped from one drawn mark and
// must look exactly like marks drawn one by one.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "JQ/workspace/qt_canvas.h"
#include "JQ/workspace/tests/qt_test_support.h"

namespace jq {
namespace {

TEST(QtCanvasTest, StampedMarksMatchDrawnOnesForEveryPen) {
    // Built once per process, so the painters below run under the QApplication all workspace tests
    // share.
    testing::TestApp();
    // Each pen differs in colour, width or style, so a stamp that ignored any of them would
    // differ.
    const CanvasPen pens[] = {{0xFFFFFF, 1, PenStyle::kSolid},
                              {0x0000FF, 2, PenStyle::kSolid},
                              {0x00FF00, 3, PenStyle::kDash}};
    QImage stamped(40, 20, QImage::Format_RGB32);
    QImage drawn(40, 20, QImage::Format_RGB32);
    stamped.fill(Qt::black);
    drawn.fill(Qt::black);
    {
        // Scoped so the painter ends, and the image is complete, before the comparison.
        QPainter painter(&stamped);
        QtCanvas canvas(painter);
        int x = 5;
        for (const CanvasPen& pen : pens) {
            canvas.SetPen(pen);
            canvas.Dot(x, 6);
            canvas.Dot(x + 3, 12);  // overlapping its neighbour
            x += 12;
        }
    }
    {
        QPainter painter(&drawn);
        // Each reference mark is filled white, whatever the pen's colour.
        painter.setBrush(Qt::white);
        int x = 5;
        for (const CanvasPen& pen : pens) {
            QPen qpen(ColourOf(pen.colour));
            qpen.setWidth(pen.width);
            qpen.setCosmetic(true);
            qpen.setStyle(pen.style == PenStyle::kDash ? Qt::DashLine : Qt::SolidLine);
            painter.setPen(qpen);
            // A 5 by 5 box centred on the point: for x 5, y 6 it spans 3 to 7 and 4 to 8.
            painter.drawEllipse(x - 2, 6 - 2, 5, 5);
            painter.drawEllipse(x + 3 - 2, 12 - 2, 5, 5);
            x += 12;
        }
    }
    EXPECT_EQ(stamped, drawn);
}

}  // namespace
}  // namespace jq
