#include "JQ/workspace/engine/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "JQ/code/arrow.h"
#include "JQ/code/bcode.h"
#include "JQ/model/element.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/mark.h"
#include "JQ/model/render_state.h"
#include "JQ/workspace/engine/arc_walk.h"
#include "JQ/workspace/engine/display_list.h"
#include "JQ/workspace/engine/spatial_index.h"
#include "JQ/workspace/engine/wedm_view.h"
#include "platform/large_block.h"
#include "platform/parallel.h"
#include "wedm/line_pixels.h"
#include "wedm/number_text.h"

namespace jq {

namespace {

constexpr int kMostClipMoves = 8;
// Pixels this close to an edge of the client area are on it: a fit to the page or to the
// window maps the drawing's extremes onto the edges, and the rounding of the mapping must not
// put a line along an edge a hair outside and lose it whole.
constexpr double kOnEdge = 1e-6;

void OntoEdge(double& p, double low, double high) {
    if (std::fabs(p - low) < kOnEdge) {
        p = low;
    } else if (std::fabs(p - high) < kOnEdge) {
        p = high;
    }
}

bool InWindow(const CLayerList& layers, double x, double y) {
    return x >= layers.windowX1 && x <= layers.windowX2 && y >= layers.windowY2 &&
           y <= layers.windowY1;
}

}  // namespace

std::u16string TrimTrailingZeros(std::u16string text) {
    while (!text.empty() && text.back() == u'0') {
        text.pop_back();
    }
    return text;
}

bool MarkTexts(const CMark& mark, std::u16string& first, std::u16string& second) {
    const double* v = mark.value;
    second.clear();
    switch (mark.kind) {
        case mark_kind::kCoordinate:
            first = TrimTrailingZeros(wedm::NumberText16("x%1.3lf", v[0]));
            second = TrimTrailingZeros(wedm::NumberText16("y%1.3lf", v[1]));
            return true;
        case mark_kind::kText:
            first = mark.text;
            return true;
        case mark_kind::kAngle:
            first = u"∠" + TrimTrailingZeros(wedm::NumberText16("%1.3lf", v[9]));
            return true;
        case mark_kind::kDistance:
            first = TrimTrailingZeros(wedm::NumberText16("%1.3lf", v[9]));
            return true;
        case mark_kind::kRadius:
            first = u"Ｒ" + TrimTrailingZeros(wedm::NumberText16("%1.3lf", v[6]));
            return true;
        case mark_kind::kDiameter:
            first = u"Φ" + TrimTrailingZeros(wedm::NumberText16("%1.3lf", v[9]));
            return true;
        default:
            return false;
    }
}

SceneRenderer::SceneRenderer(CJQWedmView& view, Canvas& canvas)
    : view_(view), canvas_(canvas), index_(view.snapIndex) {}

void SceneRenderer::Use(const CanvasPen& pen) {
    if (!penSet_ || !(pen == pen_)) {
        FlushPath();
        pen_ = pen;
        penSet_ = true;
        canvas_.SetPen(pen);
    }
}

bool SceneRenderer::Inside(double px, double py) const {
    const ClientRect& r = view_.clientRect;
    return px >= r.left && px < r.right && py >= r.top && py < r.bottom;
}

void SceneRenderer::MoveTo(int x, int y) {
    FlushPath();
    path_.push_back({x, y});
}

void SceneRenderer::LineTo(int x, int y) {
    if (path_.empty()) {
        path_.push_back({x, y});
        return;
    }
    path_.push_back({x, y});
}

void SceneRenderer::FlushPath() {
    if (path_.size() == 2) {
        canvas_.Segment(path_[0].x, path_[0].y, path_[1].x, path_[1].y);
    } else if (path_.size() > 2) {
        canvas_.Polyline(path_.data(), path_.size());
    }
    path_.clear();
}

// ---- primitives ----

int SceneRenderer::DrawSegment(double x1, double y1, double x2, double y2) {
    const CJQWedmView& v = view_;
    double ax = (x1 - v.originX) * v.scale;
    double ay = v.clientHeight - (y1 - v.originY) * v.scale;
    double bx = (x2 - v.originX) * v.scale;
    double by = v.clientHeight - (y2 - v.originY) * v.scale;
    const double left = v.clientRect.left;
    const double right = v.clientRect.right;
    const double top = v.clientRect.top;
    const double bottom = v.clientRect.bottom;
    const auto code = [&](double x, double y) {
        int c = 0;
        if (x < left) {
            c |= 1;
        } else if (x > right) {
            c |= 2;
        }
        if (y < top) {
            c |= 4;
        } else if (y > bottom) {
            c |= 8;
        }
        return c;
    };
    // A NaN would pass every edge test and reach the integer cast.
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) {
        return 0;
    }
    OntoEdge(ax, left, right);
    OntoEdge(bx, left, right);
    OntoEdge(ay, top, bottom);
    OntoEdge(by, top, bottom);
    int ca = code(ax, ay);
    int cb = code(bx, by);
    // Each end is moved onto an edge at most twice; rounding at a corner could go on moving
    // them for ever.
    for (int moves = 0; (ca | cb) != 0; ++moves) {
        if ((ca & cb) != 0) {
            return 0;
        }
        if (moves == kMostClipMoves) {
            ax = std::clamp(ax, left, right);
            bx = std::clamp(bx, left, right);
            ay = std::clamp(ay, top, bottom);
            by = std::clamp(by, top, bottom);
            break;
        }
        const bool first = ca != 0;
        double& px = first ? ax : bx;
        double& py = first ? ay : by;
        const int c = first ? ca : cb;
        const double dx = bx - ax;
        const double dy = by - ay;
        // Both slopes are taken from the longer side so nothing divides by 0.
        const auto yAt = [&](double x) {
            return std::fabs(dx) <= std::fabs(dy) ? ay + (x - ax) / (dx / dy)
                                                  : ay + (x - ax) * (dy / dx);
        };
        const auto xAt = [&](double y) {
            return std::fabs(dx) <= std::fabs(dy) ? ax + (y - ay) * (dx / dy)
                                                  : ax + (y - ay) / (dy / dx);
        };
        if ((c & 1) != 0) {
            py = yAt(left);
            px = left;
        } else if ((c & 2) != 0) {
            py = yAt(right);
            px = right;
        } else if ((c & 4) != 0) {
            px = xAt(top);
            py = top;
        } else {
            px = xAt(bottom);
            py = bottom;
        }
        if (first) {
            ca = code(ax, ay);
        } else {
            cb = code(bx, by);
        }
    }
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) {
        return 0;
    }
    FlushPath();
    canvas_.Segment(static_cast<int>(ax), static_cast<int>(ay), static_cast<int>(bx),
                    static_cast<int>(by));
    return 1;
}

