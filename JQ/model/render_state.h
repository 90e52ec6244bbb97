#pragma once
// Render state of the drawing: the world window drawn last and, for every
// element the repaint draws, its shown flag and snap-point bits. The view's
// repaint calls this; the break operations and the window selection read the
// result, so they act on the drawing as it was last shown.

namespace jq {

class CLayerList;

// (x1, y1) and (x2, y2) are opposite corners of the window in drawing units.
// Elements of layers that are off and hidden elements keep their old words;
// axis construction lines are refreshed only while the drawing shows its axes.
void UpdateRenderState(CLayerList& drawing, double x1, double y1, double x2, double y2);

}  // namespace jq
