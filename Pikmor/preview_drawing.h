#pragma once
// Drawing a preview as pixel line segments, so the same walk serves the box on screen
// and the thumbnails rendered offscreen.

#include <cstdint>
#include <vector>

#include "Pikmor/preview_model.h"
#include "Pikmor/stop_request.h"

namespace pikmor {

class PixelCanvas {
  public:
    virtual ~PixelCanvas() = default;
    // A straight segment between two pixels, both drawn.
    virtual void Segment(int x1, int y1, int x2, int y2) = 0;
};

// Segments of one arc at most, whatever its size on screen.
inline constexpr int kMaxArcSegments = 4096;

struct BoxView {
    Fit fit;
    int height = 0;
};

// Lines, then arcs with one segment per pixel of arc length; a line too short for a
// direction is a one-pixel mark.
void DrawGeometry(const PreviewModel& model, const BoxView& view, PixelCanvas& canvas,
                  const StopRequest& stop = {});

// A box's pixels, one byte each, set where a segment was drawn: segments are clipped to
// the box and drawn with both end pixels.
class PixelMask : public PixelCanvas {
  public:
    PixelMask(int width, int height);
    void Segment(int x1, int y1, int x2, int y2) override;
    bool At(int x, int y) const {
        return x >= 0 && y >= 0 && x < width_ && y < height_ &&
               pixels_[static_cast<std::size_t>(y) * width_ + x] != 0;
    }
    void Merge(const PixelMask& other);
    int Width() const { return width_; }
    int Height() const { return height_; }

  private:
    void Plot(int x, int y) { pixels_[static_cast<std::size_t>(y) * width_ + x] = 1; }
    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
};

// DrawGeometry into a mask of width x height, the elements shared out among up to
// `threads` threads.
PixelMask DrawGeometryMask(const PreviewModel& model, const BoxView& view, int width,
                           const StopRequest& stop = {}, unsigned threads = 1);

// The pick-box sample: a cross-hair through the centre of a width x height box and a
// square of half-side sampleSize / 22 of the smaller half-extent.
void DrawPickBoxSample(int width, int height, int sampleSize, PixelCanvas& canvas);

}  // namespace pikmor
