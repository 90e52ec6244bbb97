#pragma once
// The scene renderer's surface on a QPainter: the view's back buffer, or the
// window itself for the overlay marks.

#include <QImage>
#include <QPainter>
#include <QPen>

#include <memory>

#include "JQ/workspace/engine/canvas.h"

namespace jq {

class QtCanvas : public Canvas {
  public:
    explicit QtCanvas(QPainter& painter);

    void SetPen(const CanvasPen& pen) override;
    void Segment(int x1, int y1, int x2, int y2) override;
    void Polyline(const CanvasPoint* points, std::size_t count) override;
    void Dot(int x, int y) override;
    void FillRect(const CanvasRect& rect, std::uint32_t colour) override;
    void Text(const CanvasRect& box, std::u16string_view text) override;
    TextExtent TextSize(std::u16string_view text) override;

  private:
    QPainter& painter_;
    // A large drawing has a mark at every end point: each is stamped from one
    // mark drawn for the pen in force, not drawn anew.
    QImage dot_;
    QPen dotPen_;
    int dotMargin_ = 0;
};

// Text on an image that another canvas paints pixel by pixel. The painter is
// opened at the first text and kept: a painter on an image writes straight
// into its pixels, so the two canvases take turns in order.
class ImageTextCanvas : public Canvas {
  public:
    explicit ImageTextCanvas(QImage& image) : image_(image) {}
    ~ImageTextCanvas() override;

    void SetPen(const CanvasPen&) override {}
    void Segment(int, int, int, int) override {}
    void Polyline(const CanvasPoint*, std::size_t) override {}
    void Dot(int, int) override {}
    void FillRect(const CanvasRect&, std::uint32_t) override {}
    void Text(const CanvasRect& box, std::u16string_view text) override;
    TextExtent TextSize(std::u16string_view text) override;

  private:
    QPainter& Painter();

    QImage& image_;
    std::unique_ptr<QPainter> painter_;
};

// A 0x00BBGGRR colour.
QColor ColourOf(std::uint32_t colour);

}  // namespace jq
