// Dimensions and text marks: their texts, where the texts go, and their lines,
// arcs and arrowheads.

#include <algorithm>
#include <cmath>

#include "JQ/model/geometry.h"
#include "JQ/model/mark.h"
#include "JQ/workspace/engine/scene_renderer.h"
#include "JQ/workspace/engine/wedm_view.h"

namespace jq {

namespace {

// The ten numbers of a mark under fixed names whose meaning changes with the kind: an angle mark
// draws an arc of radius a from angle to the end angle b, while a distance mark uses (a, b) as the
// far end of its second extension line.
struct MarkValues {
    double p0x, p0y, p1x, p1y, p2x, p2y, a, angle, b, value;

    explicit MarkValues(const CMark& mark)
        : p0x(mark.value[0]),
          p0y(mark.value[1]),
          p1x(mark.value[2]),
          p1y(mark.value[3]),
          p2x(mark.value[4]),
          p2y(mark.value[5]),
          a(mark.value[6]),
          angle(mark.value[7]),
          b(mark.value[8]),
          value(mark.value[9]) {}
};

}  // namespace

// Draws a mark's lines, arcs and arrowheads in world units. shelfWidth is the pixel length of the
// horizontal shelf beside a coordinate, radius or diameter text, so DrawMark passes the measured
// text width, or kBareShelfWidth when no text is drawn.
void SceneRenderer::DrawMarkGeometry(const CMark& mark, int shelfWidth) {
    const MarkValues m(mark);
    // Pixel sizes become world sizes through unit: at scale 4, a 15-pixel arrow is 3.75 world
    // units.
    const double unit = 1.0 / view_.scale;  // one pixel in world units
    const double shelf = shelfWidth * unit;
    // Tip on (tx, ty), base centre on (bx, by), corners `half` pixels across.
    const auto head = [&](double tx, double ty, double bx, double by, double half) {
        // The base corners sit `half` pixels to either side of the base centre, across the
        // tip-to-base line: tip (0,0), base (10,0), half 3 and unit 1 give corners (10,3) and
        // (10,-3). A zero-length head is skipped rather than divided by zero.
        const double d = std::hypot(bx - tx, by - ty);
        if (d <= 0) {
            return;
        }
        const double nx = -(by - ty) / d * half * unit;
        const double ny = (bx - tx) / d * half * unit;
        DrawSegment(tx, ty, bx + nx, by + ny);
        DrawSegment(bx - nx, by - ny, tx, ty);
        DrawSegment(bx + nx, by + ny, bx - nx, by - ny);
    };
    const double ux = std::cos(m.angle);
    const double uy = std::sin(m.angle);
    switch (mark.kind) {
        case mark_kind::kCoordinate:
            DrawSegment(m.p0x, m.p0y, m.p1x, m.p1y);
            // The shelf runs on from p1 away from p0: to the right when p1 lies right of p0.
            DrawSegment(m.p1x, m.p1y, m.p1x + (m.p1x > m.p0x ? shelf : -shelf), m.p1y);
            break;
        case mark_kind::kAngle: {
            const double end = m.angle + SweepAngle(m.angle, m.b);
            const double tick = 20 * unit;
            DrawSegment(m.p1x - tick * ux, m.p1y - tick * uy, m.p1x + tick * ux, m.p1y + tick * uy);
            const double ex = std::cos(m.b);
            const double ey = std::sin(m.b);
            DrawSegment(m.p2x - tick * ex, m.p2y - tick * ey, m.p2x + tick * ex, m.p2y + tick * ey);
            DrawWorldArc(m.a, m.angle, end, m.p0x, m.p0y);
            if (m.a > 0) {
                // Turns 15 pixels of arc into radians, so each arrow's base lies that far along
                // the arc from its tip: a = 30 at unit 0.5 gives 0.25. The a > 0 test keeps this
                // from dividing by zero.
                const double along = 15 * unit / m.a;
                head(m.p1x, m.p1y, m.p0x + m.a * std::cos(m.angle + along),
                     m.p0y + m.a * std::sin(m.angle + along), 2);
                head(m.p2x, m.p2y, m.p0x + m.a * std::cos(end - along),
                     m.p0y + m.a * std::sin(end - along), 2);
            }
            break;
        }
        case mark_kind::kDistance: {
            DrawSegment(m.p1x, m.p1y, m.p2x, m.p2y);
            DrawSegment(m.p1x, m.p1y, m.p0x, m.p0y);
            DrawSegment(m.p2x, m.p2y, m.a, m.b);
            const double len = 15 * unit;
            head(m.p1x, m.p1y, m.p1x + len * ux, m.p1y + len * uy, 3);
            head(m.p2x, m.p2y, m.p2x - len * ux, m.p2y - len * uy, 3);
            break;
        }
        case mark_kind::kRadius: {
            DrawSegment(m.p0x, m.p0y, m.p1x, m.p1y);
            DrawSegment(m.p2x, m.p2y, m.p2x + (m.p0x < m.p2x ? shelf : -shelf), m.p2y);
            // The segment from p1 to p2 is drawn only when b is not positive, and the sign of b
            // also flips which side of p1 the arrowhead's base lies on.
            if (m.b <= 0) {
                DrawSegment(m.p1x, m.p1y, m.p2x, m.p2y);
            }
            const double len = (m.b > 0 ? -15 : 15) * unit;
            head(m.p1x, m.p1y, m.p1x + len * ux, m.p1y + len * uy, 3);
            break;
        }
        case mark_kind::kDiameter: {
            DrawSegment(m.p0x, m.p0y, m.p2x, m.p2y);
            DrawSegment(m.p1x, m.p1y, m.p2x, m.p2y);
            DrawSegment(m.p0x, m.p0y, m.p0x + (m.p0x > m.p1x ? shelf : -shelf), m.p0y);
            const double len = 15 * unit;
            head(m.p1x, m.p1y, m.p1x + len * ux, m.p1y + len * uy, 3);
            head(m.p2x, m.p2y, m.p2x - len * ux, m.p2y - len * uy, 3);
            break;
        }
        default:
            break;
    }
}

void SceneRenderer::DrawMark(const CMark& mark) {
    if (mark.hidden != 0) {
        return;
    }
    std::u16string first;
    std::u16string second;
    if (!MarkTexts(mark, first, second)) {
        return;
    }
    const MarkValues m(mark);
    // The text anchor is p0 unless the kind picks another: p1 for a coordinate, the middle of the
    // arc for an angle, the middle of p1 and p2 for a distance, and p2 for a radius.
    double ax = m.p0x;
    double ay = m.p0y;
    switch (mark.kind) {
        case mark_kind::kCoordinate:
            ax = m.p1x;
            ay = m.p1y;
            break;
        case mark_kind::kAngle: {
            const double middle = m.angle + SweepAngle(m.angle, m.b) / 2;
            ax = m.p0x + m.a * std::cos(middle);
            ay = m.p0y + m.a * std::sin(middle);
            break;
        }
        case mark_kind::kDistance:
            ax = (m.p1x + m.p2x) / 2;
            ay = (m.p1y + m.p2y) / 2;
            break;
        case mark_kind::kRadius:
            ax = m.p2x;
            ay = m.p2y;
            break;
        default:
            break;
    }
    const int px = view_.PixelX(ax);
    const int py = view_.PixelY(ay);
    // When the anchor falls outside the canvas area, only the geometry is drawn, with the bare
    // shelf width and no text.
    if (!Inside(px, py)) {
        DrawMarkGeometry(mark, kBareShelfWidth);
        return;
    }
    FlushPath();
    const TextExtent size = canvas_.TextSize(first);
    int w = size.width;
    const int h = size.height;
    CanvasRect box;
    const auto sideways = [&](bool right) {
        box.left = right ? px : px - w;
        box.right = right ? px + w : px;
    };
    const auto vertical = [&](bool below) {
        box.top = below ? py + 3 : py - h;
        box.bottom = below ? py + 3 + h : py;
    };
    switch (mark.kind) {
        case mark_kind::kCoordinate: {
            const std::u16string widthText = u" " + second;
            // A coordinate mark has a second text line, so the shelf and both boxes take the wider
            // of the two texts; the first line sits above py and the second below it.
            w = std::max(w, canvas_.TextSize(widthText).width);
            sideways(m.p1x > m.p0x);
            DrawMarkGeometry(mark, w);
            FlushPath();
            canvas_.Text(CanvasRect{box.left - 5, py - h - 1, box.right + 5, py + 1}, first);
            canvas_.Text(CanvasRect{box.left - 5, py + 2, box.right + 5, py + h + 4}, second);
            return;
        }
        case mark_kind::kText:
            box = CanvasRect{px, py, px + w, py + h};
            break;
        case mark_kind::kRadius:
            sideways(m.p1x > m.p0x);
            // The box starts 3 rows after py when b is positive and p1y exceeds p0y, or when b is
            // not positive and p1y does not exceed p0y; otherwise it ends at py.
            vertical((m.b > 0 && m.p1y > m.p0y) || (m.b <= 0 && m.p1y <= m.p0y));
            break;
        case mark_kind::kDiameter:
            sideways(m.p1x < m.p0x);
            vertical(!(m.p0y > m.p1y));
            break;
        default:
            // Angle, distance and any other kinds centre the text box on the anchor.
            box = CanvasRect{px - w / 2, py - h / 2, px - w / 2 + w, py - h / 2 + h};
            break;
    }
    DrawMarkGeometry(mark, w);
    FlushPath();
    canvas_.Text(CanvasRect{box.left - 5, box.top - 1, box.right + 5, box.bottom + 1}, first);
}

}  // namespace jq
