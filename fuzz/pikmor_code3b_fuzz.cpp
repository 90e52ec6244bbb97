// Preview reader: 3B/4B machining code.

#include "fuzz/preview_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::PreviewInput("preview.3b", data, size);
    return 0;
}