namespace {

// Most steps of one arc walk: far more than an arc on a screen needs (its parts outside the
// client area are jumped over), few enough that any arc is drawn at once.
constexpr double kMostArcSteps = 1 << 22;
// The least step of the walk's angle (below a turn or two), some hundred rounding units of it:
// a smaller step would no longer move the angle. Radii of more than 1e13 pixels take chords
// longer than two pixels, still straight to the eye.
constexpr double kLeastArcStep = 1e-13;

// The angles of an arc walk: a start turns away is brought into the first turn (a step
// below its rounding unit would never advance), the sweep is at most one turn. False when
// there is nothing to walk.
bool WalkableAngles(double& start, double& end) {
    const double sweep = end - start;
    if (!std::isfinite(start) || std::isnan(sweep)) {
        return false;
    }
    if (std::fabs(start) > kTwoPi) {
        start = std::fmod(start, kTwoPi);
    }
    end = start + std::min(sweep, kTwoPi);
    return true;
}

}  // namespace

int SceneRenderer::DrawWorldArc(double radius, double startAngle, double endAngle, double cx,
                                double cy) {
    const CJQWedmView& v = view_;
    const double r = radius * v.scale;
    // A negative radius would step backwards for ever.
    if (!(r > 1e-6) || !std::isfinite(r)) {
        return 0;
    }
    const double pcx = (cx - v.originX) * v.scale;
    const double pcy = v.clientHeight - (cy - v.originY) * v.scale;
    if (!std::isfinite(pcx) || !std::isfinite(pcy) || !WalkableAngles(startAngle, endAngle)) {
        return 0;
    }
    // Chord points every two pixels of arc, from the start up to a step past the end. The
    // step depends on the radius alone, and a drawing's arcs share a few radii.
    const double step = std::max(1.0 / r, kLeastArcStep);
    if (r != stepRadius_) {
        stepRadius_ = r;
        const double stepCos = std::cos(step);
        const double stepSin = std::sin(step);
        stepCos_ = 1 - 2 * stepSin * stepSin;
        stepSin_ = 2 * stepSin * stepCos;
    }
    CanvasArc arc;
    arc.cx = pcx;
    arc.cy = pcy;
    arc.radius = r;
    arc.start = startAngle;
    arc.step = step;
    arc.turnCos = stepCos_;
    arc.turnSin = stepSin_;
    const double points = std::floor((endAngle - startAngle) / (2 * step)) + 1;
    arc.last = points > 0 ? static_cast<std::int64_t>(std::min(points, 1e17)) : 0;
    const ClientRect& rect = v.clientRect;
    arc.clip = CanvasRect{rect.left, rect.top, rect.right, rect.bottom};
    // An arc well inside the client area has its start there; others are walked.
    const bool within = pcx - r > rect.left + 1 && pcx + r < rect.right - 1 &&
                        pcy - r > rect.top + 1 && pcy + r < rect.bottom - 1;
    if (!within && !arc_walk::AnyPointIn(arc)) {
        return 0;
    }
    FlushPath();
    canvas_.Arc(arc);
    return 1;
}

