// Native .jq drawings.

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    jq::CLayerList drawing;
    // The result is ignored, so whatever a failed read leaves in the drawing is checked too.
    drawing.ReadDrawingFile(fuzz::WriteInput("input.jq", data, size), 0);
    fuzz::CheckDrawing(drawing);
    return 0;
}
