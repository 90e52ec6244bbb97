#pragma once
// The code hand-off to the link program.

#include <memory>
#include <string>
#include <string_view>

namespace wedm {
class SharedMemory;
namespace handoff {
struct Block;
}
}  // namespace wedm

namespace jq {

class CJQWedmView;

enum class HandoffResult { kWritten, kRefused, kFailed };

// The link program and the parameters that tell it where the code is (Parameter of
// wedm/code_handoff.h: '#', the form, the window's key).
inline constexpr std::u16string_view kLinkProgram = u"Vostel";

// One window's hand-off: a key of its own and, once made, its shared memory, which stays
// while the window does. The window's temporary file goes with it too.
struct CodeHandoff {
    CodeHandoff();
    ~CodeHandoff();
    CodeHandoff(const CodeHandoff&) = delete;
    CodeHandoff& operator=(const CodeHandoff&) = delete;

    std::string key;
    std::unique_ptr<wedm::SharedMemory> mapping;
    bool wroteFile = false;
};

// The block in the window's shared memory (made on first use). Refused with a message
// when it would not fit; kFailed with errno set when the memory cannot be made.
HandoffResult WriteSharedCode(CJQWedmView& view, const wedm::handoff::Block& block,
                              CodeHandoff& handoff);
// The block in the file form as the window's temporary file in the runtime folder.
HandoffResult WriteCodeTempFile(const wedm::handoff::Block& block, CodeHandoff& handoff);
// The whole command: write, then start the link program in every case. A shared memory
// that cannot be made (its name taken by another user) falls back to the file.
void SendCodeToController(CJQWedmView& view, CodeHandoff& handoff);

}  // namespace jq
