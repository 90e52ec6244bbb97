#pragma once
// What the curve dialogs' pictures are drawn with: a model frame with y up, white strokes,
// dashed reference lines, sampled curves, dimension arrows and small labels.

#include <QPointF>
#include <QRectF>
#include <QString>
#include <functional>

class QPainter;

namespace curves {

class CPrevLayer;

// Model coordinates (y up) around (cx, cy) at the centre of the area; one unit is scale times
// half the smaller side.
class PictureFrame {
  public:
    explicit PictureFrame(const QRectF& area, double cx = 0, double cy = 0, double scale = 1);

    QPointF operator()(double x, double y) const {
        return {centre_.x() + (x - cx_) * unit_, centre_.y() - (y - cy_) * unit_};
    }
    QPointF operator()(QPointF p) const { return (*this)(p.x(), p.y()); }
    double Scale(double length) const { return length * unit_; }

  private:
    QPointF centre_;
    double unit_;
    double cx_;
    double cy_;
};

QPointF Polar(double r, double a);

void PictureLabel(QPainter& painter, QPointF at, const QString& text);
void DashedLine(QPainter& painter, QPointF a, QPointF b);
// The curve t -> at(t) over [t0, t1] in model coordinates, as 200 strokes.
void PictureCurve(QPainter& painter, const PictureFrame& f, double t0, double t1,
                  const std::function<QPointF(double)>& at);
// The arc of radius r about centre from angle a0 to a1 (radians, model coordinates).
void PictureArc(QPainter& painter, const PictureFrame& f, QPointF centre, double r, double a0,
                double a1);
void DashedArc(QPainter& painter, const PictureFrame& f, QPointF centre, double r, double a0,
               double a1);
// A measured length from a to b (screen points) with an arrowhead at each end.
void Dimension(QPainter& painter, QPointF a, QPointF b);
// An arrowhead pointing at tip from the direction of from (screen points).
void Arrowhead(QPainter& painter, QPointF tip, QPointF from);
// Every line and arc of the layer, in model coordinates.
void PaintLayer(QPainter& painter, const PictureFrame& f, const CPrevLayer& layer);
// The pictures' small font.
void SmallFont(QPainter& painter);

}  // namespace curves
