// Writes the sample drawing "plate" (a plate with holes and an arc slot) as a
// native drawing file and as DXF into the folder given on the command line.

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "JQ/model/element_factory.h"
#include "JQ/model/layer.h"
#include "JQ/model/layer_list.h"

namespace {

// A 200 by 120 rectangle centred on the origin, four r5 holes at (±85, ±45), the r15 bore at (0,
// -10), and a slot around the bore.
void AddPlate(jq::CLayer& layer) {
    constexpr double kHalfWidth = 100.0;
    constexpr double kHalfHeight = 60.0;
    // The first corner is repeated, so the loop from i to i + 1 walks all four edges.
    const double corners[5][2] = {{-kHalfWidth, -kHalfHeight},
                                  {kHalfWidth, -kHalfHeight},
                                  {kHalfWidth, kHalfHeight},
                                  {-kHalfWidth, kHalfHeight},
                                  {-kHalfWidth, -kHalfHeight}};
    for (int i = 0; i < 4; ++i) {
        // The end point is passed first and the start last, so each edge runs from corners[i] to
        // corners[i + 1].
        jq::NewLine(0, corners[i + 1][0], corners[i + 1][1], layer.lines, corners[i][0],
                    corners[i][1]);
    }
    // Four mounting holes and the bore.
    for (const double x : {-85.0, 85.0}) {
        for (const double y : {-45.0, 45.0}) {
            jq::NewCircle(0, 5.0, layer.circles, x, y);
        }
    }
    jq::NewCircle(0, 15.0, layer.circles, 0.0, -10.0);

    // An arc slot about the bore: two concentric arcs closed by round ends.
    constexpr double kCentreRadius = 40.0;
    constexpr double kHalfSlot = 5.0;
    constexpr double kFrom = std::numbers::pi / 6;
    constexpr double kTo = 5 * std::numbers::pi / 6;
    const double cy = -10.0;
    jq::NewArcByAngles(0, kCentreRadius + kHalfSlot, kFrom, kTo, layer.arcs, 0.0, cy);
    jq::NewArcByAngles(0, kCentreRadius - kHalfSlot, kFrom, kTo, layer.arcs, 0.0, cy);
    // Point at an angle on a circle of a given radius about (0, cy). For example, pi/6 at radius
    // 35 gives (30.31, 7.5).
    const auto endPoint = [&](double angle, double radius, double& x, double& y) {
        x = radius * std::cos(angle);
        y = cy + radius * std::sin(angle);
    };
    double ix = 0, iy = 0, ox = 0, oy = 0, ex = 0, ey = 0;
    endPoint(kFrom, kCentreRadius - kHalfSlot, ix, iy);
    endPoint(kFrom, kCentreRadius + kHalfSlot, ox, oy);
    endPoint(kFrom, kCentreRadius, ex, ey);
    // The cap at kFrom joins the inner end to the outer end. ex, ey is the point on radius 40
    // midway between them.
    jq::NewArcByPoints(0, ix, iy, ox, oy, layer.arcs, ex, ey);
    endPoint(kTo, kCentreRadius - kHalfSlot, ix, iy);
    endPoint(kTo, kCentreRadius + kHalfSlot, ox, oy);
    endPoint(kTo, kCentreRadius, ex, ey);
    // The cap at kTo takes the two ends in the other order, outer first.
    jq::NewArcByPoints(0, ox, oy, ix, iy, layer.arcs, ex, ey);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    jq::CLayerList drawing;
    jq::CLayer* layer = drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
    AddPlate(*layer);
    const std::string folder = argv[1];
    const std::u16string base(folder.begin(), folder.end());
    const int native = drawing.WriteDrawingFile(base + u"/plate.jq");
    const int dxf = drawing.WriteDxfFile(base + u"/plate.dxf");
    // Exits with 0 only when both writers return 1, with 1 when either fails, and with 2 on a
    // wrong argument count.
    return native == 1 && dxf == 1 ? 0 : 1;
}
