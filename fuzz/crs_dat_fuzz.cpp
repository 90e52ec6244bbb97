// The binary pair of a .CRS point file and a binary .DAT element file. The
// first byte of the input says how much of the rest is the point file.

#include <algorithm>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t rest = size - 1;
    const std::size_t pointBytes = std::min<std::size_t>(rest, std::size_t{data[0]} * 20 + 2);
    const std::u16string crs = fuzz::WriteInput("pair.crs", data + 1, pointBytes);
    fuzz::WriteInput("pair.dat", data + 1 + pointBytes, rest - pointBytes);
    jq::CLayer layer;
    layer.ReadCrsFile(crs, 0);
    fuzz::CheckLayer(layer);
    return 0;
}
