// "代码送控制台": hands the job's code to the link program through the shared
// memory or, when the settings ask for it, the file JQ.TMP in the runtime
// folder, then starts the link program with where to look.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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
#include "platform/text_codec.h"
#include "wedm/code_handoff.h"

namespace jq {

namespace {

std::u16string SenderPath() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::u16string() : exe.u16string();
}

std::u16string SystemErrorText(int error) {
    std::u16string text = wedm::Utf8ToUtf16(std::strerror(error));
    if (text.size() > 260) {
        text.resize(260);
    }
    return text;
}

bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

class SendCodeCommand : public InteractiveCommand {
  public:
    void Run(CJQWedmView& view) override { SendCodeToController(view, mapping_); }

  private:
    // Kept while the program runs so that the link program finds the code;
    // removed when the view goes.
    std::unique_ptr<wedm::SharedMemory> mapping_;
};

}  // namespace

HandoffResult WriteSharedCode(CJQWedmView& view, std::unique_ptr<wedm::SharedMemory>& mapping) {
    const wedm::handoff::Block block =
        BuildHandoffBlock(view.codeList, SenderPath(), view.settings.zeroField);
    if (!FitsCodeMapping(block)) {
        view.MessageBox(u"代码量太大，已放弃处理！", wedm::kMbIconInformation);
        return HandoffResult::kRefused;
    }
    if (!mapping) {
        mapping = wedm::SharedMemory::Create(wedm::handoff::kCodeMappingName,
                                             wedm::handoff::kCodeMappingSize);
        if (!mapping) {
            view.MessageBox(SystemErrorText(errno != 0 ? errno : EACCES), wedm::kMbOk);
            return HandoffResult::kFailed;
        }
    }
    const std::vector<std::uint8_t> bytes = WriteBlock(block, wedm::handoff::Form::kMapping);
    std::memcpy(mapping->data(), bytes.data(), bytes.size());
    return HandoffResult::kWritten;
}

HandoffResult WriteCodeTempFile(CJQWedmView& view) {
    const std::filesystem::path folder = wedm::RuntimeFolder();
    if (folder.empty()) {
        return HandoffResult::kFailed;
    }
    // Made anew each time; an existing name (or a link put there) is never
    // written through.
    ::unlink((folder / wedm::handoff::kCodeTempFileName).c_str());
    const int fd = wedm::CreateRuntimeFileExclusive(wedm::handoff::kCodeTempFileName);
    if (fd < 0) {
        return HandoffResult::kFailed;
    }
    const wedm::handoff::Block block =
        BuildHandoffBlock(view.codeList, SenderPath(), view.settings.zeroField);
    const bool written = WriteAll(fd, WriteBlock(block, wedm::handoff::Form::kFile));
    const bool closed = ::close(fd) == 0;
    return written && closed ? HandoffResult::kWritten : HandoffResult::kFailed;
}

void SendCodeToController(CJQWedmView& view, std::unique_ptr<wedm::SharedMemory>& mapping) {
    std::u16string_view parameter = kReadTempFile;
    bool viaFile = false;
    if (view.settings.tmp != 0) {
        viaFile = WriteCodeTempFile(view) == HandoffResult::kWritten;
        if (!viaFile) {
            view.MessageBox(u"保存临时代码文件失败！", wedm::kMbIconInformation);
        }
    }
    if (!viaFile) {
        // The link program must never send an earlier job's code.
        parameter =
            WriteSharedCode(view, mapping) == HandoffResult::kWritten ? kReadSharedMemory : kNoCode;
    }
    view.ui.StartProgram(kLinkProgram, parameter);
}

void RegisterCodeHandoffCommand(CommandRegistry& registry) {
    registry.Register({command_id::kSendCodeToConsole, u"代码送控制台", u"F8", "send_code",
                       CommandKind::kImmediate,
                       [] { return std::make_unique<SendCodeCommand>(); }});
}

}  // namespace jq
