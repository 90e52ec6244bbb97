#include "JQ/workspace/engine/raster_canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "JQ/workspace/engine/arc_walk.h"
#include "JQ/workspace/engine/display_list.h"
#include "platform/parallel.h"
#include "platform/processors.h"
#include "wedm/line_pixels.h"

namespace jq {

std::uint32_t PixelOf(std::uint32_t colour) {
    return 0xFF000000u | ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}

namespace raster {

// On and off runs of the dashed pens in pen widths, as the screen has always
// dashed them.
constexpr std::array<int, 2> kDash = {4, 2};
constexpr std::array<int, 6> kDashDotDot = {4, 2, 1, 2, 1, 2};
// Wider pens (a layer's width as a file gives it) are drawn this wide.
constexpr int kWidestPen = 16;

// The angles an arc's chords cover, from its start to its last chord point, as
// a test of directions from the centre (x right, y up).
class ArcSpan {
  public:
    explicit ArcSpan(const CanvasArc& arc) {
        const double sweep = static_cast<double>(2 * arc.last - 1) * arc.step;
        whole_ = !(sweep < 2 * 3.14159265358979323846);
        if (whole_) {
            return;
        }
        startX_ = std::cos(arc.start);
        startY_ = std::sin(arc.start);
        endX_ = std::cos(arc.start + sweep);
        endY_ = std::sin(arc.start + sweep);
        wide_ = sweep > 3.14159265358979323846;
    }

    bool Holds(double u, double v) const {
        if (whole_) {
            return true;
        }
        const double fromStart = startX_ * v - startY_ * u;
        const double toEnd = u * endY_ - v * endX_;
        if (!wide_) {
            return fromStart >= 0 && toEnd >= 0;
        }
        return !(fromStart < 0 && toEnd < 0);
    }

  private:
    bool whole_ = true;
    bool wide_ = false;
    double startX_ = 1.0;
    double startY_ = 0.0;
    double endX_ = 1.0;
    double endY_ = 0.0;
};

// Sets the pixels of a band of rows [top, bottom) for the calls played on it.
class Painter {
  public:
    Painter(const PixelBuffer& pixels, int top, int bottom)
        : pixels_(pixels), top_(std::max(0, top)), bottom_(std::min(pixels.height, bottom)) {}

    // Rows of any int, widened by a pen's reach, are compared without overflow.
    bool Touches(std::int64_t top, std::int64_t bottom) const {
        return bottom >= top_ && top < bottom_;
    }

    void SetPen(const CanvasPen& pen) {
        if (penSet_ && pen == pen_) {
            return;
        }
        penSet_ = true;
        pen_ = pen;
        colour_ = PixelOf(pen.colour);
        width_ = std::clamp(pen.width, 1, kWidestPen);
        // A square of the pen's width around each pixel of the line.
        low_ = -(width_ / 2);
        high_ = low_ + width_ - 1;
        pattern_.clear();
        const auto take = [&](const auto& runs) {
            for (const int run : runs) {
                pattern_.push_back(run * width_);
            }
        };
        if (pen.style == PenStyle::kDash) {
            take(kDash);
        } else if (pen.style == PenStyle::kDashDotDot) {
            take(kDashDotDot);
        }
        period_ = 0;
        for (const int run : pattern_) {
            period_ += run;
        }
        dotFill_.clear();
        dotRing_.clear();
        dotFillAt_.clear();
        dotRingAt_.clear();
        const int reach = 1 + width_;
        for (int dy = -reach; dy <= reach; ++dy) {
            for (int dx = -reach; dx <= reach; ++dx) {
                const int ring = RoundedDistance(dx, dy);
                const std::ptrdiff_t at = dy * pixels_.stride + dx;
                if (ring < 2) {
                    dotFill_.push_back({dx, dy});
                    dotFillAt_.push_back(at);
                } else if (ring <= reach) {
                    dotRing_.push_back({dx, dy});
                    dotRingAt_.push_back(at);
                }
            }
        }
    }

