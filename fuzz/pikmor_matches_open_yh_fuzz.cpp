// The YH pair of a .CRS point file and a binary .DAT element file, split from the input as
// fuzz::WritePair says: the preview and the open must give the same elements.

#include "fuzz/differential_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (fuzz::WritePair("pair.CRS", "pair.dat", data, size)) {
        fuzz::RequireSameElements(fuzz::ScratchPath("pair.dat"));
    }
    return 0;
}
