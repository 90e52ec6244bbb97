#include "Curves/ui/curve_pictures.h"

#include <QPainter>
#include <QRectF>
#include <cmath>

#include "Curves/gear_data.h"
#include "Curves/gear_outline.h"
#include "curve_preview/plane_geometry.h"
#include "curve_preview/preview_geometry.h"
#include "curve_preview/ui/picture_drawing.h"

namespace curves {

void PaintEllipsePicture(QPainter& painter, const QRectF& area) {
    SmallFont(painter);
    const PictureFrame f(area);
    const double w = pi / 6;
    const double a = 0.85;
    const double b = 0.5;
    PictureCurve(painter, f, 0, 2 * pi, [&](double t) {
        const double x = a * std::cos(t);
        const double y = b * std::sin(t);
        return QPointF(x * std::cos(w) - y * std::sin(w), x * std::sin(w) + y * std::cos(w));
    });
    DashedLine(painter, f(-0.95, 0), f(0.95, 0));
    const QPointF major = Polar(a, w);
    const QPointF minor = Polar(b, w + pi / 2);
    painter.drawLine(f(-major.x(), -major.y()), f(major.x(), major.y()));
    painter.drawLine(f(-minor.x(), -minor.y()), f(minor.x(), minor.y()));
    PictureCurve(painter, f, 0, w, [](double t) { return Polar(0.3, t); });
    PictureLabel(painter, f(0.32, 0.04), QStringLiteral("旋转角度"));
    PictureLabel(painter, f(0.25, 0.42), QStringLiteral("长半轴"));
    PictureLabel(painter, f(-0.55, 0.5), QStringLiteral("短半轴"));
}

void PaintParabolaPicture(QPainter& painter, const QRectF& area) {
    SmallFont(painter);
    const PictureFrame f(area, 0.45, 0.05);
    const double k = 0.25;
    const double t1 = -1;
    const double t2 = 1.9;
    DashedLine(painter, f(-0.1, 0), f(1.05, 0));
    DashedLine(painter, f(0, -0.5), f(0, 0.6));
    PictureCurve(painter, f, t1 - 0.3, t2 + 0.1,
                 [&](double t) { return QPointF(k * t * t, k * t); });
    const QPointF p1(k * t1 * t1, k * t1);
    const QPointF p2(k * t2 * t2, k * t2);
    painter.drawEllipse(f(p1.x(), p1.y()), 2, 2);
    painter.drawEllipse(f(p2.x(), p2.y()), 2, 2);
    PictureLabel(painter, f(p1.x() + 0.04, p1.y() - 0.02), QStringLiteral("t1"));
    PictureLabel(painter, f(p2.x() - 0.12, p2.y() + 0.05), QStringLiteral("t2"));
    // L1 below, L2 on the right, y2 from the axis up to the t2 point.
    painter.drawLine(f(p1.x(), -0.42), f(p2.x(), -0.42));
    PictureLabel(painter, f((p1.x() + p2.x()) / 2 - 0.05, -0.48), QStringLiteral("L1"));
    painter.drawLine(f(p2.x() + 0.06, p1.y()), f(p2.x() + 0.06, p2.y()));
    PictureLabel(painter, f(p2.x() + 0.08, 0.1), QStringLiteral("L2"));
    painter.drawLine(f(p2.x() - 0.12, 0), f(p2.x() - 0.12, p2.y()));
    PictureLabel(painter, f(p2.x() - 0.3, 0.22), QStringLiteral("y2"));
    painter.drawEllipse(f(k / 4, 0), 2, 2);
    PictureLabel(painter, f(0.03, -0.12), QStringLiteral("准距"));
}

void PaintPolygonPicture(QPainter& painter, const QRectF& area) {
    SmallFont(painter);
    const PictureFrame f(area);
    const double r = 0.8;
    const double d = 2 * pi / 5;
    const double a0 = pi / 2;
    for (int i = 0; i < 5; ++i) {
        const QPointF p = Polar(r, a0 + i * d);
        const QPointF q = Polar(r, a0 + (i + 1) * d);
        painter.drawLine(f(p.x(), p.y()), f(q.x(), q.y()));
    }
    const double inner = r * std::cos(d / 2);
    const QPen pen = painter.pen();
    painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
    painter.drawEllipse(f(0, 0), f.Scale(r), f.Scale(r));
    painter.drawEllipse(f(0, 0), f.Scale(inner), f.Scale(inner));
    painter.setPen(pen);
    DashedLine(painter, f(0, 0), f(0.95, 0));
    // The circumscribed radius up to the first corner, the inscribed one down to the middle
    // of the opposite side.
    painter.drawLine(f(0, 0), f(0, r));
    const QPointF foot = Polar(inner, a0 + 2.5 * d);
    painter.drawLine(f(0, 0), f(foot));
    PictureCurve(painter, f, 0, a0, [](double t) { return Polar(0.2, t); });
    PictureLabel(painter, f(0.2, 0.2), QStringLiteral("起始角度"));
    PictureLabel(painter, f(-0.95, 0.85), QStringLiteral("外接圆"));
    PictureLabel(painter, f(0.05, -0.4), QStringLiteral("内切圆"));
    const QPointF side = Polar(inner + 0.06, a0 + 2.5 * d);
    PictureLabel(painter, f(side.x(), side.y() - 0.1), QStringLiteral("边长"));
}

void PaintSpiralPicture(QPainter& painter, const QRectF& area) {
    SmallFont(painter);
    const PictureFrame f(area);
    // A turn and a quarter: the end angle is seen to run on past a whole turn.
    const double b1 = pi / 4;
    const double b2 = b1 + 2 * pi + pi / 2;
    const double r1 = 0.25;
    const double r2 = 0.9;
    const auto rho = [&](double b) { return r1 + (r2 - r1) * (b - b1) / (b2 - b1); };
    DashedLine(painter, f(-0.95, 0), f(0.95, 0));
    DashedLine(painter, f(0, -0.95), f(0, 0.95));
    PictureCurve(painter, f, b1, b2, [&](double b) { return Polar(rho(b), b); });
    const QPointF start = Polar(r1, b1);
    const QPointF end = Polar(r2, b2);
    painter.drawLine(f(0, 0), f(start));
    painter.drawLine(f(0, 0), f(end));
    painter.drawEllipse(f(start), 2, 2);
    painter.drawEllipse(f(end), 2, 2);
    // The start angle from the x axis; the end angle from it through a whole turn and on.
    PictureArc(painter, f, {0, 0}, 0.1, 0, b1);
    const auto mark = [&](double t) { return Polar(0.14 + 0.06 * t / b2, t); };
    PictureCurve(painter, f, 0, b2, mark);
    painter.drawLine(f(Polar(r1 / 2, b1)), f(0.5, 0.72));
    PictureLabel(painter, f(0.42, 0.78), QStringLiteral("起始点半径"));
    PictureLabel(painter, f(-0.9, 0.8), QStringLiteral("终止点半径"));
    painter.drawLine(f(Polar(0.1, b1 / 2)), f(0.55, -0.74));
    PictureLabel(painter, f(0.4, -0.9), QStringLiteral("起始点角度"));
    painter.drawLine(f(mark(5 * pi / 4)), f(-0.55, -0.74));
    PictureLabel(painter, f(-0.95, -0.9), QStringLiteral("终止点角度"));
}

void PaintInvolutePicture(QPainter& painter, const QRectF& area) {
    SmallFont(painter);
    const PictureFrame f(area, 0.3, 0.3);
    const double r = 0.42;
    const double t1 = pi / 4;
    const double t2 = 3 * pi / 4;
    const auto involute = [r](double t) {
        return QPointF(r * (std::cos(t) + t * std::sin(t)), r * (std::sin(t) - t * std::cos(t)));
    };
    DashedLine(painter, f(-0.6, 0), f(1.2, 0));
    painter.drawEllipse(f(0, 0), f.Scale(r), f.Scale(r));
    // The involute leaves the base circle on the x axis; the part drawn runs from t1 to t2.
    const QPen pen = painter.pen();
    painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
    PictureCurve(painter, f, 0, t1, involute);
    painter.setPen(pen);
    PictureCurve(painter, f, t1, t2, involute);
    for (const double t : {t1, t2}) {
        const QPointF touch = Polar(r, t);
        painter.drawLine(f(0, 0), f(touch));
        DashedLine(painter, f(touch), f(involute(t)));
        painter.drawEllipse(f(involute(t)), 2, 2);
    }
    PictureArc(painter, f, {0, 0}, 0.15, 0, t1);
    PictureArc(painter, f, {0, 0}, 0.25, 0, t2);
    painter.drawLine(f(Polar(0.15, t1 / 2)), f(0.55, -0.25));
    PictureLabel(painter, f(0.5, -0.36), QStringLiteral("起始角度"));
    painter.drawLine(f(Polar(0.25, 0.62 * t2)), f(-0.24, 0.5));
    PictureLabel(painter, f(-0.62, 0.54), QStringLiteral("终止角度"));
    painter.drawLine(f(0, 0), f(Polar(r, -2 * pi / 3)));
    PictureLabel(painter, f(-0.62, -0.56), QStringLiteral("基圆半径"));
}

void PaintRackPicture(QPainter& painter, const QRectF& area) {
    SmallFont(painter);
    painter.setClipRect(area);
    const PictureFrame f(area, 0, 0.5);
    // The clearance is drawn larger than a real one, so it can be read.
    const double alpha = 20 * pi / 180;
    const double m = 0.4;
    const double c = 0.5;
    const double p = pi * m;
    const double hf = (1 + c) * m;
    const double h = m + hf;
    const double xL = -p / 4 - hf * std::tan(alpha);
    const double xT = -p / 4 + m * std::tan(alpha);
    painter.drawLine(f(-0.95, 0), f(xL, 0));
    painter.drawLine(f(xL, 0), f(xT, h));
    painter.drawLine(f(xT, h), f(-xT, h));
    painter.drawLine(f(-xT, h), f(-xL, 0));
    painter.drawLine(f(-xL, 0), f(0.95, 0));
    // Pitch line, and the tip line of the mating tooth that leaves the clearance.
    DashedLine(painter, f(-0.95, hf), f(0.95, hf));
    DashedLine(painter, f(-xL, c * m), f(0.95, c * m));
    // Pressure angle between the flank and the normal of the pitch line.
    const QPointF pitch(-p / 4, hf);
    DashedLine(painter, f(pitch.x(), hf - 0.15), f(pitch.x(), h + 0.1));
    PictureArc(painter, f, pitch, 0.34, pi / 2 - alpha, pi / 2);
    PictureLabel(painter, f(-0.78, h - 0.08), QStringLiteral("压力角"));
    // Addendum from the pitch line to the tip line.
    DashedLine(painter, f(-xT, h), f(0.55, h));
    Dimension(painter, f(0.45, hf), f(0.45, h));
    PictureLabel(painter, f(0.5, (hf + h) / 2 - 0.04), QStringLiteral("齿顶高"));
    // Clearance from the root line to the mating tip line.
    Dimension(painter, f(0.8, 0), f(0.8, c * m));
    PictureLabel(painter, f(0.55, c * m + 0.1), QStringLiteral("齿顶隙"));
    painter.setClipping(false);
}

namespace {

// A gear of 20 teeth, module 2, built once by the outline construction itself.
struct GearToothModel {
    CPrevLayer layer;
    double pitchRadius = 0;
    double tipRadius = 0;
    double rootRadius = 0;
    double module = 2;
    // Larger than a standard one, so that the clearance can be read.
    double clearance = 0.5;
    double fillet = 0;
    uint32_t teeth = 20;
};

const GearToothModel& GearTooth() {
    static const GearToothModel model = [] {
        GearToothModel g;
        GearParameters parameters;
        parameters.data.z = g.teeth;
        parameters.data.m = g.module;
        parameters.data.c = g.clearance;
        RecalculateGearData(parameters.data, kCoefficientMode);
        parameters.rootFillet = 0.38 * g.module;
        parameters.effectiveTeeth = g.teeth;
        parameters.startAngle = 90;
        g.layer.tolerance = 0.002;
        CGearOutline outline(g.layer, parameters);
        outline.Build();
        g.pitchRadius = outline.r;
        g.tipRadius = outline.ra;
        g.rootRadius = outline.rf;
        g.fillet = parameters.rootFillet;
        return g;
    }();
    return model;
}

}  // namespace

void PaintGearToothPicture(QPainter& painter, const QRectF& area) {
    SmallFont(painter);
    painter.setClipRect(area);
    const GearToothModel& g = GearTooth();
    const PictureFrame f(area, 0, (g.tipRadius + g.rootRadius) / 2 - 0.5, 2.0 / 9);
    PaintLayer(painter, f, g.layer);
    const double top = pi / 2;
    const double step = 2 * pi / g.teeth;
    DashedArc(painter, f, {0, 0}, g.pitchRadius, top - step, top + step);
    // Addendum, measured in the left-hand space from the pitch circle to the tip circle.
    const double addendumAt = top + 0.3 * step;
    DashedArc(painter, f, {0, 0}, g.tipRadius, top, addendumAt + 0.03);
    Dimension(painter, f(Polar(g.pitchRadius, addendumAt)), f(Polar(g.tipRadius, addendumAt)));
    PictureLabel(painter, f(-4.1, g.pitchRadius + 0.7), QStringLiteral("齿顶高"));
    // Clearance: the mating tip circle stands above the root circle in the left-hand space.
    const double gap = top + step / 2;
    const double mateTip = g.rootRadius + g.clearance * g.module;
    DashedArc(painter, f, {0, 0}, mateTip, gap - 0.07, gap + 0.07);
    const QPointF clearanceFoot = Polar(g.rootRadius, gap);
    Dimension(painter, f(clearanceFoot), f(Polar(mateTip, gap)));
    PictureLabel(painter, f(clearanceFoot.x() - 0.7, clearanceFoot.y() - 0.9),
                 QStringLiteral("齿顶隙"));
    // Root fillet: the radius of the fillet on the right-hand flank of the top tooth.
    for (const CPrevArc& arc : g.layer.arcs) {
        const double centreAngle = std::atan2(arc.centreY, arc.centreX);
        if (std::fabs(arc.radius - g.fillet) > 0.05 * g.fillet || centreAngle > top ||
            centreAngle < top - step / 2) {
            continue;
        }
        const double a = (arc.startAngle + arc.endAngle) / 2;
        const QPointF centre(arc.centreX, arc.centreY);
        const QPointF on = centre + Polar(arc.radius, a);
        painter.drawLine(f(centre), f(on));
        Arrowhead(painter, f(on), f(centre));
        const QPointF label(0.6, g.rootRadius - 1.5);
        painter.drawLine(f(centre), f(label.x() + 1.2, label.y() + 0.55));
        PictureLabel(painter, f(label), QStringLiteral("齿根圆弧半径"));
        break;
    }
    painter.setClipping(false);
}

}  // namespace curves
