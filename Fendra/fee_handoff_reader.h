#pragma once
// Reading the fee hand-off block that the main program left in the shared memory, and the
// program's command line that says what to do with it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "wedm/fee_handoff.h"

namespace fendra {

enum class ReadResult {
    kRead,
    kNoBlock,   // no object of the user's own, by the name nor in the runtime folder
    kBadBlock,  // sizes, counts, values or thumbnail out of bounds
    kStale,     // the block of another hand-off
};

// Checks a block's bytes: bounds, fee method, counts a record can hold, lengths and prices
// that are numbers from 0 up to below 1e9, thumbnail rows and size, and the sequence number
// the program was started with.
ReadResult ReadFeeBlock(const uint8_t* data, size_t size, uint32_t sequence,
                        wedm::fee::Block& block);
// The block in the shared memory, or, when that holds none of this sequence number, in the
// same object in the runtime folder, copied once no hand-off is writing it; an object cut
// short meanwhile by another process gives a bad block.
ReadResult ReadFeeHandoff(uint32_t sequence, wedm::fee::Block& block,
                          std::string_view mappingName = wedm::fee::kFeeMappingName);

// Mode of a run: "/mdb -<browser>" browses the records, "/add <sequence>" adds the handed-over
// job; anything else shows nothing.
struct CommandLine {
    enum Mode { kNothing, kBrowse, kAdd } mode = kNothing;
    std::u16string browser;
    uint32_t sequence = 0;
};
CommandLine ParseCommandLine(const std::vector<std::u16string>& arguments);

}  // namespace fendra
