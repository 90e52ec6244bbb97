#pragma once
// Drawing a preview as pixel line segments, so the same walk serves the box on screen
// and the thumbnails rendered offscreen.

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

// The pick-box sample: a cross-hair through the centre of a width x height box and a
// square of half-side sampleSize / 22 of the smaller half-extent.
void DrawPickBoxSample(int width, int height, int sampleSize, PixelCanvas& canvas);

}  // namespace pikmor
