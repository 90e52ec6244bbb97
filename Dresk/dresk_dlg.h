#pragma once
// The taper calculator's one dialog: the drawing of guide wheels, wire and workpiece, the
// three inputs and the two results.

#include <QDialog>

#include "Dresk/taper.h"
#include "wedm/profile_host.h"

class QContextMenuEvent;
class QLineEdit;

namespace dresk {

class CDreskDlg : public QDialog {
  public:
    // Control ids, also the object names of the controls.
    static constexpr int kIdAngle = 1000;
    static constexpr int kIdHeight = 1001;
    static constexpr int kIdHeight2 = 1002;
    static constexpr int kIdResultD = 1003;
    static constexpr int kIdResultM = 1004;
    static constexpr int kIdOk = 1;
    static constexpr int kIdCancel = 2;

    explicit CDreskDlg(CProfileHost& profile, QWidget* parent = nullptr);

    const TaperInputs& inputs() const { return inputs_; }
    bool modified() const { return modified_; }

    // "计算": the results into 1003 and 1004; the dialog stays open.
    void OnOK();
    void ShowAbout();

  protected:
    // Closing writes back the inputs that were edited.
    void done(int result) override;
    // The window's own menu of the about item: there is no system menu to add it to.
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    QLineEdit* AddEdit(int id, int x, int y, int width, bool readOnly);
    void OnEdited(int id, const QString& text);
    void ClearResults();

    CProfileHost& profile_;
    TaperInputs inputs_;
    // As the profile gave them: closing writes only the inputs that differ.
    TaperInputs loaded_;
    bool initialised_ = false;
    bool modified_ = false;
    QLineEdit* resultD_ = nullptr;
    QLineEdit* resultM_ = nullptr;
};

}  // namespace dresk