void SceneRenderer::DrawDashedArc(double startAngle, double endAngle, double cx, double cy,
                                  double radius) {
    const CJQWedmView& v = view_;
    const double r = radius * v.scale;
    if (!(r > 1e-6) || !std::isfinite(r)) {
        return;
    }
    const double pcx = (cx - v.originX) * v.scale;
    const double pcy = v.clientHeight - (cy - v.originY) * v.scale;
    if (!std::isfinite(pcx) || !std::isfinite(pcy) || !WalkableAngles(startAngle, endAngle)) {
        return;
    }
    const ClientRect& rect = v.clientRect;
    double px = std::trunc(pcx + r * std::cos(startAngle));
    double py = std::trunc(pcy - r * std::sin(startAngle));
    MoveTo(wedm::ClampedPixel(px), wedm::ClampedPixel(py));
    bool previousInside = false;
    int c = 0;
    const double pixel = 1.0 / r;
    const double step = std::max(pixel, kLeastArcStep);
    double taken = 0;
    for (double t = startAngle + step; t < endAngle && taken < kMostArcSteps; t += step, ++taken) {
        double x = std::trunc(pcx + r * std::cos(t));
        double y = std::trunc(pcy - r * std::sin(t));
        if (Inside(x, y)) {
            if (previousInside) {
                c = (c + 1) % 8;
                if (c < 5) {
                    LineTo(static_cast<int>(x), static_cast<int>(y));
                } else {
                    MoveTo(static_cast<int>(x), static_cast<int>(y));
                }
            } else {
                MoveTo(static_cast<int>(x), static_cast<int>(y));
            }
            previousInside = true;
        } else {
            const auto away = [](double p, double previous, double low, double high, double centre,
                                 double radius) {
                if (p > high) {
                    return p > previous ? 2 * (radius + centre - p) : p - high;
                }
                if (p < low) {
                    return p < previous ? 2 * (p - (centre - radius)) : low - p;
                }
                return 0.0;
            };
            const double j = away(x, px, rect.left, rect.right, pcx, r);
            const double l = away(y, py, rect.top, rect.bottom, pcy, r);
            if (j > l && j > 0) {
                t += j * pixel;
            } else if (l > 0) {
                t += l * pixel;
            }
            x = std::trunc(pcx + r * std::cos(t));
            y = std::trunc(pcy - r * std::sin(t));
            previousInside = false;
        }
        px = x;
        py = y;
    }
    FlushPath();
}

int SceneRenderer::DrawInfiniteLine(double angle, double x, double y) {
    const CJQWedmView& v = view_;
    double a = std::fmod(angle, kTwoPi);
    if (a < 0) {
        a += kTwoPi;
    }
    const Slope slope = SlopeOfAngle(a);
    if (slope.vertical) {
        return DrawSegment(x, v.originY, x, v.farY);
    }
    const double t = slope.value;
    const double u = y - t * x;
    if (t > 1) {
        return DrawSegment((v.originY - u) / t, v.originY, (v.farY - u) / t, v.farY);
    }
    return DrawSegment(v.originX, t * v.originX + u, v.farX, t * v.farX + u);
}

