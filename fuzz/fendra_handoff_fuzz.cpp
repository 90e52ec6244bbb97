// The fee hand-off block as the fee program reads it, and what it makes of an accepted
// block's thumbnail: the list's small picture and the bill's bitmap.

#include <cstdint>
#include <cstring>

#include "Fendra/fee_handoff_reader.h"
#include "Fendra/fee_row.h"
#include "Fendra/fee_store.h"
#include "wedm/fee_page.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The sequence number the program was started with comes first.
    if (size < 4)
        return 0;
    std::uint32_t sequence = 0;
    std::memcpy(&sequence, data, 4);
    wedm::fee::Block block;
    if (fendra::ReadFeeBlock(data + 4, size - 4, sequence, block) != fendra::ReadResult::kRead)
        return 0;
    const fendra::FeeRecord record = fendra::RecordOf(block, "2026-01-01 00:00:00");
    fendra::RowTexts(record, block.feeMethod);
    fendra::ReduceThumbnail(record.thumb);
    wedm::fee::ThumbBmp(record.thumb);
    return 0;
}
