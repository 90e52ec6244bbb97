/*
 * Paints the dialog's schematic and the program icon with QPainter at run time. TaperDrawing
 * places everything as fractions of the requested size, so the picture fills whatever pixel size
 * the dialog gives it. The wire runs between the two wheel centres, and the A arc and the M mark
 * are derived from that same drawn slope. Arrow and Dimension draw the blue dimension lines with
 * open arrowheads.
 */
#include "Dresk/taper_drawing.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>

namespace dresk {
namespace {

void Arrow(QPainter& p, QPointF from, QPointF to) {
    p.drawLine(from, to);
    // Reversed from the tip back to the shaft, so both head strokes start at the tip and point
    // back along the line.
    const QLineF line(to, from);
    for (double turn : {20.0, -20.0}) {
        QLineF head = line;
        // Each head stroke is 6 pixels long, turned 20 degrees to either side of the shaft.
        head.setLength(6);
        head.setAngle(line.angle() + turn);
        p.drawLine(head);
    }
}

// A dimension between a and b along the line, with the label beside its middle.
void Dimension(QPainter& p, QPointF a, QPointF b, const QString& label, QPointF labelOffset) {
    const QPointF middle = (a + b) / 2;
    // Two arrows from the middle outward, so the heads sit at a and b.
    Arrow(p, middle, a);
    Arrow(p, middle, b);
    p.drawText(middle + labelOffset, label);
}

}  // namespace

QPixmap TaperDrawing(QSize size) {
    QPixmap picture(size);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(14);
    p.setFont(font);

    const double w = size.width();
    const double hgt = size.height();
    // For the dialog's 346 by 384 pixels, lower is at about (145.3, 322.6) and upper at about
    // (228.4, 46.1).
    const QPointF lower(w * 0.42, hgt * 0.84);
    const QPointF upper(w * 0.66, hgt * 0.12);
    const double radius = w * 0.07;
    const double bottomY = hgt * 0.62;  // the workpiece's bottom face
    const double topY = hgt * 0.40;

    // Workpiece.
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(QColor(0xD8, 0xD8, 0xD8));
    p.drawRect(QRectF(QPointF(w * 0.18, topY), QPointF(w * 0.86, bottomY)));
    // Guide wheels.
    p.setBrush(QColor(0xB0, 0xC8, 0xE8));
    p.drawEllipse(lower, radius, radius);
    p.drawEllipse(upper, radius, radius);
    p.setBrush(Qt::NoBrush);
    // The lower guide's vertical.
    p.setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
    // Dashed verticals rise from both wheel centres: the one from the lower wheel is the reference
    // for A and M, the upper one a short stub to carry D.
    p.drawLine(QPointF(lower.x(), lower.y()), QPointF(lower.x(), upper.y() - radius));
    p.drawLine(QPointF(upper.x(), upper.y()), QPointF(upper.x(), upper.y() - radius * 1.4));
    // The wire.
    p.setPen(QPen(Qt::red, 2));
    p.drawLine(lower, upper);

    p.setPen(QPen(Qt::blue, 1));
    // t is the drawn wire's horizontal run per unit of height; with the points above, t ≈ 83.0 /
    // 276.5 ≈ 0.300.
    const double t = (upper.x() - lower.x()) / (lower.y() - upper.y());
    // Where the wire crosses the bottom face: bottomY ≈ 238.1, so bottomX ≈ 145.3 + 84.5 × 0.300 ≈
    // 170.7.
    const double bottomX = lower.x() + (lower.y() - bottomY) * t;
    // A: the angle between the vertical and the wire at the lower wheel.
    const QRectF arc(lower.x() - 34, lower.y() - 34, 68, 68);
    // Qt measures arcs in sixteenths of a degree from three o'clock; starting at 90 degrees and
    // with a negative span, the arc runs clockwise from the vertical to the wire, about 16.7
    // degrees here.
    p.drawArc(arc, 90 * 16, static_cast<int>(-std::atan(t) * 180 / 3.141592653589793 * 16));
    p.drawText(QPointF(lower.x() + 6, lower.y() - 40), QStringLiteral("A"));
    // H and h on the left.
    const double left = w * 0.08;
    p.drawLine(QPointF(left - 4, upper.y()), QPointF(upper.x() - radius, upper.y()));
    p.drawLine(QPointF(left - 4, lower.y()), QPointF(lower.x() - radius, lower.y()));
    Dimension(p, QPointF(left, upper.y()), QPointF(left, lower.y()), QStringLiteral("H"),
              QPointF(4, 0));
    const double left2 = w * 0.26;
    Dimension(p, QPointF(left2, bottomY), QPointF(left2, lower.y()), QStringLiteral("h"),
              QPointF(4, 0));
    // D at the top, M at the bottom face.
    const double dY = upper.y() - radius * 1.2;
    // D spans the two wheel centres' horizontal positions, just above the upper wheel.
    Dimension(p, QPointF(lower.x(), dY), QPointF(upper.x(), dY), QStringLiteral("D"),
              QPointF(-4, -4));
    const double mY = bottomY + 14;
    // A tick from the wire's crossing down past the M line marks where M ends.
    p.drawLine(QPointF(bottomX, bottomY), QPointF(bottomX, mY + 4));
    Dimension(p, QPointF(lower.x(), mY), QPointF(bottomX, mY), QStringLiteral("M"),
              QPointF(-4, 16));
    return picture;
}

QIcon TaperIcon() {
    // Transparent so the icon's corners take the background it is shown on.
    QPixmap icon(32, 32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(0xB0, 0xC8, 0xE8));
    p.drawEllipse(QPointF(10, 26), 5, 5);
    p.drawEllipse(QPointF(22, 6), 5, 5);
    p.setPen(QPen(Qt::red, 2));
    p.drawLine(QPointF(10, 26), QPointF(22, 6));
    return QIcon(icon);
}

}  // namespace dresk
