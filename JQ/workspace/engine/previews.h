#pragma once
// Candidate previews, direction arrows, arrow cycling, the drag rectangle and
// the input cross: the state each keeps on the view. The scene renderer paints
// the shown ones over the back buffer.

#include <string>

namespace jq {

class CJQWedmView;
class CArrow;
class CArrowList;

// Candidate families, in the order of the view's count and index arrays.
namespace candidate_family {
inline constexpr int kCircle = 0;
inline constexpr int kArc = 1;
inline constexpr int kRefer = 2;
inline constexpr int kLine = 3;
}  // namespace candidate_family

// Operations of the candidate previews.
namespace preview_op {
inline constexpr int kStart = -1;
inline constexpr int kFollow = 0;
inline constexpr int kStop = 1;
inline constexpr int kRedraw = -2;
}  // namespace preview_op

// Row `row` of the candidate table, read as columns X, Y, R, A, B.
inline double CandidateX(const double* c, int row) {
    return c[row];
}
inline double CandidateY(const double* c, int row) {
    return c[15 + row];
}
inline double CandidateR(const double* c, int row) {
    return c[30 + row];
}
inline double CandidateA(const double* c, int row) {
    return c[45 + row];
}
inline double CandidateB(const double* c, int row) {
    return c[55 + row];
}

void PreviewCircleCandidates(CJQWedmView& view, int op, int& index, int count);
void PreviewArcCandidates(CJQWedmView& view, int op, int& index, int count);
void PreviewRayCandidates(CJQWedmView& view, int op, int& index, int count);
void PreviewLineCandidates(CJQWedmView& view, int op, int& index, int count);

// The candidate of a family nearest to the mouse (first on ties); the mouse
// point goes to the view's input point.
int NearestCandidate(CJQWedmView& view, int family, int count);
// Rows of the view's candidate table (columns X, Y, R, A, B; A and B for the
// first ten rows only).
void SetCandidate(CJQWedmView& view, int row, double x, double y, double r = 0.0, double a = 0.0,
                  double b = 0.0);
// The readout of a candidate on the command line.
std::u16string CandidateReadout(const CJQWedmView& view, int family, int row);
// Whether the family's preview is shown.
bool CandidatesShown(const CJQWedmView& view, int family);

// Mode -1 shows the pair of compensation-side arrows at (wx, wy) for a path
// direction `angle`; 1 and 2 take them away; -2 keeps them.
void DrawDirectionArrow(CJQWedmView& view, int mode, double angle, double wx, double wy);
// Op 1 starts at the first arrow, 2 moves to the next (wrapping), 3 stops.
void CycleArrow(CJQWedmView& view, const CArrow*& out, CArrowList& list, int op);
// Mode 0 starts at the pixel, 1 moves the free corner, 2 takes it away.
void DrawDragRect(CJQWedmView& view, int mode, int px, int py);
// The first corner of a window was clicked: the window is dragged from there.
void StartWindowDrag(CJQWedmView& view);
// Toggles the orange cross at the input point when it lies in the client area.
void DrawInputCross(CJQWedmView& view);

}  // namespace jq
