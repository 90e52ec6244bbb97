#pragma once
// The code hand-off to the link program.

#include <memory>
#include <string_view>

namespace wedm {
class SharedMemory;
}

namespace jq {

class CJQWedmView;

enum class HandoffResult { kWritten, kRefused, kFailed };

// The link program and the parameters that tell it where the code is.
inline constexpr std::u16string_view kLinkProgram = u"Vostel";
inline constexpr std::u16string_view kReadSharedMemory = u"##";
inline constexpr std::u16string_view kReadTempFile = u"#*";
// Nothing was handed over this time.
inline constexpr std::u16string_view kNoCode = u"#:";

// The block in the shared memory, which `mapping` keeps (made on first use).
// Refused with a message when it would not fit.
HandoffResult WriteSharedCode(CJQWedmView& view, std::unique_ptr<wedm::SharedMemory>& mapping);
// The block in the file form as JQ.TMP of the runtime folder.
HandoffResult WriteCodeTempFile(CJQWedmView& view);
// The whole command: write, then start the link program in every case.
void SendCodeToController(CJQWedmView& view, std::unique_ptr<wedm::SharedMemory>& mapping);

}  // namespace jq