    void Segment(int x1, int y1, int x2, int y2) {
        phase_ = 0;
        if (Touches(std::int64_t{std::min(y1, y2)} + low_,
                    std::int64_t{std::max(y1, y2)} + high_)) {
            Line(x1, y1, x2, y2, true);
        }
    }

    void Polyline(const CanvasPoint* points, std::size_t count) {
        phase_ = 0;
        for (std::size_t i = 1; i < count; ++i) {
            const CanvasPoint& a = points[i - 1];
            const CanvasPoint& b = points[i];
            // A dashed line must count every pixel to keep its phase.
            if (period_ != 0 || Touches(std::int64_t{std::min(a.y, b.y)} + low_,
                                        std::int64_t{std::max(a.y, b.y)} + high_)) {
                Line(a.x, a.y, b.x, b.y, i == 1);
            }
        }
    }

    // An arc with a solid pen, as the pixels nearest its curve: one per column where it
    // runs flatter than 45 degrees, one per row where steeper, each worked out on its own,
    // so a band sets exactly the pixels a painter of the whole screen sets in its rows and
    // visits only the rows and columns the arc crosses there. A short arc is drawn as its
    // few chords, as a list keeps it; a dashed pen counts every pixel of the chords.
    void Arc(const CanvasArc& arc) {
        if (period_ != 0 || arc.last <= arc_walk::kShortArc) {
            ChordArc(arc);
            return;
        }
        if (arc.last < 1) {
            return;  // a lone point draws nothing
        }
        const double r = arc.radius;
        const double cx = arc.cx;
        const double cy = arc.cy;
        const CanvasRect& c = arc.clip;
        // Pen centres that reach the band's rows and the image, within the clip.
        const int rowLow = std::max(c.top, top_ - high_);
        const int rowHigh = std::min(c.bottom - 1, bottom_ - 1 - low_);
        const int colLow = std::max(c.left, -high_);
        const int colHigh = std::min(c.right - 1, pixels_.width - 1 - low_);
        if (rowLow > rowHigh || colLow > colHigh || !(r > 0) || !std::isfinite(cx) ||
            !std::isfinite(cy)) {
            return;
        }
        // Every pixel lies within a pixel of the circle's rows: a band of rows elsewhere
        // passes the arc by before its span is worked out.
        if (cy + r + 1 < rowLow || cy - r - 1 > rowHigh) {
            return;
        }
        const ArcSpan span(arc);
        // The two kinds of part meet a pixel past 45 degrees.
        const double diagonal = r * 0.70710678118654752 + 1.0;
        // A pixel of a row of the band (its column to be tested), or of a column of the
        // image (its row to be tested), when it lies on the span.
        const auto putInRow = [&](int x, int y, double u, double v) {
            if (x >= colLow && x <= colHigh && span.Holds(u, v)) {
                Put(x, y);
            }
        };
        const auto putInColumn = [&](int x, int y, double u, double v) {
            if (y >= rowLow && y <= rowHigh && span.Holds(u, v)) {
                Put(x, y);
            }
        };
        // Steep parts: the rows of the band.
        const double rowFirst = std::max<double>(rowLow, std::ceil(cy - diagonal - 0.5));
        const double rowLast = std::min<double>(rowHigh, std::floor(cy + diagonal - 0.5));
        for (double row = rowFirst; row <= rowLast; ++row) {
            const double dy = row + 0.5 - cy;
            const double across = std::fabs(dy);
            const double q = (r - across) * (r + across);
            if (!(q >= 0)) {
                continue;
            }
            const double w = std::sqrt(q);
            const int y = static_cast<int>(row);
            int x = 0;
            if (FloorOf(cx - w, x)) {
                putInRow(x, y, -w, -dy);
            }
            if (FloorOf(cx + w, x)) {
                putInRow(x, y, w, -dy);
            }
        }
        // Flat parts: the columns whose pixel on the top or the bottom half lies in the band.
        // The top half's pixel row is floor(cy - h), the bottom half's floor(cy + h), h the
        // height over the centre; the columns are found from the heights that give those rows.
        for (const int half : {-1, 1}) {
            // h within [lowest, highest) puts the pixel in the band's rows.
            const double lowest = half < 0 ? cy - rowHigh - 1 : rowLow - cy;
            const double highest = half < 0 ? cy - rowLow : rowHigh + 1 - cy;
            if (highest < 0 || lowest > r) {
                continue;
            }
            const auto width = [&](double h) {
                return h >= r ? 0.0 : h <= 0 ? r : std::sqrt((r - h) * (r + h));
            };
            const double nearest = width(highest);
            const double farthest = std::min(width(lowest), diagonal);
            if (nearest > farthest + 2) {
                continue;
            }
            // Columns with dx = col + 0.5 - cx in [-farthest, -nearest] and [nearest, farthest];
            // near the top of the half the two meet (a pixel set twice is set alike).
            const double ranges[2][2] = {{-farthest, -nearest}, {nearest, farthest}};
            for (const auto& range : ranges) {
                const double first = std::max<double>(colLow, std::floor(cx + range[0] - 0.5) - 1);
                const double last = std::min<double>(colHigh, std::ceil(cx + range[1] - 0.5) + 1);
                for (double col = first; col <= last; ++col) {
                    const double dx = col + 0.5 - cx;
                    const double along = std::fabs(dx);
                    if (along > diagonal) {
                        continue;
                    }
                    const double q = (r - along) * (r + along);
                    if (!(q >= 0)) {
                        continue;
                    }
                    const double h = std::sqrt(q);
                    int y = 0;
                    if (FloorOf(cy + half * h, y)) {
                        putInColumn(static_cast<int>(col), y, dx, -half * h);
                    }
                }
            }
        }
    }

