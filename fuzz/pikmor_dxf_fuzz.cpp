// Preview reader: DXF drawings.

#include "fuzz/preview_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::PreviewInput("preview.dxf", data, size);
    return 0;
}
