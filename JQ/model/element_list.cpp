/*
 * The element lists empty themselves through EmptyAndMark, both on destruction and in
 * DeleteAllElements. EmptyAndMark marks the drawing modified only when something was removed.
 * AddMovedCopies and AddRotatedCopies build copies i = 1..count through the element factory, which
 * appends each copy to this list. They therefore share the factory's size checks and count only
 * the copies it made. CReferList finds axes by flag and angle.
 */
#include "JQ/model/element_list.h"

#include <cmath>

#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/model/workspace_services.h"

namespace jq {

namespace {

// Checking emptiness first keeps a drawing unmodified when an already empty list is destroyed or
// cleared.
template <class List>
void EmptyAndMark(List& list) {
    if (!list.IsEmpty()) {
        list.RemoveAll();
        MarkDrawingModified();
    }
}

}  // namespace

CDotList::~CDotList() {
    EmptyAndMark(*this);
}
void CDotList::DeleteAllElements() {
    EmptyAndMark(*this);
}
CLineList::~CLineList() {
    EmptyAndMark(*this);
}
void CLineList::DeleteAllElements() {
    EmptyAndMark(*this);
}
CCircleList::~CCircleList() {
    EmptyAndMark(*this);
}
void CCircleList::DeleteAllElements() {
    EmptyAndMark(*this);
}
CArcList::~CArcList() {
    EmptyAndMark(*this);
}
void CArcList::DeleteAllElements() {
    EmptyAndMark(*this);
}

// Offsets grow as i·dx rather than step by step from the previous copy, so with dx = 2 copy 3 sits
// 6 to the right of the source. A count ≤ 0 makes nothing and returns 0.
int CDotList::AddMovedCopies(const CDot& source, int count, std::int32_t step, double dx,
                             double dy) {
    int made = 0;
    for (int i = 1; i <= count; ++i) {
        made += NewDot(*this, source.x + i * dx, source.y + i * dy, step) != nullptr;
    }
    return made;
}

int CLineList::AddMovedCopies(const CLine& source, int count, std::int32_t step, double dx,
                              double dy) {
    int made = 0;
    for (int i = 1; i <= count; ++i) {
        made += NewLine(step, source.x2 + i * dx, source.y2 + i * dy, *this, source.x1 + i * dx,
                        source.y1 + i * dy) != nullptr;
    }
    return made;
}

int CCircleList::AddMovedCopies(const CCircle& source, int count, std::int32_t step, double dx,
                                double dy) {
    int made = 0;
    for (int i = 1; i <= count; ++i) {
        made += NewCircle(step, source.r, *this, source.cx + i * dx, source.cy + i * dy) != nullptr;
    }
    return made;
}

int CArcList::AddMovedCopies(const CArc& source, int count, std::int32_t step, double dx,
                             double dy) {
    int made = 0;
    for (int i = 1; i <= count; ++i) {
        // Arcs are rebuilt from their moved ends and centre, so ArcByPointsCircle may re-correct
        // the centre, and each copy runs counter-clockwise from the moved start.
        made += NewArcByPoints(step, source.x1 + i * dx, source.y1 + i * dy, source.x2 + i * dx,
                               source.y2 + i * dy, *this, source.cx + i * dx,
                               source.cy + i * dy) != nullptr;
    }
    return made;
}

int CDotList::AddRotatedCopies(const CDot& source, int count, std::int32_t step, double cx,
                               double cy, double angle) {
    int made = 0;
    for (int i = 1; i <= count; ++i) {
        double x = 0.0, y = 0.0;
        // The turn is i·angle about the fixed centre: with angle π/2 and count 3, copies sit at
        // 90°, 180° and 270° from the source, which is not re-added.
        RotatePoint(source.x, source.y, cx, cy, i * angle, x, y);
        made += NewDot(*this, x, y, step) != nullptr;
    }
    return made;
}

int CLineList::AddRotatedCopies(const CLine& source, int count, std::int32_t step, double cx,
                                double cy, double angle) {
    int made = 0;
    for (int i = 1; i <= count; ++i) {
        double sx = 0.0, sy = 0.0, ex = 0.0, ey = 0.0;
        // NewLine takes the end first, hence ex, ey before sx, sy.
        RotatePoint(source.x1, source.y1, cx, cy, i * angle, sx, sy);
        RotatePoint(source.x2, source.y2, cx, cy, i * angle, ex, ey);
        made += NewLine(step, ex, ey, *this, sx, sy) != nullptr;
    }
    return made;
}

int CCircleList::AddRotatedCopies(const CCircle& source, int count, std::int32_t step, double cx,
                                  double cy, double angle) {
    int made = 0;
    for (int i = 1; i <= count; ++i) {
        double x = 0.0, y = 0.0;
        // Only the centre moves; the radius is unchanged by a rotation.
        RotatePoint(source.cx, source.cy, cx, cy, i * angle, x, y);
        made += NewCircle(step, source.r, *this, x, y) != nullptr;
    }
    return made;
}

int CArcList::AddRotatedCopies(const CArc& source, int count, std::int32_t step, double cx,
                               double cy, double angle) {
    int made = 0;
    for (int i = 1; i <= count; ++i) {
        double sx = 0.0, sy = 0.0, ex = 0.0, ey = 0.0, mx = 0.0, my = 0.0;
        RotatePoint(source.x1, source.y1, cx, cy, i * angle, sx, sy);
        RotatePoint(source.x2, source.y2, cx, cy, i * angle, ex, ey);
        RotatePoint(source.cx, source.cy, cx, cy, i * angle, mx, my);
        made += NewArcByPoints(step, sx, sy, ex, ey, *this, mx, my) != nullptr;
    }
    return made;
}

// Returns the first match in list order, or null. The test is on the raw angle, so an axis stored
// as 2π or −2π does not match.
CRefer* CReferList::GetXAxis() const {
    for (const auto& refer : Items()) {
        if (refer->axis != 0 && std::fabs(refer->angle) < 0.001) {
            return refer.get();
        }
    }
    return nullptr;
}

CRefer* CReferList::GetYAxis() const {
    for (const auto& refer : Items()) {
        if (refer->axis != 0 && std::fabs(refer->angle - kHalfPi) < 0.001) {
            return refer.get();
        }
    }
    return nullptr;
}

}  // namespace jq
