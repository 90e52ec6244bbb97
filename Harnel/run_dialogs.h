#pragma once
// The in-place install of the payload archive and the uninstall: each a dialog that starts its
// run by itself shortly after it appears.

#include <QDialog>

#include "Harnel/harnel_context.h"

class QPushButton;

namespace harnel {

class RunPanel;

class RunDialog : public QDialog {
  public:
    bool Succeeded() const { return succeeded_; }

  protected:
    RunDialog(HarnelContext& context, const QString& caption, const QString& title,
              std::u16string_view text, bool italicTitle, bool withIcon, int delayMs,
              QWidget* parent);
    virtual bool Run(RunServices& services) = 0;

    HarnelContext& context_;
    RunPanel* panel_;
    QPushButton* ok_;

  private:
    void OnOK();

    bool started_ = false;
    bool succeeded_ = false;
};

class CUnpackDlg : public RunDialog {
  public:
    CUnpackDlg(HarnelContext& context, QWidget* parent = nullptr);

  protected:
    bool Run(RunServices& services) override;
};

// Closes the welcome dialog (its parent) when the removal is done.
class CUninstallDlg : public RunDialog {
  public:
    CUninstallDlg(HarnelContext& context, QDialog* welcome);

  protected:
    bool Run(RunServices& services) override;

  private:
    QDialog* welcome_;
};

}  // namespace harnel
