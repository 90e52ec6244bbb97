#pragma once
// The suite's file dialog as the view runs it: libDorvel.so from the program folder,
// with the drawing's five info texts shown and, when saving, edited.

#include <string>

class CProfileHost;

namespace wedm {
class Notifier;
}

namespace jq {

struct DrawingInfo;

// Mode 1 open, 0 save as; `path` holds the proposed name on entry and the chosen path on
// return. 1 when a file was chosen; 0 when cancelled, or when the library is missing
// ("未知错误，打开文件失败！" is shown) or lacks its export.
int RunDorvelFileDialog(int mode, const std::u16string& folder, const std::u16string& filter,
                        std::u16string& path, CProfileHost* host, DrawingInfo& info,
                        wedm::Notifier& notifier);

// A paste, delete or rename begun in the dialog still runs (it goes on after the dialog
// closed) or waits for its turn. False when the library was never loaded.
bool DorvelFileJobsRunning();

}  // namespace jq