    // A round mark five pixels across: white inside, a ring of the pen's
    // colour and width around it.
    void Dot(int x, int y) {
        const int reach = 1 + width_;
        if (!Touches(std::int64_t{y} - reach, std::int64_t{y} + reach) || x < -reach ||
            x > pixels_.width + reach) {
            return;
        }
        if (x >= reach && x + reach < pixels_.width && y - reach >= top_ && y + reach < bottom_) {
            // Wholly inside: no pixel needs its own test.
            std::uint32_t* centre = pixels_.bits + y * pixels_.stride + x;
            if (width_ == 1) {
                // The common mark spelt out: a white 3 x 3 square in a ring of 12.
                ThinDot(centre);
                return;
            }
            for (const std::ptrdiff_t at : dotFillAt_) {
                centre[at] = 0xFFFFFFFFu;
            }
            for (const std::ptrdiff_t at : dotRingAt_) {
                centre[at] = colour_;
            }
            return;
        }
        if (width_ == 1 && x >= reach && x + reach < pixels_.width) {
            // Across the edge of the band: the rows of the common mark that lie in it.
            ThinDotRows(x, y);
            return;
        }
        for (const CanvasPoint& d : dotFill_) {
            Set(x + d.x, y + d.y, 0xFFFFFFFFu);
        }
        for (const CanvasPoint& d : dotRing_) {
            Set(x + d.x, y + d.y, colour_);
        }
    }

    void Fill(const CanvasRect& rect, std::uint32_t colour) {
        const std::uint32_t pixel = PixelOf(colour);
        const int left = std::max(0, rect.left);
        const int right = std::min(pixels_.width, rect.right);
        for (int y = std::max(top_, rect.top); y < std::min(bottom_, rect.bottom); ++y) {
            std::uint32_t* row = pixels_.bits + y * pixels_.stride;
            std::fill(row + std::max(0, left), row + std::max(left, right), pixel);
        }
    }

