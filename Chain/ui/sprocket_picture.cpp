#include "Chain/ui/sprocket_picture.h"

#include <QPainter>
#include <QRectF>
#include <cmath>

#include "Chain/sprocket.h"
#include "curve_preview/plane_geometry.h"
#include "curve_preview/preview_geometry.h"
#include "curve_preview/ui/picture_drawing.h"

namespace chain {

namespace {

// A sprocket of 12 teeth for a chain of pitch 8 and rollers of 5, built once by the
// generator itself and turned so that two gaps lie symmetrically at the top.
struct SprocketModel {
    curves::CPrevLayer layer;
    SprocketParameters parameters;
    double pitchRadius = 0;
    double turn = 0;
};

const SprocketModel& Sprocket() {
    static const SprocketModel model = [] {
        SprocketModel s;
        s.parameters.z = 12;
        s.parameters.e = 12;
        GenerateSprocket(s.layer, s.parameters);
        s.pitchRadius = s.parameters.p / (2 * std::sin(curves::pi / s.parameters.z));
        s.turn = curves::pi / 2 - curves::pi / s.parameters.z;
        for (curves::CPrevLine& line : s.layer.lines) {
            line.Rotate(s.turn);
        }
        for (curves::CPrevArc& arc : s.layer.arcs) {
            arc.Rotate(s.turn);
        }
        return s;
    }();
    return model;
}

}  // namespace

void PaintSprocketPicture(QPainter& painter, const QRectF& area) {
    using curves::Polar;
    curves::SmallFont(painter);
    painter.setClipRect(area);
    const SprocketModel& s = Sprocket();
    const double step = 2 * curves::pi / s.parameters.z;
    const curves::PictureFrame f(area, 0, s.pitchRadius, 2.0 / 14);
    curves::PaintLayer(painter, f, s.layer);
    // The roller seats of the two gaps; the roller sits in the left one.
    const QPointF right = Polar(s.pitchRadius, s.turn);
    const QPointF left = Polar(s.pitchRadius, s.turn + step);
    const double roller = s.parameters.dr / 2;
    painter.drawEllipse(f(left), f.Scale(roller), f.Scale(roller));
    painter.drawEllipse(f(right), 1.5, 1.5);
    // Roller diameter across the roller, its label below the sprocket's rim.
    const QPointF across(roller, 0);
    curves::Dimension(painter, f(left - across), f(left + across));
    const QPointF rollerLabel = f(left.x() - 2.5, left.y() - 4.2);
    painter.drawLine(f(left.x() - 0.8, left.y()), rollerLabel + QPointF(20, -11));
    curves::PictureLabel(painter, rollerLabel, QStringLiteral("滚子直径"));
    // Chain pitch between the two seat centres, measured above the sprocket.
    const double above = s.pitchRadius + 3.8;
    curves::DashedLine(painter, f(left), f(left.x(), above + 0.6));
    curves::DashedLine(painter, f(right), f(right.x(), above + 0.6));
    curves::Dimension(painter, f(left.x(), above), f(right.x(), above));
    curves::PictureLabel(painter, f(-2.0, above + 0.8), QStringLiteral("链条节距"));
    painter.setClipping(false);
}

}  // namespace chain