// ---- elements ----

void SceneRenderer::EndMarks(bool start, double x1, double y1, bool end, double x2, double y2) {
    if (view_.settings.showEndPoints == 0) {
        return;
    }
    FlushPath();
    if (start) {
        canvas_.Dot(view_.PixelX(x1), view_.PixelY(y1));
    }
    if (end) {
        canvas_.Dot(view_.PixelX(x2), view_.PixelY(y2));
    }
}

void SceneRenderer::DrawPoint(CDot& dot) {
    if (!InWindow(view_.layers, dot.x, dot.y)) {
        dot.shown = 0;
        dot.snapPoints = 0;
        return;
    }
    dot.shown = 1;
    dot.snapPoints = snap_bit::kCentre;
    const CanvasPen layerPen = pen_;
    if (dot.selected != 0) {
        Use(scene_pen::kYellow);
    }
    FlushPath();
    canvas_.Dot(view_.PixelX(dot.x), view_.PixelY(dot.y));
    Use(layerPen);
}

int SceneRenderer::StrokeLine(const CLine& line) {
    return DrawSegment(line.x1, line.y1, line.x2, line.y2);
}

int SceneRenderer::StrokeCircle(const CCircle& circle) {
    return DrawWorldArc(circle.r, 0.0, kTwoPi, circle.cx, circle.cy);
}

int SceneRenderer::StrokeArc(const CArc& arc) {
    return DrawWorldArc(arc.r, arc.a1, arc.a2, arc.cx, arc.cy);
}

void SceneRenderer::DrawLine(CLine& line) {
    const CanvasPen layerPen = pen_;
    if (line.selected != 0) {
        Use(scene_pen::kYellow);
    }
    line.shown = StrokeLine(line);
    EndMarks((line.snapPoints & snap_bit::kStart) != 0, line.x1, line.y1,
             (line.snapPoints & snap_bit::kEnd) != 0, line.x2, line.y2);
    Use(layerPen);
}

void SceneRenderer::DrawCircle(CCircle& circle) {
    const CanvasPen layerPen = pen_;
    if (circle.selected != 0) {
        Use(scene_pen::kYellow);
    }
    circle.shown = StrokeCircle(circle);
    Use(layerPen);
}

void SceneRenderer::DrawArcElement(CArc& arc) {
    const CanvasPen layerPen = pen_;
    if (arc.selected != 0) {
        Use(scene_pen::kYellow);
    }
    arc.shown = StrokeArc(arc);
    EndMarks((arc.snapPoints & snap_bit::kStart) != 0, arc.x1, arc.y1,
             (arc.snapPoints & snap_bit::kEnd) != 0, arc.x2, arc.y2);
    Use(layerPen);
}

namespace {

// Elements of a run of a layer's list.
constexpr std::size_t kRunElements = OwningList<CLine>::kRunLength;

// The canvas calls of an element, about: a line with its end marks (one entry), an arc as
// one entry (a short one as its few chords instead) and its marks, a circle, a point. A list
// that takes more goes on on the heap.
template <class T>
struct CallsEach {
    static constexpr std::size_t kOps = 1;
    static constexpr std::size_t kPoints = 0;
    static constexpr std::size_t kArcs = 0;
};
template <>
struct CallsEach<CLine> {
    static constexpr std::size_t kOps = 1;
    static constexpr std::size_t kPoints = 2;
    static constexpr std::size_t kArcs = 0;
};
template <>
struct CallsEach<CCircle> {
    static constexpr std::size_t kOps = 1;
    static constexpr std::size_t kPoints = 0;
    static constexpr std::size_t kArcs = 1;
};
template <>
struct CallsEach<CArc> {
    static constexpr std::size_t kOps = 3;
    static constexpr std::size_t kPoints = 4;
    static constexpr std::size_t kArcs = 1;
};

// Drawings of fewer elements are drawn by the calling thread alone.
constexpr std::size_t kElementsForThreads = 16384;

CanvasPen LayerPen(const CLayer& layer) {
    return CanvasPen{static_cast<std::uint32_t>(layer.colour), layer.penWidth, PenStyle::kSolid};
}

std::size_t ElementCount(const CLayer& layer) {
    return layer.dots.GetCount() + layer.lines.GetCount() + layer.circles.GetCount() +
           layer.arcs.GetCount();
}

}  // namespace

