/*
 * Keeps the view's overlay state for candidate previews, direction arrows, arrow cycling and drag
 * rectangles. Each entry point updates fields of view.overlays and usually asks for an overlay
 * repaint, while the overlay pass draws from those fields. Candidate geometry sits in the flat
 * view.candidates table written by SetCandidate. Preview drives one family through start, follow
 * and stop, choosing a row by key cycling or by nearness to the mouse, and shows that row's
 * readout in the talk pane. Follow does nothing until a start has shown the family.
 */
#include "JQ/workspace/engine/previews.h"

#include <cmath>

#include "JQ/code/arrow.h"
#include "JQ/model/geometry.h"
#include "JQ/workspace/engine/wedm_view.h"
#include "wedm/number_text.h"

namespace jq {

namespace {

// Maps a family to its shown flag; any unlisted family falls back to the line flag.
bool& ShownFlag(CJQWedmView& view, int family) {
    ViewOverlays& o = view.overlays;
    switch (family) {
        case candidate_family::kCircle:
            return o.circlePreviewShown;
        case candidate_family::kArc:
            return o.arcPreviewShown;
        case candidate_family::kRefer:
            return o.referPreviewShown;
        default:
            return o.linePreviewShown;
    }
}

// Distance from the mouse to a candidate, used to choose the nearest row. For a circle it is the
// gap to the rim, for a refer line the distance to the foot of the perpendicular. For an arc it is
// the distance to the midpoint of its sweep: a start of 3/2 pi and an end of 0 gives a sweep of
// pi/2 and a mid angle of 7/4 pi.
double CandidateDistance(const double* c, int family, int row, double mx, double my) {
    const double x = CandidateX(c, row);
    const double y = CandidateY(c, row);
    switch (family) {
        case candidate_family::kCircle:
            return std::fabs(std::hypot(mx - x, my - y) - CandidateR(c, row));
        case candidate_family::kArc: {
            const double start = CandidateA(c, row);
            const double s = std::fmod(start, kTwoPi);
            const double e = std::fmod(CandidateB(c, row), kTwoPi);
            const double mid = start + ((e >= s ? e : e + kTwoPi) - s) / 2;
            const double r = CandidateR(c, row);
            return std::hypot(mx - (x + r * std::cos(mid)), my - (y + r * std::sin(mid)));
        }
        case candidate_family::kRefer: {
            double fx = 0.0;
            double fy = 0.0;
            FootOfPerpendicular(x, y, CandidateA(c, row), mx, my, fx, fy);
            return std::hypot(mx - fx, my - fy);
        }
        default:
            return std::hypot(mx - (x + CandidateA(c, row)) / 2, my - (y + CandidateR(c, row)) / 2);
    }
}

// Start records the count and picks row 0 under a key letter, or else the row nearest the mouse,
// and then shows the family. Follow steps cyclically under a key letter, so with 3 rows row 2 goes
// to 0, and otherwise tracks the nearest row. Stop hides the family. Each of these paths refreshes
// the readout and repaints.
void Preview(CJQWedmView& view, int family, int op, int& index, int count) {
    bool& shown = ShownFlag(view, family);
    int& current = view.overlays.candidateIndex[family];
    switch (op) {
        case preview_op::kStart: {
            const bool acceptsAlone =
                family == candidate_family::kCircle || family == candidate_family::kRefer;
            // A single circle or refer candidate needs no choice when the step accepts letters. It
            // is taken as row 0 by setting the key letter to Y and resending the command at the
            // next step, and no preview is shown.
            if (acceptsAlone && count == 1 && (view.inputMask & input_mask::kLetter) != 0) {
                view.keyLetter = u'Y';
                index = 0;
                view.step += 1;
                view.SendCommand(view.command);
                return;
            }
            // A zero or negative count shows nothing and leaves index untouched.
            if (count <= 0) {
                return;
            }
            view.overlays.candidateCount[family] = count;
            current = view.keyLetter != 0 ? 0 : NearestCandidate(view, family, count);
            index = current;
            shown = true;
            break;
        }
        case preview_op::kFollow: {
            if (!shown) {
                return;
            }
            const int n = view.overlays.candidateCount[family];
            const int next =
                view.keyLetter != 0 ? (current + 1) % n : NearestCandidate(view, family, n);
            if (next != current) {
                current = next;
            }
            index = current;
            break;
        }
        case preview_op::kStop:
            if (!shown) {
                // Stopping a hidden family still clears the prompt, but does not repaint.
                view.talkPane.ShowPromptWith(u"");
                return;
            }
            shown = false;
            break;
        default:
            return;  // the overlay pass draws the shown candidate
    }
    view.talkPane.ShowPromptWith(shown ? CandidateReadout(view, family, current) : u"");
    view.ui.RepaintOverlays();
}

}  // namespace

// Also stores the mouse position in world units as the view's input point. Ties keep the earlier
// row, and a count of 0 returns row 0.
int NearestCandidate(CJQWedmView& view, int family, int count) {
    view.inputX = view.WorldX(view.mouseX);
    view.inputY = view.WorldY(view.mouseY);
    double best = 999999999999999.0;
    int nearest = 0;
    for (int row = 0; row < count; ++row) {
        const double d = CandidateDistance(view.candidates, family, row, view.inputX, view.inputY);
        if (d < best) {
            best = d;
            nearest = row;
        }
    }
    return nearest;
}

// Stores one candidate column by column: X, Y and R at offsets 0, 15 and 30, and A and B at 45 and
// 55 for rows below 10 only. For example, row 3 writes slots 3, 18, 33, 48 and 58, while row 12
// drops a and b.
void SetCandidate(CJQWedmView& view, int row, double x, double y, double r, double a, double b) {
    double* c = view.candidates;
    c[row] = x;
    c[15 + row] = y;
    c[30 + row] = r;
    if (row < 10) {
        c[45 + row] = a;
        c[55 + row] = b;
    }
}

// Formats the row with four decimals. The refer angle is converted from radians to degrees, and
// the line form shows its end point from the A and R columns.
std::u16string CandidateReadout(const CJQWedmView& view, int family, int row) {
    const double* c = view.candidates;
    switch (family) {
        case candidate_family::kCircle:
            return wedm::NumberText16("Xo=%1.4lf,Yo=%1.4lf,Raidus=%1.4lf", CandidateX(c, row),
                                      CandidateY(c, row), CandidateR(c, row));
        case candidate_family::kArc:
            return wedm::NumberText16("Xo=%1.4lf,Yo=%1.4lf,Raidus=%1.4lf;A1=%1.4lf,A2=%1.4lf",
                                      CandidateX(c, row), CandidateY(c, row), CandidateR(c, row),
                                      CandidateA(c, row), CandidateB(c, row));
        case candidate_family::kRefer:
            return wedm::NumberText16("Xo=%1.4lf,Yo=%1.4lf,Angle=%1.4lf", CandidateX(c, row),
                                      CandidateY(c, row), CandidateA(c, row) * 180 / kPi);
        default:
            return wedm::NumberText16("X1=%1.4lf,Y1=%1.4lf;X2=%1.4lf,Y2=%1.4lf", CandidateX(c, row),
                                      CandidateY(c, row), CandidateA(c, row), CandidateR(c, row));
    }
}

bool CandidatesShown(const CJQWedmView& view, int family) {
    // The cast only lets the non-const flag lookup be reused; the flag is read here, not written.
    return ShownFlag(const_cast<CJQWedmView&>(view), family);
}

void PreviewCircleCandidates(CJQWedmView& view, int op, int& index, int count) {
    Preview(view, candidate_family::kCircle, op, index, count);
}

void PreviewArcCandidates(CJQWedmView& view, int op, int& index, int count) {
    Preview(view, candidate_family::kArc, op, index, count);
}

void PreviewRayCandidates(CJQWedmView& view, int op, int& index, int count) {
    Preview(view, candidate_family::kRefer, op, index, count);
}

void PreviewLineCandidates(CJQWedmView& view, int op, int& index, int count) {
    Preview(view, candidate_family::kLine, op, index, count);
}

// Mode -1 places and shows the arrows, and modes 1 and 2 hide them. While the arrows are hidden,
// any other mode does nothing. Mode -2 never repaints.
void DrawDirectionArrow(CJQWedmView& view, int mode, double angle, double wx, double wy) {
    ViewOverlays& o = view.overlays;
    if (mode == -1) {
        o.directionX = wx;
        o.directionY = wy;
        o.directionAngle = angle;
        o.directionArrowsShown = true;
    } else if (!o.directionArrowsShown) {
        return;
    } else if (mode == 1 || mode == 2) {
        o.directionArrowsShown = false;
    }
    if (mode != -2) {
        view.ui.RepaintOverlays();
    }
}

// Op 1 starts cycling at the list's first arrow. Op 2 steps to the arrow after the current one,
// wrapping to the first when it passes the end or no longer finds the current one. Op 3 ends
// cycling with a full repaint. Ops 1 and 2 also write the chosen arrow to out.
void CycleArrow(CJQWedmView& view, const CArrow*& out, CArrowList& list, int op) {
    ViewOverlays& o = view.overlays;
    switch (op) {
        case 1:
            if (list.arrows.empty()) {
                return;
            }
            o.cycledArrow = &list.arrows.front();
            o.arrowsCycling = true;
            out = o.cycledArrow;
            break;
        case 2: {
            if (!o.arrowsCycling || list.arrows.empty()) {
                return;
            }
            auto it = list.arrows.begin();
            // Finds the current arrow by address, since only its pointer is kept.
            while (it != list.arrows.end() && &*it != o.cycledArrow) {
                ++it;
            }
            if (it != list.arrows.end()) {
                ++it;
            }
            o.cycledArrow = it == list.arrows.end() ? &list.arrows.front() : &*it;
            out = o.cycledArrow;
            break;
        }
        case 3:
            if (!o.arrowsCycling) {
                return;
            }
            o.arrowsCycling = false;
            o.cycledArrow = nullptr;
            view.ui.Repaint();
            return;
        default:
            return;
    }
    view.ui.RepaintOverlays();
}

// Mode 0 starts a one-pixel rectangle at the pixel point, mode 1 moves its second corner, and mode
// 2 hides it. Modes 1 and 2 do nothing unless a rectangle is shown, and the corners stay unordered
// because the overlay pass sorts them.
void DrawDragRect(CJQWedmView& view, int mode, int px, int py) {
    ViewOverlays& o = view.overlays;
    switch (mode) {
        case 0:
            o.dragX1 = px;
            o.dragY1 = py;
            o.dragX2 = px + 1;
            o.dragY2 = py + 1;
            o.dragRectShown = true;
            break;
        case 1:
            if (!o.dragRectShown) {
                return;
            }
            o.dragX2 = px;
            o.dragY2 = py;
            break;
        case 2:
            if (!o.dragRectShown) {
                return;
            }
            o.dragRectShown = false;
            break;
        default:
            return;
    }
    view.ui.RepaintOverlays();
}

// Prompts for the window, anchors the drag at the mouse and switches the input mask to window
// selection, then starts the rectangle at the same pixel.
void StartWindowDrag(CJQWedmView& view) {
    view.DrawPickMark(2, 0, 0);
    view.ShowStepPrompt(u"拖动鼠标选定窗口 ");
    view.anchorX = view.mouseX;
    view.anchorY = view.mouseY;
    view.inputMask = input_mask::kWindow;
    DrawDragRect(view, 0, view.mouseX, view.mouseY);
}

// Toggles the input cross only when the input point lies inside the client area, so successive
// calls show and hide it in turn.
void DrawInputCross(CJQWedmView& view) {
    if (view.InClient(view.PixelX(view.inputX), view.PixelY(view.inputY))) {
        view.overlays.inputCrossShown = !view.overlays.inputCrossShown;
        view.ui.RepaintOverlays();
    }
}

}  // namespace jq
