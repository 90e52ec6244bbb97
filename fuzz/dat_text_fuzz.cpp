// Autop/YH text drawings (a file that is not such text falls through to the
// binary pair, which is absent here).

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    jq::CLayer layer;
    layer.ReadDatFile(fuzz::WriteInput("input.dat", data, size), 0);
    fuzz::CheckLayer(layer);
    return 0;
}
