#pragma once
// The sprocket dialog's picture: two tooth gaps of a sprocket with a roller seated in one,
// the roller diameter and the chain pitch.

class QPainter;
class QRectF;

namespace chain {

void PaintSprocketPicture(QPainter& painter, const QRectF& area);

}  // namespace chain
