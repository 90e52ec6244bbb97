#pragma once
// Paints the view: the drawing, the dimensions, the wire path and the machining
// code into the back buffer in their fixed order, then the overlay marks the
// view keeps as state. Coordinates follow the view's world window.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "JQ/model/owning_list.h"
#include "JQ/workspace/engine/canvas.h"
#include "JQ/workspace/engine/display_list.h"

namespace jq {

class CJQWedmView;
class CArc;
class CArrow;
class CBCode;
class CCircle;
class CDot;
class CLayer;
class CLine;
class CMark;
class CRefer;
class RenderWindow;
class SpatialIndex;
struct TrackGeometry;

// The view's pens.
namespace scene_pen {
inline constexpr CanvasPen kPurple{0xAF228F, 1, PenStyle::kSolid};
inline constexpr CanvasPen kRose{0x7F00FF, 1, PenStyle::kSolid};
inline constexpr CanvasPen kBlueThin{0xFF0000, 1, PenStyle::kSolid};
inline constexpr CanvasPen kWhite{0xFFFFFF, 1, PenStyle::kSolid};
inline constexpr CanvasPen kGreenDash{0x00FF00, 1, PenStyle::kDashDotDot};
inline constexpr CanvasPen kYellow{0x00FFFF, 2, PenStyle::kSolid};
inline constexpr CanvasPen kBlueThick{0xFF0000, 2, PenStyle::kSolid};
inline constexpr CanvasPen kWirePath{0xFF0000, 2, PenStyle::kSolid};
inline constexpr CanvasPen kPickMark{0x0000FF, 2, PenStyle::kSolid};
inline constexpr CanvasPen kReferenceCross{0x00FF00, 1, PenStyle::kSolid};
inline constexpr CanvasPen kInputCross{0x3F9FFF, 3, PenStyle::kSolid};
inline constexpr CanvasPen kPreview{0x00FFFF, 1, PenStyle::kDashDotDot};
inline constexpr CanvasPen kArrow{0x00FFFF, 2, PenStyle::kSolid};
inline constexpr CanvasPen kDragRect{0xFFFFFF, 1, PenStyle::kDash};
inline constexpr CanvasPen kHighlight{0x0000FF, 1, PenStyle::kSolid};
}  // namespace scene_pen

// Path simulation: code records are numbered while it runs.
inline constexpr std::int32_t kPathSimulationCommand = 32807;
// Width in pixels of a dimension's text shelf when it shows no text.
inline constexpr int kBareShelfWidth = 45;

// Called when set by every part of a paint that draws elements: each thread's run into a list
// (`intoList`), and each layer drawn straight onto the canvas. Tests throw std::bad_alloc from
// it as a paint that cannot get memory would. Null in the program.
inline void (*paintFault)(bool intoList) = nullptr;

class SceneRenderer {
  public:
    SceneRenderer(CJQWedmView& view, Canvas& canvas);

    // A whole repaint: the scene, then the overlays. False when there is
    // nothing to paint yet (no back buffer or no current layer).
    bool OnDraw();
    // The back buffer only, writing the render state of every drawn element.
    bool DrawScene();
    // The snapping index to rebuild after each scene, which may follow an edit
    // made in place; the view's own (`snapIndex`) unless set here.
    void SetIndex(SpatialIndex* index) { index_ = index; }
    // Every shown overlay over the copied back buffer.
    void DrawOverlays();
    // The pen of the primitives that follow, and drawing out what they left pending; for
    // painting that picks its own pens (printing).
    void UsePen(const CanvasPen& pen) { Use(pen); }
    void Flush() { FlushPath(); }
    // Large layers are drawn by several threads unless this is set (tests
    // compare the two).
    void DrawInOneThread() { oneThread_ = true; }

    // ---- primitives in world coordinates, clipped to the client area ----

    int DrawSegment(double x1, double y1, double x2, double y2);
    // Counter-clockwise from `startAngle` to `endAngle`, in chords of about
    // two pixels of arc.
    int DrawWorldArc(double radius, double startAngle, double endAngle, double cx, double cy);
    int DrawInfiniteLine(double angle, double x, double y);
    // Dashes of 5 pixels with gaps of 3, in one-pixel steps, that go on
    // where the arc re-enters the client area.
    void DrawDashedArc(double startAngle, double endAngle, double cx, double cy, double radius);

    // ---- elements ----

    void DrawPoint(CDot& dot);
    void DrawLine(CLine& line);
    void DrawCircle(CCircle& circle);
    void DrawArcElement(CArc& arc);
    void DrawLayer(CLayer& layer);
    void DrawCodeRecord(const CBCode& record, double& x, double& y, int number);
    void DrawCodeRecords();
    void DrawWirePath();
    void DrawMarkerSquare(double x, double y);

    // ---- dimensions ----

    void DrawMark(const CMark& mark);
    void DrawMarkGeometry(const CMark& mark, int shelfWidth);

    // ---- overlays ----

    void DrawBlink();
    void DrawTrackArrow(const CArrow& arrow);
    void DrawArrowHead(double x, double y, double angle, int shaft);

  private:
    void Use(const CanvasPen& pen);
    bool Inside(double px, double py) const;
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void FlushPath();
    // Draws without touching the elements' render state.
    int StrokeLine(const CLine& line);
    int StrokeCircle(const CCircle& circle);
    int StrokeArc(const CArc& arc);
    void EndMarks(bool start, double x1, double y1, bool end, double x2, double y2);
    void DrawCandidates();
    void DrawPickedHighlight();
    void DrawTrackElement(const TrackGeometry& element);
    void DrawDirectionArrows();
    void DrawDragRect();
    template <class Position, class T>
    void DrawShown(Position first, Position last, void (SceneRenderer::*draw)(T&));
    // The layers on, the current one last.
    void DrawLayers();
    template <class T>
    void AddRuns(OwningList<T>& list, const CanvasPen& pen, void (SceneRenderer::*draw)(T&));
    void DrawRuns();

    CJQWedmView& view_;
    Canvas& canvas_;
    CanvasPen pen_;
    bool penSet_ = false;
    std::vector<CanvasPoint> path_;
    SpatialIndex* index_ = nullptr;
    // The repaint's window: elements are updated as they are drawn.
    const RenderWindow* window_ = nullptr;
    bool oneThread_ = false;
    // The turn between chord points of the last arc's pixel radius.
    double stepRadius_ = 0.0;
    double stepCos_ = 1.0;
    double stepSin_ = 0.0;
    // Each run draws a stretch of a layer's list into a list of its own.
    struct Run {
        std::function<void(SceneRenderer&)> draw;
        // What its list takes, about.
        DisplayList::Room room;
    };
    std::vector<Run> runs_;
    std::size_t listsUsed_ = 0;
};

// Cuts the run of '0' characters that ends the text (the decimal point stays).
std::u16string TrimTrailingZeros(std::u16string text);

// The texts of a mark as drawn: the first line, and the second line of a
// coordinate mark (empty for other kinds). False for kinds that draw nothing.
bool MarkTexts(const CMark& mark, std::u16string& first, std::u16string& second);

}  // namespace jq
