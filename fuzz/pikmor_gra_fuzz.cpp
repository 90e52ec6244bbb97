// Preview reader: PM-A95 drawings.

#include "fuzz/preview_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Only the .gra name sets this target apart from the other preview targets.
    fuzz::PreviewInput("preview.gra", data, size);
    return 0;
}
