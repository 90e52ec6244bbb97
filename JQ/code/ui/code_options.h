#pragma once
// The code options dialog "生成加工代码" shown before each generate-code command.

#include <QDialog>
#include <QWidget>

#include "wedm/profile_as_read.h"

class CProfileHost;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;

namespace jq {

class CBCodeList;
class CLayer;
class CLayerList;

class CDlgCut : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kIdd = 215;
    static constexpr int kIdc3B = 1065;
    static constexpr int kIdcL4B = 1066;
    static constexpr int kIdcD4B = 1067;
    static constexpr int kIdcD4BHang = 1195;
    static constexpr int kIdcOffset = 1068;
    static constexpr int kIdcRound = 1069;
    static constexpr int kIdcOver = 1105;
    static constexpr int kIdcPause = 1281;
    static constexpr int kIdcClearOldCode = 1070;
    static constexpr int kIdcContinueBuild = 1163;
    static constexpr int kIdcComplex = 1298;
    static constexpr int kIdcSideGroup = 1197;
    static constexpr int kIdcInside = 1077;
    static constexpr int kIdcOutside = 1078;

    CDlgCut(CProfileHost& profile, QWidget* parent = nullptr);

    // Shows the values in the edits again.
    void Refresh();
    // Takes the page's choices, stores those that differ from what the page opened with when
    // something changed (another run may have stored the others meanwhile) and hands them to
    // the code list.
    void Apply(CBCodeList& code);

    double cornerRadius = 0.0;
    double offset = 0.1;
    double overCut = 0.0;
    double pauseLength = 0.0;
    int clearOldCode = 0;
    int continueBuild = 0;
    int complex = 0;
    int startSide = 1;
    int codeType = 3;
    int ready = 0;
    int changed = 0;

  private:
    void OnInitDialog();
    void OnEdit(QLineEdit* edit, double* value);
    void OnType(int id);
    void SetSideEnabled(bool enabled);

    // Read when the page opens; only what differs from that is written.
    wedm::ProfileAsRead profile_;
    QRadioButton* types_[4] = {};
    QLineEdit* offset_ = nullptr;
    QLineEdit* round_ = nullptr;
    QLineEdit* over_ = nullptr;
    QLineEdit* pause_ = nullptr;
    QCheckBox* clearOld_ = nullptr;
    QCheckBox* continue_ = nullptr;
    QCheckBox* complex_ = nullptr;
    QGroupBox* sideGroup_ = nullptr;
    QRadioButton* inside_ = nullptr;
    QRadioButton* outside_ = nullptr;
    bool filling_ = false;
};

class CDlgOffset : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kIdd = 217;
    static constexpr int kIdcPerLayer = 1262;
    static constexpr int kIdcList = 1038;
    static constexpr int kIdcLabel = 1042;
    static constexpr int kIdcValue = 1068;
    static constexpr int kIdcModify = 1296;

    CDlgOffset(CLayerList& layers, QWidget* parent = nullptr);

    int selectedRow = -1;

  private:
    void OnSelectionChanged();
    void OnModify();
    void OnPerLayer(bool on);

    QCheckBox* perLayer_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QLabel* label_ = nullptr;
    QLineEdit* value_ = nullptr;
    QPushButton* modify_ = nullptr;
};

class CDlgCodeInit : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kIdd = 218;
    static constexpr int kIdcTab = 1219;

    CDlgCodeInit(CBCodeList& code, CLayerList& layers, CProfileHost& profile,
                 QWidget* parent = nullptr);

    CDlgCut& CutPage() { return *cut_; }
    CDlgOffset& OffsetPage() { return *offset_; }

    void accept() override;

  private:
    void OnTabChanged(int index);

    CBCodeList& code_;
    QTabWidget* tab_ = nullptr;
    CDlgCut* cut_ = nullptr;
    CDlgOffset* offset_ = nullptr;
};

// The generate-code command's dialog: true on OK, with the options in the code list.
bool RunCodeOptionsDialog(CLayerList& layers, CBCodeList& code, CProfileHost& profile,
                          QWidget* parent);

}  // namespace jq
