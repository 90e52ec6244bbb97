#pragma once
// The installer's start: the in-place install for "/I:<product>" with the archive beside the
// program, otherwise the welcome dialog, which installs, or uninstalls when the program's own
// name is "Uninstall". The program's main and the tests both start it here.

#include "Harnel/harnel_context.h"

namespace harnel {

class CHarnelApp {
  public:
    explicit CHarnelApp(HarnelContext& context) : context_(context) {}
    // Runs the dialog of the role; always false, so the program ends when it ends.
    bool InitInstance();

  private:
    HarnelContext& context_;
};

// The context for a program file and command line, over the given services and folders.
HarnelContext MakeContext(const std::filesystem::path& programFile, const QStringList& arguments,
                          const SystemFolders& folders, wedm::Notifier& notifier,
                          ProgramStarter& starter);

}  // namespace harnel
