// Preview reader: the YH pair of a .CRS point file and a binary .DAT element file. The
// first byte of the input says how much of the rest is the point file.

#include <algorithm>

#include "Pikmor/readers.h"
#include "fuzz/preview_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t rest = size - 1;
    const std::size_t pointBytes = std::min<std::size_t>(rest, std::size_t{data[0]} * 20 + 2);
    const std::u16string crs = fuzz::WriteInput("yh.crs", data + 1, pointBytes);
    fuzz::WriteInput("yh.dat", data + 1 + pointBytes, rest - pointBytes);
    pikmor::PreviewModel model;
    pikmor::ReadYhFiles(crs, model, {});
    fuzz::CheckPreview(model);
    return 0;
}
