/*
 * Turns a handed-over job into a stored fee record. The handoff block for the sequence number is
 * read, its record is stamped with the local time, and the store's result is mapped to an add
 * outcome.
 */
#include "Fendra/add_record.h"

#include "Fendra/fee_handoff_reader.h"

namespace fendra {

AddOutcome AddHandedOverJob(FeeStore& store, uint32_t sequence,
                            const std::function<bool()>& confirm, std::string_view mappingName) {
    wedm::fee::Block block;
    // A failed read returns before the store is touched.
    if (ReadFeeHandoff(sequence, block, mappingName) != ReadResult::kRead)
        return AddOutcome::kFailed;
    switch (store.AddRecord(block.customer, block.feeMethod, RecordOf(block, LocalTimeNow()),
                            confirm)) {
        case AddResult::kStored:
            return AddOutcome::kAdded;
        case AddResult::kNameTooShort:
            return AddOutcome::kNameTooShort;
        // Every store result other than stored or name-too-short becomes kFailed.
        default:
            return AddOutcome::kFailed;
    }
}

}  // namespace fendra
