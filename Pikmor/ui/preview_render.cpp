// QPainter side of the preview drawing.

#include "Pikmor/ui/preview_render.h"

#include <QPainter>
#include <cmath>

namespace pikmor {

namespace {

// The picture scaled into the box with a 5-pixel margin on its tighter side.
void RenderPicture(QPainter& painter, const RenderInput& input) {
    // The caller must pass a non-null picture; RenderBox checks this before calling.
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
    // Scale factors for the box less a 5-pixel margin on each side; the smaller factor marks the
    // tighter side.
    const double sx = (w - 10) / static_cast<double>(picture.width());
    const double sy = (h - 10) / static_cast<double>(picture.height());
    // Example: a 210x110 box and a 100x100 picture give sx 2.0 and sy 1.0, so the else branch
    // runs: t 5, b 105, o = (210 - 100) / 2 = 55, and the picture is drawn at 55,5 with size
    // 100x100.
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

namespace {

// Lines and arcs, or the pick-box sample, as black pixels.
PixelMask DrawnPixels(const RenderInput& input, const StopRequest& stop) {
    const int width = input.size.width();
    const int height = input.size.height();
    // Mode 3 draws only the sample box, so it needs no model and never consults stop.
    if (input.mode == 3) {
        PixelMask mask(width, height);
        DrawPickBoxSample(width, height, input.sampleSize, mask);
        return mask;
    }
    // Without a model the mask stays empty, so only the face colour shows.
    if (!input.model) {
        return PixelMask(width, height);
    }
    return DrawGeometryMask(*input.model, BoxView{input.fit, height}, width, stop, input.threads);
}

}  // namespace

void RenderBox(QPainter& painter, const RenderInput& input, const StopRequest& stop) {
    // Modes 0, 1 and 3 go through the offscreen image. RenderBoxImage sends mode 2 and
    // out-of-range modes back here, and both functions test the same condition, so they never call
    // each other in a loop.
    if (input.mode == 2 || input.mode < 0 || input.mode > 3) {
        painter.fillRect(QRect(QPoint(0, 0), input.size), input.face);
        if (input.mode == 2 && input.picture && !stop()) {
            RenderPicture(painter, input);
        }
        return;
    }
    painter.drawImage(0, 0, RenderBoxImage(input, stop));
}

QImage RenderBoxImage(const RenderInput& input, const StopRequest& stop) {
    // expandedTo keeps the image at least 1x1 for an empty size; the mask then has no pixels to
    // copy.
    QImage image(input.size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(input.face);
    if (input.mode == 2 || input.mode < 0 || input.mode > 3) {
        QPainter painter(&image);
        RenderBox(painter, input, stop);
        return image;
    }
    const PixelMask mask = DrawnPixels(input, stop);
    const QRgb black = qRgb(0, 0, 0);
    for (int y = 0; y < mask.Height(); ++y) {
        // Format_RGB32 holds one QRgb per pixel, so a scan line can be written as a QRgb array.
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < mask.Width(); ++x) {
            if (mask.At(x, y)) {
                row[x] = black;
            }
        }
    }
    return image;
}

}  // namespace pikmor
