// The installer's payload archive: the layout is read whole and every entry's data after it.

#include <vector>

#include "Harnel/payload_archive.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string path = fuzz::WriteInput("PlugDat.bin", data, size);
    wedm::FileReader archive;
    if (!archive.Open(std::filesystem::path(path)))
        std::abort();
    std::vector<harnel::PayloadEntry> entries;
    std::u16string reason;
    if (!harnel::IndexPayload(archive, entries, reason))
        return 0;
    for (const harnel::PayloadEntry& entry : entries) {
        std::string contents;
        if (!harnel::ReadEntryData(archive, entry, contents))
            std::abort();  // the index promised the data is there
    }
    return 0;
}
