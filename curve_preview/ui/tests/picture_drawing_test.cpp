// What the curve dialogs' pictures are drawn with: the model frame, the dimension arrows and
// the picture widget that paints white on black.

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "curve_preview/ui/curve_picture.h"
#include "curve_preview/ui/picture_drawing.h"
#include "platform/qt/testing/test_application.h"

namespace curves {
namespace {

int Grey(const QImage& image, int x, int y) {
    return qGray(image.pixel(x, y));
}

TEST(PictureFrame, MapsModelPointsWithYUp) {
    // Area centred on (110, 70); one unit is half the smaller side, 50 pixels.
    const QRectF area(10, 20, 200, 100);
    const PictureFrame plain(area);
    EXPECT_EQ(plain(0, 0), QPointF(110, 70));
    EXPECT_EQ(plain(1, 0.5), QPointF(160, 45));
    EXPECT_EQ(plain.Scale(0.2), 10);
    // Centred on the model point (1, -1) at twice the size.
    const PictureFrame moved(area, 1, -1, 2);
    EXPECT_EQ(moved(1, -1), QPointF(110, 70));
    EXPECT_EQ(moved(1.5, -0.5), QPointF(160, 20));
    EXPECT_EQ(moved(QPointF(0, -1)), QPointF(10, 70));
}

TEST(PictureDrawing, DimensionEndsInArrowheadsBothWays) {
    QImage image(200, 40, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        painter.setPen(QPen(Qt::white, 1));
        Dimension(painter, QPointF(20.5, 20.5), QPointF(180.5, 20.5));
    }
    // On the line everywhere; beside it only within the heads, 6 pixels from each end.
    EXPECT_GT(Grey(image, 100, 20), 200);
    EXPECT_GT(Grey(image, 24, 22), 100);
    EXPECT_GT(Grey(image, 176, 18), 100);
    EXPECT_LT(Grey(image, 100, 22), 20);
    EXPECT_LT(Grey(image, 32, 22), 20);
}

TEST(CurvePicture, PaintsItsPainterWhiteOnBlackInsideAMargin) {
    wedm::TestApplication();
    QRectF given;
    CurvePicture picture(
        [&given](QPainter& painter, const QRectF& area) {
            given = area;
            painter.drawLine(area.topLeft(), area.bottomRight());
        },
        nullptr);
    picture.resize(picture.sizeHint());
    const QImage image = picture.grab().toImage();
    EXPECT_EQ(picture.objectName(), QStringLiteral("picture12000"));
    EXPECT_EQ(given, QRectF(8, 8, 204, 174));
    EXPECT_LT(Grey(image, 2, 2), 20);
    EXPECT_LT(Grey(image, 200, 20), 20);
    EXPECT_GT(Grey(image, 110, 95), 100);
}

}  // namespace
}  // namespace curves
