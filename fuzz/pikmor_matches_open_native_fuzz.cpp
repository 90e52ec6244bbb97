// Native .jq drawings: the preview and the open must give the same elements and texts.

#include "fuzz/differential_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::RequireSameElements("input.jq", data, size, true);
    return 0;
}
