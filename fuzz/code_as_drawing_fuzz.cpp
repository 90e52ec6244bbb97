// 3B/4B machining-code files read as drawings.

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    jq::CLayer layer;
    layer.ReadCodeAsDrawing(fuzz::WriteInput("input.3b", data, size));
    fuzz::CheckLayer(layer);
    return 0;
}
