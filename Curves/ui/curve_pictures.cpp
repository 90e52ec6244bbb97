#include "Curves/ui/curve_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <cmath>
#include <functional>

#include "curve_preview/plane_geometry.h"

namespace curves {

namespace {

// Model coordinates (y up, origin at the centre of the area, unit = half the smaller side).
class Frame {
  public:
    Frame(const QRectF& area, double cx = 0, double cy = 0)
        : centre_(area.center()),
          unit_(std::min(area.width(), area.height()) / 2),
          cx_(cx),
          cy_(cy) {}

    QPointF operator()(double x, double y) const {
        return {centre_.x() + (x - cx_) * unit_, centre_.y() - (y - cy_) * unit_};
    }
    double Scale(double length) const { return length * unit_; }

  private:
    QPointF centre_;
    double unit_;
    double cx_;
    double cy_;
};

QPointF Polar(double r, double a) {
    return {r * std::cos(a), r * std::sin(a)};
}

void Label(QPainter& painter, QPointF at, const QString& text) {
    painter.drawText(at, text);
}

void Dashed(QPainter& painter, QPointF a, QPointF b) {
    const QPen pen = painter.pen();
    painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
    painter.drawLine(a, b);
    painter.setPen(pen);
}

void Curve(QPainter& painter, const Frame& f, double t0, double t1,
           const std::function<QPointF(double)>& at) {
    QPainterPath path;
    for (int i = 0; i <= 200; ++i) {
        const QPointF p = at(t0 + (t1 - t0) * i / 200);
        const QPointF q = f(p.x(), p.y());
        if (i == 0) {
            path.moveTo(q);
        } else {
            path.lineTo(q);
        }
    }
    painter.drawPath(path);
}

void SmallFont(QPainter& painter) {
    QFont font = painter.font();
    font.setPointSize(8);
    painter.setFont(font);
}

}  // namespace

void PaintEllipsePicture(QPainter& painter, const QRectF& area) {
    SmallFont(painter);
    const Frame f(area);
    const double w = pi / 6;
    const double a = 0.85;
    const double b = 0.5;
    Curve(painter, f, 0, 2 * pi, [&](double t) {
        const double x = a * std::cos(t);
        const double y = b * std::sin(t);
        return QPointF(x * std::cos(w) - y * std::sin(w), x * std::sin(w) + y * std::cos(w));
    });
    Dashed(painter, f(-0.95, 0), f(0.95, 0));
    const QPointF major = Polar(a, w);
    const QPointF minor = Polar(b, w + pi / 2);
    painter.drawLine(f(-major.x(), -major.y()), f(major.x(), major.y()));
    painter.drawLine(f(-minor.x(), -minor.y()), f(minor.x(), minor.y()));
    Curve(painter, f, 0, w, [](double t) { return Polar(0.3, t); });
    Label(painter, f(0.32, 0.04), QStringLiteral("旋转角度"));
    Label(painter, f(0.25, 0.42), QStringLiteral("长半轴"));
    Label(painter, f(-0.55, 0.5), QStringLiteral("短半轴"));
}

void PaintParabolaPicture(QPainter& painter, const QRectF& area) {
    SmallFont(painter);
    const Frame f(area, 0.45, 0.05);
    const double k = 0.25;
    const double t1 = -1;
    const double t2 = 1.9;
    Dashed(painter, f(-0.1, 0), f(1.05, 0));
    Dashed(painter, f(0, -0.5), f(0, 0.6));
    Curve(painter, f, t1 - 0.3, t2 + 0.1, [&](double t) { return QPointF(k * t * t, k * t); });
    const QPointF p1(k * t1 * t1, k * t1);
    const QPointF p2(k * t2 * t2, k * t2);
    painter.drawEllipse(f(p1.x(), p1.y()), 2, 2);
    painter.drawEllipse(f(p2.x(), p2.y()), 2, 2);
    Label(painter, f(p1.x() + 0.04, p1.y() - 0.02), QStringLiteral("t1"));
    Label(painter, f(p2.x() - 0.12, p2.y() + 0.05), QStringLiteral("t2"));
    // L1 below, L2 on the right, y2 from the axis up to the t2 point.
    painter.drawLine(f(p1.x(), -0.42), f(p2.x(), -0.42));
    Label(painter, f((p1.x() + p2.x()) / 2 - 0.05, -0.48), QStringLiteral("L1"));
    painter.drawLine(f(p2.x() + 0.06, p1.y()), f(p2.x() + 0.06, p2.y()));
    Label(painter, f(p2.x() + 0.08, 0.1), QStringLiteral("L2"));
    painter.drawLine(f(p2.x() - 0.12, 0), f(p2.x() - 0.12, p2.y()));
    Label(painter, f(p2.x() - 0.3, 0.22), QStringLiteral("y2"));
    painter.drawEllipse(f(k / 4, 0), 2, 2);
    Label(painter, f(0.03, -0.12), QStringLiteral("准距"));
}

void PaintPolygonPicture(QPainter& painter, const QRectF& area) {
    SmallFont(painter);
    const Frame f(area);
    const double r = 0.8;
    const double d = 2 * pi / 5;
    const double a0 = pi / 2;
    for (int i = 0; i < 5; ++i) {
        const QPointF p = Polar(r, a0 + i * d);
        const QPointF q = Polar(r, a0 + (i + 1) * d);
        painter.drawLine(f(p.x(), p.y()), f(q.x(), q.y()));
    }
    const QPen pen = painter.pen();
    painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
    painter.drawEllipse(f(0, 0), f.Scale(r), f.Scale(r));
    painter.drawEllipse(f(0, 0), f.Scale(r * std::cos(d / 2)), f.Scale(r * std::cos(d / 2)));
    painter.setPen(pen);
    Dashed(painter, f(0, 0), f(0.95, 0));
    painter.drawLine(f(0, 0), f(0, r));
    Curve(painter, f, 0, a0, [](double t) { return Polar(0.2, t); });
    Label(painter, f(0.2, 0.2), QStringLiteral("起始角度"));
    Label(painter, f(-0.95, 0.85), QStringLiteral("外接圆"));
    Label(painter, f(-0.25, -0.45), QStringLiteral("内切圆"));
    const QPointF side = Polar(r * std::cos(d / 2) + 0.06, a0 + 2.5 * d);
    Label(painter, f(side.x(), side.y() - 0.1), QStringLiteral("边长"));
}

void PaintSpiralPicture(QPainter& painter, const QRectF& area) {
    SmallFont(painter);
    const Frame f(area);
    const double b1 = pi / 2;
    const double b2 = 440 * pi / 180;
    const double r1 = 0.35;
    const double r2 = 0.9;
    const auto rho = [&](double b) { return r1 + (r2 - r1) * (b - b1) / (b2 - b1); };
    Dashed(painter, f(-0.95, 0), f(0.95, 0));
    Dashed(painter, f(0, -0.95), f(0, 0.95));
    Curve(painter, f, b1, b2, [&](double b) { return Polar(rho(b), b); });
    const QPointF end = Polar(r2, b2);
    painter.drawLine(f(0, 0), f(0, r1));
    painter.drawLine(f(0, 0), f(end.x(), end.y()));
    Label(painter, f(-0.3, 0.15), QStringLiteral("起始点半径"));
    Label(painter, f(0.25, 0.55), QStringLiteral("终止点半径"));
    Curve(painter, f, 0, b2 - 2 * pi, [](double t) { return Polar(0.15, t); });
    Label(painter, f(0.15, -0.12), QStringLiteral("终止点角度"));
    painter.drawEllipse(f(0, r1), 2, 2);
    Label(painter, f(-0.6, 0.45), QStringLiteral("起始点角度"));
}

}  // namespace curves
