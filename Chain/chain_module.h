#pragma once
// Module state of the Chain library: its application object and the one preview layer the
// sprocket dialog builds into and CopyCurveResult reads.

#include <cstdint>

#include "curve_preview/preview_geometry.h"

namespace chain {

// The library's application object; its title is the caption of the dialog's message boxes.
class CChainApp {
  public:
    static constexpr const char16_t* kAppTitle = u"JQ线切割编程系统";

    bool InitInstance() { return true; }
};

CChainApp& ChainApp();

curves::CPrevLayer& ChainLayer();

// First step of DChain: the host program keeps the library loaded, so the layer is emptied
// here rather than by a fresh load. The dialog adds the layer origin to what it builds and the
// export adds it once more, hence the halves.
void BeginChainExport(double originX, double tolerance, double originY);

// Last step: moves the result by the layer origin and returns the byte size of its records.
int32_t FinishChainExport();

// Writes the layer's curve result buffer. Returns 1, or 0 for a null buffer.
int32_t CopyChainResult(uint8_t* buffer);

}  // namespace chain
