#pragma once
// Reading the code hand-off block into the link program's code list.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "Vostel/code_list.h"
#include "wedm/code_handoff.h"
#include "wedm/notifier.h"

namespace vostel {

inline constexpr char16_t kBadHandoffText[] = u"接收的代码数据不完整或已损坏，已放弃读取！";

// Fills list from the block in bytes; a malformed block leaves the list empty and is
// reported through notifier (when given). Returns true when the block was read.
bool LoadHandoffBytes(const uint8_t* data, size_t size, wedm::handoff::Form form, CBCodeList& list,
                      bool jumpPause, wedm::Notifier* notifier);

// The hand-off the main program left in the shared memory of the given name (parameter
// '#'). No object leaves the list empty without a message; an object shorter than its block
// (cut or shrinking while read), or one the sender kept rewriting all the while the reader
// waited, is refused with one. A block being rewritten is waited for, never read half.
bool ReadSharedCode(CBCodeList& list, bool jumpPause, wedm::Notifier* notifier,
                    std::string_view name = wedm::handoff::kCodeMappingName);
// The hand-off in the file of the per-user run-time folder (parameter '*'). The file must be
// a regular file of the user's own; no file leaves the list empty without a message, anything
// else in its place (a link, a FIFO, a folder) is refused with one.
bool ReadCodeTempFile(CBCodeList& list, bool jumpPause, wedm::Notifier* notifier,
                      std::string_view fileName = wedm::handoff::kCodeTempFileName);
bool ReadCodeFile(const std::filesystem::path& path, CBCodeList& list, bool jumpPause,
                  wedm::Notifier* notifier);
// The hand-off the link program's parameter names; false for no code.
bool ReadHandoff(const wedm::handoff::Parameter& parameter, CBCodeList& list, bool jumpPause,
                 wedm::Notifier* notifier);

}  // namespace vostel
