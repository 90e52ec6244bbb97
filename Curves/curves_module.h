#pragma once
// Module state of the Curves library: the one preview layer every generator builds into and
// CopyCurveResult reads, and the library's application object.

#include <cstdint>

#include "curve_preview/preview_geometry.h"

namespace curves {

// The library's application object; its title is the caption of the dialogs' message boxes.
class CCurvesApp {
  public:
    static constexpr const char16_t* kAppTitle = u"JQ线切割编程系统";

    bool InitInstance() { return true; }
};

// Accepted range of the curve-fit precision; outside values are clamped at the exports.
inline constexpr double kMinTolerance = 0.001;
inline constexpr double kMaxTolerance = 0.05;
inline constexpr double kDefaultTolerance = 0.02;

CCurvesApp& CurvesApp();

// The library's preview layer.
CPrevLayer& CurvesLayer();

// First step of every generator export: the host program keeps the library loaded, so the
// layer is emptied here rather than by a fresh load; then origin and tolerance are set.
void BeginCurveExport(double originX, double tolerance, double originY);

// Last step: moves the result to the origin and returns the byte size of its records.
int32_t FinishCurveExport();

// Tolerance as the layer takes it: clamped to its range, the default for a value that is no
// number.
double ClampTolerance(double tolerance);

// Writes the layer's curve result buffer; the buffer must hold the last export's result plus
// 4 bytes. Returns 1.
int32_t CopyLayerResult(uint8_t* buffer);

}  // namespace curves
