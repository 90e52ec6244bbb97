#pragma once
// Where a window's picture shows an icon: the place whose pixels are the icon's own wherever the
// icon is opaque. The about boxes of the suite's programs are checked with it.

#include <QIcon>
#include <QImage>
#include <QRect>

namespace wedm::testing {

// The rectangle of the picture (in its pixels) that shows the icon at side x side pixels; a null
// rectangle when no place does. An icon with no opaque pixel is never found.
inline QRect FindIcon(const QImage& picture, const QIcon& icon, int side = 32) {
    const QImage image = icon.pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage shown = picture.convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            opaque += qAlpha(image.pixel(x, y)) == 255 ? 1 : 0;
        }
    }
    if (image.isNull() || opaque == 0) {
        return {};
    }
    for (int top = 0; top + image.height() <= shown.height(); ++top) {
        for (int left = 0; left + image.width() <= shown.width(); ++left) {
            bool same = true;
            for (int y = 0; same && y < image.height(); ++y) {
                for (int x = 0; same && x < image.width(); ++x) {
                    const QRgb want = image.pixel(x, y);
                    same = qAlpha(want) != 255 ||
                           (shown.pixel(left + x, top + y) & 0xFFFFFF) == (want & 0xFFFFFF);
                }
            }
            if (same) {
                return {left, top, image.width(), image.height()};
            }
        }
    }
    return {};
}

}  // namespace wedm::testing
