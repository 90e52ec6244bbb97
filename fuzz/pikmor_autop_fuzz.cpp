// Preview reader: Autop text drawings (and the YH pair they fall back to).

#include "fuzz/preview_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::PreviewInput("preview.dat", data, size);
    return 0;
}
