#pragma once
// The link program's assembly, used by its main and by the tests alike: the parameter from
// the main program, the instance lock, the settings database, the presets and the window.

#include <QStringList>

#include <memory>

#include "Tessik/ado_database.h"
#include "Vostel/link_presets.h"
#include "Vostel/ui/link_services.h"
#include "Vostel/ui/vostel_dlg.h"
#include "platform/instance_lock.h"

namespace vostel {

inline constexpr char16_t kNoPresetsText[] =
    u"没有任何联机参数配置项，传码通将使用程序内置的默认设置。";

struct VostelProgram {
    wedm::InstanceLock lock;
    // Another instance was running at start: the ports' idle levels are left alone.
    bool secondInstance = false;
    CAdoDatabase database;
    // The program's message box, when the caller gives none.
    std::unique_ptr<wedm::Notifier> notifier;
    std::unique_ptr<LinkPresets> presets;
    std::unique_ptr<CVostelDlg> dialog;
};

// Null when the parameter is of another form: the program then ends at once without a window.
// Without a notifier in services the program's own message box is used.
std::unique_ptr<VostelProgram> StartVostel(const QStringList& arguments, LinkServices services);

}  // namespace vostel
