// DXF drawings: the preview and the open must give the same elements.

#include "fuzz/differential_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::RequireSameElements("input.dxf", data, size);
    return 0;
}
