#pragma once
// A canvas that sets 32-bit pixels itself (0xAARRGGBB words, as an RGB32 image
// holds them): lines without smoothing, arcs as the pixels nearest their curve,
// pens a whole number of pixels wide, dashes in pixels. Each pixel depends only
// on the call that sets it, so a large scene is played by several threads, each
// painting a band of rows, and comes out exactly as played by one. Text is left
// to another canvas over the same pixels.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "JQ/workspace/engine/canvas.h"

namespace jq {

struct PixelBuffer {
    std::uint32_t* bits = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;  // pixels from one row to the next
};

class RasterCanvas : public Canvas {
  public:
    // `text` draws and measures text (none: text is left out).
    RasterCanvas(PixelBuffer pixels, Canvas* text);
    ~RasterCanvas() override;

    void SetPen(const CanvasPen& pen) override;
    void Segment(int x1, int y1, int x2, int y2) override;
    void Polyline(const CanvasPoint* points, std::size_t count) override;
    void Arc(const CanvasArc& arc) override;
    void Dot(int x, int y) override;
    void FillRect(const CanvasRect& rect, std::uint32_t colour) override;
    void Text(const CanvasRect& box, std::u16string_view text) override;
    TextExtent TextSize(std::u16string_view text) override;
    void Play(const DisplayList* const* lists, std::size_t count) override;

    // Threads that may play at once (0: one per usable processor); for tests.
    void SetThreads(unsigned threads) { threads_ = threads; }

  private:
    class WholePainter;

    PixelBuffer pixels_;
    Canvas* text_;
    CanvasPen pen_;
    std::unique_ptr<WholePainter> painter_;
    unsigned threads_ = 0;
};

// The pixel word of a 0x00BBGGRR colour.
std::uint32_t PixelOf(std::uint32_t colour);

}  // namespace jq
