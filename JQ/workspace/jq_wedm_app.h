#pragma once
// The application object of JQ: start-up (settings database and record, the
// main frame and its view, the drawing named on the command line), the
// profile the libraries share, and the hand-over of files to the view.

#include <QString>

#include <memory>
#include <string>

#include "JQ/settings/sys_settings.h"
#include "platform/instance_lock.h"
#include "platform/qt/profile_store.h"
#include "wedm/calvex_notifier.h"

class CAdoDatabase;
class QApplication;

namespace jq {

class CMainFrame;
class CommandRegistry;

// What the program does right after making its application object, before
// any window: Qt's own dialogs and buttons speak Chinese, and numbers are read
// and written the same way in every locale.
void PrepareApplication(QApplication& application);

// The one settings database object of the program.
CAdoDatabase& TheDatabase();

// The drawing named on the command line: the first argument after the program's name (Qt's
// own options already taken out), as one whole name, quotes and blanks included. Its bytes
// are kept as they are, also where they are no UTF-8 (platform/text_codec.h).
std::u16string CommandLineOf(int argc, char** argv);

// For tests: called when set once the main window is shown, before it takes the drawing named
// at the start; throwing std::bad_alloc from it plays a window that finds no memory left. Null
// in the program.
inline void (*windowStartFault)() = nullptr;

class CJQWedmApp {
  public:
    // `commandLine` names the drawing to open at start-up (empty: none).
    explicit CJQWedmApp(std::u16string commandLine);
    ~CJQWedmApp();
    CJQWedmApp(const CJQWedmApp&) = delete;
    CJQWedmApp& operator=(const CJQWedmApp&) = delete;

    // Opens the settings, builds and shows the main window and opens the
    // drawing named on the command line; false when there is no window.
    bool InitInstance();
    int ExitInstance();
    // A file from the shell or the recent-file list goes to the view.
    void OpenDocumentFile(const QString& path);

    CMainFrame* MainFrame() const { return mainFrame_.get(); }
    CProfileHost& Profile() { return profile_; }
    // 1 when the settings database opened and the record loaded.
    int settingsOpened = 0;

    CSysSettings settings;
    PRINTINFO printInfo;
    std::u16string commandLine;

  private:
    wedm::CalvexNotifier notifier_;
    wedm::ProfileStore profile_{"JQ"};
    std::unique_ptr<CMainFrame> mainFrame_;
    // Held while the first instance runs; the installer looks at it before it installs.
    wedm::InstanceLock instance_;
};

}  // namespace jq
