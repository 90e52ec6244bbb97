// "代码送控制台": hands the job's code to the link program through the
// window's shared memory or, when the settings ask for it or the memory cannot
// be made, the window's file in the runtime folder, then starts the link
// program with where to look.

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "JQ/code/code_handoff.h"
#include "JQ/workspace/engine/commands/code_handoff_command.h"
#include "JQ/workspace/engine/commands/wire_cut_commands.h"
#include "JQ/workspace/engine/wedm_view.h"
#include "platform/folders.h"
#include "platform/shared_memory.h"
#include "platform/system_error_text.h"
#include "wedm/code_handoff.h"

namespace jq {

namespace {

std::u16string SenderPath() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::u16string() : exe.u16string();
}

class SendCodeCommand : public InteractiveCommand {
  public:
    void Run(CJQWedmView& view) override { SendCodeToController(view, handoff_); }

  private:
    CodeHandoff handoff_;
};

}  // namespace

CodeHandoff::CodeHandoff() {
    // Unique among the windows of every running main program of the user.
    static std::atomic<unsigned> windows{0};
    key = std::to_string(::getpid()) + "." + std::to_string(++windows);
}

CodeHandoff::~CodeHandoff() {
    if (wroteFile) {
        const std::filesystem::path folder = wedm::RuntimeFolder();
        if (!folder.empty()) {
            ::unlink((folder / wedm::handoff::CodeTempFileName(key)).c_str());
        }
    }
}

HandoffResult WriteSharedCode(CJQWedmView& view, const wedm::handoff::Block& block,
                              CodeHandoff& handoff) {
    if (!FitsCodeMapping(block)) {
        view.MessageBox(u"代码量太大，已放弃处理！", wedm::kMbIconInformation);
        return HandoffResult::kRefused;
    }
    if (handoff.mapping && !handoff.mapping->StillNamed()) {
        handoff.mapping.reset();
    }
    if (!handoff.mapping) {
        errno = 0;
        handoff.mapping = wedm::SharedMemory::Hold(wedm::handoff::CodeMappingName(handoff.key),
                                                   wedm::handoff::kCodeMappingSize,
                                                   wedm::SharedMemory::Where::kSystem);
        if (!handoff.mapping) {
            return HandoffResult::kFailed;
        }
    }
    // A link program reading meanwhile waits for the whole block.
    return WriteCodeHandoffMapping(*handoff.mapping, block) ? HandoffResult::kWritten
                                                            : HandoffResult::kFailed;
}

HandoffResult WriteCodeTempFile(const wedm::handoff::Block& block, CodeHandoff& handoff) {
    // Renamed into place whole: a link program opening it meanwhile finds the file before
    // or this one.
    if (!WriteCodeHandoffFile(wedm::handoff::CodeTempFileName(handoff.key), block)) {
        return HandoffResult::kFailed;
    }
    handoff.wroteFile = true;
    return HandoffResult::kWritten;
}

void SendCodeToController(CJQWedmView& view, CodeHandoff& handoff) {
    using wedm::handoff::Source;
    // Built once for whichever form takes it.
    const wedm::handoff::Block block =
        BuildHandoffBlock(view.codeList, SenderPath(), view.settings.zeroField);
    Source source = Source::kNone;
    if (view.settings.tmp != 0) {
        if (WriteCodeTempFile(block, handoff) == HandoffResult::kWritten) {
            source = Source::kFile;
        } else {
            view.MessageBox(u"保存临时代码文件失败！", wedm::kMbIconInformation);
        }
    }
    // The link program must never send an earlier job's code: what was not
    // written this time is handed over as no code.
    if (source == Source::kNone) {
        switch (WriteSharedCode(view, block, handoff)) {
            case HandoffResult::kWritten:
                source = Source::kMapping;
                break;
            case HandoffResult::kRefused:
                break;
            case HandoffResult::kFailed: {
                const int error = errno != 0 ? errno : EACCES;
                if (WriteCodeTempFile(block, handoff) == HandoffResult::kWritten) {
                    source = Source::kFile;
                } else {
                    view.MessageBox(wedm::SystemErrorText(error), wedm::kMbOk);
                }
                break;
            }
        }
    }
    view.ui.StartProgram(kLinkProgram, wedm::handoff::MakeParameter(source, handoff.key));
}

void RegisterCodeHandoffCommand(CommandRegistry& registry) {
    registry.Register({command_id::kSendCodeToConsole, u"代码送控制台", u"F8", "send_code",
                       CommandKind::kImmediate,
                       [] { return std::make_unique<SendCodeCommand>(); }});
}

}  // namespace jq