void SceneRenderer::DrawLayer(CLayer& layer) {
    if (layer.on == 0) {
        return;
    }
    if (paintFault != nullptr) {
        paintFault(false);
    }
    Use(LayerPen(layer));
    DrawShown(layer.dots.begin(), layer.dots.end(), &SceneRenderer::DrawPoint);
    DrawShown(layer.lines.begin(), layer.lines.end(), &SceneRenderer::DrawLine);
    DrawShown(layer.circles.begin(), layer.circles.end(), &SceneRenderer::DrawCircle);
    DrawShown(layer.arcs.begin(), layer.arcs.end(), &SceneRenderer::DrawArcElement);
    Use(scene_pen::kWhite);
}

// Each shown element from `first` up to `last` through its member that draws
// it, its render state updated first.
template <class Position, class T>
void SceneRenderer::DrawShown(Position first, Position last, void (SceneRenderer::*draw)(T&)) {
    VisitPrefetched(first, last, [&](T& element) {
        if (element.hidden == 0) {
            if (window_ != nullptr) {
                window_->Update(element);
            }
            (this->*draw)(element);
        }
    });
}

void SceneRenderer::DrawLayers() {
    std::vector<CLayer*> order;
    std::size_t elements = 0;
    for (auto& layer : view_.layers) {
        if (layer.get() != view_.currentLayer) {
            order.push_back(layer.get());
        }
    }
    order.push_back(view_.currentLayer);
    for (const CLayer* layer : order) {
        elements += layer->on != 0 ? ElementCount(*layer) : 0;
    }
    if (oneThread_ || elements < kElementsForThreads) {
        for (CLayer* layer : order) {
            DrawLayer(*layer);
        }
        return;
    }
    runs_.clear();
    try {
        for (CLayer* layer : order) {
            if (layer->on != 0) {
                const CanvasPen pen = LayerPen(*layer);
                AddRuns(layer->dots, pen, &SceneRenderer::DrawPoint);
                AddRuns(layer->lines, pen, &SceneRenderer::DrawLine);
                AddRuns(layer->circles, pen, &SceneRenderer::DrawCircle);
                AddRuns(layer->arcs, pen, &SceneRenderer::DrawArcElement);
            }
        }
        DrawRuns();
    } catch (const std::bad_alloc&) {
        // No memory for the lists: what they hold goes back, and the layers are drawn
        // straight onto the canvas on this thread, which needs none.
        runs_.clear();
        view_.paintLists.clear();
        view_.paintMemory.reset();
        listsUsed_ = 0;
        path_.clear();
        penSet_ = false;
        for (CLayer* layer : order) {
            DrawLayer(*layer);
        }
    }
    Use(scene_pen::kWhite);
}

template <class T>
void SceneRenderer::AddRuns(OwningList<T>& list, const CanvasPen& pen,
                            void (SceneRenderer::*draw)(T&)) {
    std::size_t left = list.GetCount();
    for (const auto& run : list.Runs()) {
        const std::size_t elements = std::min(left, kRunElements);
        left -= elements;
        // The calls of its elements, and room for pen changes (selected elements) and
        // marks apart from their segment (lines cut at the edge).
        runs_.push_back({[run, pen, draw](SceneRenderer& worker) {
                             worker.Use(pen);
                             worker.DrawShown(run.first, run.second, draw);
                         },
                         {elements * CallsEach<T>::kOps + elements / 8 + 16,
                          elements * CallsEach<T>::kPoints, elements * CallsEach<T>::kArcs}});
    }
}

