#pragma once
// The installer's services on Qt: message boxes, program starts, the folders of this system.

#include <QString>

#include <filesystem>

#include "Harnel/run_services.h"
#include "Harnel/setup_list.h"
#include "platform/qt/qt_text.h"
#include "wedm/notifier.h"

namespace harnel {

class MessageBoxNotifier : public wedm::Notifier {
  public:
    int32_t Show(std::u16string_view text, int32_t type) override;
};

// Programs run with no arguments in their folder; anything else opens with its application.
class QtProgramStarter : public ProgramStarter {
  public:
    bool Start(const std::u16string& program, const std::u16string& folder) override;
};

// The macro folders for this user, or for every user as root: products under ~/.local/opt or
// /opt, entries in the user's or the system's applications menu, profiles in the user's
// profile folder or in /etc/xdg/trevan.
SystemFolders DefaultFolders();

// True when the installed main program runs: its instance lock is held.
bool MainProgramRunning();

using wedm::Q;
inline std::u16string U(const QString& text) {
    return text.toStdU16String();
}

}  // namespace harnel
