#pragma once
// The dialog the install and the uninstall begin with, and the install's finish page.

#include <QDialog>

#include "Harnel/harnel_context.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace harnel {

inline constexpr int kIdRunProgram = 1017;
inline constexpr int kIdReadHelp = 1018;
inline constexpr int kIdPicture = 1019;

class CWelcomeDlg : public QDialog {
  public:
    CWelcomeDlg(HarnelContext& context, QWidget* parent = nullptr);

    // False when the start-up refused (the message was shown); the dialog then does not open.
    bool Ready() const { return ready_; }
    bool UninstallMode() const { return uninstall_; }
    // Shows the dialog and waits until it ends. Unlike exec, hiding it while the wizard runs
    // does not end it: it comes back as the welcome page or the finish page.
    int Run();

    void OnOK();
    // The wizard's end: the finish page after 100 ms.
    void StartFinishTimer();
    void OnFinish();

  private:
    void Build();
    bool TakeUninstallMode();
    void TakeInstallMode();

    HarnelContext& context_;
    bool ready_ = false;
    bool uninstall_ = false;
    bool finished_ = false;
    QLabel* title_;
    QLabel* intro_;
    QLabel* text_;
    QCheckBox* runProgram_;
    QCheckBox* readHelp_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

// The side picture and the program icon, drawn rather than loaded.
QPixmap SidePicture(QSize size);
QIcon InstallerIcon();

}  // namespace harnel
