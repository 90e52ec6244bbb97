// The block clipboard as the paste command reads it: the bytes are the shared memory, its
// length field and records as another program may have left them.

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    jq::CLayer layer;
    layer.ReadEntityBuffer(data, size, 0);
    fuzz::CheckLayer(layer);
    return 0;
}
