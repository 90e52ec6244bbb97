#pragma once
// The job's code as a code hand-off block for the link program, and its writing into the
// shared memory or the temporary file, both such that a link program reading meanwhile gets
// the block before or the block after, never a mix.

#include <cstdint>
#include <string_view>

#include "JQ/code/bcode.h"
#include "wedm/code_handoff.h"

namespace wedm {
class SharedMemory;
}

namespace jq {

// The block of the code list: ISO code carries the start point and its records' geometry;
// the 4B value is the directed one for the D4B kinds.
wedm::handoff::Block BuildHandoffBlock(const CBCodeList& list, std::u16string_view senderPath,
                                       std::int32_t keepZeros);

// False when the block in mapping form would not fit the shared memory; the caller then
// reports "代码量太大，已放弃处理！" and leaves the mapping as it is.
bool FitsCodeMapping(const wedm::handoff::Block& block);

// The block in mapping form over the start of the shared memory, under its write lock.
// False with errno set, nothing written, when it does not fit or a reader held the memory
// past a writer's patience.
bool WriteCodeHandoffMapping(wedm::SharedMemory& mapping, const wedm::handoff::Block& block);

// The block in file form as the file `name` of the runtime folder: written whole under a
// name of its own beside it, then renamed over it. False, with errno set, when it could not be
// written; a file of that name stays as it was then.
bool WriteCodeHandoffFile(std::string_view name, const wedm::handoff::Block& block);

}  // namespace jq
