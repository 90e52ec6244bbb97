// The binary pair of a .CRS point file and a binary .DAT element file, split from the input as
// fuzz::WritePair says.

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto crs = fuzz::WritePair("pair.crs", "pair.dat", data, size);
    if (!crs) {
        return 0;
    }
    jq::CLayer layer;
    layer.ReadCrsFile(*crs, 0);
    fuzz::CheckLayer(layer);
    return 0;
}
