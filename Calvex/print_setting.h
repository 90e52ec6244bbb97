#pragma once
// The print page set-up: a tab dialog of four pages (scale, content, margins, other) that edits
// the main program's print settings block in place. Each page remembers whether the operator
// changed it, so that only those pages' tables are written. The exported entry is
// PrintInfoSetting in wedm/calvex.h.

#include <QDialog>

#include <cstdint>

#include "JQ/settings/sys_settings.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;

namespace wedm {

// What the four pages share: the block, and the initialised and changed flags.
class CPrintPage : public QWidget {
  public:
    CPrintPage(jq::PRINTINFO* info, int id, QWidget* parent);
    bool changed = false;

  protected:
    void MarkChanged() {
        if (initialised_) {
            changed = true;
        }
    }
    void FinishInit() { initialised_ = true; }
    QCheckBox* Box(int id, const char16_t* text, int x, int y);
    QLineEdit* Edit(int id, int x, int y, int width = 80);
    void Label(const char16_t* text, int x, int y);

    jq::PRINTINFO* info_;

  private:
    bool initialised_ = false;
};

class CDlgPrintZoom : public CPrintPage {
  public:
    static constexpr int kId = 2006;
    CDlgPrintZoom(jq::PRINTINFO* info, QWidget* parent);
    void TakeOver();

  private:
    void OnModeClicked(QCheckBox* clicked);

    QLineEdit* scale_;
    QLineEdit* height_;
    QCheckBox* fitWidth_;
    QCheckBox* fixedHeight_;
    QCheckBox* fitPage_;
};

class CPrintContent : public CPrintPage {
  public:
    static constexpr int kId = 2002;
    CPrintContent(jq::PRINTINFO* info, QWidget* parent);
    void TakeOver();

  private:
    void OnDrawingClicked();

    QCheckBox* drawing_;
    QCheckBox* codeGraphics_;
    QCheckBox* code_;
    QCheckBox* dimensions_;
    QCheckBox* construction_;
    QCheckBox* points_;
    QCheckBox* title_;
    QCheckBox* documentInfo_;
};

class CDlgPrintPos : public CPrintPage {
  public:
    static constexpr int kId = 2004;
    CDlgPrintPos(jq::PRINTINFO* info, QWidget* parent);
    void TakeOver();

  private:
    QLineEdit* left_;
    QLineEdit* right_;
    QLineEdit* top_;
    QLineEdit* bottom_;
};

class CDlgPrintOther : public CPrintPage {
  public:
    static constexpr int kId = 2003;
    CDlgPrintOther(jq::PRINTINFO* info, QWidget* parent);
    void TakeOver();

  private:
    QLineEdit* fontSize_;
    QComboBox* lineWidth_;
    QCheckBox* black_;
};

class CDlgPrintSetting : public QDialog {
  public:
    static constexpr int kIdTabs = 2218;

    explicit CDlgPrintSetting(jq::PRINTINFO* info, QWidget* parent = nullptr);

    void accept() override;
    // The changed-pages byte (jq::print_pages bits).
    int ChangedPages() const;

  private:
    QTabWidget* tabs_;
    CDlgPrintZoom* zoom_;
    CPrintContent* content_;
    CDlgPrintPos* position_;
    CDlgPrintOther* other_;
};

}  // namespace wedm