    // Every op of the list; blocks wholly outside the band are passed by.
    void Play(const DisplayList& list) {
        const std::span<const DisplayList::Op> ops = list.ops();
        const std::span<const DisplayList::Block> blocks = list.blocks();
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            // A block holds one pen throughout unless it changes pens, and
            // such a block touches every row.
            const int reach = width_ + 2;
            if (!Touches(std::int64_t{blocks[b].top} - reach,
                         std::int64_t{blocks[b].bottom} + reach)) {
                continue;
            }
            const std::size_t end = b + 1 < blocks.size() ? blocks[b + 1].firstOp : ops.size();
            for (std::size_t i = blocks[b].firstOp; i < end; ++i) {
                PlayOp(list, ops[i]);
            }
        }
    }

    void PlayOp(const DisplayList& list, const DisplayList::Op& op) {
        const CanvasPoint* p = list.points().data() + op.first;
        switch (op.kind) {
            case DisplayList::Kind::kPen:
                SetPen(list.pens()[op.first]);
                break;
            case DisplayList::Kind::kSegment:
                Segment(p[0].x, p[0].y, p[1].x, p[1].y);
                if ((op.marks & DisplayList::kStartMark) != 0) {
                    Dot(p[0].x, p[0].y);
                }
                if ((op.marks & DisplayList::kEndMark) != 0) {
                    Dot(p[1].x, p[1].y);
                }
                break;
            case DisplayList::Kind::kPolyline:
                Polyline(p, op.count);
                break;
            case DisplayList::Kind::kArc:
                Arc(list.arcs()[op.first]);
                break;
            case DisplayList::Kind::kDot:
                Dot(static_cast<int>(op.first), static_cast<int>(op.count));
                break;
            case DisplayList::Kind::kFillRect:
                Fill(list.rects()[op.first], list.colours()[op.first]);
                break;
            case DisplayList::Kind::kText:
                break;  // text is drawn apart, between plays
        }
    }

  private:
    static int RoundedDistance(int dx, int dy) {
        // round(sqrt(d)) without floating point: n with (n - 0.5)^2 <= d < (n + 0.5)^2.
        const int d = dx * dx + dy * dy;
        int n = 0;
        while (4 * d >= (2 * n + 1) * (2 * n + 1)) {
            ++n;
        }
        return n;
    }

    void Set(int x, int y, std::uint32_t pixel) {
        if (x >= 0 && x < pixels_.width && y >= top_ && y < bottom_) {
            pixels_.bits[y * pixels_.stride + x] = pixel;
        }
    }

    // The rows of ThinDot at (x, y) within the band, its columns within the image.
    void ThinDotRows(int x, int y) const {
        const std::uint32_t ring = colour_;
        const std::uint32_t white = 0xFFFFFFFFu;
        for (int dy = -2; dy <= 2; ++dy) {
            const int row = y + dy;
            if (row < top_ || row >= bottom_) {
                continue;
            }
            std::uint32_t* at = pixels_.bits + row * pixels_.stride + x;
            if (dy == -2 || dy == 2) {
                at[-1] = ring;
                at[0] = ring;
                at[1] = ring;
            } else {
                at[-2] = ring;
                at[-1] = white;
                at[0] = white;
                at[1] = white;
                at[2] = ring;
            }
        }
    }

    void ThinDot(std::uint32_t* centre) const {
        const std::ptrdiff_t stride = pixels_.stride;
        const std::uint32_t ring = colour_;
        const std::uint32_t white = 0xFFFFFFFFu;
        std::uint32_t* row = centre - 2 * stride;
        row[-1] = ring;
        row[0] = ring;
        row[1] = ring;
        for (int dy = -1; dy <= 1; ++dy) {
            row += stride;
            row[-2] = ring;
            row[-1] = white;
            row[0] = white;
            row[1] = white;
            row[2] = ring;
        }
        row += stride;
        row[-1] = ring;
        row[0] = ring;
        row[1] = ring;
    }

    // The pixel a coordinate lies in, when it is near enough to be a pixel of a screen.
    static bool FloorOf(double v, int& pixel) {
        // Most pixels lie right of and below the image's corner: truncation is the floor.
        if (v >= 0 && v < 1e9) {
            pixel = static_cast<int>(v);
            return true;
        }
        if (!(std::fabs(v) < 1e9)) {
            return false;
        }
        pixel = static_cast<int>(v);
        if (pixel > v) {
            --pixel;
        }
        return true;
    }

