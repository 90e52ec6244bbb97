/*
 * Keeps the library's application object and preview layer as function-local statics made on first
 * use. It brackets every export: Begin clears the layer and sets origin and clamped tolerance,
 * Finish offsets and sizes the result, and CopyLayerResult serializes it.
 */
#include "Curves/curves_module.h"

#include <algorithm>
#include <cmath>

namespace curves {

CCurvesApp& CurvesApp() {
    static CCurvesApp app;
    return app;
}

CPrevLayer& CurvesLayer() {
    static CPrevLayer layer;
    return layer;
}

double ClampTolerance(double tolerance) {
    // NaN is tested first because std::clamp returns NaN unchanged; otherwise 0.0005 gives 0.001
    // and 0.2 gives 0.05.
    if (std::isnan(tolerance)) {
        return kDefaultTolerance;
    }
    return std::clamp(tolerance, kMinTolerance, kMaxTolerance);
}

void BeginCurveExport(double originX, double tolerance, double originY) {
    CPrevLayer& layer = CurvesLayer();
    layer.Clear();
    layer.originX = originX;
    layer.originY = originY;
    layer.tolerance = ClampTolerance(tolerance);
}

int32_t FinishCurveExport() {
    CPrevLayer& layer = CurvesLayer();
    layer.OffsetResult();
    return layer.ResultSize();
}

int32_t CopyLayerResult(uint8_t* buffer) {
    if (buffer == nullptr) {
        return 0;
    }
    return CurvesLayer().SerializeResult(buffer);
}

}  // namespace curves
