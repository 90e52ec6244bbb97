#pragma once
// The pictures of the curve dialogs: each shows its curve with the values the dialog asks for.

class QPainter;
class QRectF;

namespace curves {

void PaintEllipsePicture(QPainter& painter, const QRectF& area);
void PaintParabolaPicture(QPainter& painter, const QRectF& area);
void PaintPolygonPicture(QPainter& painter, const QRectF& area);
void PaintSpiralPicture(QPainter& painter, const QRectF& area);
void PaintInvolutePicture(QPainter& painter, const QRectF& area);
void PaintRackPicture(QPainter& painter, const QRectF& area);
// One external tooth of a spur gear with its pitch circle, addendum, clearance and root fillet.
void PaintGearToothPicture(QPainter& painter, const QRectF& area);

}  // namespace curves
