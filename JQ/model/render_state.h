#pragma once
// Render state of the drawing: the world window drawn last and, for every
// element the repaint draws, its shown flag and snap-point bits. The view's
// repaint updates each element as it draws it; the break operations and the
// window selection read the result, so they act on the drawing as it was last
// shown.

namespace jq {

class CArc;
class CCircle;
class CDot;
class CLayerList;
class CLine;
class CRefer;

// The window of one repaint. A repaint may update each element as it draws
// it, on several threads at once: an element's words depend on it alone.
class RenderWindow {
  public:
    // (x1, y1) and (x2, y2) are opposite corners in drawing units.
    RenderWindow(double x1, double y1, double x2, double y2);

    // Keeps the corners in the drawing and updates its construction lines
    // (the axes only while the drawing shows them) on layers that are on.
    void UpdateWindowAndRefers(CLayerList& drawing) const;
    void Update(CDot& dot) const;
    void Update(CLine& line) const;
    void Update(CCircle& circle) const;
    void Update(CArc& arc) const;
    void Update(CRefer& refer) const;

    struct Box {
        double minX, minY, maxX, maxY;

        bool Contains(double x, double y) const {
            return x >= minX && x <= maxX && y >= minY && y <= maxY;
        }
    };

  private:
    bool Contains(double x, double y) const { return box_.Contains(x, y); }

    double x1_, y1_, x2_, y2_;
    Box box_;
};

// The whole drawing at once. (x1, y1) and (x2, y2) are opposite corners of
// the window in drawing units. Elements of layers that are off and hidden
// elements keep their old words; axis construction lines are refreshed only
// while the drawing shows its axes.
void UpdateRenderState(CLayerList& drawing, double x1, double y1, double x2, double y2);

}  // namespace jq
