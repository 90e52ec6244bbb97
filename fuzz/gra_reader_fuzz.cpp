// PM-A95 GRA drawings.

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    jq::CLayer layer;
    // ReadGraFile's result is ignored, so the layer is checked whether or not the read failed.
    layer.ReadGraFile(fuzz::WriteInput("input.gra", data, size), 0);
    fuzz::CheckLayer(layer);
    return 0;
}
