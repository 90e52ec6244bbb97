#pragma once
// What the installer's dialogs share for one run: the services, the folders, where the program
// lies, the command line and what the list's head said.

#include <QStringList>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Harnel/ini_profile_space.h"
#include "Harnel/list_head.h"
#include "Harnel/run_services.h"
#include "Harnel/sequences.h"
#include "Harnel/setup_list.h"

namespace harnel {

struct HarnelContext {
    wedm::Notifier* notifier = nullptr;
    ProgramStarter* starter = nullptr;
    std::function<bool()> mainProgramRunning;
    SystemFolders folders;              // the install folder once known
    std::filesystem::path programFile;  // the installer's own program file
    QStringList arguments;              // the command line after the program
    ListHead head;
    std::unique_ptr<IniProfileSpace> profiles;

    std::filesystem::path InstallerFolder() const { return programFile.parent_path(); }
    // "/D:" at the start: the welcome and licence pages pass by themselves.
    bool AutoNext() const { return arguments.join(' ').startsWith(QStringLiteral("/D:")); }
    RunPlace Place() const { return {folders, InstallerFolder(), programFile, head.product}; }
    void Warn(std::u16string_view text) const {
        notifier->Show(text, wedm::kMbOk | wedm::kMbIconExclamation | wedm::kMbTopmost);
    }
};

}  // namespace harnel
