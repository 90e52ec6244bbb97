#include <cstdint>

#include "Curves/curves_module.h"
#include "Curves/ui/curve_export.h"

// The caller allocates the returned size of the last generator export plus at least 4 bytes.
CURVES_EXPORT int32_t CopyCurveResult(uint8_t* buffer, CProfileHost* /*host*/) {
    return curves::CopyLayerResult(buffer);
}
