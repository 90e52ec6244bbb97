// The overlay pass: every mark the view shows over its back buffer.

#include <algorithm>
#include <cmath>

#include "JQ/code/arrow.h"
#include "JQ/model/element.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer_list.h"
#include "JQ/workspace/engine/previews.h"
#include "JQ/workspace/engine/scene_renderer.h"
#include "JQ/workspace/engine/wedm_view.h"

namespace jq {

// Draws a shaft from (x, y) along angle, shaft pixels long. The head's tip is at the shaft's end,
// and its 8-pixel base lies 32 pixels from (x, y). Pixels become world units through 1/scale, so
// with shaft 60 at scale 2 the tip is 30 units out and the base 16.
void SceneRenderer::DrawArrowHead(double x, double y, double angle, int shaft) {
    const double unit = 1.0 / view_.scale;
    const double ux = std::cos(angle);
    const double uy = std::sin(angle);
    const double tipX = x + shaft * unit * ux;
    const double tipY = y + shaft * unit * uy;
    const double baseX = x + 32 * unit * ux;
    const double baseY = y + 32 * unit * uy;
    const double nx = -uy * 4 * unit;
    const double ny = ux * 4 * unit;
    DrawSegment(x, y, tipX, tipY);
    // Two sides run from the tip back to the base corners, and the last segment closes the base.
    DrawSegment(tipX, tipY, baseX + nx, baseY + ny);
    DrawSegment(baseX - nx, baseY - ny, tipX, tipY);
    DrawSegment(baseX + nx, baseY + ny, baseX - nx, baseY - ny);
}

// Draws two arrows from one point, a quarter turn either side of the stored angle, so they point
// across that direction.
void SceneRenderer::DrawDirectionArrows() {
    const ViewOverlays& o = view_.overlays;
    if (!o.directionArrowsShown) {
        return;
    }
    Use(scene_pen::kArrow);
    DrawArrowHead(o.directionX, o.directionY, o.directionAngle + kHalfPi, 54);
    DrawArrowHead(o.directionX, o.directionY, o.directionAngle - kHalfPi, 54);
}

// Draws the arrow's element in the thick pen, then a head. A line gets its head at the start,
// along its direction. Kind 'N' gets it at the start point at a1 plus a quarter turn. Kind 'S'
// gets it at the end point at a2 plus three quarter turns, reduced by fmod. Other kinds get no
// head.
void SceneRenderer::DrawTrackArrow(const CArrow& arrow) {
    Use(scene_pen::kBlueThick);
    DrawTrackElement(arrow);
    Use(scene_pen::kArrow);
    if (arrow.IsLine()) {
        DrawArrowHead(arrow.x1, arrow.y1, VectorAngle(arrow.x2 - arrow.x1, arrow.y2 - arrow.y1),
                      60);
    } else if (arrow.kind == 'N') {
        DrawArrowHead(arrow.x1, arrow.y1, arrow.a1 + kHalfPi, 60);
    } else if (arrow.kind == 'S') {
        DrawArrowHead(arrow.x2, arrow.y2, std::fmod(arrow.a2 + 3 * kHalfPi, kTwoPi), 60);
    }
}

void SceneRenderer::DrawDragRect() {
    const ViewOverlays& o = view_.overlays;
    if (!o.dragRectShown) {
        return;
    }
    // The stored corners may be in either order. Sorting them lets the outline go straight to the
    // canvas in pixels, after the pending path has been flushed.
    const int left = std::min(o.dragX1, o.dragX2);
    const int right = std::max(o.dragX1, o.dragX2);
    const int top = std::min(o.dragY1, o.dragY2);
    const int bottom = std::max(o.dragY1, o.dragY2);
    Use(scene_pen::kDragRect);
    FlushPath();
    const CanvasPoint outline[5] = {
        {left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
    canvas_.Polyline(outline, 5);
}

// Draws the current row of each shown candidate family. Rows are clamped to 0..14, and to 9 for
// families that read the A or B columns, which SetCandidate fills only for rows below 10. The line
// family takes its end point from the A and R columns.
void SceneRenderer::DrawCandidates() {
    const double* c = view_.candidates;
    const ViewOverlays& o = view_.overlays;
    const auto row = [&](int family) { return std::clamp(o.candidateIndex[family], 0, 14); };
    if (o.linePreviewShown) {
        const int k = std::min(row(candidate_family::kLine), 9);
        Use(scene_pen::kPreview);
        DrawSegment(CandidateX(c, k), CandidateY(c, k), CandidateA(c, k), CandidateR(c, k));
    }
    if (o.arcPreviewShown) {
        const int k = std::min(row(candidate_family::kArc), 9);
        Use(scene_pen::kPreview);
        DrawDashedArc(CandidateA(c, k), CandidateB(c, k), CandidateX(c, k), CandidateY(c, k),
                      CandidateR(c, k));
    }
    if (o.circlePreviewShown) {
        const int k = row(candidate_family::kCircle);
        Use(scene_pen::kPreview);
        // A full circle is drawn as a dashed arc from 0 to 2pi.
        DrawDashedArc(0.0, kTwoPi, CandidateX(c, k), CandidateY(c, k), CandidateR(c, k));
    }
    if (o.referPreviewShown) {
        const int k = std::min(row(candidate_family::kRefer), 9);
        Use(scene_pen::kGreenDash);
        DrawInfiniteLine(CandidateA(c, k), CandidateX(c, k), CandidateY(c, k));
    }
}

// Phase 1 uses one colour with a dash-dot-dot pen, and any other phase a second colour with a
// solid pen. A changing blinkPhase across passes therefore makes the element flash. Refer lines
// always use dash-dot-dot in the phase's colour.
void SceneRenderer::DrawBlink() {
    const CJQWedmView& v = view_;
    const bool phaseOne = v.blinkPhase == 1;
    const CanvasPen pen{phaseOne ? 0x000000u : 0x0000FFu, 1,
                        phaseOne ? PenStyle::kDashDotDot : PenStyle::kSolid};
    switch (v.pickKind) {
        case pick_kind::kLine:
            if (v.blinkLine != nullptr) {
                Use(pen);
                StrokeLine(*v.blinkLine);
            }
            break;
        case pick_kind::kCircle:
            if (v.blinkCircle != nullptr) {
                Use(pen);
                StrokeCircle(*v.blinkCircle);
            }
            break;
        case pick_kind::kArc:
            if (v.blinkArc != nullptr) {
                Use(pen);
                StrokeArc(*v.blinkArc);
            }
            break;
        case pick_kind::kRefer:
            // Hidden refer lines are skipped.
            if (v.blinkRefer != nullptr && v.blinkRefer->hidden == 0) {
                Use(CanvasPen{pen.colour, 1, PenStyle::kDashDotDot});
                DrawInfiniteLine(v.blinkRefer->angle, v.blinkRefer->x, v.blinkRefer->y);
            }
            break;
        default:
            break;
    }
}

// Strokes the picked element of the current pick kind in the highlight pen, skipping it when it is
// hidden.
void SceneRenderer::DrawPickedHighlight() {
    const CJQWedmView& v = view_;
    if (!v.overlays.pickHighlightShown) {
        return;
    }
    Use(scene_pen::kHighlight);
    switch (v.pickKind) {
        case pick_kind::kLine:
            if (v.pickedLine != nullptr && v.pickedLine->hidden == 0) {
                StrokeLine(*v.pickedLine);
            }
            break;
        case pick_kind::kCircle:
            if (v.pickedCircle != nullptr && v.pickedCircle->hidden == 0) {
                StrokeCircle(*v.pickedCircle);
            }
            break;
        case pick_kind::kArc:
            if (v.pickedArc != nullptr && v.pickedArc->hidden == 0) {
                StrokeArc(*v.pickedArc);
            }
            break;
        case pick_kind::kRefer:
            if (v.pickedRefer != nullptr && v.pickedRefer->hidden == 0) {
                DrawInfiniteLine(v.pickedRefer->angle, v.pickedRefer->x, v.pickedRefer->y);
            }
            break;
        default:
            break;
    }
}

// Draws in a fixed order so later marks lie over earlier ones: the crosses and the blink come
// first. Next comes either the band preview of the current input mask or the candidates, arrows,
// pick mark, drag rectangle and spline markers. The pick highlight and the snap square come last,
// and the path is flushed at the end.
void SceneRenderer::DrawOverlays() {
    CJQWedmView& v = view_;
    const ViewOverlays& o = v.overlays;
    penSet_ = false;
    if (o.referenceCrossShown) {
        const int px = v.PixelX(o.referenceX);
        const int py = v.PixelY(o.referenceY);
        Use(scene_pen::kReferenceCross);
        FlushPath();
        // The crosses go straight to the canvas in pixels, with arms of about 12 pixels here and
        // 15 for the input cross.
        canvas_.Segment(px - 12, py, px + 13, py);
        canvas_.Segment(px, py - 12, px, py + 13);
    }
    if (o.inputCrossShown) {
        const int px = v.PixelX(v.inputX);
        const int py = v.PixelY(v.inputY);
        Use(scene_pen::kInputCross);
        FlushPath();
        canvas_.Segment(px - 15, py, px + 16, py);
        canvas_.Segment(px, py - 15, px, py + 16);
    }
    DrawBlink();
    const double* c = v.candidates;
    // While a band mask is active, only that band's preview is drawn, from row 0 (and row 1 for
    // the line band's far end). Candidates, arrows and drag marks are skipped.
    if (v.inputMask == input_mask::kDimensionBand) {
        Use(scene_pen::kBlueThin);
        DrawMarkGeometry(v.scratchMark, kBareShelfWidth);
    } else if (v.inputMask == input_mask::kCircleBand) {
        Use(scene_pen::kPreview);
        DrawDashedArc(0.0, kTwoPi, CandidateX(c, 0), CandidateY(c, 0), CandidateR(c, 0));
    } else if (v.inputMask == input_mask::kLineBand) {
        Use(scene_pen::kPreview);
        DrawSegment(CandidateX(c, 0), CandidateY(c, 0), CandidateX(c, 1), CandidateY(c, 1));
    } else {
        DrawCandidates();
        DrawDirectionArrows();
        if (o.pickMarkShown) {
            Use(scene_pen::kPickMark);
            FlushPath();
            const int px = o.pickMarkX;
            const int py = o.pickMarkY;
            // An X about 17 pixels across, centred on the pick mark's pixel position.
            canvas_.Segment(px - 8, py - 8, px + 9, py + 9);
            canvas_.Segment(px + 9, py - 8, px - 8, py + 9);
        }
        DrawDragRect();
        if (o.arrowsCycling && o.cycledArrow != nullptr) {
            // Only while the arrow still belongs to the code list's arrows.
            for (const CArrow& arrow : v.codeList.Arrows.arrows) {
                if (&arrow == o.cycledArrow) {
                    DrawTrackArrow(arrow);
                    break;
                }
            }
        }
        const CDoubleArray& xs = v.layers.splineControlX;
        const CDoubleArray& ys = v.layers.splineControlY;
        // Pending spline control points are taken in pairs, and extra entries in the longer array
        // are ignored.
        const std::size_t pending = std::min(xs.GetSize(), ys.GetSize());
        for (std::size_t i = 0; i < pending; ++i) {
            DrawMarkerSquare(xs[i], ys[i]);
        }
    }
    DrawPickedHighlight();
    if (o.snapSquareShown) {
        DrawMarkerSquare(o.snapX, o.snapY);
    }
    // Sends whatever the last segment or arc left pending.
    FlushPath();
}

}  // namespace jq
