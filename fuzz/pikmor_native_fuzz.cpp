// Preview reader: Native drawing files.

#include "fuzz/preview_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::PreviewInput("preview.jq", data, size);
    return 0;
}
