#pragma once
// The install wizard: the licence, the choice of the install folder and the progress page that
// runs the install sequence.

#include <QDialog>

#include "Harnel/harnel_context.h"

class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace harnel {

class CWelcomeDlg;
class RunPanel;

inline constexpr int kIdBack = 1003;
inline constexpr int kIdLicenseText = 1010;
inline constexpr int kIdFolder = 1011;
inline constexpr int kIdBrowse = 1012;
// The pages, also their object names.
inline constexpr int kIdLicensePage = 129;
inline constexpr int kIdFolderPage = 130;
inline constexpr int kIdProgressPage = 133;

class CWizardDlg : public QDialog {
  public:
    CWizardDlg(HarnelContext& context, CWelcomeDlg* welcome);

    int Step() const { return step_; }
    void OnOK();
    void OnBack();

  protected:
    void reject() override;

  private:
    QWidget* MakeLicensePage();
    QWidget* MakeFolderPage();
    void OnBrowse();
    bool CheckFolder();
    void RunSequence();

    HarnelContext& context_;
    CWelcomeDlg* welcome_;
    int step_ = 0;
    QStackedWidget* pages_;
    QLineEdit* folder_ = nullptr;
    RunPanel* progress_ = nullptr;
    QPushButton* ok_;
    QPushButton* cancel_;
    QPushButton* back_;
};

}  // namespace harnel
