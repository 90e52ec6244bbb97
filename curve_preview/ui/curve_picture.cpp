/*
 * Fills itself black and hands the dialog's painter function a QPainter, set to an antialiased
 * 1-pixel white pen with no brush, together with its rectangle inset by 8 pixels on each side.
 */
#include "curve_preview/ui/curve_picture.h"

#include <QPainter>

namespace curves {

CurvePicture::CurvePicture(Painter painter, QWidget* parent)
    : QWidget(parent), painter_(std::move(painter)) {
    setObjectName(QStringLiteral("picture12000"));
    // Uses the 220×190 size hint as the minimum, so layouts cannot shrink the picture.
    setMinimumSize(sizeHint());
}

void CurvePicture::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::black);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::NoBrush);
    // With no painter function the picture stays plain black.
    if (painter_) {
        painter_(painter, QRectF(rect()).adjusted(8, 8, -8, -8));
    }
}

}  // namespace curves
