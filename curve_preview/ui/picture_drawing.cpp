/*
 * Builds the dialog pictures from a PictureFrame, which maps model points (y up) to widget points,
 * and small stroke helpers that draw through the caller's QPainter. Any helper that changes the
 * pen or brush restores it, so the caller's settings carry on between calls. Curves and arcs are
 * drawn as sampled paths, not native arcs.
 */
#include "curve_preview/ui/picture_drawing.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "curve_preview/preview_geometry.h"

namespace curves {

// For a 200×100 area at scale 1, one model unit is 50 pixels, and model point (cx, cy) sits at the
// area's centre.
PictureFrame::PictureFrame(const QRectF& area, double cx, double cy, double scale)
    : centre_(area.center()),
      unit_(scale * std::min(area.width(), area.height()) / 2),
      cx_(cx),
      cy_(cy) {}

QPointF Polar(double r, double a) {
    return {r * std::cos(a), r * std::sin(a)};
}

void PictureLabel(QPainter& painter, QPointF at, const QString& text) {
    painter.drawText(at, text);
}

void DashedLine(QPainter& painter, QPointF a, QPointF b) {
    // The caller's pen is saved and restored, so later strokes stay solid.
    const QPen pen = painter.pen();
    painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
    painter.drawLine(a, b);
    painter.setPen(pen);
}

void PictureCurve(QPainter& painter, const PictureFrame& f, double t0, double t1,
                  const std::function<QPointF(double)>& at) {
    QPainterPath path;
    // i runs from 0 to 200, giving 201 samples and 200 segments from t0 to t1. Each sample is
    // mapped through the frame, which flips y.
    for (int i = 0; i <= 200; ++i) {
        const QPointF q = f(at(t0 + (t1 - t0) * i / 200));
        if (i == 0) {
            path.moveTo(q);
        } else {
            path.lineTo(q);
        }
    }
    painter.drawPath(path);
}

void PictureArc(QPainter& painter, const PictureFrame& f, QPointF centre, double r, double a0,
                double a1) {
    // The centre is in model coordinates, so angles run counter-clockwise as seen on screen. An
    // end angle beyond 2π just keeps sweeping.
    PictureCurve(painter, f, a0, a1, [&](double a) { return centre + Polar(r, a); });
}

void DashedArc(QPainter& painter, const PictureFrame& f, QPointF centre, double r, double a0,
               double a1) {
    const QPen pen = painter.pen();
    painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
    PictureArc(painter, f, centre, r, a0, a1);
    painter.setPen(pen);
}

void Arrowhead(QPainter& painter, QPointF tip, QPointF from) {
    const QPointF d = tip - from;
    const double length = std::hypot(d.x(), d.y());
    // A zero-length direction has no orientation, and dividing by it would produce NaNs, so no
    // head is drawn.
    if (length < 1e-9) {
        return;
    }
    // The head is 6 pixels deep along the unit direction u and 5 wide across it.
    const QPointF u = d / length;
    const QPointF n(-u.y(), u.x());
    const QPointF base = tip - u * 6;
    const QPointF head[] = {tip, base + n * 2.5, base - n * 2.5};
    // Fills the head white, then gives back the caller's brush.
    const QBrush brush = painter.brush();
    painter.setBrush(Qt::white);
    painter.drawPolygon(head, 3);
    painter.setBrush(brush);
}

void Dimension(QPainter& painter, QPointF a, QPointF b) {
    painter.drawLine(a, b);
    Arrowhead(painter, a, b);
    Arrowhead(painter, b, a);
}

void PaintLayer(QPainter& painter, const PictureFrame& f, const CPrevLayer& layer) {
    for (const CPrevLine& line : layer.lines) {
        painter.drawLine(f(line.x1, line.y1), f(line.x2, line.y2));
    }
    // Each arc is drawn from its own startAngle to endAngle. An arc across the zero direction,
    // stored with an end past 2π, is therefore drawn as one short stroke.
    for (const CPrevArc& arc : layer.arcs) {
        PictureArc(painter, f, {arc.centreX, arc.centreY}, arc.radius, arc.startAngle,
                   arc.endAngle);
    }
}

void SmallFont(QPainter& painter) {
    QFont font = painter.font();
    // Changes only the size of a copy of the current font, so its family and style are kept.
    font.setPointSize(8);
    painter.setFont(font);
}

}  // namespace curves
