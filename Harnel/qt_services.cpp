/*
 * Provides the installer's Qt services: message boxes with a fixed caption, program starts, the
 * folder table for this user or for root, and a probe of the main program's instance lock.
 * DefaultFolders builds per-user paths from XDG variables when those hold absolute paths. When the
 * effective user is root it uses fixed system-wide paths instead.
 */
#include "Harnel/qt_services.h"

#include <unistd.h>

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <cstdlib>

#include "platform/folders.h"
#include "platform/instance_lock.h"
#include "platform/qt/message_box.h"
#include "platform/qt/profile_store.h"

namespace harnel {
namespace {

// Only an absolute value is taken. An unset, empty or relative variable gives the fallback, so
// "docs" is never resolved against the working folder.
std::filesystem::path EnvFolder(const char* name, const std::filesystem::path& fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? std::filesystem::path(value) : fallback;
}

}  // namespace

int32_t MessageBoxNotifier::Show(std::u16string_view text, int32_t type) {
    // A message that names no icon is a notice.
    if ((type & (0x30 | wedm::kMbIconInformation)) == 0)
        type |= wedm::kMbIconInformation;
    return wedm::ShowMessageBox(QStringLiteral("安装程序"), text, type);
}

bool QtProgramStarter::Start(const std::u16string& program, const std::u16string& folder) {
    const QFileInfo file(Q(program));
    // An executable regular file is started detached, with no arguments, in the given folder or
    // else its own. Anything else, a missing file included, goes to the desktop's opener, whose
    // result is returned.
    if (file.isFile() && file.isExecutable())
        return QProcess::startDetached(file.absoluteFilePath(), {},
                                       folder.empty() ? file.absolutePath() : Q(folder));
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

SystemFolders DefaultFolders() {
    // Without HOME the user database names the home; only when it names none either is "/"
    // taken, where nothing of the user's can be written.
    std::filesystem::path home = wedm::HomeFolder();
    if (home.empty())
        home = "/";
    SystemFolders folders;
    // The effective user decides the layout: root gets the shared system folders, anyone else gets
    // folders below the home.
    folders.systemWide = geteuid() == 0;
    folders.documents = EnvFolder("XDG_DOCUMENTS_DIR", home / "Documents").u16string();
    folders.desktop = EnvFolder("XDG_DESKTOP_DIR", home / "Desktop").u16string();
    if (folders.systemWide) {
        folders.programFiles = u"/opt";
        folders.menu = u"/usr/local/share/applications";
        folders.menuMerged = u"/etc/xdg/menus/applications-merged";
        folders.menuDirectories = u"/usr/local/share/desktop-directories";
        folders.profiles = u"/etc/xdg/trevan";
    } else {
        folders.programFiles = (home / ".local/opt").u16string();
        const std::filesystem::path data = EnvFolder("XDG_DATA_HOME", home / ".local/share");
        folders.menu = (data / "applications").u16string();
        folders.menuMerged =
            (EnvFolder("XDG_CONFIG_HOME", home / ".config") / "menus/applications-merged")
                .u16string();
        folders.menuDirectories = (data / "desktop-directories").u16string();
        folders.profiles = wedm::ProfileStore::FilePath("Harnel").parent_path().u16string();
    }
    return folders;
}

bool MainProgramRunning() {
    wedm::InstanceLock lock;
    // The lock is only probed. Failing to take it means another process holds it, which counts as
    // the main program running.
    return !lock.TryAcquire("JQ");
}

}  // namespace harnel