    // A pixel of the band and the image; a wide pen's square is cut to them.
    void Put(int x, int y) {
        if (width_ == 1) {
            pixels_.bits[y * pixels_.stride + x] = colour_;
            return;
        }
        for (int dy = low_; dy <= high_; ++dy) {
            for (int dx = low_; dx <= high_; ++dx) {
                Set(x + dx, y + dy, colour_);
            }
        }
    }

    // The whole arc as the polylines of its chords, in their order, so that dashes run
    // on as one thread draws them.
    void ChordArc(const CanvasArc& arc) {
        const CanvasRect& c = arc.clip;
        path_.clear();
        const auto flush = [&] {
            if (path_.size() == 2) {
                Segment(path_[0].x, path_[0].y, path_[1].x, path_[1].y);
            } else if (path_.size() > 2) {
                Polyline(path_.data(), path_.size());
            }
            path_.clear();
        };
        arc_walk::ChordsIn(arc, c.left, c.top, c.right, c.bottom,
                           [&](int x1, int y1, int x2, int y2, bool joined) {
                               if (!joined) {
                                   flush();
                                   path_.push_back({x1, y1});
                               }
                               path_.push_back({x2, y2});
                           });
        flush();
    }

    bool DashOn() {
        if (period_ == 0) {
            return true;
        }
        int at = static_cast<int>(phase_ % period_);
        ++phase_;
        for (std::size_t i = 0; i < pattern_.size(); ++i) {
            if (at < pattern_[i]) {
                return i % 2 == 0;
            }
            at -= pattern_[i];
        }
        return true;
    }

    void Stamp(int x, int y) {
        if (!DashOn()) {
            return;
        }
        if (width_ == 1) {
            Set(x, y, colour_);
            return;
        }
        for (int dy = low_; dy <= high_; ++dy) {
            for (int dx = low_; dx <= high_; ++dx) {
                Set(x + dx, y + dy, colour_);
            }
        }
    }

    // Both ends included unless `first` is false (a polyline's joint is
    // drawn once). Only the steps whose pen reaches the band are walked; the
    // dashes count every pixel all the same.
    void Line(int x1, int y1, int x2, int y2, bool first) {
        const std::int64_t start = phase_ - (first ? 0 : 1);
        const wedm::PixelBox reach{-high_, top_ - high_, pixels_.width - 1 - low_,
                                   bottom_ - 1 - low_};
        const auto stamp = [&](int x, int y, std::int64_t step) {
            if (step > 0 || first) {
                phase_ = start + step;
                Stamp(x, y);
            }
        };
        const auto in = [&](int x, int y) {
            return x >= reach.left && x <= reach.right && y >= reach.top && y <= reach.bottom;
        };
        if (in(x1, y1) && in(x2, y2)) {
            // Wholly within reach (a line keeps to the box of its ends): every step is
            // walked, the same pixels in the same order, without the search for the first
            // and last step inside.
            if (width_ == 1 && period_ == 0) {
                // A solid thin pen sets each pixel as it is, all of them in the band.
                wedm::LinePixels(x1, y1, x2, y2, [&](int x, int y) {
                    pixels_.bits[y * pixels_.stride + x] = colour_;
                });
            } else {
                std::int64_t step = 0;
                wedm::LinePixels(x1, y1, x2, y2, [&](int x, int y) { stamp(x, y, step++); });
            }
        } else {
            wedm::LinePixelsIn(x1, y1, x2, y2, reach, stamp);
        }
        const std::int64_t steps =
            std::max(std::llabs(std::int64_t{x2} - x1), std::llabs(std::int64_t{y2} - y1));
        phase_ = start + steps + 1;
    }

