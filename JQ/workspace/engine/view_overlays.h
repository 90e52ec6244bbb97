#pragma once
// Transient marks of the view, kept as state and painted over the back buffer
// on every repaint: erasing one is clearing its shown flag.

#include <cstdint>

namespace jq {

class CArrow;

struct ViewOverlays {
    // Pick mark at a client pixel.
    bool pickMarkShown = false;
    int pickMarkX = 0;
    int pickMarkY = 0;
    // Green reference cross at a world point (25 pixels, 1-pixel pen).
    bool referenceCrossShown = false;
    double referenceX = 0.0;
    double referenceY = 0.0;
    // Green 5 x 5 square on the last snapped or free point.
    bool snapSquareShown = false;
    double snapX = 0.0;
    double snapY = 0.0;
    // Rubber bands of the input masks 0x40000, 0x80000 and 0x100000, with the
    // moving point the mouse gives them.
    bool dimensionBandShown = false;
    bool circleBandShown = false;
    bool lineBandShown = false;
    double bandX = 0.0;
    double bandY = 0.0;
    // Rectangle dragged for a window input, in client pixels.
    bool dragRectShown = false;
    int dragX1 = 0;
    int dragY1 = 0;
    int dragX2 = 0;
    int dragY2 = 0;
    // Candidate previews of the construction commands.
    bool circlePreviewShown = false;
    bool arcPreviewShown = false;
    bool linePreviewShown = false;
    bool readoutCirclePreviewShown = false;
    // Candidate arrows of the code list being cycled.
    bool arrowsCycling = false;
    const CArrow* cycledArrow = nullptr;
    // Construction-line candidates, and the count and current row of each
    // candidate family (circles, arcs, construction lines, lines).
    bool referPreviewShown = false;
    int candidateCount[4] = {};
    int candidateIndex[4] = {};
    // Pair of compensation-side arrows at a world point.
    bool directionArrowsShown = false;
    double directionX = 0.0;
    double directionY = 0.0;
    double directionAngle = 0.0;
    // Orange blinking cross at the input point (a broken contour's break point).
    bool inputCrossShown = false;
    // The picked element drawn in red over the window: until the next input,
    // the next repaint of the drawing or the end of the command.
    bool pickHighlightShown = false;
};

}  // namespace jq
