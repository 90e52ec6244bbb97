#include "JQ/code/fee_handoff_writer.h"

#include <atomic>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "platform/shared_memory.h"

namespace jq {

// Numbers of different runs seldom meet, so a reader started by one run cannot take the
// block of another for its own.
FeeHandoffWriter::FeeHandoffWriter(std::string mappingName)
    : mappingName_(std::move(mappingName)), next_(std::random_device{}()) {}

FeeHandoffWriter::~FeeHandoffWriter() = default;

uint32_t FeeHandoffWriter::Write(wedm::fee::Block block) {
    // One removed from outside reaches no reader any more: it goes before a new one is held,
    // so that its last holder's leaving takes nothing of the new one.
    if (mapping_ && !mapping_->StillNamed())
        mapping_.reset();
    if (!mapping_) {
        // Where the name is taken (another user can put anything there) or the memory cannot be
        // made, the runtime folder's object serves, where the fee program looks next.
        // Held with every other run of the user that hands fees over: the object goes only
        // with the last of them.
        mapping_ = wedm::SharedMemory::Hold(mappingName_, wedm::fee::kFeeMappingSize,
                                            wedm::SharedMemory::Where::kSystem);
        if (!mapping_)
            mapping_ = wedm::SharedMemory::Hold(mappingName_, wedm::fee::kFeeMappingSize,
                                                wedm::SharedMemory::Where::kRuntimeFolder);
        if (!mapping_)
            return 0;
    }
    if (++next_ == 0)
        ++next_;
    block.sequence = next_;
    const std::vector<uint8_t> bytes = wedm::fee::WriteBlock(block);
    if (bytes.size() > mapping_->size())
        return 0;
    // Readers that copy the memory wait while the lock is held; the fee method word says
    // "being written" until the whole block is there, for any that reads without it.
    wedm::SharedMemory::WriteLock lock(*mapping_);
    if (!lock.held())
        return 0;
    std::atomic_ref<int32_t> method(*reinterpret_cast<int32_t*>(mapping_->data()));
    method.store(wedm::fee::kBlockBeingWritten, std::memory_order_release);
    std::atomic_thread_fence(std::memory_order_release);
    std::memcpy(mapping_->data() + sizeof(int32_t), bytes.data() + sizeof(int32_t),
                bytes.size() - sizeof(int32_t));
    method.store(block.feeMethod, std::memory_order_release);
    return next_;
}

FeeHandoffWriter& TheFeeHandoff() {
    static FeeHandoffWriter writer;
    return writer;
}

}  // namespace jq