    PixelBuffer pixels_;
    int top_;
    int bottom_;
    CanvasPen pen_;
    bool penSet_ = false;
    std::uint32_t colour_ = 0xFFFFFFFFu;
    int width_ = 1;
    int low_ = 0;
    int high_ = 0;
    std::vector<int> pattern_;
    int period_ = 0;
    std::int64_t phase_ = 0;
    std::vector<CanvasPoint> path_;
    // Offsets of the point mark's white inside and its ring.
    std::vector<CanvasPoint> dotFill_;
    std::vector<CanvasPoint> dotRing_;
    // The same as steps from the centre pixel.
    std::vector<std::ptrdiff_t> dotFillAt_;
    std::vector<std::ptrdiff_t> dotRingAt_;
};

}  // namespace raster

namespace {

using raster::Painter;

// Fewer ops than this are played by the calling thread alone.
constexpr std::size_t kParallelOps = 1u << 14;
// Rows of a band at least; a few bands per thread even out the work.
constexpr int kBandRows = 8;
constexpr unsigned kBandsPerThread = 4;

}  // namespace

class RasterCanvas::WholePainter : public Painter {
  public:
    using Painter::Painter;
};

RasterCanvas::RasterCanvas(PixelBuffer pixels, Canvas* text)
    : pixels_(pixels),
      text_(text),
      painter_(std::make_unique<WholePainter>(pixels, 0, pixels.height)) {
    painter_->SetPen(pen_);
}

RasterCanvas::~RasterCanvas() = default;

void RasterCanvas::SetPen(const CanvasPen& pen) {
    if (!(pen == pen_)) {
        pen_ = pen;
        painter_->SetPen(pen);
    }
}

void RasterCanvas::Segment(int x1, int y1, int x2, int y2) {
    painter_->Segment(x1, y1, x2, y2);
}

void RasterCanvas::Polyline(const CanvasPoint* points, std::size_t count) {
    painter_->Polyline(points, count);
}

void RasterCanvas::Arc(const CanvasArc& arc) {
    painter_->Arc(arc);
}

void RasterCanvas::Dot(int x, int y) {
    painter_->Dot(x, y);
}

void RasterCanvas::FillRect(const CanvasRect& rect, std::uint32_t colour) {
    painter_->Fill(rect, colour);
}

void RasterCanvas::Text(const CanvasRect& box, std::u16string_view text) {
    if (text_ != nullptr) {
        text_->Text(box, text);
    }
}

TextExtent RasterCanvas::TextSize(std::u16string_view text) {
    return text_ != nullptr ? text_->TextSize(text) : TextExtent{};
}

void RasterCanvas::Play(const DisplayList* const* lists, std::size_t count) {
    std::size_t ops = 0;
    bool texts = false;
    for (std::size_t i = 0; i < count; ++i) {
        ops += lists[i]->ops().size();
        texts = texts || !lists[i]->texts().empty();
    }
    const unsigned threads = threads_ != 0 ? threads_ : wedm::UsableProcessorCount();
    // Text needs the other canvas in order between the pixels: such lists
    // are played call by call.
    if (texts || ops < kParallelOps || threads < 2 || pixels_.height < 2 * kBandRows) {
        Canvas::Play(lists, count);
        return;
    }
    const int bands =
        std::clamp(static_cast<int>(threads * kBandsPerThread), 1, pixels_.height / kBandRows);
    const int rows = (pixels_.height + bands - 1) / bands;
    wedm::RunTasks(
        static_cast<std::size_t>(bands),
        [&](std::size_t band) {
            const int top = static_cast<int>(band) * rows;
            Painter painter(pixels_, top, top + rows);
            painter.SetPen(pen_);
            for (std::size_t i = 0; i < count; ++i) {
                painter.Play(*lists[i]);
            }
        },
        threads);
    // The last pen played stays in force, as if the calls were made here.
    for (std::size_t i = count; i-- > 0;) {
        if (!lists[i]->pens().empty()) {
            SetPen(lists[i]->pens().back());
            break;
        }
    }
}

}  // namespace jq
