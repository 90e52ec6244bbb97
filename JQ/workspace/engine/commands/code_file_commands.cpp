// "代码存盘" and "载入代码": the job's code to and from .3b/.4b text files.

#include <memory>
#include <string>

#include "JQ/workspace/engine/commands/wire_cut_commands.h"
#include "JQ/workspace/engine/wedm_view.h"

namespace jq {

namespace {

// The dialog's first argument picks its mode: kSaveMode (0) for saving, kOpenMode (1) for opening.
constexpr std::int32_t kSaveMode = 0;
constexpr std::int32_t kOpenMode = 1;

// The drawing's file name without folder and extension.
std::u16string ProposedCodeName(const CJQWedmView& view) {
    std::u16string name;
    view.layers.GetBaseFileName(view.currentFolder, name);
    // Both separators are searched, so "jobs\old/part1" becomes "part1"; a name with no separator
    // is returned whole.
    const std::size_t slash = name.find_last_of(u"/\\");
    if (slash != std::u16string::npos) {
        name.erase(0, slash + 1);
    }
    return name;
}

// The path goes into both the code list and the settings, so the list and the settings keep the
// same file name.
void RememberCodeFile(CJQWedmView& view, const std::u16string& path) {
    view.codeList.CodeFileName = path;
    view.settings.codeFileName = path;
}

}  // namespace

void SaveCode(CJQWedmView& view) {
    CBCodeList& code = view.codeList;
    // With no records there is nothing to write, so the command returns without a dialog or a
    // message.
    if (code.records.empty()) {
        return;
    }
    // ProposedCodeName reads currentFolder, so the settings folder has to be in place before the
    // name is proposed.
    if (!view.settings.dir.empty()) {
        view.currentFolder = view.settings.dir;
    }
    std::u16string path = ProposedCodeName(view);
    if (view.ui.RunFileDialog(kSaveMode, CodeSaveFilter(code.CodeType), path) == 0) {
        return;
    }
    view.ui.SetTalkStatusLine(u"");
    // A nonzero result from WriteCodeFile means the write succeeded; only then is the path
    // remembered.
    if (code.WriteCodeFile(path) != 0) {
        RememberCodeFile(view, path);
        view.talkPane.ResetTypedInput();
        view.talkPane.SetMessageLine(u"已保存");
    } else {
        view.ui.ShowWarningLater(
            u"存盘失败，文件或者文件夹只读，   \n或者文件可能已被其它程序打开！");
    }
}

void LoadCode(CJQWedmView& view) {
    CBCodeList& code = view.codeList;
    // Existing code is dropped only on Yes; the command is then sent again and takes the
    // empty-list branch below.
    if (!code.records.empty()) {
        if (view.MessageBox(u"取消旧代码 Y/N ？", wedm::kMbYesNo | wedm::kMbIconExclamation) !=
            wedm::kIdYes) {
            return;
        }
        code.DropCodeForLoad();
        view.ui.Repaint();
        // Starts over with the list empty.
        view.SendCommand(command_id::kLoadCode);
        return;
    }
    // Kept so the settings folder applies only while the dialog runs; it is restored at the end
    // whether the dialog was cancelled or not.
    const std::u16string folder = view.currentFolder;
    if (!view.settings.dir.empty()) {
        view.currentFolder = view.settings.dir;
    }
    std::u16string path;
    if (view.ui.RunFileDialog(kOpenMode, kCodeLoadFilter, path) != 0) {
        // Restored when the load is refused or declined, so the earlier file name stays in effect.
        const std::u16string previousFile = code.CodeFileName;
        const CodeFileReport report = code.LoadCodeFile(path);
        // An empty refusal text means the file was accepted.
        bool kept = report.refusal.empty();
        if (!kept) {
            view.MessageBox(report.refusal, wedm::kMbIconExclamation);
        } else if (report.damaged > 0) {
            // The code goes to the wire: what could not be read is told, and the operator decides
            // whether the rest is loaded.
            kept = view.MessageBox(DamagedLinesText(report),
                                   wedm::kMbYesNo | wedm::kMbIconExclamation) == wedm::kIdYes;
            if (!kept) {
                code.DropCodeForLoad();
            }
        }
        if (kept) {
            RememberCodeFile(view, path);
        } else {
            code.CodeFileName = previousFile;
        }
    }
    view.currentFolder = folder;
    view.ui.Repaint();
    // Runs even after a cancel or a refusal, so Path and WorkPath are cleared in every case.
    ReportCodeResult(view, 0);
}

void RegisterCodeFileCommands(CommandRegistry& registry) {
    registry.Register({command_id::kSaveCode, u"代码存盘", u"", "save_code",
                       CommandKind::kImmediate, HandlerOf(SaveCode)});
    registry.Register({command_id::kLoadCode, u"载入代码", u"", "load_code",
                       CommandKind::kImmediate, HandlerOf(LoadCode)});
}

}  // namespace jq
