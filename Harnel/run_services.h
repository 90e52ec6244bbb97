#pragma once
// What the install, the in-place install and the uninstall need around them: messages, the
// profiles, program starts and the dialog's status line, list box and progress bar.

#include <string>

#include "Harnel/registry_items.h"
#include "Harnel/setup_list.h"
#include "wedm/notifier.h"

namespace harnel {

class RunView {
  public:
    virtual ~RunView() = default;
    virtual void SetStatus(const std::u16string& text) = 0;
    // One line of the list box: a path handled or a log line.
    virtual void AddLine(const std::u16string& line) = 0;
    virtual void SetRange(int maximum) = 0;
    virtual void SetPosition(int position) = 0;
    virtual int Position() const = 0;
    // The work is done and its success is about to be told: the dialog's first button says so.
    virtual void Finished() = 0;
};

// Starts a program or opens a document, with no arguments and never through a shell.
class ProgramStarter {
  public:
    virtual ~ProgramStarter() = default;
    virtual bool Start(const std::u16string& program, const std::u16string& folder) = 0;
};

struct RunServices {
    wedm::Notifier& notifier;
    ProfileSpace& profiles;
    ProgramStarter& starter;
    RunView& view;
};

// The warning of a failed step (warning icon, system-modal).
inline void Warn(RunServices& services, const std::u16string& text) {
    services.notifier.Show(text, wedm::kMbOk | wedm::kMbIconExclamation | wedm::kMbTopmost);
}

// Moves the log's lines into the list box.
inline void FlushLog(RunLogLines& log, RunView& view) {
    for (const std::u16string& line : log)
        view.AddLine(line);
    log.clear();
}

}  // namespace harnel
