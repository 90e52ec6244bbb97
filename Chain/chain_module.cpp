/*
 * Holds the library's one application object and one preview layer as function-local statics
 * shared by all calls. BeginChainExport empties the layer and sets its origin and tolerance, then
 * the dialog builds into the layer. FinishChainExport shifts the result and gives its size, and
 * CopyChainResult serialises it.
 */
#include "Chain/chain_module.h"

#include <algorithm>
#include <cmath>

namespace chain {

namespace {
// The curve-fit precision the host passes; this library keeps it without fitting anything.
constexpr double kMinTolerance = 0.001;
constexpr double kMaxTolerance = 0.05;
constexpr double kDefaultTolerance = 0.02;
}  // namespace

CChainApp& ChainApp() {
    static CChainApp app;
    return app;
}

curves::CPrevLayer& ChainLayer() {
    static curves::CPrevLayer layer;
    return layer;
}

void BeginChainExport(double originX, double tolerance, double originY) {
    curves::CPrevLayer& layer = ChainLayer();
    layer.Clear();
    layer.originX = originX / 2;
    layer.originY = originY / 2;
    // NaN would pass through std::clamp unchanged, so it takes the default instead; -1 becomes
    // 0.001.
    layer.tolerance = std::isnan(tolerance) ? kDefaultTolerance
                                            : std::clamp(tolerance, kMinTolerance, kMaxTolerance);
}

int32_t FinishChainExport() {
    curves::CPrevLayer& layer = ChainLayer();
    layer.OffsetResult();
    return layer.ResultSize();
}

int32_t CopyChainResult(uint8_t* buffer) {
    if (buffer == nullptr) {
        return 0;
    }
    return ChainLayer().SerializeResult(buffer);
}

}  // namespace chain
