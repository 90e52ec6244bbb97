#pragma once
// The job's code as a code hand-off block for the link program.

#include <cstdint>
#include <string_view>

#include "JQ/code/bcode.h"
#include "wedm/code_handoff.h"

namespace jq {

// The block of the code list: ISO code carries the start point and its records' geometry;
// the 4B value is the directed one for the D4B kinds.
wedm::handoff::Block BuildHandoffBlock(const CBCodeList& list, std::u16string_view senderPath,
                                       std::int32_t keepZeros);

// False when the block in mapping form would not fit the shared memory; the caller then
// reports "代码量太大，已放弃处理！" and leaves the mapping as it is.
bool FitsCodeMapping(const wedm::handoff::Block& block);

}  // namespace jq