// The runs are drawn at once into lists of their own, which the canvas then
// plays in order: the same calls as drawing the layers element by element.
void SceneRenderer::DrawRuns() {
    FlushPath();
    auto& lists = view_.paintLists;
    while (lists.size() < runs_.size()) {
        lists.push_back(std::make_unique<DisplayList>());
    }
    listsUsed_ = std::max(listsUsed_, runs_.size());
    // Each list gets slices of one mapping: no heap memory asked for list by list, and
    // the pages are set up by the threads that fill them. Calls, points and large arcs
    // lie in three parts of it, so that a part no list fills (the arcs of a drawing
    // seen whole, say) is never set up. A repaint reuses the mapping.
    std::vector<DisplayList::Room> at(runs_.size() + 1);
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        const DisplayList::Room bytes = DisplayList::RoomBytes(runs_[i].room);
        at[i + 1] = {at[i].ops + bytes.ops, at[i].points + bytes.points, at[i].arcs + bytes.arcs};
    }
    // Each part starts on a large page of its own.
    const auto pages = [](std::size_t bytes) {
        return (bytes + wedm::kLargePageSize - 1) / wedm::kLargePageSize * wedm::kLargePageSize;
    };
    const std::size_t pointsAt = pages(at.back().ops);
    const std::size_t arcsAt = pointsAt + pages(at.back().points);
    if (view_.paintMemory == nullptr) {
        view_.paintMemory = std::make_unique<ListMemory>();
    }
    // Lists of the previous paint may hold slices of a mapping about to go.
    for (auto& list : lists) {
        list->Drop();
    }
    std::byte* memory = view_.paintMemory->Take(arcsAt + at.back().arcs);
    wedm::RunTasks(runs_.size(), [&](std::size_t i) {
        if (paintFault != nullptr) {
            paintFault(true);
        }
        DisplayList& list = *lists[i];
        if (memory != nullptr) {
            list.Lend(runs_[i].room, memory + at[i].ops, memory + pointsAt + at[i].points,
                      memory + arcsAt + at[i].arcs);
        } else {
            list.Clear();
        }
        SceneRenderer worker(view_, list);
        worker.window_ = window_;
        worker.oneThread_ = true;
        runs_[i].draw(worker);
        worker.FlushPath();
    });
    std::vector<const DisplayList*> played;
    played.reserve(runs_.size());
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        played.push_back(lists[i].get());
    }
    canvas_.Play(played.data(), played.size());
    runs_.clear();
    // What pen the lists left the canvas with is not known here.
    penSet_ = false;
}

void SceneRenderer::DrawCodeRecord(const CBCode& record, double& x, double& y, int number) {
    double labelX = 0.0;
    double labelY = 0.0;
    bool drawn = false;
    if (wedm::IsLineKind(record.Z)) {
        const CanvasPen previous = pen_;
        if (record.IsLead != 0) {
            Use(scene_pen::kPurple);
        }
        DrawSegment(x, y, x + record.Dx, y + record.Dy);
        Use(previous);
        // A third of the way on: a lead cut in and out again along the same
        // line gets its two numbers apart.
        labelX = x + record.Dx / 3;
        labelY = y + record.Dy / 3;
        drawn = true;
    } else if (wedm::IsArcKind(record.Z)) {
        const double cx = x - record.StartX;
        const double cy = y - record.StartY;
        DrawWorldArc(record.Radius, record.StartAngle, record.EndAngle, cx, cy);
        const double third = record.StartAngle + (record.EndAngle - record.StartAngle) / 3;
        labelX = cx + record.Radius * std::cos(third);
        labelY = cy + record.Radius * std::sin(third);
        drawn = true;
    }
    if (!drawn) {
        return;
    }
    x += record.Dx;
    y += record.Dy;
    if (number < 0 || view_.command != kPathSimulationCommand) {
        return;
    }
    const int lx = view_.PixelX(labelX);
    const int ly = view_.PixelY(labelY);
    if (!Inside(lx, ly)) {
        return;
    }
    FlushPath();
    const std::u16string label = wedm::NumberText16("%d", number);
    // The number's own size, kept whole inside the client area.
    const TextExtent size = canvas_.TextSize(label);
    const int w = size.width + 4;
    const int h = size.height;
    const ClientRect& client = view_.clientRect;
    const int left = std::clamp(lx - w / 2, client.left, std::max(client.left, client.right - w));
    const int top = std::clamp(ly - h / 2, client.top, std::max(client.top, client.bottom - h));
    canvas_.Text(CanvasRect{left, top, left + w, top + h}, label);
    const int px = view_.PixelX(x);
    const int py = view_.PixelY(y);
    for (int row = py - 2; row <= py + 2; ++row) {
        canvas_.Segment(px - 2, row, px + 3, row);
    }
}

