// The YH pair of a .CRS point file and a binary .DAT element file: the preview and the open must
// give the same elements. The first byte of the input says how much of the rest is the point
// file, as in the pair's reader targets.

#include <algorithm>

#include "fuzz/differential_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t rest = size - 1;
    const std::size_t pointBytes = std::min<std::size_t>(rest, std::size_t{data[0]} * 20 + 2);
    fuzz::WriteInput("pair.CRS", data + 1, pointBytes);
    fuzz::RequireSameElements("pair.dat", data + 1 + pointBytes, rest - pointBytes);
    return 0;
}
