#pragma once
// The fee dialog's hand-off of one priced job to the fee program: the block in the shared
// memory, or where another user has taken its name, in the same object in the runtime folder;
// kept for the program's run so the fee program finds it after the dialog closed.

#include <cstdint>
#include <memory>
#include <string>

#include "wedm/fee_handoff.h"

namespace wedm {
class SharedMemory;
}

namespace jq {

class FeeHandoffWriter {
  public:
    explicit FeeHandoffWriter(std::string mappingName = wedm::fee::kFeeMappingName);
    ~FeeHandoffWriter();
    FeeHandoffWriter(const FeeHandoffWriter&) = delete;
    FeeHandoffWriter& operator=(const FeeHandoffWriter&) = delete;

    // Writes the block under the next sequence number and returns that number; 0 when the
    // shared memory can be made in neither place (no room, no runtime folder), the block would
    // not fit it or a reader kept the memory past a writer's patience (nothing is written then).
    uint32_t Write(wedm::fee::Block block);

  private:
    std::string mappingName_;
    std::unique_ptr<wedm::SharedMemory> mapping_;
    uint32_t next_;
};

// The program's one writer.
FeeHandoffWriter& TheFeeHandoff();

}  // namespace jq