void SceneRenderer::DrawCodeRecords() {
    const CBCodeList& code = view_.codeList;
    if (code.PathShown == 0 || code.records.empty()) {
        return;
    }
    Use(scene_pen::kRose);
    double x = code.StartPt.x;
    double y = code.StartPt.y;
    int n = 0;
    const bool pausesNumbered = code.Settings().p == 0;
    for (const CBCode& record : code.records) {
        if (pausesNumbered || record.G == u'X' || record.G == u'Y') {
            ++n;
        }
        DrawCodeRecord(record, x, y, n);
    }
    FlushPath();
}

void SceneRenderer::DrawWirePath() {
    const CTrackList& path = view_.codeList.Path;
    if (path.tracks.empty()) {
        return;
    }
    Use(scene_pen::kWirePath);
    for (const CTrack& element : path.tracks) {
        DrawTrackElement(element);
    }
    FlushPath();
}

void SceneRenderer::DrawTrackElement(const TrackGeometry& element) {
    if (element.IsLine()) {
        DrawSegment(element.x1, element.y1, element.x2, element.y2);
    } else if (element.IsArc()) {
        DrawWorldArc(element.r, element.a1, element.a2, element.cx, element.cy);
    }
}

void SceneRenderer::DrawMarkerSquare(double x, double y) {
    const int px = view_.PixelX(x);
    const int py = view_.PixelY(y);
    if (Inside(px, py)) {
        FlushPath();
        canvas_.FillRect(CanvasRect{px - 2, py - 2, px + 3, py + 3}, 0x00FF00);
    }
}

// ---- the paint ----

bool SceneRenderer::OnDraw() {
    if (!DrawScene()) {
        return false;
    }
    DrawOverlays();
    return true;
}

bool SceneRenderer::DrawScene() {
    CJQWedmView& v = view_;
    if (v.backBufferReady == 0 || v.currentLayer == nullptr) {
        return false;
    }
    CLayerList& layers = v.layers;
    const ClientRect& r = v.clientRect;
    const double minX = r.left / v.scale + v.originX;
    const double topY = (v.clientHeight - r.top) / v.scale + v.originY;
    const double maxX = r.right / v.scale + v.originX;
    const double bottomY = (v.clientHeight - r.bottom) / v.scale + v.originY;
    layers.AxesShown = v.settings.showAxes;
    // A picked element's highlight lies over one picture of the drawing: a new
    // picture (the step's own repaint after deleting it, say) wipes it.
    v.overlays.pickHighlightShown = false;
    // The model's break points and window selection act on what was shown;
    // the elements are updated as they are drawn.
    const RenderWindow window(minX, topY, maxX, bottomY);
    window.UpdateWindowAndRefers(layers);
    window_ = &window;
    if (index_ != nullptr) {
        index_->Invalidate();
    }
    layers.windowX1 = minX;
    layers.windowY1 = topY;
    layers.windowX2 = maxX;
    layers.windowY2 = bottomY;

    penSet_ = false;
    canvas_.FillRect(CanvasRect{r.left, r.top, r.right, r.bottom}, 0x000000);

    Use(scene_pen::kGreenDash);
    for (auto& layer : layers) {
        if (layer->on == 0) {
            continue;
        }
        for (auto& refer : layer->refers) {
            if (refer->hidden != 0 || (refer->axis != 0 && v.settings.showAxes == 0)) {
                continue;
            }
            refer->shown = DrawInfiniteLine(refer->angle, refer->x, refer->y);
        }
    }
    DrawLayers();

    if (layers.MarksShown != 0) {
        Use(scene_pen::kBlueThin);
        for (const auto& mark : layers.marks) {
            DrawMark(*mark);
        }
    }
    DrawWirePath();
    DrawCodeRecords();
    FlushPath();
    window_ = nullptr;
    // Lists beyond what this scene needed give their memory back.
    v.paintLists.resize(listsUsed_);
    if (listsUsed_ == 0) {
        v.paintMemory.reset();
    }
    return true;
}

}  // namespace jq
