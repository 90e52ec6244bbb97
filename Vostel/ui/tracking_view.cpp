/*
 * Keeps an off-screen image of the wire path that grows as records are drawn into it, and paints
 * that image onto the widget. Prepare sizes and clears the image and fits a TrackingMap to the
 * list's extents. DrawRecord then strokes each line or arc into the image through that map, and
 * paintEvent only copies the image. DrawRecord does nothing until Prepare has made an image.
 */
#include "Vostel/ui/tracking_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

#include <cmath>

namespace vostel {

CDlgPic::CDlgPic(QWidget* parent) : QWidget(parent) {
    setMinimumSize(200, 200);
}

void CDlgPic::Prepare(const CBCodeList& list) {
    // At least 40 by 40 pixels, so a widget not yet laid out still gets an image and a map to draw
    // with.
    const QSize size = this->size().expandedTo(QSize(40, 40));
    picture_ = QImage(size, QImage::Format_RGB32);
    picture_.fill(palette().color(QPalette::Button));
    map_ = FitTrackingMap(list.PathExtents(), size.width(), size.height());
    update();
}

void CDlgPic::DrawRecord(const CBCode& record, double x, double y) {
    // Records other than lines and arcs leave the picture as it is.
    if (picture_.isNull() || (!record.IsLine() && !record.IsArc()))
        return;
    QPainter painter(&picture_);
    painter.setPen(Qt::black);
    const auto point = [this](double px, double py) {
        return QPointF(map_.PixelX(px), map_.PixelY(py));
    };
    if (record.IsLine()) {
        painter.drawLine(point(x, y), point(x + record.dx, y + record.dy));
    } else {
        // The arc's centre: the record starts at (x, y), which lies startX, startY away from the
        // centre.
        const double cx = x - record.startX, cy = y - record.startY;
        const double pixels = record.radius * map_.scale;
        // Chords of about one pixel, counter-clockwise over the stored interval; a few
        // hundred at most however large the arc is drawn.
        const double step = std::max(1.0 / std::max(pixels, 1e-9), 2 * M_PI / 720);
        QPointF last = point(cx + record.radius * std::cos(record.startAngle),
                             cy + record.radius * std::sin(record.startAngle));
        // The loop runs one step past endAngle and clamps the last angle, so the final chord ends
        // on the end point. For example, start 0, end 0.1 and step 0.04 give the angles 0.04, 0.08
        // and 0.1.
        for (double a = record.startAngle + step; a < record.endAngle + step; a += step) {
            const double at = std::min(a, record.endAngle);
            const QPointF next =
                point(cx + record.radius * std::cos(at), cy + record.radius * std::sin(at));
            painter.drawLine(last, next);
            last = next;
        }
    }
    update();
}

void CDlgPic::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    if (!picture_.isNull())
        painter.drawImage(QPoint(0, 0), picture_);
}

}  // namespace vostel
