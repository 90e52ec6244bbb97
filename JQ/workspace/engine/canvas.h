#pragma once
// The surface the scene renderer draws on. The Qt view implements it with a
// painter on its back buffer; tests record the calls. Coordinates are client
// pixels, colours 0x00BBGGRR.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace jq {

class DisplayList;
struct CanvasArc;

enum class PenStyle { kSolid, kDash, kDashDotDot };

struct CanvasPen {
    std::uint32_t colour = 0xFFFFFF;
    int width = 1;
    PenStyle style = PenStyle::kSolid;

    bool operator==(const CanvasPen&) const = default;
};

struct CanvasPoint {
    int x = 0;
    int y = 0;

    bool operator==(const CanvasPoint&) const = default;
};

struct CanvasRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool operator==(const CanvasRect&) const = default;
};

struct TextExtent {
    int width = 0;
    int height = 0;
};

class Canvas {
  public:
    virtual ~Canvas() = default;

    virtual void SetPen(const CanvasPen& pen) = 0;
    virtual void Segment(int x1, int y1, int x2, int y2) = 0;
    // Joined segments through the points in order (at least two).
    virtual void Polyline(const CanvasPoint* points, std::size_t count) = 0;
    // The chords of an arc (arc_walk.h); here as polylines, a canvas that sets
    // pixels itself draws them only where it paints.
    virtual void Arc(const CanvasArc& arc);
    // The 5-pixel round mark of points and end points, filled white, outlined
    // with the current pen.
    virtual void Dot(int x, int y) = 0;
    virtual void FillRect(const CanvasRect& rect, std::uint32_t colour) = 0;
    // White on black, centred in the box.
    virtual void Text(const CanvasRect& box, std::u16string_view text) = 0;
    virtual TextExtent TextSize(std::u16string_view text) = 0;
    // What the lists recorded, list after list, as if each call were made
    // here; a canvas that can paint several lists at once does so.
    virtual void Play(const DisplayList* const* lists, std::size_t count);
};

}  // namespace jq
