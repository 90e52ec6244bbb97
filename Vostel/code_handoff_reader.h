#pragma once
// Reading the code hand-off block into the link program's code list.

#include <cstddef>
#include <cstdint>

#include "Vostel/code_list.h"
#include "wedm/code_handoff.h"
#include "wedm/notifier.h"

namespace vostel {

inline constexpr char16_t kBadHandoffText[] = u"接收的代码数据不完整或已损坏，已放弃读取！";

// Fills list from the block in bytes; a malformed block leaves the list empty and is
// reported through notifier (when given). Returns true when the block was read.
bool LoadHandoffBytes(const uint8_t* data, size_t size, wedm::handoff::Form form, CBCodeList& list,
                      bool jumpPause, wedm::Notifier* notifier);

}  // namespace vostel
