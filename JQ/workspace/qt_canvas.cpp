/*
 * Turns the view's canvas calls into QPainter drawing. QtCanvas draws lines, point marks, fills
 * and white-on-black text on a painter it is given. ImageTextCanvas opens a painter on its own
 * image only when text is first drawn or measured. Colours arrive as packed integers and ColourOf
 * unpacks them.
 */
#include "JQ/workspace/qt_canvas.h"

#include <QFontMetrics>
#include <QPen>
#include <QPolygon>
#include <QString>

namespace jq {

QColor ColourOf(std::uint32_t colour) {
    // The low byte is red, the next byte is green and the third is blue, so 0x0000FF gives pure
    // red. The top byte is ignored.
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

// Lines and polylines never fill, so the point marks' white fill can stay set.
QtCanvas::QtCanvas(QPainter& painter) : painter_(painter) {
    painter_.setBrush(Qt::white);
}

void QtCanvas::SetPen(const CanvasPen& pen) {
    QPen qpen(ColourOf(pen.colour));
    qpen.setWidth(pen.width);
    // A cosmetic pen keeps its width in device pixels whatever transform the painter has.
    qpen.setCosmetic(true);
    // Any style not listed keeps QPen's default solid line.
    switch (pen.style) {
        case PenStyle::kDash:
            qpen.setStyle(Qt::DashLine);
            break;
        case PenStyle::kDashDotDot:
            qpen.setStyle(Qt::DashDotDotLine);
            break;
        case PenStyle::kSolid:
            qpen.setStyle(Qt::SolidLine);
            break;
    }
    painter_.setPen(qpen);
}

void QtCanvas::Segment(int x1, int y1, int x2, int y2) {
    painter_.drawLine(x1, y1, x2, y2);
}

void QtCanvas::Polyline(const CanvasPoint* points, std::size_t count) {
    QPolygon polygon(static_cast<int>(count));
    for (std::size_t i = 0; i < count; ++i) {
        polygon.setPoint(static_cast<int>(i), points[i].x, points[i].y);
    }
    painter_.drawPolyline(polygon);
}

void QtCanvas::Dot(int x, int y) {
    const QPen& pen = painter_.pen();
    // The mark is rendered once into an image and reused until the painter's pen changes.
    if (dot_.isNull() || pen != dotPen_) {
        dotPen_ = pen;
        dotMargin_ = pen.width() + 1;
        // The margin leaves room for the pen outside the 5-pixel circle. A width of 1 gives a
        // margin of 2 and a 9-pixel image.
        const int side = 5 + 2 * dotMargin_;
        dot_ = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
        dot_.fill(Qt::transparent);
        QPainter stamp(&dot_);
        stamp.setRenderHints(painter_.renderHints());
        stamp.setPen(pen);
        stamp.setBrush(painter_.brush());
        stamp.drawEllipse(dotMargin_, dotMargin_, 5, 5);
    }
    // Offsetting by 2 plus the margin lines the circle's 5-pixel box up around the point, so the
    // mark is centred on it.
    painter_.drawImage(x - 2 - dotMargin_, y - 2 - dotMargin_, dot_);
}

void QtCanvas::FillRect(const CanvasRect& rect, std::uint32_t colour) {
    painter_.fillRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                      ColourOf(colour));
}

void QtCanvas::Text(const CanvasRect& box, std::u16string_view text) {
    painter_.save();
    const QRect area(box.left, box.top, box.right - box.left, box.bottom - box.top);
    // The box is filled black first, so the text shows white on a black label.
    painter_.fillRect(area, Qt::black);
    painter_.setPen(Qt::white);
    painter_.drawText(area, Qt::AlignCenter, QString::fromStdU16String(std::u16string(text)));
    painter_.restore();
}

namespace {

TextExtent SizeIn(const QFont& font, std::u16string_view text) {
    const QFontMetrics metrics(font);
    const QString shown = QString::fromStdU16String(std::u16string(text));
    return TextExtent{metrics.horizontalAdvance(shown), metrics.height()};
}

}  // namespace

TextExtent QtCanvas::TextSize(std::u16string_view text) {
    return SizeIn(painter_.font(), text);
}

ImageTextCanvas::~ImageTextCanvas() = default;

QPainter& ImageTextCanvas::Painter() {
    if (painter_ == nullptr) {
        // Created on first use and kept, because a paint device can have only one active painter
        // at a time.
        painter_ = std::make_unique<QPainter>(&image_);
    }
    return *painter_;
}

void ImageTextCanvas::Text(const CanvasRect& box, std::u16string_view text) {
    // A temporary QtCanvas draws on the kept painter. Its constructor also sets a white brush on
    // that painter.
    QtCanvas(Painter()).Text(box, text);
}

TextExtent ImageTextCanvas::TextSize(std::u16string_view text) {
    return SizeIn(Painter().font(), text);
}

}  // namespace jq
