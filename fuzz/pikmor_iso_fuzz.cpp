// Preview reader: ISO G-code.

#include "fuzz/preview_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::PreviewInput("preview.iso", data, size);
    return 0;
}
