// Preview reader: the YH pair of a .CRS point file and a binary .DAT element file, split from
// the input as fuzz::WritePair says.

#include "Pikmor/readers.h"
#include "fuzz/preview_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto crs = fuzz::WritePair("yh.crs", "yh.dat", data, size);
    if (!crs) {
        return 0;
    }
    pikmor::PreviewModel model;
    pikmor::ReadYhFiles(*crs, model, {});
    fuzz::CheckPreview(model);
    return 0;
}
