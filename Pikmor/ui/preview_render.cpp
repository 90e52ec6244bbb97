// QPainter side of the preview drawing.

#include "Pikmor/ui/preview_render.h"

#include <QPainter>
#include <cmath>

namespace pikmor {

namespace {

class PainterCanvas : public PixelCanvas {
  public:
    explicit PainterCanvas(QPainter& painter) : painter_(painter) {}
    void Segment(int x1, int y1, int x2, int y2) override { painter_.drawLine(x1, y1, x2, y2); }

  private:
    QPainter& painter_;
};

// The picture scaled into the box with a 5-pixel margin on its tighter side.
void RenderPicture(QPainter& painter, const RenderInput& input) {
    const QImage& picture = *input.picture;
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) {
        return;
    }
    int l = 0;
    int t = 0;
    int r = input.size.width();
    int b = input.size.height();
    const int w = r - l;
    const int h = b - t;
    const double sx = (w - 10) / static_cast<double>(picture.width());
    const double sy = (h - 10) / static_cast<double>(picture.height());
    if (sy > sx) {
        l += 5;
        r -= 5;
        const int o = static_cast<int>(std::trunc(h - picture.height() * sx)) / 2;
        t += o;
        b -= o;
    } else {
        t += 5;
        b -= 5;
        const int o = static_cast<int>(std::trunc(w - picture.width() * sy)) / 2;
        l += o;
        r -= o;
    }
    painter.drawImage(QRect(l, t, r - l, b - t), picture);
}

}  // namespace

void RenderBox(QPainter& painter, const RenderInput& input, const StopRequest& stop) {
    const QRect client(QPoint(0, 0), input.size);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 0));
    painter.fillRect(client, input.face);
    switch (input.mode) {
        case 0:
        case 1:
            if (input.model) {
                PainterCanvas canvas(painter);
                DrawGeometry(*input.model, BoxView{input.fit, input.size.height()}, canvas, stop);
            }
            break;
        case 2:
            if (input.picture && !stop()) {
                RenderPicture(painter, input);
            }
            break;
        case 3: {
            PainterCanvas canvas(painter);
            DrawPickBoxSample(input.size.width(), input.size.height(), input.sampleSize, canvas);
            break;
        }
        default:
            break;
    }
}

QImage RenderBoxImage(const RenderInput& input, const StopRequest& stop) {
    QImage image(input.size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    QPainter painter(&image);
    RenderBox(painter, input, stop);
    return image;
}

}  // namespace pikmor
